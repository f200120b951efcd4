#pragma once

#include <QFont>
#include <QGuiApplication>

namespace platform {

// The forms are laid out in fixed pixel positions, so their font is given in pixels too: the
// system's family at 11 pixels, the height the layout was made for, whatever the screen's DPI.
inline QFont formFont()
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(11);
    return font;
}

} // namespace platform
