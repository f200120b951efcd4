#include "dravik/core/rule_text.h"

#include "common/text_helpers.h"
#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>

namespace dravik {
namespace {

RuleLine prepared(const std::string &text, const std::string &name = "Bob")
{
    RuleLine line;
    line.prepare(text, name);
    return line;
}

TEST(RuleText, LineTestsAgreeWithPosNoCaseUnquoted)
{
    struct Case
    {
        std::string phrase;
        std::string text;
    };
    const Case cases[] = {
        { "You have entered ", "YOU HAVE ENTERED Qeynos." },
        { "You have entered ", "You have entered" }, // shorter than the phrase
        { "You have entered ", "Ann says 'You have entered here'" },
        { "entered", "Ann says, 'You have entered'" }, // only in quoted speech
        { "entered", "You have entered 'x'" },
        { "tells you, 'You have", "Ann tells you, 'You have increased'" }, // apostrophe: whole line
        { "saved.", "Bob saved. 'saved.'" },
        { "x", "" },
        { "ab", "a 'ab" },
        { "a", " 'a" },
        { std::string("\xe9t\xc9", 3), std::string("\xe9t\xc9 ok", 6) }, // bytes above 127 match exactly
        { "A", std::string("\0a", 2) },
    };
    for (const Case &c : cases) {
        const RuleLine line = prepared(c.text);
        const int expected = kst::PosNoCaseUnquoted(c.phrase, c.text);
        EXPECT_EQ(ContainsUnquoted(line, c.phrase), expected) << c.phrase << " in " << c.text;
        EXPECT_EQ(StartsWith(line, c.phrase), expected == 1) << c.phrase << " in " << c.text;
        // The phrase in two parts, as the rules built from the character's name give it.
        const std::size_t half = c.phrase.size() / 2;
        EXPECT_EQ(StartsWith(line, c.phrase.substr(0, half), c.phrase.substr(half)), expected == 1)
            << c.phrase << " in " << c.text;
        EXPECT_EQ(ContainsWholeLine(line, c.phrase), kst::PosNoCase(c.phrase, c.text))
            << c.phrase << " in " << c.text;
    }
}

// Every byte at every place of texts of many lengths, so that each width of the lower-casing and
// its ends are met: A-Z only change.
TEST(RuleText, LowerCasesAToZOnly)
{
    std::string all;
    for (int round = 0; round < 2; ++round) {
        for (int b = 0; b < 256; ++b)
            all += static_cast<char>(b);
    }
    for (std::size_t from = 0; from < 40; ++from) {
        for (std::size_t size = 0; size <= 70; ++size) {
            const std::string_view text = std::string_view(all).substr(from * 11, size);
            std::string lower(size, '?');
            LowerCaseInto(lower.data(), text.data(), size);
            ASSERT_EQ(lower, platform::lowerCase(text)) << from << ", " << size;
        }
    }
}

// Phrases at every place of texts of many lengths, among near misses (the phrase's first and last
// bytes without its middle) and with quoted speech before or after, so that every width of the
// search and its last, overlapping stretch are met.
TEST(RuleText, FindsPhrasesAtEveryPlace)
{
    const std::string phrases[] = { "hits you for", "X", "ab", "tells you, 'hi", "'s", "Zz." };
    const std::string fillers[] = { "hzr for ab a", "tells you, 'ho 's", "     ", "hits YOU for" };
    for (const std::string &phrase : phrases) {
        for (const std::string &filler : fillers) {
            for (std::size_t size = 0; size <= 70; ++size) {
                std::string text;
                while (text.size() < size)
                    text += filler;
                text.resize(size);
                for (std::size_t at = 0; at <= size; ++at) {
                    for (const char *quote : { "", " 'q" }) {
                        std::string line = text.substr(0, at) + quote + phrase + text.substr(at);
                        const RuleLine prepared = dravik::prepared(line);
                        ASSERT_EQ(ContainsUnquoted(prepared, phrase), kst::PosNoCaseUnquoted(phrase, line))
                            << phrase << " in " << line;
                        ASSERT_EQ(ContainsWholeLine(prepared, phrase), kst::PosNoCase(phrase, line))
                            << phrase << " in " << line;
                        line = text.substr(0, at) + quote + text.substr(at);
                        const RuleLine without = dravik::prepared(line);
                        ASSERT_EQ(ContainsUnquoted(without, phrase), kst::PosNoCaseUnquoted(phrase, line))
                            << phrase << " in " << line;
                        ASSERT_EQ(ContainsWholeLine(without, phrase), kst::PosNoCase(phrase, line))
                            << phrase << " in " << line;
                    }
                }
            }
        }
    }
}

// A phrase worked out where it is written finds what the phrase given as a text finds.
TEST(RuleText, NeedlesFindWhatTheirPhrasesFind)
{
    static constexpr Needle needles[] = { Needle("saved."), Needle("tells you, 'You have"), Needle(" 'a"),
        Needle("you, 'hello"), Needle("'"), Needle("Bob") };
    for (const char *text :
        { "Bob saved.", "Ann tells you, 'You have increased'", "x 'a", "a 'a 'a", "Bob tells you, 'hello'",
            "Ann says, 'Bob saved.'", "'", "", "bob's 'x' you, 'hello", "TELLS YOU, 'YOU HAVE" }) {
        const RuleLine line = prepared(text);
        for (const Needle &needle : needles) {
            EXPECT_EQ(ContainsUnquoted(line, needle), ContainsUnquoted(line, needle.text))
                << needle.text << " in " << text;
            EXPECT_EQ(ContainsWholeLine(line, needle), ContainsWholeLine(line, needle.text))
                << needle.text << " in " << text;
        }
    }
}

TEST(RuleText, KnowsWhetherTheLineStartsWithTheCharactersName)
{
    EXPECT_TRUE(prepared("BOB goes into a frenzy!", "bob").startsWithName());
    EXPECT_FALSE(prepared("Bo", "Bob").startsWithName());
    EXPECT_FALSE(prepared("Ann goes", "Bob").startsWithName());
    RuleLine line; // the name changes between lines
    line.prepare("Ann hits", "Bob");
    line.prepare("Ann hits", "Ann");
    EXPECT_TRUE(line.startsWithName());
}

TEST(RuleText, PositionsOutOfRangeGiveTheImpliedText)
{
    const std::string text = "abcdef";
    EXPECT_EQ(FromCharacter(text, 3), "cdef");
    EXPECT_EQ(FromCharacter(text, 0), "abcdef");
    EXPECT_EQ(FromCharacter(text, -5), "abcdef");
    EXPECT_EQ(FromCharacter(text, 7), "");
    EXPECT_EQ(FromCharacter(text, 1000), "");
    EXPECT_EQ(FromCharacter(std::string(600, 'x'), 2).size(), 255u);

    EXPECT_EQ(Characters(text, 2, 4), "bcd");
    EXPECT_EQ(Characters(text, 4, 2), "");
    EXPECT_EQ(Characters(text, 0, 2), "ab");
    EXPECT_EQ(Characters(text, 5, 100), "ef");
    EXPECT_EQ(Characters(text, 9, 12), "");

    EXPECT_EQ(FirstCharacters(text, 2), "ab");
    EXPECT_EQ(FirstCharacters(text, -1), "");
    EXPECT_EQ(FirstCharacters(text, 99), "abcdef");
}

TEST(RuleText, CutAtAndUpTo)
{
    EXPECT_EQ(CutAt("Qeynos Hills.", "."), "Qeynos Hills");
    EXPECT_EQ(CutAt("Qeynos Hills", "."), "Qeynos Hills");
    EXPECT_EQ(UpTo("Qeynos Hills", "."), "");
    EXPECT_EQ(UpTo("Elvish) more)", ")"), "Elvish");
    EXPECT_EQ(CutAt("a .-- b", ".--"), "a ");
    EXPECT_EQ(CutAt(".", "."), "");
    // Quoted speech is not searched by CutAt, but is by CutAtWhole.
    EXPECT_EQ(CutAt("Elvish 'no. more'", "."), "Elvish 'no. more'");
    EXPECT_EQ(CutAtWhole("Elvish 'no. more'", "."), "Elvish 'no");
    EXPECT_EQ(UpToWhole("abc", "x"), "");
    EXPECT_EQ(CutAt("ABC", "b"), "A");
}

} // namespace
} // namespace dravik
