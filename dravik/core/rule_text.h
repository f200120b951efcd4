#pragma once

// The recurring operations of the phrase rules, written once so that each rule reads like its row.
// Positions are 1-based and 0 means "not found"; every operation takes any position, missing or out
// of order, and gives the text it implies (an empty text at worst), never an error. Letter case is
// ignored by every search (A-Z folded only) and, unless the sought text holds an apostrophe, quoted
// speech (the line from its first blank-apostrophe pair on) is not searched: the semantics of
// kst::PosNoCaseUnquoted. Phrases are given as the rows write them, in any letter case.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dravik {

// At most this many characters are kept where a rest of a text is taken from a position on.
inline constexpr int MaxRestLength = 255;

// A set of the rules of a rule table, a bit each (RuleDispatch).
using RuleSet = std::array<std::uint64_t, 2>;

// The current line text prepared once for both rule blocks: lower-cased once, its quote cut found
// once, and whether it starts with the character's name (for the rules built from CharacterName).
class RuleLine
{
public:
    // text must outlive the prepared line (it is the run's LineText).
    void prepare(std::string_view text, std::string_view characterName);
    // The same from a preparation done ahead (LogLines): lower is text lower-cased and must
    // outlive the prepared line too; apostrophe and unquoted as FindQuoteCut gives them; sought
    // the set of rules 101-125's phrases (rules2::FindSought), taken as the line's phrase set, or
    // null when it was not found ahead.
    // ahead: the candidates found ahead for line rules I and II as one table (LineRulesDispatch,
    // RuleDispatch::candidatesAhead), or null; it must outlive the prepared line.
    void adopt(std::string_view text, std::string_view lower, std::size_t apostrophe,
        std::size_t unquoted, const std::uint32_t *sought, const RuleSet *ahead, std::string_view characterName);
    // The candidates found ahead for line rules I and II as one table; null when none were.
    const RuleSet *ahead() const { return m_ahead; }

    std::string_view text() const { return m_text; }
    std::string_view lower() const { return m_lower; }
    // The number of characters before the first blank-apostrophe pair (the whole text without one).
    std::size_t unquotedLength() const { return m_unquoted; }
    // The 0-based position of the first apostrophe, npos without one.
    std::size_t firstApostrophe() const { return m_apostrophe; }
    // lower() starts with the lower-cased character name (always true for an empty name).
    bool startsWithName() const { return m_startsWithName; }
    // The set of phrases (a bit each) that a rule table finds in one pass over the line, kept with
    // the line so that the table's rules, tried one after another on it, share that pass: find runs
    // at the first call after prepare(), later calls give its result.
    // Whether the set is known already (found ahead, or asked for before): then asking costs nothing.
    bool phraseSetKnown() const { return m_phraseSetKnown; }
    template<typename Find> std::uint32_t phraseSet(Find find) const
    {
        if (!m_phraseSetKnown) {
            m_phraseSet = find(*this);
            m_phraseSetKnown = true;
        }
        return m_phraseSet;
    }

private:
    void findName(std::string_view characterName);
    // findName past the first byte.
    void findNameOnward(std::string_view characterName);

    std::string_view m_text;
    std::string_view m_lower; // m_ownLower, or the lower-cased copy of a preparation done ahead
    std::string m_ownLower;
    std::size_t m_unquoted = 0;
    std::size_t m_apostrophe = std::string_view::npos;
    bool m_startsWithName = false;
    const RuleSet *m_ahead = nullptr;
    mutable std::uint32_t m_phraseSet = 0;
    mutable bool m_phraseSetKnown = false;
    std::string m_nameSource; // the name that m_lowerName was made from
    std::string m_lowerName;
};

// Lower-cases size bytes (A-Z only) of from into to.
void LowerCaseInto(char *to, const char *from, std::size_t size);
// The 0-based positions of text's first apostrophe and of its first blank-apostrophe pair (npos
// and the text's size without them).
void FindQuoteCut(std::string_view text, std::size_t &apostrophe, std::size_t &cut);
// The same where the first apostrophe is known: first (npos when the text has none).
void FindQuoteCut(std::string_view text, std::size_t first, std::size_t &apostrophe, std::size_t &cut);

namespace detail {

// The rank of each byte in game text, least common highest: blanks and full stops end or part
// nearly every line, then the letters by frequency (either case), then every other byte.
inline constexpr std::size_t RareRank = 100;
struct ByteRanks
{
    std::array<unsigned char, 256> rank {};
};
constexpr ByteRanks MakeByteRanks()
{
    constexpr std::string_view common = " .etaoinshrdlcumwfgypbvkjxqz";
    ByteRanks ranks;
    ranks.rank.fill(static_cast<unsigned char>(RareRank));
    for (std::size_t at = 0; at < common.size(); ++at) {
        const char c = common[at];
        ranks.rank[static_cast<unsigned char>(c)] = static_cast<unsigned char>(at);
        if (c >= 'a' && c <= 'z')
            ranks.rank[static_cast<unsigned char>(c - ('a' - 'A'))] = static_cast<unsigned char>(at);
    }
    return ranks;
}
inline constexpr ByteRanks ByteRank = MakeByteRanks();

} // namespace detail

// The index of the byte of phrase that a search looks for first: the first byte that is neither a
// letter nor blank nor full stop, else the least common in game text of the first few bytes (a
// short look, since the phrase is looked at for every line). Any index finds the same places;
// this one makes the fewest stops.
constexpr std::size_t RarestByte(std::string_view phrase)
{
    // A table, since the phrases of many rules are looked at on every line they reach.
    const auto rank = [](char c) -> std::size_t { return detail::ByteRank.rank[static_cast<unsigned char>(c)]; };
    constexpr std::size_t Look = 12;
    std::size_t anchor = 0;
    for (std::size_t i = 0; i < phrase.size() && i < Look; ++i) {
        const std::size_t r = rank(phrase[i]);
        if (r > rank(phrase[anchor]))
            anchor = i;
        if (r == detail::RareRank)
            break;
    }
    return anchor;
}

