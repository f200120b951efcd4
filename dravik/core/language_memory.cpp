#include "dravik/core/language_memory.h"

#include "common/text_helpers.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dravik {

namespace {

constexpr std::string_view GroupPhrase = "tells the group, in";
constexpr std::string_view SayPhrase = "says, in";
constexpr std::size_t GroupComma = 15; // offset of the "," in GroupPhrase
constexpr std::size_t SayComma = 4;
constexpr std::size_t MaxRestLength = 255;

// Whether text holds phrase (lower case) at start, A-Z folded.
bool matchesAt(std::string_view text, std::size_t start, std::string_view phrase)
{
    if (start + phrase.size() > text.size())
        return false;
    for (std::size_t i = 0; i < phrase.size(); ++i) {
        char c = text[start + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != phrase[i])
            return false;
    }
    return true;
}

// Index of the first "," at or after from; size when there is none. Most lines are short, where
// an inline scan beats a library call.
std::size_t nextComma(std::string_view text, std::size_t from)
{
    return kst::NextByteNoCase(text.data(), from, text.size(), ',');
}

// Whether text holds ", in" (either letter in either case), which both phrases end with. Few lines
// do, so this check turns nearly every line away, and for texts of 19 to 50 bytes, which most are,
// it has no branch that depends on the text.
bool holdsCommaIn(std::string_view text)
{
    constexpr std::size_t width = 4; // bytes of ", in"
    const char *data = text.data();
#if defined(__SSE2__)
    // A test reads 16 + 3 bytes and looks at the 16 places where ", in" may start among them.
    constexpr std::size_t reach = 16 + width - 1;
    if (text.size() >= reach) {
        const __m128i comma = _mm_set1_epi8(',');
        const __m128i blank = _mm_set1_epi8(' ');
        const __m128i lowerI = _mm_set1_epi8('i');
        const __m128i lowerN = _mm_set1_epi8('n');
        const __m128i fold = _mm_set1_epi8(0x20);
        const auto placesAt = [&](std::size_t start) {
            const auto load = [&](std::size_t offset) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + start + offset));
            };
            const __m128i first
                = _mm_and_si128(_mm_cmpeq_epi8(load(0), comma), _mm_cmpeq_epi8(load(1), blank));
            const __m128i second = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(load(2), fold), lowerI),
                _mm_cmpeq_epi8(_mm_or_si128(load(3), fold), lowerN));
            return _mm_and_si128(first, second);
        };
        // The last three tests cover the up to 48 places left; one that would reach past the end
        // is moved back to end there, testing places twice.
        const std::size_t lastStart = text.size() - reach;
        __m128i found = _mm_setzero_si128();
        std::size_t start = 0;
        for (; start + 32 <= lastStart; start += 32)
            found = _mm_or_si128(found, _mm_or_si128(placesAt(start), placesAt(start + 16)));
        found = _mm_or_si128(found, _mm_or_si128(placesAt(start), placesAt(std::min(start + 16, lastStart))));
        found = _mm_or_si128(found, placesAt(lastStart));
        return _mm_movemask_epi8(found) != 0;
    }
#endif
    for (std::size_t at = 0; at + width <= text.size(); ++at) {
        if (data[at] == ',' && data[at + 1] == ' ' && (data[at + 2] | 0x20) == 'i'
            && (data[at + 3] | 0x20) == 'n')
            return true;
    }
    return false;
}

// FindLanguageLine for a text that holds ", in"; kept out of line so that the test for it costs
// every other line no more than the test.
[[gnu::noinline]] bool findLanguage(std::string_view lineText, std::string &language)
{
    constexpr std::size_t none = std::string_view::npos;
    // Both phrases hold one comma, so each occurrence is found from its comma, and the first
    // occurrence of a phrase belongs to the first comma that completes it.
    std::size_t groupAt = none;
    std::size_t sayAt = none;
    for (std::size_t from = 0;;) {
        const std::size_t comma = nextComma(lineText, from);
        if (comma == lineText.size())
            break;
        if (sayAt == none && comma >= SayComma && matchesAt(lineText, comma - SayComma, SayPhrase))
            sayAt = comma - SayComma;
        if (comma >= GroupComma && matchesAt(lineText, comma - GroupComma, GroupPhrase)) {
            groupAt = comma - GroupComma;
            break; // a later say phrase cannot matter: the group phrase wins whenever it counts
        }
        // The game opens quoted speech with ", '"; nothing from here on counts.
        if (comma + 2 < lineText.size() && lineText[comma + 1] == ' ' && lineText[comma + 2] == '\'')
            break;
        from = comma + 1;
    }
    if (groupAt == none && sayAt == none)
        return false;
    // Quoted speech starts at the first blank-apostrophe pair; a phrase counts only before it.
    const std::size_t quote = lineText.find(" '");
    const std::size_t searched = quote == none ? lineText.size() : quote;
    std::size_t rest;
    if (groupAt != none && groupAt + GroupPhrase.size() <= searched)
        rest = groupAt + GroupPhrase.size() + 1;
    else if (sayAt != none && sayAt + SayPhrase.size() <= searched)
        rest = sayAt + SayPhrase.size() + 1;
    else
        return false;
    const std::string_view tail
        = rest < lineText.size() ? lineText.substr(rest, MaxRestLength) : std::string_view();
    const std::size_t comma = tail.find(',');
    language.assign(comma == none ? std::string_view() : tail.substr(0, comma));
    return true;
}

} // namespace

bool MayBeLanguageLine(std::string_view lineText)
{
    return holdsCommaIn(lineText);
}

bool FindLanguageLine(std::string_view lineText, std::string &language)
{
    return holdsCommaIn(lineText) && findLanguage(lineText, language);
}

} // namespace dravik
