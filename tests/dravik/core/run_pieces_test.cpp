/*
 * Checks small helpers of a log run against worked values. FindLanguageLine is compared with a
 * slower reference built on the common library's case-blind, unquoted phrase search, first over
 * fixed lines and then over generated texts. The two must agree on the result and on the language
 * they write back. The progress helpers are checked for counting in 128-byte units, for stopping
 * reading at 90 %, for never dividing by zero and for 64-bit sizes. NextPercentPosition must land
 * on the first position where the percentage rises, and the log-name helpers must turn a stored
 * entry into a file name.
 */
#include "dravik/core/language_memory.h"
#include "dravik/core/log_names.h"
#include "dravik/core/run_progress.h"

#include "common/text_helpers.h"
#include "platform/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace dravik {
namespace {

// The language memory done step by step with the phrase search of the common library.
bool referenceLanguage(const std::string &lineText, std::string &language)
{
    // A position above zero counts as found, so positions are 1-based. A quoted phrase is not
    // matched: the line "says, 'tells the group, in Elvish, no'" must give false.
    const int p = kst::PosNoCaseUnquoted("tells the group, in", lineText);
    const int q = kst::PosNoCaseUnquoted("says, in", lineText);
    std::string rest;
    // The group phrase is tested first, so it wins when a line holds both phrases. p + 20 skips
    // the 19 letters of the phrase and the space after it; q + 9 does the same for the 8 letters
    // of "says, in". At most 255 characters follow.
    if (p > 0)
        rest = platform::copy(lineText, p + 20, 255);
    else if (q > 0)
        rest = platform::copy(lineText, q + 9, 255);
    else
        return false;
    // pos is also 1-based, so comma - 1 characters are the text before the first comma. A phrase
    // with no comma within the copied 255 characters still returns true, but with an empty
    // language.
    const std::int64_t comma = platform::pos(",", rest);
    language = comma > 0 ? rest.substr(0, static_cast<std::size_t>(comma - 1)) : std::string();
    return true;
}

TEST(LanguageMemory, FindsThePhrasesAsThePhraseSearchDoes)
{
    // Longer than the 255 characters that are copied, so its comma is cut off and the expected
    // language is empty. The 270 spaces two lines below do the same for "Elvish".
    const std::string longName(300, 'x');
    const std::string lines[] = {
        "Bob tells the group, in Elvish, 'hello'",
        "Bob TELLS THE GROUP, IN Dwarvish, 'hello'",
        "Bob says, in Gnomish, 'hi'",
        "Bob says, in Gnomish",
        "Bob says, 'hi'",
        "Bob tells the group, 'hi'",
        "Bob says, 'tells the group, in Elvish, no'",
        "Bob says, in Erudian, 'a', and tells the group, in Elvish, 'b'",
        "Bob says, in Troll, and tells the group, in Ogre, 'x'",
        "Bob's friend says, in Halfling, 'x'",
        "says, in",
        "says, in ",
        "tells the group, in",
        "You hit a gnoll for 12 points of damage.",
        "You try to hit a gnoll, but miss!",
        "",
        ",",
        "a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s says, in Elvish, 'x'",
        "Bob says, in " + longName + ", 'x'",
        "Bob says, in Elvish" + std::string(270, ' ') + ", 'x'",
        "0123456789012345 says, in Elvish, 'x'",
        "says,in Elvish, 'x'",
        "Bob said, in Elvish, 'x' and says, in Gnomish, 'y'",
    };
    for (const std::string &line : lines) {
        // Both outputs start from the same marker, so a helper that writes on a false result, or
        // fails to write on a true one, makes the two differ.
        std::string expected = "unchanged";
        std::string found = "unchanged";
        const bool isLanguageLine = referenceLanguage(line, expected);
        EXPECT_EQ(FindLanguageLine(line, found), isLanguageLine) << line;
        EXPECT_EQ(found, expected) << line;
    }
}

TEST(LanguageMemory, FindsThePhrasesAtEveryPlaceOfTextsOfEveryLength)
{
    // The phrases, near misses and quoted ones, with text before and after them, so that ", in"
    // falls at every place of texts from shorter than one test of the fast search to longer than
    // its fixed tests.
    const std::string pieces[] = {
        "says, in Elvish, 'x'",
        "tells the group, IN Troll, 'y'",
        "SAYS, iN Gnomish",
        ", in",
        "says,in Elvish",
        "says , in Elvish",
        "says, i",
        "tells you, 'says, in Elvish'",
    };
    // Repeats the pattern until it is long enough and cuts it to exactly size characters. With ",
    // n" this puts near misses of ", in" around every piece.
    const auto filler = [](std::size_t size, const std::string &pattern) {
        std::string text;
        while (text.size() < size)
            text += pattern;
        return text.substr(0, size);
    };
    for (const std::string &pattern : { std::string("x"), std::string(", n") }) {
        for (const std::string &piece : pieces) {
            // before runs from 0 to 70 one at a time, so the phrase starts at every offset. after
            // steps by 3 only to keep the run short.
            for (std::size_t before = 0; before <= 70; ++before) {
                for (std::size_t after = 0; after <= 40; after += 3) {
                    const std::string line = filler(before, pattern) + piece + filler(after, pattern);
                    std::string expected = "unchanged";
                    std::string found = "unchanged";
                    const bool isLanguageLine = referenceLanguage(line, expected);
                    // ASSERT stops at the first mismatch, so thousands of generated lines print no
                    // further failures.
                    ASSERT_EQ(FindLanguageLine(line, found), isLanguageLine) << line;
                    ASSERT_EQ(found, expected) << line;
                }
            }
        }
    }
}

TEST(RunProgress, CountsIn128ByteUnitsWith64BitArithmetic)
{
    // The expected maximum fits whole 128-byte units times 10: 1000 bytes are 7 units, which gives
    // 70, and 127 bytes are none.
    EXPECT_EQ(ProgressMaximum(0), 0);
    EXPECT_EQ(ProgressMaximum(127), 0);
    EXPECT_EQ(ProgressMaximum(128), 10);
    EXPECT_EQ(ProgressMaximum(1000), 70);
    // A read takes 128 bytes at a time but never past the end.
    EXPECT_EQ(ProgressPosition(0, 1000), 0);
    // Each 128-byte read started is worth 9, which is 90 % of a unit of 10. One byte gives 9, 129
    // bytes give two reads and 18, and all 1000 bytes give 63 of 70.
    EXPECT_EQ(ProgressPosition(1, 1000), 9);
    EXPECT_EQ(ProgressPosition(128, 1000), 9);
    EXPECT_EQ(ProgressPosition(129, 1000), 18);
    EXPECT_EQ(ProgressPosition(1000, 1000), 63);
    // Positions under a maximum of zero units stay at zero.
    EXPECT_EQ(ProgressPosition(100, 100), 0);
    // Reading ends at 90 %; nothing divides by zero.
    EXPECT_EQ(ProgressPercent(63, 70), 90);
    EXPECT_EQ(ProgressPercent(0, 0), 0);
    EXPECT_EQ(ProgressPercent(5, 0), 0);
    EXPECT_EQ(ProgressPercent(70, 70), 100);
    // A log of 300 GB and one near the end of 64 bits.
    const std::int64_t big = std::int64_t(300) << 30;
    // 300 GB ends at 90 % and half of it at 45 %. The 1/10 of the 64-bit maximum below checks that
    // multiplying by 10 does not overflow.
    EXPECT_EQ(ProgressPercent(ProgressPosition(big, big), ProgressMaximum(big)), 90);
    EXPECT_EQ(ProgressPercent(ProgressPosition(big / 2, big), ProgressMaximum(big)), 45);
    const std::int64_t huge = std::numeric_limits<std::int64_t>::max() / 10;
    EXPECT_EQ(ProgressPercent(ProgressPosition(huge, huge), ProgressMaximum(huge)), 90);
    EXPECT_EQ(ProgressTitle(42), "Dravik (Processing 42%)");
}

TEST(RunProgress, NextPercentPositionIsWhereThePercentageFirstRises)
{
    // The maxima include 1 and values that do not divide evenly by 100, so rounding of every
    // percentage is exercised.
    for (const std::int64_t maximum : { 1, 7, 70, 99, 100, 101, 2250, 123457 }) {
        for (int percent = 0; percent < 100; ++percent) {
            const std::int64_t next = NextPercentPosition(percent, maximum);
            EXPECT_GT(ProgressPercent(next, maximum), percent) << maximum << " " << percent;
            // Together with the check above, this proves next is the smallest position whose
            // percentage goes past percent.
            EXPECT_LE(ProgressPercent(next - 1, maximum), percent) << maximum << " " << percent;
        }
    }
    // With a maximum of zero the percentage never rises, so the next position is the largest
    // 64-bit value.
    EXPECT_EQ(NextPercentPosition(0, 0), std::numeric_limits<std::int64_t>::max());
}

TEST(LogNames, TurnAnEntryIntoTheLogsFileNames)
{
    // The entry is split at its underscore and the two halves are swapped. An empty extension
    // falls back to ".txt", and an entry with nothing after the underscore gives an empty name
    // part.
    EXPECT_EQ(LogFileName("tunare_Bob", ".txt"), "eqlog_Bob_tunare.txt");
    EXPECT_EQ(LogFileName("tunare_Bob", ".log"), "eqlog_Bob_tunare.log");
    EXPECT_EQ(LogFileName("tunare_Bob", ""), "eqlog_Bob_tunare.txt");
    EXPECT_EQ(LogFileNameTxt("tunare_Bob"), "eqlog_Bob_tunare.txt");
    EXPECT_EQ(LogFileNameTxt("tunare_"), "eqlog__tunare.txt");
}

} // namespace
} // namespace dravik
