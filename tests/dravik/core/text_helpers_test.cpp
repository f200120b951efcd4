/*
 * Checks the text helpers against tables of input and expected output, each case labelled so a
 * failure names it. Covered are item-link stripping, the view forms against the string forms they
 * must match, reading money and skill values, log date formats, word and case helpers, proper
 * names, file extensions and the test whether a played date is stale.
 */
#include "dravik/core/text_helpers.h"
#include "dravik/core/rule_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dravik;

namespace {

// The byte that opens and closes an item link in a log line.
const std::string Link(1, '\x12');

struct TextCase
{
    const char *label;
    std::string input;
    std::string expected;
};

// Runs one helper over every case and reports a mismatch with the case's label.
void checkAll(const std::vector<TextCase> &cases, std::string (*helper)(const std::string &))
{
    for (const TextCase &c : cases)
        EXPECT_EQ(helper(c.input), c.expected) << c.label;
}

} // namespace

// The seven characters after the opening mark are link data and are dropped, the closing mark is
// optional, and what remains is cut to 255 characters: 300 x's give 255.
TEST(TextHelpers, StripItemLink)
{
    checkAll(
        {
            { "framed", Link + "0012AB3Cloth Cap" + Link, "Cloth Cap" },
            { "no closing mark", Link + "0012AB3Cloth Cap", "Cloth Cap" },
            { "plain name", "Cloth Cap", "Cloth Cap" },
            { "empty", "", "" },
            { "mark and link data only", Link + "0012AB3", "" },
            { "lone mark", Link, "" },
            { "rest cut to 255", Link + "0012AB3" + std::string(300, 'x'), std::string(255, 'x') },
        },
        StripItemLink);
}

// The views give the texts of the helpers that make strings, for any position and any text.
TEST(TextHelpers, WorkTextViews)
{
    // Longer than 255 characters, with a link at its end, so StripItemLinkView meets the length
    // cut and a closing mark together.
    const std::string longText = "A " + std::string(300, 'y') + ". and " + Link + "0012AB3Cap" + Link;
    const std::vector<std::string> texts = { "", "a", "You hit a rat for 5 points.", "Bob says 'Hi. There.' Ok.",
        longText, Link + "0012AB3Cloth Cap" + Link, Link + "0012AB3Cap", Link };
    for (const std::string &text : texts) {
        // Positions run from -1 past the end to 400, and the views must match the string helpers
        // at every one of them, including one past the end.
        for (int n : { -1, 0, 1, 2, 5, 9, 27, static_cast<int>(text.size()), static_cast<int>(text.size()) + 1, 400 })
            EXPECT_EQ(FromCharacterView(text, n), FromCharacter(text, n)) << text << " from " << n;
        // The empty delimiter and "THERE", which matches only with letter case ignored, are edge
        // cases the view and string forms must treat alike.
        for (const char *d : { ".", " points", "'", "(s)", "", "THERE" }) {
            EXPECT_EQ(CutAtView(text, d), CutAt(text, d)) << text << " cut at " << d;
            EXPECT_EQ(UpToWholeView(text, d), UpToWhole(text, d)) << text << " up to " << d;
        }
        EXPECT_EQ(StripItemLinkView(text), StripItemLink(text)) << text;
    }
}

