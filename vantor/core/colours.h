#pragma once

// A chat type's colour: the three decimal components the game keeps, packed in memory as
// red + green * 256 + blue * 65536 (the layout of a Windows colour value, red in the lowest byte).

#include <cstdint>

namespace vantor {

using Colour = std::int32_t;

// Components are kept within 0 to 255, so a packed colour always splits back into what was read.
inline int ClampComponent(std::int32_t component)
{
    return component < 0 ? 0 : component > 255 ? 255 : int(component);
}

inline Colour PackColour(std::int32_t red, std::int32_t green, std::int32_t blue)
{
    return ClampComponent(red) + ClampComponent(green) * 256 + ClampComponent(blue) * 65536;
}

inline int RedOf(Colour colour)
{
    return colour % 256;
}
inline int GreenOf(Colour colour)
{
    return (colour % 65536) / 256;
}
inline int BlueOf(Colour colour)
{
    return colour / 65536;
}

// Only the low 24 bits name a colour; anything else (a negative value, a system colour) is cut.
inline Colour ValidColour(std::int64_t colour)
{
    return Colour(colour & 0xFFFFFF);
}

} // namespace vantor
