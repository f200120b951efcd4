#include "common/text_helpers.h"

#include "platform/text.h"

namespace kst {

namespace {

constexpr int MaxRestLength = 255;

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

int PosNoCase(const std::string &sub, const std::string &s)
{
    if (sub.empty() || s.empty())
        return 0;
    return static_cast<int>(platform::pos(platform::lowerCase(sub), platform::lowerCase(s)));
}

int PosNoCaseUnquoted(const std::string &sub, const std::string &s)
{
    if (sub.find('\'') != std::string::npos)
        return PosNoCase(sub, s);
    const std::string::size_type quote = s.find(" '");
    if (quote == std::string::npos)
        return PosNoCase(sub, s);
    return PosNoCase(sub, s.substr(0, quote));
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
