#include "common/text_helpers.h"

#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kst {

namespace {

constexpr int MaxRestLength = 255;

char folded(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

// How common a byte is in game text, the least common highest: blanks and full stops end or part
// nearly every text, then the letters by frequency (either case), then every other byte.
struct Rarities
{
    unsigned char of[256];
};
constexpr Rarities makeRarities()
{
    constexpr std::string_view common = " .etaoinshrdlcumwfgypbvkjxqz";
    Rarities rarities {};
    for (unsigned b = 0; b < 256; ++b)
        rarities.of[b] = 100;
    for (std::size_t at = 0; at < common.size(); ++at) {
        const auto c = static_cast<unsigned char>(common[at]);
        rarities.of[c] = static_cast<unsigned char>(at);
        if (c >= 'a' && c <= 'z')
            rarities.of[c - ('a' - 'A')] = static_cast<unsigned char>(at);
    }
    return rarities;
}
constexpr Rarities rarities = makeRarities();

int rarity(char c)
{
    return rarities.of[static_cast<unsigned char>(c)];
}

// The index of the byte of sub that a search looks for first: the least common of its first few.
std::size_t anchorOf(std::string_view sub)
{
    constexpr std::size_t Look = 8;
    std::size_t anchor = 0;
    int best = rarity(sub[0]);
    for (std::size_t i = 1; i < sub.size() && i < Look && best < 100; ++i) {
        if (const int r = rarity(sub[i]); r > best) {
            best = r;
            anchor = i;
        }
    }
    return anchor;
}


// PosNoCase on views, comparing with A-Z folded in place rather than on lower-cased copies: the
// places where sub's least common byte lies are found sixteen at a time, and only those compared.
int posNoCase(std::string_view sub, std::string_view s)
{
    if (sub.empty() || sub.size() > s.size())
        return 0;
    if (sub.size() == 1) {
        // Most searches are for one blank or mark: no compare, and memchr when it is not a letter.
        const char wanted = folded(sub[0]);
        if (wanted >= 'a' && wanted <= 'z') {
            const std::size_t at = NextByteNoCase(s.data(), 0, s.size(), wanted);
            return at == s.size() ? 0 : static_cast<int>(at + 1);
        }
        const void *hit = std::memchr(s.data(), wanted, s.size());
        return hit ? static_cast<int>(static_cast<const char *>(hit) - s.data() + 1) : 0;
    }
    const std::size_t anchor = anchorOf(sub);
    const char wanted = folded(sub[anchor]);
    const std::size_t starts = s.size() - sub.size() + 1; // the places where sub may start
    for (std::size_t at = 0;; ++at) {
        at = NextByteNoCase(s.data() + anchor, at, starts, wanted);
        if (at == starts)
            return 0;
        std::size_t i = 0;
        while (i < sub.size() && folded(s[at + i]) == folded(sub[i]))
            ++i;
        if (i == sub.size())
            return static_cast<int>(at + 1);
    }
}

char keyDelimiter(const std::string &s)
{
    return s.find(':') != std::string::npos ? ':' : '_';
}

} // namespace

std::size_t NextByteNoCase(const char *bytes, std::size_t from, std::size_t count, char c)
{
    // A letter matches itself and its capital, which differ in the 0x20 bit only.
    const bool letter = c >= 'a' && c <= 'z';
    const char fold = letter ? char(0x20) : char(0);
    std::size_t at = from;
#if defined(__SSE2__)
    if (count - from >= 16) {
        const __m128i wanted = _mm_set1_epi8(c);
        const __m128i folding = _mm_set1_epi8(fold);
        const auto matchesAt = [&](std::size_t start) {
            const __m128i chunk
                = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + start)), folding);
            return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, wanted)));
        };
        for (; at + 16 <= count; at += 16) {
            if (const unsigned mask = matchesAt(at))
                return at + static_cast<std::size_t>(__builtin_ctz(mask));
        }
        // The last 16 bytes, of which those before at were searched already.
        if (at < count) {
            if (const unsigned mask = matchesAt(count - 16) >> (16 - (count - at)))
                return at + static_cast<std::size_t>(__builtin_ctz(mask));
        }
        return count;
    }
#endif
    for (; at < count; ++at) {
        if (char(bytes[at] | fold) == c)
            return at;
    }
    return count;
}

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
