#include "dravik/core/rule_text.h"

#include "common/text_helpers.h"
#include "platform/text.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dravik {

namespace {

using detail::folded;
using detail::foldedAt;

// 1-based position of phrase within the first length characters of lower, 0 when absent.
// The places that hold both the phrase's anchor byte and its last (or first) byte are found
// sixteen at a time, and only those are compared whole: lines are short, and a call to memchr
// per false stop cost more than the search itself.
int findFolded(std::string_view lower, std::size_t length, std::string_view phrase,
    std::size_t firstStart = 0, std::size_t forcedAnchor = std::string_view::npos)
{
    if (phrase.empty() || phrase.size() > length)
        return 0;
    const std::size_t anchor = forcedAnchor == std::string_view::npos ? RarestByte(phrase) : forcedAnchor;
    const std::size_t other = anchor + 1 == phrase.size() ? 0 : phrase.size() - 1;
    const char wanted = folded(phrase[anchor]);
    const char wantedOther = folded(phrase[other]);
    const char *const bytes = lower.data();
    const std::size_t starts = length - phrase.size() + 1; // the places where phrase may start
    std::size_t at = firstStart; // the next start to try
#if defined(__SSE2__)
    if (at < starts && starts - at >= 16) {
        const __m128i anchorBytes = _mm_set1_epi8(wanted);
        const __m128i otherBytes = _mm_set1_epi8(wantedOther);
        // Every byte read lies within the first length: at + 15 + anchor (or other) < length.
        const auto placesAt = [&](std::size_t start) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + start + anchor));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + start + other));
            return static_cast<unsigned>(_mm_movemask_epi8(
                _mm_and_si128(_mm_cmpeq_epi8(x, anchorBytes), _mm_cmpeq_epi8(y, otherBytes))));
        };
        for (; at + 16 <= starts; at += 16) {
            for (unsigned places = placesAt(at); places != 0; places &= places - 1) {
                const std::size_t p = at + static_cast<std::size_t>(__builtin_ctz(places));
                if (foldedAt(lower, p, phrase))
                    return static_cast<int>(p + 1);
            }
        }
        // The last sixteen starts, of which those before at were tried already.
        if (at < starts) {
            const std::size_t from = starts - 16;
            for (unsigned places = placesAt(from) >> (at - from); places != 0; places &= places - 1) {
                const std::size_t p = at + static_cast<std::size_t>(__builtin_ctz(places));
                if (foldedAt(lower, p, phrase))
                    return static_cast<int>(p + 1);
            }
        }
        return 0;
    }
#endif
    for (; at < starts; ++at) {
        if (bytes[at + anchor] == wanted && bytes[at + other] == wantedOther && foldedAt(lower, at, phrase))
            return static_cast<int>(at + 1);
    }
    return 0;
}

} // namespace

// Sixteen bytes at a time where the machine has SSE2, else eight.
void LowerCaseInto(char *to, const char *from, std::size_t size)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    // Shifted so that 'A'..'Z' become the 26 lowest signed bytes, and every other byte lies above.
    const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - 'A'));
    const __m128i firstAbove = _mm_set1_epi8(static_cast<char>(-128 + 26));
    const __m128i caseBit = _mm_set1_epi8(0x20);
    for (; i + 16 <= size; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i));
        const __m128i upper = _mm_cmplt_epi8(_mm_add_epi8(x, shift), firstAbove);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i), _mm_or_si128(x, _mm_and_si128(upper, caseBit)));
    }
#endif
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t x;
        std::memcpy(&x, from + i, 8);
        const std::uint64_t heptets = x & ~highs;
        const std::uint64_t atLeastA = heptets + (0x80 - 'A') * ones;
        const std::uint64_t pastZ = heptets + (0x80 - 'Z' - 1) * ones;
        const std::uint64_t upper = atLeastA & ~pastZ & ~x & highs;
        x |= upper >> 2;
        std::memcpy(to + i, &x, 8);
    }
    for (; i < size; ++i)
        to[i] = folded(from[i]);
}

