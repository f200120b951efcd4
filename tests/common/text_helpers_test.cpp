/*
 * Tests the small shared text functions: clamping to one, appending a trailing slash, case-blind
 * search giving a 1-based position or 0, search that skips quoted speech, and splitting a key from
 * its value at '_' or ':'. Besides fixed cases, two tests compare both searches with a reference
 * built from platform::pos on lower-cased copies. One runs over every short text of a small
 * alphabet, the other over random longer texts.
 */
#include "common/text_helpers.h"

#include "platform/text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace kst;

TEST(AtLeastOne, KeepsPositiveValuesOnly)
{
    EXPECT_EQ(AtLeastOne(5), 5);
    EXPECT_EQ(AtLeastOne(1), 1);
    EXPECT_EQ(AtLeastOne(0), 1);
    EXPECT_EQ(AtLeastOne(-3), 1);
}

TEST(EnsureTrailingBackslash, AppendsOneSlashWhenMissing)
{
    // Empty text gets the slash too.
    EXPECT_EQ(EnsureTrailingBackslash(""), "/");
    EXPECT_EQ(EnsureTrailingBackslash("/games/EQ"), "/games/EQ/");
    EXPECT_EQ(EnsureTrailingBackslash("/games/EQ/"), "/games/EQ/");
    EXPECT_EQ(EnsureTrailingBackslash("/"), "/");
    // Only the last character counts.
    EXPECT_EQ(EnsureTrailingBackslash("EQ\\"), "EQ\\/");
}

