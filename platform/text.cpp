/*
 * The suite's byte-string helpers: integer parsing and printing, trimming, case folding that
 * touches A-Z and a-z only, case-blind comparison, and 1-based copying and search. Every trim with
 * a Blanks choice goes through one template that strips both ends with the chosen test, while
 * trimLeft and trimRight apply the below-33 test to one side each. compareNames builds on
 * compareText, so the two orders agree wherever the folded texts differ.
 */
#include "platform/text.h"

#include <algorithm>
#include <charconv>

namespace platform {

namespace {

bool isBlank(char c)
{
    // The cast keeps bytes 128-255 from reading as negative, so they are never blanks.
    return static_cast<unsigned char>(c) < 33;
}

template<class IsBlank> std::string_view trimmedWhile(std::string_view text, IsBlank isBlank)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::int32_t strToIntDef(std::string_view text, std::int32_t def)
{
    std::size_t i = 0;
    // Only spaces are skipped before the sign, so a leading tab gives def.
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    const bool hex = i < text.size() && text[i] == '$';
    if (hex)
        ++i;
    // A sign or "$" with nothing after it, or an empty text, gives def.
    if (i >= text.size())
        return def;

    if (hex) {
        // Taken as 32 bits: "$FFFFFFFF" is -1; a ninth significant digit overflows.
        std::uint64_t value = 0;
        for (; i < text.size(); ++i) {
            const int digit = hexDigitValue(text[i]);
            if (digit < 0)
                return def;
            value = value * 16 + std::uint64_t(digit);
            // Checking after each digit keeps value below 36 bits, so the 64-bit sum itself never
            // overflows.
            if (value > 0xFFFFFFFFull)
                return def;
        }
        const auto bits = std::uint32_t(value);
        // Unsigned negation wraps: "-$1" gives 0xFFFFFFFF, which is -1 as int32, and "$80000000"
        // gives the int32 minimum.
        return std::int32_t(negative ? 0u - bits : bits);
    }

    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return def;
        value = value * 10 + (c - '0');
        // The limit is one past the int32 maximum so that "-2147483648" parses; a positive
        // 2147483648 gets this far and is turned away below.
        if (value > 2147483648LL)
            return def;
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        return def;
    return std::int32_t(value);
}

std::string intToStr(std::int64_t value)
{
    // The longest int64, "-9223372036854775808", is 20 characters, so to_chars always fits and
    // result.ptr marks the end without a terminator.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string_view trimmedView(std::string_view text, Blanks blanks)
{
    switch (blanks) {
    case Blanks::Control:
        return trimmedWhile(text, isBlank);
    case Blanks::InLine:
        return trimmedWhile(text, [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; });
    case Blanks::Space:
        return trimmedWhile(text, [](char c) { return c == ' '; });
    }
    // Reached only by a value outside the listed enumerators, and then text comes back untrimmed.
    return text;
}

std::string trim(std::string_view text)
{
    return std::string(trimmedView(text));
}

std::string trimLeft(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return std::string(text.substr(i));
}

std::string trimRight(std::string_view text)
{
    std::size_t n = text.size();
    while (n > 0 && isBlank(text[n - 1]))
        --n;
    return std::string(text.substr(0, n));
}

std::string lowerCase(std::string_view text)
{
    std::string result(text);
    for (char &c : result)
        c = lowerChar(c);
    return result;
}

std::string upperCase(std::string_view text)
{
    std::string result(text);
    for (char &c : result)
        c = upperChar(c);
    return result;
}

int compareText(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(lowerChar(a[i]));
        const auto y = static_cast<unsigned char>(lowerChar(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool sameText(std::string_view a, std::string_view b)
{
    // The size test alone settles texts of different length; compareText then decides the rest.
    return a.size() == b.size() && compareText(a, b) == 0;
}

int compareNames(std::string_view a, std::string_view b)
{
    // Any difference after folding decides, so "a" stays before "B".
    if (const int folded = compareText(a, b))
        return folded;
    // Same length and same folded bytes: the unfolded bytes decide (upper case first).
    const int exact = a.compare(b);
    return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

std::string copy(std::string_view text, std::int64_t index, std::int64_t count)
{
    // count is not shortened: copy("abc", 0, 2) gives "ab".
    if (index < 1)
        index = 1;
    const auto size = std::int64_t(text.size());
    if (index > size || count <= 0)
        return {};
    // Clipping: copy("abcde", 4, 10) keeps 5 - 4 + 1 = 2 bytes, "de".
    count = std::min(count, size - index + 1);
    return std::string(text.substr(std::size_t(index - 1), std::size_t(count)));
}

std::string copyFrom(std::string_view text, std::int64_t index)
{
    if (index < 1)
        index = 1;
    if (index > std::int64_t(text.size()))
        return {};
    return std::string(text.substr(std::size_t(index - 1)));
}

std::int64_t pos(std::string_view sub, std::string_view text)
{
    // An empty sub gives 0, where find would report position 1.
    if (sub.empty())
        return 0;
    const std::size_t at = text.find(sub);
    return at == std::string_view::npos ? 0 : std::int64_t(at) + 1;
}

} // namespace platform
