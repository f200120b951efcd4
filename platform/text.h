#pragma once

// Byte-string helpers shared by every program of the suite. Texts are byte strings;
// positions are 1-based and 0 means "not found". Case folding touches A-Z and a-z only.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Integer conversion with a default: leading blanks, one optional sign, then decimal digits, or "$"
// and hexadecimal digits; nothing else ("x10" and "0x10" give def). Decimal must fit in 32 bits (no
// wrap); hexadecimal is taken as 32 bits ("$FFFFFFFF" is -1), then the sign applies ("-$10" is
// -16). Anything else gives def.
std::int32_t strToIntDef(std::string_view text, std::int32_t def);
std::string intToStr(std::int64_t value);
// 0-15 for 0-9, a-f and A-F; -1 for any other character.
int hexDigitValue(char c);

// The characters that a trim takes from the ends of a text.
enum class Blanks {
    Control, // every code below 33: the space and the control characters
    InLine, // space, tab, vertical tab and form feed: the blanks a line of an ini file can hold
    Space,
};

// text without the blanks at its ends, as a view into text.
std::string_view trimmedView(std::string_view text, Blanks blanks = Blanks::Control);
// Removes every character with a code below 33 from the ends.
std::string trim(std::string_view text);
std::string trimLeft(std::string_view text);
std::string trimRight(std::string_view text);

// Inline: names are folded byte by byte in every lookup that ignores letter case.
inline char lowerChar(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}
inline char upperChar(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - ('a' - 'A')) : c;
}
std::string lowerCase(std::string_view text);
std::string upperCase(std::string_view text);

// Compares with A-Z folded to a-z, bytes unsigned: <0, 0, >0.
int compareText(std::string_view a, std::string_view b);
bool sameText(std::string_view a, std::string_view b);

// The suite's order of names: compareText, ties broken by the unfolded bytes, so the order is total
// and the same on every machine.
int compareNames(std::string_view a, std::string_view b);
struct NameLess {
    bool operator()(std::string_view a, std::string_view b) const { return compareNames(a, b) < 0; }
};

// Copy(s, index, count), 1-based: index below 1 counts as 1 without shortening count, an index past
// the end or a negative count gives an empty text, a count past the end is clipped.
std::string copy(std::string_view text, std::int64_t index, std::int64_t count);
// The text from 1-based index on (index below 1 counts as 1).
std::string copyFrom(std::string_view text, std::int64_t index);

// 1-based position of sub in text, exact bytes; 0 when absent or when sub is empty.
std::int64_t pos(std::string_view sub, std::string_view text);

} // namespace platform