TEST(PosNoCase, FindsFirstOccurrenceIgnoringAsciiCase)
{
    struct Case {
        std::string sub, s;
        int expected;
    };
    // Positions count from 1, so 0 means not found. An empty sought text or an empty text also
    // gives 0. Only A-Z fold, so bytes above 127 match only themselves.
    const Case cases[] = {
        {"Slain", "You have been slain by a rat", 15},
        {"SLAIN", "You have slain a rat", 10},
        {"rat", "a Rat and a rat", 3},
        {"", "anything", 0},
        {"x", "", 0},
        {"", "", 0},
        {"absent", "a line", 0},
        {"line", "line", 1},
        {"longer text", "long", 0},
        {"\xc4", "\xe4", 0}, // only A-Z fold
        {"\xc4", "x\xc4", 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PosNoCase(c.sub, c.s), c.expected) << c.sub << " in " << c.s;
}

TEST(PosNoCaseUnquoted, IgnoresQuotedSpeechUnlessTheSoughtTextHoldsAnApostrophe)
{
    const std::string line = "Bob tells you, 'hello'";
    struct Case {
        std::string sub, s;
        int expected;
    };
    // Without an apostrophe in the sought text, only the part before the first blank followed by
    // an apostrophe is searched. So "hello", which lies after ", '", is not found, while "you,
    // 'hello" holds an apostrophe and is found at 11 across the whole line.
    const Case cases[] = {
        {"tells you", line, 5},
        {"hello", line, 0},
        {"you, 'hello", line, 11},
        {"'", line, 16},
        {"hello", "Bob says hello", 10}, // no quote: the whole line
        {"says", "Bob's dog says hi", 11}, // an apostrophe without a blank before it does not cut
        {"TELLS", "Ann TELLS you, 'tells'", 5},
        {"you", " 'you'", 0}, // cut right at the start
        {"ok", "ok '", 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PosNoCaseUnquoted(c.sub, c.s), c.expected) << c.sub << " in " << c.s;
}

namespace {

// Every text of up to maxLength characters of alphabet.
std::vector<std::string> allTexts(const std::string &alphabet, std::size_t maxLength)
{
    // Built by length: each pass appends every letter to each text of the previous length, and
    // those texts sit from first up to end.
    std::vector<std::string> texts { "" };
    // Stops once the last text has maxLength letters; for six letters and length 4 this gives
    // 1+6+36+216+1296 = 1555 texts.
    for (std::size_t first = 0; texts.back().size() < maxLength;) {
        const std::size_t end = texts.size();
        for (std::size_t i = first; i < end; ++i) {
            for (const char c : alphabet)
                texts.push_back(texts[i] + c);
        }
        first = end;
    }
    return texts;
}

} // namespace

TEST(PosNoCase, GivesWhatTheSearchInLowerCasedCopiesGives)
{
    // Letters beside characters that only a wrong folding joins: '@' and '`', and the Latin-1
    // pair of A-acute.
    const std::vector<std::string> texts = allTexts("aA@`\xc1\xe1", 4);
    const std::vector<std::string> subs = allTexts("aA@`\xc1\xe1", 2);
    for (const std::string &s : texts) {
        for (const std::string &sub : subs) {
            // The reference gives 0 for empty input on its own, matching PosNoCase's rule for
            // empty texts.
            const int expected = sub.empty() || s.empty()
                ? 0
                : static_cast<int>(platform::pos(platform::lowerCase(sub), platform::lowerCase(s)));
            ASSERT_EQ(PosNoCase(sub, s), expected) << "\"" << sub << "\" in \"" << s << "\"";
        }
    }
    for (const std::string &s : allTexts("aA '", 5)) {
        for (const std::string &sub : allTexts("aA '", 2)) {
            // This is the cut the quoted search is expected to make: up to the first " '", or the
            // whole text when there is none, since substr with npos keeps everything.
            const std::string searched = sub.find('\'') == std::string::npos ? s.substr(0, s.find(" '")) : s;
            ASSERT_EQ(PosNoCaseUnquoted(sub, s), PosNoCase(sub, searched))
                << "\"" << sub << "\" in \"" << s << "\"";
        }
    }
}

// Longer texts, where the search looks for a later byte of the sought text first, sixteen places
// at a time, and stops at the last place where the sought text fits.
TEST(PosNoCase, FindsInLongerTextsWhatTheSearchInLowerCasedCopiesFinds)
{
    // A fixed seed, so a failing round comes back on every run.
    std::mt19937 random(7);
    const std::string alphabet = "aAbBzZ .,'@`\xc1\xe1";
    const auto randomText = [&](std::size_t size) {
        std::string text;
        for (std::size_t i = 0; i < size; ++i)
            text += alphabet[random() % alphabet.size()];
        return text;
    };
    for (int round = 0; round < 20000; ++round) {
        const std::string s = randomText(random() % 70);
        // One to six letters, so the sought text is never empty here.
        std::string sub = randomText(1 + random() % 6);
        if (!s.empty() && random() % 2 == 0) {
            // A piece of s, letter case changed here and there, so that it is found.
            const std::size_t from = random() % s.size();
            // This may come out shorter than six letters near the end of s.
            sub = s.substr(from, 1 + random() % 6);
            for (char &c : sub) {
                if (random() % 2 == 0 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
                    c ^= 0x20;
            }
        }
        const int expected
            = static_cast<int>(platform::pos(platform::lowerCase(sub), platform::lowerCase(s)));
        ASSERT_EQ(PosNoCase(sub, s), expected) << "\"" << sub << "\" in \"" << s << "\"";
        const std::string searched = sub.find('\'') == std::string::npos ? s.substr(0, s.find(" '")) : s;
        ASSERT_EQ(PosNoCaseUnquoted(sub, s),
            static_cast<int>(platform::pos(platform::lowerCase(sub), platform::lowerCase(searched))))
            << "\"" << sub << "\" in \"" << s << "\"";
    }
}

TEST(TextBeforeAfter, SplitAtTheFirstDelimiter)
{
    EXPECT_EQ(TextBefore("a_b_c", '_'), "a");
    EXPECT_EQ(TextBefore("abc", '_'), "abc");
    EXPECT_EQ(TextBefore("_abc", '_'), "");
    EXPECT_EQ(TextBefore("", '_'), "");
    EXPECT_EQ(TextAfter("a_b_c", '_'), "b_c");
    EXPECT_EQ(TextAfter("a: b", ':'), "b");
    EXPECT_EQ(TextAfter("a:  b", ':'), " b"); // one blank is skipped
    EXPECT_EQ(TextAfter("a:", ':'), "");
    EXPECT_EQ(TextAfter("a: ", ':'), "");
    EXPECT_EQ(TextAfter("abc", ':'), "abc");
    EXPECT_EQ(TextAfter("A_b", 'a'), "A_b"); // delimiter matched exactly
}

TEST(TextBeforeAfter, RestKeepsAtMost255Characters)
{
    const std::string rest(300, 'r');
    // The rest after the delimiter, and after one skipped blank, is cut to 255 characters.
    EXPECT_EQ(TextAfter("k_" + rest, '_'), rest.substr(0, 255));
    EXPECT_EQ(TextAfter("k: " + rest, ':'), rest.substr(0, 255));
    // Without the delimiter the text comes back uncut.
    EXPECT_EQ(TextAfter(rest, '_'), rest);
}

TEST(KeyValuePart, TakeCharacterKeysApart)
{
    struct Case {
        std::string s, key, value;
    };
    // Without either delimiter, key and value are both the whole text, and the value keeps the
    // 255-character cap.
    const Case cases[] = {
        {"tarew_Bob", "tarew", "Bob"},
        {"tarew_Bob_Two", "tarew", "Bob_Two"},
        {"tarew: Bob", "tarew", "Bob"},
        {"tarew:Bob", "tarew", "Bob"},
        {"tarew", "tarew", "tarew"},
        {"", "", ""},
        {"tarew_", "tarew", ""},
        {"a_b:c", "a_b", "c"}, // the colon wins
        {"x_y: z_w", "x_y", "z_w"},
        {"k_" + std::string(300, 'n'), "k", std::string(255, 'n')},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(KeyPart(c.s), c.key) << c.s;
        EXPECT_EQ(ValuePart(c.s), c.value) << c.s;
    }
}