// A phrase of a test that runs on nearly every line, with what its search needs worked out where
// it is written.
struct Needle
{
    consteval Needle(std::string_view phrase)
        : text(phrase)
        , anchor(RarestByte(phrase))
        , quote(phrase.find('\''))
        , apostrophe(quote != std::string_view::npos)
    { }
    std::string_view text;
    std::size_t anchor;
    std::size_t quote; // the phrase's first apostrophe, npos without one
    bool apostrophe;
};

namespace detail {

inline char folded(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

inline bool holdsApostrophe(std::string_view phrase)
{
    return phrase.find('\'') != std::string_view::npos;
}

// Whether lower (already lower-cased) holds phrase at 0-based at, phrase folded as compared.
inline bool foldedAt(std::string_view lower, std::size_t at, std::string_view phrase)
{
    for (std::size_t i = 0; i < phrase.size(); ++i) {
        if (lower[at + i] != folded(phrase[i]))
            return false;
    }
    return true;
}

// Whether a phrase of size bytes, holding an apostrophe or not as apostrophe() tells, may lie at
// the line's start; apostrophe() is asked only when the phrase reaches into the quoted speech,
// which few phrases that a line starts with do.
template<typename Apostrophe> bool fitsAtStart(const RuleLine &line, std::size_t size, Apostrophe apostrophe)
{
    if (size == 0 || size > line.lower().size())
        return false;
    return size <= line.unquotedLength() || apostrophe();
}

} // namespace detail

// Inline, with the run's loop: every line the run takes is adopted, and nearly every one is turned
// away from the name here.
inline void RuleLine::adopt(std::string_view text, std::string_view lower, std::size_t apostrophe,
    std::size_t unquoted, const std::uint32_t *sought, const RuleSet *ahead, std::string_view characterName)
{
    m_ahead = ahead;
    m_text = text;
    m_lower = lower;
    m_apostrophe = apostrophe;
    m_unquoted = unquoted;
    m_phraseSetKnown = sought != nullptr;
    m_phraseSet = sought ? *sought : 0;
    findName(characterName);
}

inline void RuleLine::findName(std::string_view characterName)
{
    // Compared with the text, not its lower-cased copy: the run reads the text on anyway, while
    // the copy may have been made ahead on another thread and be cold here. The length and the
    // first byte turn nearly every line away before the name is looked at further.
    const std::size_t size = characterName.size();
    if (size == 0 || m_text.size() < size || detail::folded(m_text[0]) != detail::folded(characterName[0])) {
        m_startsWithName = size == 0;
        return;
    }
    findNameOnward(characterName);
}

// *starts with P*: PosNoCaseUnquoted(P, LineText) = 1. Inline: the dispatch asks it of every
// candidate rule.
inline bool StartsWith(const RuleLine &line, std::string_view phrase)
{
    return detail::fitsAtStart(line, phrase.size(), [&] { return detail::holdsApostrophe(phrase); })
        && detail::foldedAt(line.lower(), 0, phrase);
}
// *starts with* first + second (for the phrases built from CharacterName), without joining them.
inline bool StartsWith(const RuleLine &line, std::string_view first, std::string_view second)
{
    return detail::fitsAtStart(line, first.size() + second.size(),
               [&] { return detail::holdsApostrophe(first) || detail::holdsApostrophe(second); })
        && detail::foldedAt(line.lower(), 0, first) && detail::foldedAt(line.lower(), first.size(), second);
}
// *contains P*: PosNoCaseUnquoted(P, LineText), 0 when absent.
int ContainsUnquoted(const RuleLine &line, std::string_view phrase);
int ContainsUnquoted(const RuleLine &line, const Needle &needle);
// The 1-based place of needle's first occurrence in lower (a lower-cased text; quoted speech
// included) that starts at or after the 0-based index from; 0 when there is none.
int FindInLowerCase(std::string_view lower, const Needle &needle, std::size_t from = 0);
// PosNoCase(P, LineText): the whole line, quoted speech included.
int ContainsWholeLine(const RuleLine &line, std::string_view phrase);
int ContainsWholeLine(const RuleLine &line, const Needle &needle);

// The same searches on a work text.
int PosUnquoted(std::string_view phrase, std::string_view text);
int PosWhole(std::string_view phrase, std::string_view text);

// *from character n*: the rest of text from its n-th character on, at most 255 characters; n below
// 1 counts as 1, n past the end gives an empty text.
std::string FromCharacter(std::string_view text, int n);
// Characters first to last (inclusive) of text, clipped to the text; empty when last < first;
// first below 1 counts as 1.
std::string Characters(std::string_view text, int first, int last);
// The first count characters of text (all of it when shorter, none when count < 1).
std::string FirstCharacters(std::string_view text, int count);

// *cut at D*: the work text up to (not including) the first D; unchanged without D.
std::string CutAt(std::string_view text, std::string_view d);
// *up to D*: as CutAt, but a text without D becomes empty.
std::string UpTo(std::string_view text, std::string_view d);
// The same, searching the whole text (quoted speech included), for the rules that use PosNoCase.
std::string CutAtWhole(std::string_view text, std::string_view d);
std::string UpToWhole(std::string_view text, std::string_view d);

} // namespace dravik
