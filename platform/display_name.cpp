#include "platform/display_name.h"

#include <algorithm>
#include <iterator>

namespace platform {

namespace {

struct Range
{
    char32_t first;
    char32_t last;
};

// The characters that are escaped though they are valid UTF-8, besides the controls: the
// default-ignorable code points, the spaces other than U+0020, the line and paragraph separators
// and the interlinear annotation marks. Sorted, not overlapping.
constexpr Range Hidden[] = {
    { 0x00A0, 0x00A0 },
    { 0x00AD, 0x00AD },
    { 0x034F, 0x034F },
    { 0x061C, 0x061C },
    { 0x115F, 0x1160 },
    { 0x1680, 0x1680 },
    { 0x17B4, 0x17B5 },
    { 0x180B, 0x180F },
    { 0x2000, 0x200F },
    { 0x2028, 0x202F },
    { 0x205F, 0x206F },
    { 0x3000, 0x3000 },
    { 0x3164, 0x3164 },
    { 0xFE00, 0xFE0F },
    { 0xFEFF, 0xFEFF },
    { 0xFFA0, 0xFFA0 },
    { 0xFFF0, 0xFFFB },
    { 0x1BCA0, 0x1BCA3 },
    { 0x1D173, 0x1D17A },
    { 0xE0000, 0xE0FFF },
};

bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool isHidden(char32_t c)
{
    if (c < Hidden[0].first)
        return false;
    const auto after = std::upper_bound(
        std::begin(Hidden), std::end(Hidden), c, [](char32_t v, const Range &r) { return v < r.first; });
    return after != std::begin(Hidden) && c <= std::prev(after)->last;
}

// The length of the valid UTF-8 sequence at text[at] with its character in c, or 0 when the byte
// there does not begin one (overlong forms, surrogates and values past U+10FFFF are not valid).
std::size_t sequenceAt(std::string_view text, std::size_t at, char32_t &c)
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

void appendEscapes(std::string &shown, std::string_view bytes)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    for (const char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        shown += "\\x";
        shown += Digits[byte >> 4];
        shown += Digits[byte & 0x0F];
    }
}

// Writes text with every invalid byte escaped, and every character for which escape holds.
template<typename Escape> std::string escaped(std::string_view text, Escape escape)
{
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        const std::size_t length = sequenceAt(text, at, c);
        if (length == 0) {
            appendEscapes(shown, text.substr(at, 1));
            ++at;
            continue;
        }
        if (escape(c, at))
            appendEscapes(shown, text.substr(at, length));
        else
            shown.append(text, at, length);
        at += length;
    }
    return shown;
}

} // namespace

std::string displayName(std::string_view name)
{
    return escaped(name, [&](char32_t c, std::size_t at) {
        if (c == U' ') {
            // A blank at the end, or beside another, cannot be told from none or from one.
            return at + 1 == name.size() || name[at + 1] == ' ' || (at > 0 && name[at - 1] == ' ');
        }
        return c == U'\\' || isControl(c) || isHidden(c);
    });
}

std::string displayMessage(std::string_view message)
{
    return escaped(message,
        [](char32_t c, std::size_t) { return (isControl(c) && c != U'\n' && c != U'\t') || isHidden(c); });
}

} // namespace platform
