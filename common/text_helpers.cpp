#include "common/text_helpers.h"

#include <cstring>
#include <string_view>

namespace kst {

namespace {

constexpr int MaxRestLength = 255;

char folded(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

// PosNoCase on views, comparing with A-Z folded in place rather than on lower-cased copies.
int posNoCase(std::string_view sub, std::string_view s)
{
    if (sub.empty() || sub.size() > s.size())
        return 0;
    const char first = folded(sub.front());
    const std::size_t lastStart = s.size() - sub.size();
    // A letter matches itself and its capital, which differ in the 0x20 bit only; any other
    // byte only itself, found by memchr.
    const bool letter = first >= 'a' && first <= 'z';
    for (std::size_t at = 0; at <= lastStart; ++at) {
        if (letter) {
            if ((s[at] | 0x20) != first)
                continue;
        } else {
            const void *hit = std::memchr(s.data() + at, first, lastStart - at + 1);
            if (!hit)
                return 0;
            at = static_cast<std::size_t>(static_cast<const char *>(hit) - s.data());
        }
        std::size_t i = 1;
        while (i < sub.size() && folded(s[at + i]) == folded(sub[i]))
            ++i;
        if (i == sub.size())
            return static_cast<int>(at + 1);
    }
    return 0;
}

char keyDelimiter(const std::string &s)
{
    return s.find(':') != std::string::npos ? ':' : '_';
}

} // namespace

int AtLeastOne(int n)
{
    return n >= 1 ? n : 1;
}

std::string EnsureTrailingBackslash(const std::string &path)
{
    if (!path.empty() && path.back() == '/')
        return path;
    return path + '/';
}

int PosNoCase(std::string_view sub, std::string_view s)
{
    return posNoCase(sub, s);
}

int PosNoCaseUnquoted(std::string_view sub, std::string_view s)
{
    const int p = posNoCase(sub, s);
    if (p == 0 || sub.find('\'') != std::string_view::npos)
        return p;
    // The first occurrence counts when it ends before the first blank-apostrophe pair, and when it
    // does not, no later one does: only the text up to its end is looked at for such a pair, by
    // its apostrophe (blanks are everywhere), and only when sub is there at all.
    const std::size_t end = static_cast<std::size_t>(p - 1) + sub.size();
    const std::string_view head = s.substr(0, end + 1); // the apostrophes of pairs whose blank is before end
    for (std::size_t at = head.find('\''); at != std::string_view::npos; at = head.find('\'', at + 1)) {
        if (at > 0 && head[at - 1] == ' ')
            return 0;
    }
    return p;
}

std::string TextBefore(const std::string &s, char d)
{
    const std::string::size_type p = s.find(d);
    return p == std::string::npos ? s : s.substr(0, p);
}

std::string TextAfter(const std::string &s, char d)
{
    const std::string::size_type p = s.find(d);
    if (p == std::string::npos)
        return s;
    std::string::size_type start = p + 1;
    if (start < s.size() && s[start] == ' ')
        ++start;
    return s.substr(start, MaxRestLength);
}

std::string KeyPart(const std::string &s)
{
    return TextBefore(s, keyDelimiter(s));
}

std::string ValuePart(const std::string &s)
{
    return TextAfter(s, keyDelimiter(s));
}

} // namespace kst