// Platinum counts 1000 copper, gold 100 and silver 10, in any letter case. Reading stops at a word
// that is not a coin, so "and 5 copper" gives 0. A "$" prefix reads hexadecimal, so "$10 gold" is
// 16 gold = 1600, while "x" and "0x" prefixes give 0. The result is 64 bits wide: 2147483647
// platinum needs no overflow.
TEST(TextHelpers, MoneyToCopper)
{
    const struct
    {
        const char *text;
        std::int64_t copper;
    } cases[] = {
        { "1 platinum, 2 gold, 3 silver, 4 copper", 1234 },
        { "12 platinum, 3 gold", 12300 },
        { "5 Gold", 500 },
        { "7 copper", 7 },
        { "3 silver and 5 copper", 30 },
        { "nothing at all", 0 },
        { "", 0 },
        { "2 PLATINUM, 1 copper", 2001 },
        { "and 5 copper", 0 },
        { "2147483647 platinum", 2147483647000LL },
        { "$10 gold", 1600 },
        { "x10 gold", 0 },
        { "0x10 gold", 0 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(MoneyToCopper(c.text), c.copper) << c.text;
}

// The total copper divided by the count: 30 over 7 gives 4, the sign follows the count, and a
// count of 0 gives 0 instead of a division error.
TEST(TextHelpers, UnitPrice)
{
    EXPECT_EQ(UnitPrice("30 copper", 10), 3);
    EXPECT_EQ(UnitPrice("30 copper", 0), 0);
    EXPECT_EQ(UnitPrice("30 copper", 7), 4);
    EXPECT_EQ(UnitPrice("30 copper", -7), -4);
}

// A bracketed stamp becomes day-month-year with hours and minutes. A text without the bracket
// passes through, and a short stamp fills only the fields it reaches.
TEST(TextHelpers, FormatLogDate)
{
    checkAll(
        {
            { "time stamp", "[Mon Mar 01 09:05:33 2004]", "01-Mar-2004 (09:05)" },
            { "unknown", "unknown", "unknown" },
            { "empty", "", "" },
            { "short stamp takes what is there", "[Mon Mar 01", "01-Mar- ()" },
        },
        FormatLogDate);
}

TEST(TextHelpers, RemoveBlanksAndLastWord)
{
    // RemoveBlanks returns a blanks-only text unchanged but removes every blank from any text with
    // letters.
    checkAll(
        {
            { "two words", "Clan Runnyeye", "ClanRunnyeye" },
            { "blanks only", "   ", "   " },
            { "empty", "", "" },
            { "blanks around", " a b ", "ab" },
        },
        RemoveBlanks);
    // A trailing blank makes LastWord return the whole text, so the cut is at the last blank only
    // when a word follows it.
    checkAll(
        {
            { "three words", "a large rat", "rat" },
            { "one word", "rat", "rat" },
            { "trailing blank", "rat ", "rat " },
            { "empty", "", "" },
        },
        LastWord);
}

TEST(TextHelpers, CapitalizeAndTitleCase)
{
    // Only the first character is raised. The rest is cut to 255, so 300 a's give 256 characters.
    checkAll(
        {
            { "word", "rat", "Rat" },
            { "empty", "", "" },
            { "not a letter", "1st", "1st" },
            { "rest cut to 255", std::string(300, 'a'), "A" + std::string(255, 'a') },
        },
        Capitalize);
    // "the" stays lower case unless it is the last word or is already capitalized. In the cases, a
    // lower-case "a" stays lower case before another word but is raised when it stands alone.
    checkAll(
        {
            { "leading the", "the ring of the dead", "the Ring Of the Dead" },
            { "two words", "berserker frenzy", "Berserker Frenzy" },
            { "inner the", "piece of the action", "Piece Of the Action" },
            { "lone a", "a", "A" },
            { "last the", "kill the", "Kill The" },
            { "capital The", "The end", "The End" },
            { "double blank", "a  b", "a  B" },
            { "trailing blank", "rat ", "Rat " },
            { "empty", "", "" },
        },
        TitleCase);
}

// In the cases, a name is proper when its first two words are both capitalized and the first is
// not "The", or, as with "Bob ", when it is one capitalized word followed by a blank. "Fippy"
// alone, a lower-case article and a lower-case second word all give false.
TEST(TextHelpers, IsProperName)
{
    const struct
    {
        const char *text;
        bool proper;
    } cases[] = {
        { "Guard Bob", true },
        { "Fippy", false },
        { "a Gnoll", false },
        { "The Priest", false },
        { "an orc pawn", false },
        { "Lord inquisitor", false },
        { "An Orc", true },
        { "Bob ", true },
        { "", false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsProperName(c.text), c.proper) << c.text;
}

// NumberOrUnknown returns a readable number exactly as written, leading blank included, and "?"
// for anything else, "00" among them. "$" hexadecimal is accepted, with or without a minus sign
// before it.
TEST(TextHelpers, NumberOrUnknownAndSkillRank)
{
    checkAll(
        {
            { "number", "12", "12" },
            { "zero", "0", "0" },
            { "negative", "-3", "-3" },
            { "leading blank kept", " 7", " 7" },
            { "double zero", "00", "?" },
            { "empty", "", "?" },
            { "word", "abc", "?" },
            { "trailing letter", "12x", "?" },
            { "dollar hexadecimal", "$1A", "$1A" },
            { "signed dollar hexadecimal", "-$10", "-$10" },
            { "x hexadecimal", "x10", "?" },
            { "0x hexadecimal", "0x10", "?" },
        },
        NumberOrUnknown);
    // SkillRank turns a value into a rank word and anything unreadable into "unknown". "$1A" reads
    // as 26 and so lands with 30 in "Very Bad".
    checkAll(
        {
            { "unknown mark", "?", "unknown" },
            { "word", "abc", "unknown" },
            { "zero", "0", "Awful" },
            { "negative", "-5", "Awful" },
            { "10", "10", "Awful" },
            { "11", "11", "Feeble" },
            { "30", "30", "Very Bad" },
            { "31", "31", "Bad" },
            { "50", "50", "Below Average" },
            { "51", "51", "Average" },
            { "70", "70", "Average" },
            { "71", "71", "Good" },
            { "90", "90", "Very Good" },
            { "100", "100", "Excellent" },
            { "101", "101", "Master" },
            { "250", "250", "Master" },
            { "dollar hexadecimal", "$1A", "Very Bad" },
            { "x hexadecimal", "x10", "unknown" },
            { "0x hexadecimal", "0x10", "unknown" },
        },
        SkillRank);
}

TEST(TextHelpers, StripExtension)
{
    // The extension is cut from the first dot of the last path component, so "a.TXT.txt" gives
    // "a". A dot before '/', '\\' or ':' belongs to an earlier component and stays.
    checkAll(
        {
            { "log name", "eqlog_Bob_tarew.txt", "eqlog_Bob_tarew" },
            { "extension met earlier in other case", "a.TXT.txt", "a" },
            { "no extension", "eqlog_Bob_tarew", "eqlog_Bob_tarew" },
            { "dot in a folder", "logs.old/eqlog", "logs.old/eqlog" },
            { "dot before a colon", "a.b:c", "a.b:c" },
            { "dot before a backslash", "a.b\\c", "a.b\\c" },
            { "path", "/eq/logs/eqlog_Bob_tarew.log", "/eq/logs/eqlog_Bob_tarew" },
            { "trailing dot", "name.", "name" },
            { "empty", "", "" },
        },
        StripExtension);
}

// Against an as-of date of 10-Mar 12:00, the cases count a date as stale from the fourth day
// after, in another month or another year, or when unreadable. Earlier days of the same month are
// not stale.
TEST(TextHelpers, PlayedIsStale)
{
    const std::string asOf = "10-Mar-2004 (12:00)";
    const struct
    {
        const char *last;
        bool stale;
    } cases[] = {
        { "13-Mar-2004 (23:59)", false },
        { "14-Mar-2004 (00:01)", true },
        { "10-Mar-2005 (12:00)", true },
        { "09-Mar-2004 (08:00)", false },
        { "10-Apr-2004 (12:00)", true },
        { "unknown", true },
    };
    for (const auto &c : cases)
        EXPECT_EQ(PlayedIsStale(asOf, c.last), c.stale) << c.last;
    // One day apart, but in another month, so stale all the same.
    EXPECT_TRUE(PlayedIsStale("31-Jan-2004 (12:00)", "01-Feb-2004 (12:00)"));
    // An unreadable as-of day counts as -255: the day difference is then never small.
    EXPECT_TRUE(PlayedIsStale("xx-Mar-2004 (12:00)", "01-Mar-2004 (12:00)"));
}
