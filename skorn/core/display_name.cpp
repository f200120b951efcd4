#include "skorn/core/display_name.h"

namespace skorn {

namespace {

// The characters that are escaped though they are valid UTF-8.
bool isHidden(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == U'\\' || c == 0xAD || c == 0x61C || c == 0x180E
        || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F)
        || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

// The length of the valid UTF-8 sequence at text[at] with its character in c, or 0 when the byte
// there does not begin one (overlong forms, surrogates and values past U+10FFFF are not valid).
std::size_t sequenceAt(const std::string &text, std::size_t at, char32_t &c)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        c = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - at < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

void appendEscape(std::string &shown, unsigned char byte)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    shown += "\\x";
    shown += Digits[byte >> 4];
    shown += Digits[byte & 0x0F];
}

} // namespace

std::string DisplayName(const std::string &name)
{
    std::string shown;
    shown.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        char32_t c = 0;
        const std::size_t length = sequenceAt(name, at, c);
        if (length == 0) {
            appendEscape(shown, static_cast<unsigned char>(name[at++]));
            continue;
        }
        if (isHidden(c)) {
            for (std::size_t i = 0; i < length; ++i)
                appendEscape(shown, static_cast<unsigned char>(name[at + i]));
        } else {
            shown.append(name, at, length);
        }
        at += length;
    }
    return shown;
}

} // namespace skorn
