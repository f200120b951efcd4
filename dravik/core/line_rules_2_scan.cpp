#include "dravik/core/line_rules_2_scan.h"

#include <bit>
#include <cstring>

namespace dravik::rules2 {

namespace {

constexpr std::size_t SoughtCount = SoughtPhrases.size();
static_assert(SoughtCount <= 32, "the set holds 32 phrases");

constexpr char folded(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

// Every phrase holds a space, and spaces are few in a line: the pass finds the line's spaces a word
// at a time and, at each, asks which phrases can have their first space there by the bytes around
// it, before comparing those few whole.
struct Tables
{
    std::array<SoughtSet, 256> before {}; // by the byte before the space
    std::array<SoughtSet, 256> after {}; // by the byte after it
    std::array<SoughtSet, 256> afterNext {}; // and the one after that
    std::array<SoughtSet, 8> reach {}; // by the space's offset in the line, below 8
    std::array<std::array<char, 32>, SoughtCount> lower {};
    std::array<std::size_t, SoughtCount> size {};
    std::array<std::size_t, SoughtCount> space {}; // offset of the phrase's first space
    SoughtSet anywhere = 0; // the phrases with an apostrophe
};

constexpr Tables makeTables()
{
    Tables tables;
    for (std::size_t k = 0; k < SoughtCount; ++k) {
        const std::string_view phrase = SoughtPhrases[k];
        const SoughtSet one = SoughtSet(1) << k;
        tables.size[k] = phrase.size();
        for (std::size_t i = 0; i < phrase.size(); ++i) {
            const char c = folded(phrase[i]);
            tables.lower[k][i] = c;
            if (c == '\'')
                tables.anywhere |= one;
        }
        const std::size_t space = phrase.find(' ');
        // Not a constant expression (so no build) unless every phrase has a space with two bytes
        // after it, early enough for reach.
        if (space == std::string_view::npos || space + 2 >= phrase.size() || space >= tables.reach.size())
            throw "each phrase needs a space, two bytes after it, within its first 8 bytes";
        tables.space[k] = space;
        tables.after[static_cast<unsigned char>(tables.lower[k][space + 1])] |= one;
        tables.afterNext[static_cast<unsigned char>(tables.lower[k][space + 2])] |= one;
        for (unsigned b = 0; b < 256; ++b) {
            if (space == 0 || static_cast<unsigned char>(tables.lower[k][space - 1]) == b)
                tables.before[b] |= one;
        }
        for (std::size_t at = space; at < tables.reach.size(); ++at)
            tables.reach[at] |= one;
    }
    return tables;
}

constexpr Tables tables = makeTables();

// The phrases whose first space can be the line's space at p, compared whole; found grows.
inline void trySpace(
    const unsigned char *bytes, std::size_t size, std::size_t unquotedLength, std::size_t p, SoughtSet &found)
{
    if (p + 2 >= size)
        return; // every phrase has two bytes after its first space
    SoughtSet candidates = ~found & tables.after[bytes[p + 1]] & tables.afterNext[bytes[p + 2]];
    if (p > 0)
        candidates &= tables.before[bytes[p - 1]];
    if (p < tables.reach.size())
        candidates &= tables.reach[p];
    while (candidates != 0) {
        const unsigned k = static_cast<unsigned>(__builtin_ctz(candidates));
        candidates &= candidates - 1;
        const SoughtSet one = SoughtSet(1) << k;
        const std::size_t at = p - tables.space[k];
        const std::size_t end = at + tables.size[k];
        const std::size_t limit = (tables.anywhere & one) ? size : unquotedLength;
        if (end <= limit && std::memcmp(bytes + at, tables.lower[k].data(), tables.size[k]) == 0)
            found |= one;
    }
}

} // namespace

SoughtSet FindSought(std::string_view lower, std::size_t unquotedLength)
{
    const std::size_t size = lower.size();
    const auto *bytes = reinterpret_cast<const unsigned char *>(lower.data());
    SoughtSet found = 0;
    constexpr std::uint64_t Ones = 0x0101010101010101u;
    constexpr std::uint64_t Low7 = 0x7f7f7f7f7f7f7f7fu;
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + at, sizeof word);
        if constexpr (std::endian::native == std::endian::big)
            word = __builtin_bswap64(word);
        const std::uint64_t x = word ^ (Ones * ' ');
        // The high bit of each byte that is a space, exactly (no carry crosses a byte).
        std::uint64_t spaces = ~(((x & Low7) + Low7) | x | Low7);
        while (spaces != 0) {
            const std::size_t p = at + static_cast<std::size_t>(__builtin_ctzll(spaces)) / 8;
            spaces &= spaces - 1;
            trySpace(bytes, size, unquotedLength, p, found);
        }
    }
    for (; at < size; ++at) {
        if (bytes[at] == ' ')
            trySpace(bytes, size, unquotedLength, at, found);
    }
    return found;
}

SoughtSet SoughtIn(const RuleLine &line)
{
    // The rules 101-125 ask one after another about the same line: the line keeps the set.
    static_assert(sizeof(SoughtSet) <= sizeof(std::uint32_t));
    return line.phraseSet(
        [](const RuleLine &prepared) { return FindSought(prepared.lower(), prepared.unquotedLength()); });
}

} // namespace dravik::rules2
