#include "dravik/core/rule_text.h"

#include "common/text_helpers.h"

#include <cstring>

namespace dravik {

namespace {

char folded(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

bool holdsApostrophe(std::string_view phrase)
{
    return phrase.find('\'') != std::string_view::npos;
}

// The searched length of the line for phrase: all of it when the phrase holds an apostrophe.
std::size_t searchedLength(const RuleLine &line, std::string_view phrase)
{
    return holdsApostrophe(phrase) ? line.lower().size() : line.unquotedLength();
}

// Whether lower (already lower-cased) holds phrase at 0-based at, phrase folded as compared.
bool foldedAt(std::string_view lower, std::size_t at, std::string_view phrase)
{
    for (std::size_t i = 0; i < phrase.size(); ++i) {
        if (lower[at + i] != folded(phrase[i]))
            return false;
    }
    return true;
}

// 1-based position of phrase within the first length characters of lower, 0 when absent.
int findFolded(std::string_view lower, std::size_t length, std::string_view phrase)
{
    if (phrase.empty() || phrase.size() > length)
        return 0;
    const char first = folded(phrase.front());
    const std::size_t lastStart = length - phrase.size();
    std::size_t at = 0;
    while (at <= lastStart) {
        const void *hit = std::memchr(lower.data() + at, first, lastStart - at + 1);
        if (!hit)
            return 0;
        at = static_cast<std::size_t>(static_cast<const char *>(hit) - lower.data());
        if (foldedAt(lower, at, phrase))
            return static_cast<int>(at + 1);
        ++at;
    }
    return 0;
}

std::string cut(std::string_view text, int p, bool emptyWithout)
{
    if (p > 0)
        return std::string(text.substr(0, static_cast<std::size_t>(p - 1)));
    return emptyWithout ? std::string() : std::string(text);
}

} // namespace

void RuleLine::prepare(std::string_view text, std::string_view characterName)
{
    m_text = text;
    m_lower.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        m_lower[i] = folded(text[i]);
    const std::size_t quote = text.find(" '");
    m_unquoted = quote == std::string_view::npos ? text.size() : quote;
    if (characterName != m_nameSource) {
        m_nameSource.assign(characterName);
        m_lowerName = LowerCase(characterName);
    }
    m_startsWithName = m_lower.size() >= m_lowerName.size()
        && std::string_view(m_lower).substr(0, m_lowerName.size()) == m_lowerName;
}

bool StartsWith(const RuleLine &line, std::string_view phrase)
{
    if (phrase.empty() || phrase.size() > searchedLength(line, phrase))
        return false;
    return foldedAt(line.lower(), 0, phrase);
}

int ContainsUnquoted(const RuleLine &line, std::string_view phrase)
{
    return findFolded(line.lower(), searchedLength(line, phrase), phrase);
}

int ContainsWholeLine(const RuleLine &line, std::string_view phrase)
{
    return findFolded(line.lower(), line.lower().size(), phrase);
}

int PosUnquoted(std::string_view phrase, std::string_view text)
{
    return kst::PosNoCaseUnquoted(phrase, text);
}

int PosWhole(std::string_view phrase, std::string_view text)
{
    return kst::PosNoCase(phrase, text);
}

std::string FromCharacter(std::string_view text, int n)
{
    const std::size_t start = n < 1 ? 0 : static_cast<std::size_t>(n - 1);
    if (start >= text.size())
        return std::string();
    return std::string(text.substr(start, MaxRestLength));
}

std::string Characters(std::string_view text, int first, int last)
{
    if (first < 1)
        first = 1;
    if (last < first || static_cast<std::size_t>(first) > text.size())
        return std::string();
    return std::string(
        text.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1)));
}

std::string FirstCharacters(std::string_view text, int count)
{
    if (count < 1)
        return std::string();
    return std::string(text.substr(0, static_cast<std::size_t>(count)));
}

std::string CutAt(std::string_view text, std::string_view d)
{
    return cut(text, PosUnquoted(d, text), false);
}

std::string UpTo(std::string_view text, std::string_view d)
{
    return cut(text, PosUnquoted(d, text), true);
}

std::string CutAtWhole(std::string_view text, std::string_view d)
{
    return cut(text, PosWhole(d, text), false);
}

std::string UpToWhole(std::string_view text, std::string_view d)
{
    return cut(text, PosWhole(d, text), true);
}

std::string LowerCase(std::string_view text)
{
    std::string lower(text);
    for (char &c : lower)
        c = folded(c);
    return lower;
}

} // namespace dravik
