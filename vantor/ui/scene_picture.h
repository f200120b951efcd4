#pragma once

#include <QImage>

namespace vantor {

// The background of the chat colour view: an outdoor scene of the game world (sky, a tree line,
// grassy ground) of 601 by 239 pixels, drawn in code. Its tones stay in the middle range, so that
// both the light and the dark default chat colours remain readable over it. The same picture every
// time.
QImage DrawOutdoorScene();

inline constexpr int ScenePictureWidth = 601;
inline constexpr int ScenePictureHeight = 239;

} // namespace vantor
