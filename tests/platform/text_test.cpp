/*
 * Checks the platform text helpers against tables of inputs. They cover whole-number parsing with
 * a fallback value, trimming by blank set, ASCII-only case folding, name ordering, and clamped
 * 1-based substrings and search positions. The table-driven tests stream the input with each
 * assertion, so a failure names its case.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace platform;

// The table fixes the accepted syntax. Only leading spaces, not tabs, are skipped, and an optional
// sign may precede decimal digits or a $-prefixed hex number. Anything else, including trailing
// blanks, 0x prefixes, a sign with no digits or decimal past int32, gives the default -7. Hex is
// read as up to 32 bits and reinterpreted as signed, so $FFFFFFFF is -1, $80000000 is the minimum
// and $100000000 falls back.
TEST(StrToIntDef, ConvertsOnlyWholeNumbers)
{
    struct Case {
        const char *text;
        std::int32_t expected;
    };
    // The minimum is written as -2147483647 - 1 because the literal 2147483648 does not fit in
    // int, so negating it would not give an int.
    const Case cases[] = {
        {"", -7},           {"  42", 42},       {"\t42", -7},     {"42 ", -7},
        {"+42", 42},        {"-42", -42},       {"007", 7},       {"- 4", -7},
        {"--4", -7},        {"-", -7},          {"$1A", 26},      {"x1A", -7},
        {"X1A", -7},        {"0x1A", -7},       {"0X1a", -7},     {"$", -7},
        {"0x", -7},         {"$FFFFFFFF", -1},  {"$80000000", -2147483647 - 1},
        {"$100000000", -7}, {"-$10", -16},      {"+$1a", 26},     {"-$", -7},
        {"$-1", -7},        {"$ 1", -7},        {"- $1", -7},     {"-0x10", -7},
        {"2147483647", 2147483647},
        {"2147483648", -7}, {"-2147483648", -2147483647 - 1},
        {"-2147483649", -7}, {"1A", -7},        {"4 2", -7},      {"1.0", -7},
        {"99999999999999999999", -7},
    };
    for (const Case &c : cases)
        EXPECT_EQ(strToIntDef(c.text, -7), c.expected) << '"' << c.text << '"';
}

TEST(TextHelpers, TrimRemovesCodesBelow33Only)
{
    // The explicit length keeps the leading NUL, which a plain C string would end at. 0x7F is code
    // 127, above the trimmed range, so it stays.
    EXPECT_EQ(trim(std::string("\0\t\r\n abc \x7f", 10)), "abc \x7f");
    EXPECT_EQ(trim("\xa0x\xa0"), "\xa0x\xa0");
    EXPECT_EQ(trimLeft("  a  "), "a  ");
    EXPECT_EQ(trimRight("  a  "), "  a");
    EXPECT_EQ(trim("   "), "");
}

// The three sets of blanks: control codes, the blanks within a line, spaces alone.
TEST(TextHelpers, TrimmedViewTakesTheBlanksOfItsSet)
{
    const std::string text("\0\r\n\t\v\f x \f\v\t\n\r\0", 15);
    EXPECT_EQ(trimmedView(text), "x");
    EXPECT_EQ(trimmedView(text, Blanks::Control), "x");
    // For InLine the outer NUL, CR and LF are not blanks, so nothing is trimmed. The 9-byte
    // substring from index 3 drops them and leaves tab, vertical tab, form feed and space on each
    // side, all of which InLine removes.
    EXPECT_EQ(trimmedView(text, Blanks::InLine), text);
    EXPECT_EQ(trimmedView(text.substr(3, 9), Blanks::InLine), "x");
    EXPECT_EQ(trimmedView(" \t x \t ", Blanks::Space), "\t x \t");
    EXPECT_EQ(trimmedView("\xa0 \x7f", Blanks::Control), "\xa0 \x7f");
    for (const Blanks blanks : { Blanks::Control, Blanks::InLine, Blanks::Space })
        EXPECT_EQ(trimmedView("   ", blanks), "");
}

TEST(TextHelpers, CaseFoldingTouchesAsciiLettersOnly)
{
    // '@' and '[' sit just outside A-Z, and '`' and '{' just outside a-z. Bytes above 0x7F are
    // never folded, which is why sameText sees 0xC4 and 0xE4 as different.
    EXPECT_EQ(lowerCase("AbZ@[\xc4\xe4"), "abz@[\xc4\xe4");
    EXPECT_EQ(upperCase("abz`{\xe4"), "ABZ`{\xe4");
    EXPECT_TRUE(sameText("Tarew Marr", "tAREW mARR"));
    EXPECT_FALSE(sameText("\xc4", "\xe4"));
}

TEST(TextHelpers, NamesSortFoldedThenByBytes)
{
    std::vector<std::string> names = {"b", "_x", "B", "a", "ab", "A", "\xe4", "Ab", "1"};
    std::sort(names.begin(), names.end(), NameLess());
    // "_" (0x5F) lies between the upper and lower case letters, so after folding it sorts before them;
    // bytes are unsigned, so 0xE4 comes last.
    const std::vector<std::string> expected = {"1", "_x", "A", "a", "Ab", "ab", "B", "b", "\xe4"};
    // Ties after folding are broken by the raw bytes, so "A" (0x41) precedes "a" (0x61), and a
    // prefix sorts before its longer string.
    EXPECT_EQ(names, expected);
    // compareNames is a three-way compare: negative, zero or positive.
    EXPECT_LT(compareNames("a", "ab"), 0);
    EXPECT_EQ(compareNames("x", "x"), 0);
}

TEST(TextHelpers, CopyHasSafeBounds)
{
    struct Case {
        std::int64_t index, count;
        const char *expected;
    };
    // copy is 1-based. An index below 1 is raised to 1, so (-5, 1) gives "a". A count is cut at
    // the end, so (2, 99) gives "bc". Index 4 on three bytes, or a count of zero or less, gives an
    // empty string.
    const Case cases[] = {
        {1, 2, "ab"}, {0, 2, "ab"}, {-5, 1, "a"}, {2, 99, "bc"}, {3, 1, "c"},
        {4, 1, ""},   {99, 1, ""},  {1, 0, ""},   {1, -1, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(copy("abc", c.index, c.count), c.expected) << c.index << "," << c.count;
    EXPECT_EQ(copyFrom("abc", 2), "bc");
    // copyFrom clamps too: index 0 returns the whole text.
    EXPECT_EQ(copyFrom("abc", 0), "abc");
    EXPECT_EQ(copyFrom("abc", 4), "");
}

TEST(TextHelpers, PosIsOneBasedAndZeroForEmpty)
{
    // pos returns the 1-based position of the first match, case-sensitively. It returns 0 for no
    // match, an empty needle or a needle longer than the text.
    EXPECT_EQ(pos("b", "abcb"), 2);
    EXPECT_EQ(pos("B", "abc"), 0);
    EXPECT_EQ(pos("", "abc"), 0);
    EXPECT_EQ(pos("abcd", "abc"), 0);
}
