#include "dravik/core/line_rules_2_scan.h"

#include <cstring>

namespace dravik::rules2 {

namespace {

constexpr std::size_t SoughtCount = SoughtPhrases.size();
static_assert(SoughtCount <= 32, "the set holds 32 phrases");

constexpr char folded(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

struct Tables
{
    // For each byte: the phrases whose first, second and third byte it is. All phrases have at
    // least four bytes.
    std::array<std::array<SoughtSet, 256>, 3> byteAt {};
    std::array<std::array<char, 32>, SoughtCount> lower {};
    std::array<std::size_t, SoughtCount> size {};
    SoughtSet anywhere = 0; // the phrases with an apostrophe
};

constexpr Tables makeTables()
{
    Tables tables;
    for (std::size_t k = 0; k < SoughtCount; ++k) {
        const std::string_view phrase = SoughtPhrases[k];
        tables.size[k] = phrase.size();
        for (std::size_t i = 0; i < phrase.size(); ++i) {
            const char c = folded(phrase[i]);
            tables.lower[k][i] = c;
            if (i < 3)
                tables.byteAt[i][static_cast<unsigned char>(c)] |= SoughtSet(1) << k;
            if (c == '\'')
                tables.anywhere |= SoughtSet(1) << k;
        }
    }
    return tables;
}

constexpr Tables tables = makeTables();

} // namespace

SoughtSet FindSought(std::string_view lower, std::size_t unquotedLength)
{
    const std::size_t size = lower.size();
    const auto *bytes = reinterpret_cast<const unsigned char *>(lower.data());
    SoughtSet found = 0;
    for (std::size_t at = 0; at + 3 < size; ++at) {
        SoughtSet candidates = tables.byteAt[0][bytes[at]];
        if (candidates == 0)
            continue;
        candidates &= tables.byteAt[1][bytes[at + 1]] & tables.byteAt[2][bytes[at + 2]] & ~found;
        while (candidates != 0) {
            const unsigned k = static_cast<unsigned>(__builtin_ctz(candidates));
            candidates &= candidates - 1;
            const SoughtSet one = SoughtSet(1) << k;
            const std::size_t end = at + tables.size[k];
            const std::size_t limit = (tables.anywhere & one) ? size : unquotedLength;
            if (end <= limit && std::memcmp(bytes + at, tables.lower[k].data(), tables.size[k]) == 0)
                found |= one;
        }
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