void FindQuoteCut(std::string_view text, std::size_t &apostrophe, std::size_t &cut)
{
    const void *first = std::memchr(text.data(), '\'', text.size());
    FindQuoteCut(text,
        first ? static_cast<std::size_t>(static_cast<const char *>(first) - text.data())
              : std::string_view::npos,
        apostrophe, cut);
}

void FindQuoteCut(std::string_view text, std::size_t first, std::size_t &apostrophe, std::size_t &cut)
{
    apostrophe = first;
    cut = text.size();
    if (first == std::string_view::npos)
        return;
    std::size_t at = first;
    while (true) {
        if (at > 0 && text[at - 1] == ' ') {
            cut = at - 1;
            return;
        }
        const void *next = std::memchr(text.data() + at + 1, '\'', text.size() - at - 1);
        if (!next)
            return;
        at = static_cast<std::size_t>(static_cast<const char *>(next) - text.data());
    }
}

namespace {

// A phrase with an apostrophe searches the whole line and can only lie where the line has one: it
// is looked for from the line's first apostrophe on. quote: the phrase's first apostrophe, null
// without one.
int findInLine(const RuleLine &line, std::size_t length, std::string_view phrase, const void *quote)
{
    if (!quote)
        return findFolded(line.lower(), length, phrase);
    if (line.firstApostrophe() == std::string_view::npos)
        return 0;
    const std::size_t inPhrase = static_cast<std::size_t>(static_cast<const char *>(quote) - phrase.data());
    const std::size_t firstStart = line.firstApostrophe() >= inPhrase ? line.firstApostrophe() - inPhrase : 0;
    return findFolded(line.lower(), length, phrase, firstStart, inPhrase);
}

int findInLine(const RuleLine &line, std::size_t length, std::string_view phrase)
{
    return findInLine(line, length, phrase, std::memchr(phrase.data(), '\'', phrase.size()));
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
    m_phraseSetKnown = false;
    m_ahead = nullptr;
    m_text = text;
    m_ownLower.resize(text.size());
    LowerCaseInto(m_ownLower.data(), text.data(), text.size());
    m_lower = m_ownLower;
    FindQuoteCut(text, m_apostrophe, m_unquoted);
    findName(characterName);
}

void RuleLine::findNameOnward(std::string_view characterName)
{
    // The lower-cased name is kept while the name stays the same.
    const std::size_t size = characterName.size();
    if (characterName != m_nameSource) {
        m_nameSource.assign(characterName);
        m_lowerName = platform::lowerCase(characterName);
    }
    m_startsWithName = true;
    for (std::size_t i = 1; i < size && m_startsWithName; ++i)
        m_startsWithName = folded(m_text[i]) == m_lowerName[i];
}

int ContainsUnquoted(const RuleLine &line, std::string_view phrase)
{
    // The phrase's apostrophe decides both how much of the line is searched and where.
    const void *quote = std::memchr(phrase.data(), '\'', phrase.size());
    return findInLine(line, quote ? line.lower().size() : line.unquotedLength(), phrase, quote);
}

int ContainsUnquoted(const RuleLine &line, const Needle &needle)
{
    if (needle.apostrophe)
        return ContainsWholeLine(line, needle);
    return findFolded(line.lower(), line.unquotedLength(), needle.text, 0, needle.anchor);
}

int FindInLowerCase(std::string_view lower, const Needle &needle, std::size_t from)
{
    return findFolded(lower, lower.size(), needle.text, from, needle.anchor);
}

int ContainsWholeLine(const RuleLine &line, std::string_view phrase)
{
    return findInLine(line, line.lower().size(), phrase);
}

int ContainsWholeLine(const RuleLine &line, const Needle &needle)
{
    if (!needle.apostrophe)
        return findFolded(line.lower(), line.lower().size(), needle.text, 0, needle.anchor);
    return findInLine(line, line.lower().size(), needle.text, needle.text.data() + needle.quote);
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
    return platform::copy(text, n, MaxRestLength);
}

std::string Characters(std::string_view text, int first, int last)
{
    if (first < 1)
        first = 1;
    return platform::copy(text, first, std::int64_t(last) - first + 1);
}

std::string FirstCharacters(std::string_view text, int count)
{
    return platform::copy(text, 1, count);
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

} // namespace dravik
