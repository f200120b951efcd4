#include "dravik/core/line_rules_2_scan.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dravik::rules2 {

namespace {

constexpr std::size_t SoughtCount = SoughtPhrases.size();
static_assert(SoughtCount <= 32, "the set holds 32 phrases");

constexpr char folded(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

// Each phrase is found from one byte of it, its anchor: its first apostrophe when it has one, else
// its first space. Those bytes are few in a line, and the line's own ones are found sixteen at
// a time. At each, the bytes around it tell the few phrases that can be anchored there, which are
// then compared whole. Spaces are looked at only before the quote cut (a phrase without an
// apostrophe counts only there), apostrophes in the whole line.
enum Anchor : std::size_t { AtSpace, AtApostrophe, AnchorKinds };
constexpr char AnchorByte[AnchorKinds] = { ' ', '\'' };

constexpr std::size_t MaxPhrase = 64;

struct Tables
{
    // By anchor kind, the phrases that a line's anchor byte can be the anchor of, by the byte
    // before it, the byte after it and the one after that.
    std::array<std::array<SoughtSet, 256>, AnchorKinds> before {};
    std::array<std::array<SoughtSet, 256>, AnchorKinds> after {};
    std::array<std::array<SoughtSet, 256>, AnchorKinds> afterNext {};
    // The phrases that need no byte there (so a line's first or last bytes cannot rule them out).
    std::array<SoughtSet, AnchorKinds> noBefore {};
    std::array<SoughtSet, AnchorKinds> noAfter {};
    // The same by the two bytes further out, asked only of the anchors that the nearer three
    // leave candidates for: in a line such as "a gnoll hits you for 5 points of damage." the
    // blank before "you" passes for the anchor of five phrases that "s you" fits.
    std::array<std::array<SoughtSet, 256>, AnchorKinds> beforePrevious {};
    std::array<std::array<SoughtSet, 256>, AnchorKinds> afterThird {};
    std::array<SoughtSet, AnchorKinds> noBeforePrevious {};
    std::array<SoughtSet, AnchorKinds> noAfterThird {};
    std::array<std::array<char, MaxPhrase>, SoughtCount> lower {};
    std::array<std::size_t, SoughtCount> size {};
    std::array<std::size_t, SoughtCount> anchor {}; // offset of the anchor byte in the phrase
    // The phrase's first eight bytes as a word loaded from the line reads them, and which bytes of
    // that word the phrase has.
    std::array<std::uint64_t, SoughtCount> head {};
    std::array<std::uint64_t, SoughtCount> headMask {};
    SoughtSet anywhere = 0; // the phrases with an apostrophe
};

constexpr Tables makeTables()
{
    Tables tables;
    for (std::size_t k = 0; k < SoughtCount; ++k) {
        const std::string_view phrase = SoughtPhrases[k];
        const SoughtSet one = SoughtSet(1) << k;
        // Not a constant expression (so no build) for a phrase that cannot be found.
        if (phrase.empty() || phrase.size() > MaxPhrase)
            throw "each phrase has 1 to 64 bytes";
        tables.size[k] = phrase.size();
        for (std::size_t i = 0; i < phrase.size(); ++i)
            tables.lower[k][i] = folded(phrase[i]);
        std::size_t kind = AnchorKinds;
        std::size_t anchor = std::string_view::npos;
        for (const std::size_t c : { AtApostrophe, AtSpace }) {
            if (anchor == std::string_view::npos) {
                anchor = phrase.find(AnchorByte[c]);
                kind = c;
            }
        }
        if (anchor == std::string_view::npos)
            throw "each phrase needs an apostrophe or a space";
        if (kind == AtApostrophe)
            tables.anywhere |= one;
        tables.anchor[k] = anchor;
        const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(tables.lower[k][i]); };
        for (unsigned b = 0; b < 256; ++b) {
            if (anchor == 0 || byteAt(anchor - 1) == b)
                tables.before[kind][b] |= one;
            if (anchor + 1 >= phrase.size() || byteAt(anchor + 1) == b)
                tables.after[kind][b] |= one;
            if (anchor + 2 >= phrase.size() || byteAt(anchor + 2) == b)
                tables.afterNext[kind][b] |= one;
        }
        for (unsigned b = 0; b < 256; ++b) {
            if (anchor < 2 || byteAt(anchor - 2) == b)
                tables.beforePrevious[kind][b] |= one;
            if (anchor + 3 >= phrase.size() || byteAt(anchor + 3) == b)
                tables.afterThird[kind][b] |= one;
        }
        if (anchor == 0)
            tables.noBefore[kind] |= one;
        if (anchor + 2 >= phrase.size())
            tables.noAfter[kind] |= one;
        if (anchor < 2)
            tables.noBeforePrevious[kind] |= one;
        if (anchor + 3 >= phrase.size())
            tables.noAfterThird[kind] |= one;
        for (std::size_t i = 0; i < 8 && i < phrase.size(); ++i) {
            const unsigned shift
                = std::endian::native == std::endian::little ? unsigned(8 * i) : unsigned(56 - 8 * i);
            tables.head[k] |= std::uint64_t(byteAt(i)) << shift;
            tables.headMask[k] |= std::uint64_t(0xff) << shift;
        }
    }
    return tables;
}

constexpr Tables tables = makeTables();

// Whether lower holds phrase k at 0-based at, ending by limit (limit <= lower's size).
[[gnu::always_inline]] inline bool holdsAt(
    const unsigned char *bytes, std::size_t size, std::size_t limit, unsigned k, std::size_t at)
{
    const std::size_t length = tables.size[k];
    if (at + length > limit)
        return false;
    const char *phrase = tables.lower[k].data();
    // A word at a time, the first word masked to the phrase's bytes: nearly every phrase that
    // gets here is told by its first word.
    if (at + 8 <= size) {
        std::uint64_t word;
        std::memcpy(&word, bytes + at, sizeof word);
        if ((word & tables.headMask[k]) != tables.head[k])
            return false;
        std::size_t i = 8;
        for (; i + 8 <= length; i += 8) {
            std::uint64_t line;
            std::uint64_t wanted;
            std::memcpy(&line, bytes + at + i, sizeof line);
            std::memcpy(&wanted, phrase + i, sizeof wanted);
            if (line != wanted)
                return false;
        }
        for (; i < length; ++i) {
            if (bytes[at + i] != static_cast<unsigned char>(phrase[i]))
                return false;
        }
        return true;
    }
    return std::memcmp(bytes + at, phrase, length) == 0;
}

// The phrases that the line's anchor byte at p can anchor, compared whole; found grows.
template<std::size_t kind>
[[gnu::always_inline]] inline void tryAnchor(
    const unsigned char *bytes, std::size_t size, std::size_t unquotedLength, std::size_t p, SoughtSet &found)
{
    SoughtSet candidates = ~found;
    candidates &= p > 0 ? tables.before[kind][bytes[p - 1]] : tables.noBefore[kind];
    if (p + 2 < size)
        candidates &= tables.after[kind][bytes[p + 1]] & tables.afterNext[kind][bytes[p + 2]];
    else if (p + 1 < size)
        candidates &= tables.after[kind][bytes[p + 1]] & tables.noAfter[kind];
    else
        candidates &= tables.noAfter[kind];
    if (candidates == 0)
        return;
    candidates &= p > 1 ? tables.beforePrevious[kind][bytes[p - 2]] : tables.noBeforePrevious[kind];
    candidates &= p + 3 < size ? tables.afterThird[kind][bytes[p + 3]] : tables.noAfterThird[kind];
    while (candidates != 0) {
        const unsigned k = static_cast<unsigned>(std::countr_zero(candidates));
        candidates &= candidates - 1;
        const SoughtSet one = SoughtSet(1) << k;
        if (p < tables.anchor[k])
            continue;
        const std::size_t limit = (tables.anywhere & one) ? size : unquotedLength;
        if (holdsAt(bytes, size, limit, k, p - tables.anchor[k]))
            found |= one;
    }
}

} // namespace

SoughtSet FindSought(std::string_view lower, std::size_t unquotedLength)
{
    const std::size_t size = lower.size();
    if (unquotedLength > size)
        unquotedLength = size;
    const auto *bytes = reinterpret_cast<const unsigned char *>(lower.data());
    SoughtSet found = 0;
    // The set does not depend on the order in which anchors are tried: the anchors are found
    // sixteen bytes at a time, the last stretch overlapping the one before, blanks before the
    // cut and apostrophes everywhere.
    std::size_t at = 0;
#if defined(__SSE2__)
    if (size >= 16) {
        const __m128i blanks = _mm_set1_epi8(' ');
        const __m128i apostrophes = _mm_set1_epi8('\'');
        while (at < size) {
            const std::size_t window = at + 16 <= size ? at : size - 16;
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + window));
            const unsigned fresh = 0xffffu << (at - window); // the bytes not looked at yet
            unsigned unquoted = 0; // the bytes before the cut
            if (unquotedLength > window)
                unquoted = unquotedLength - window >= 16 ? 0xffffu : (1u << (unquotedLength - window)) - 1;
            for (unsigned marks
                 = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, blanks))) & fresh & unquoted;
                 marks != 0; marks &= marks - 1)
                tryAnchor<AtSpace>(bytes, size, unquotedLength, window + std::countr_zero(marks), found);
            for (unsigned marks
                 = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, apostrophes))) & fresh;
                 marks != 0; marks &= marks - 1)
                tryAnchor<AtApostrophe>(bytes, size, unquotedLength, window + std::countr_zero(marks), found);
            at = window + 16;
        }
        return found;
    }
#endif
    for (; at < size; ++at) {
        if (bytes[at] == ' ' && at < unquotedLength)
            tryAnchor<AtSpace>(bytes, size, unquotedLength, at, found);
        else if (bytes[at] == '\'')
            tryAnchor<AtApostrophe>(bytes, size, unquotedLength, at, found);
    }
    return found;
}

} // namespace dravik::rules2
