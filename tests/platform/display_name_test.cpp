/*
 * Tests platform::displayName and platform::displayMessage against one table of names. Each Case
 * pairs raw bytes with the exact text expected on screen, where every escaped byte is written as a
 * backslash, "x" and two uppercase hex digits. The table drives a parameterised test and three
 * loops. Those loops check that no two names in the table are shown alike, that a path is escaped
 * piece by piece, and that displayMessage escapes the same bytes while keeping the message's own
 * newlines, tabs, inner doubled blanks and backslashes.
 */
#include "platform/display_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using platform::displayMessage;
using platform::displayName;

namespace {

// One row of the table: the same rows feed the parameterised test and every loop below.
struct Case
{
    // Becomes the test instance's name through the generator at INSTANTIATE_TEST_SUITE_P, so
    // labels must stay unique and use only letters, digits and underscores.
    const char *label;
    // Raw bytes given to displayName; they need not be valid UTF-8.
    std::string name;
    // Expected output, compared byte for byte, so both the hex case and the escape layout are
    // fixed.
    std::string shown;
};

// Each character that draws as nothing, as a blank of another width, or as a blank that cannot be
// counted, between "tarew_" and "Bob".
const Case Cases[] = {
    { "Plain", "tarew_Bob", "tarew_Bob" },
    { "Accented", "tar\xC3\xA9w_Bob", "tar\xC3\xA9w_Bob" },
    { "Wide", "\xE4\xB8\xAD_Bob", "\xE4\xB8\xAD_Bob" },
    { "InvalidByte",
        "tarew_\xFF"
        "Bob",
        "tarew_\\xFFBob" },
    { "CutSequence", "tarew_\xE2\x80", "tarew_\\xE2\\x80" },
    { "Overlong", "tarew_\xC0\xAF", "tarew_\\xC0\\xAF" },
    { "Surrogate", "tarew_\xED\xA0\x80", "tarew_\\xED\\xA0\\x80" },
    { "LineEnd", "tarew_\nBob", "tarew_\\x0ABob" },
    { "C1Control",
        "tarew_\xC2\x85"
        "Bob",
        "tarew_\\xC2\\x85Bob" },
    { "SoftHyphen",
        "tarew_\xC2\xAD"
        "Bob",
        "tarew_\\xC2\\xADBob" },
    { "GraphemeJoiner",
        "tarew_\xCD\x8F"
        "Bob",
        "tarew_\\xCD\\x8FBob" },
    { "ArabicLetterMark",
        "tarew_\xD8\x9C"
        "Bob",
        "tarew_\\xD8\\x9CBob" },
    { "HangulChoseongFiller",
        "tarew_\xE1\x85\x9F"
        "Bob",
        "tarew_\\xE1\\x85\\x9FBob" },
    { "HangulJungseongFiller",
        "tarew_\xE1\x85\xA0"
        "Bob",
        "tarew_\\xE1\\x85\\xA0Bob" },
    { "KhmerInherentAq",
        "tarew_\xE1\x9E\xB4"
        "Bob",
        "tarew_\\xE1\\x9E\\xB4Bob" },
    { "MongolianSelector",
        "tarew_\xE1\xA0\x8B"
        "Bob",
        "tarew_\\xE1\\xA0\\x8BBob" },
    { "MongolianSelectorFour",
        "tarew_\xE1\xA0\x8F"
        "Bob",
        "tarew_\\xE1\\xA0\\x8FBob" },
    { "ZeroWidthSpace",
        "tarew_\xE2\x80\x8B"
        "Bob",
        "tarew_\\xE2\\x80\\x8BBob" },
    { "RightToLeftMark",
        "tarew_\xE2\x80\x8F"
        "Bob",
        "tarew_\\xE2\\x80\\x8FBob" },
    { "DirectionOverride",
        "tarew_\xE2\x80\xAE"
        "Bob",
        "tarew_\\xE2\\x80\\xAEBob" },
    { "WordJoiner",
        "tarew_\xE2\x81\xA0"
        "Bob",
        "tarew_\\xE2\\x81\\xA0Bob" },
    { "NominalDigitShapes",
        "tarew_\xE2\x81\xAF"
        "Bob",
        "tarew_\\xE2\\x81\\xAFBob" },
    { "HangulFiller",
        "tarew_\xE3\x85\xA4"
        "Bob",
        "tarew_\\xE3\\x85\\xA4Bob" },
    { "VariationSelector16",
        "tarew_\xEF\xB8\x8F"
        "Bob",
        "tarew_\\xEF\\xB8\\x8FBob" },
    { "ByteOrderMark",
        "tarew_\xEF\xBB\xBF"
        "Bob",
        "tarew_\\xEF\\xBB\\xBFBob" },
    { "HalfwidthHangulFiller",
        "tarew_\xEF\xBE\xA0"
        "Bob",
        "tarew_\\xEF\\xBE\\xA0Bob" },
    { "ShorthandFormat",
        "tarew_\xF0\x9B\xB2\xA0"
        "Bob",
        "tarew_\\xF0\\x9B\\xB2\\xA0Bob" },
    { "MusicalBeginBeam",
        "tarew_\xF0\x9D\x85\xB3"
        "Bob",
        "tarew_\\xF0\\x9D\\x85\\xB3Bob" },
    { "TagLatinA",
        "tarew_\xF3\xA0\x81\x81"
        "Bob",
        "tarew_\\xF3\\xA0\\x81\\x81Bob" },
    { "LastReservedIgnorable",
        "tarew_\xF3\xA0\xBF\xBF"
        "Bob",
        "tarew_\\xF3\\xA0\\xBF\\xBFBob" },
    { "NoBreakSpace",
        "tarew_\xC2\xA0"
        "Bob",
        "tarew_\\xC2\\xA0Bob" },
    { "OghamSpace",
        "tarew_\xE1\x9A\x80"
        "Bob",
        "tarew_\\xE1\\x9A\\x80Bob" },
    { "FigureSpace",
        "tarew_\xE2\x80\x87"
        "Bob",
        "tarew_\\xE2\\x80\\x87Bob" },
    { "HairSpace",
        "tarew_\xE2\x80\x8A"
        "Bob",
        "tarew_\\xE2\\x80\\x8ABob" },
    { "LineSeparator",
        "tarew_\xE2\x80\xA8"
        "Bob",
        "tarew_\\xE2\\x80\\xA8Bob" },
    { "NarrowNoBreakSpace",
        "tarew_\xE2\x80\xAF"
        "Bob",
        "tarew_\\xE2\\x80\\xAFBob" },
    { "MathematicalSpace",
        "tarew_\xE2\x81\x9F"
        "Bob",
        "tarew_\\xE2\\x81\\x9FBob" },
    { "IdeographicSpace",
        "tarew_\xE3\x80\x80"
        "Bob",
        "tarew_\\xE3\\x80\\x80Bob" },
    // Blanks: one between two characters stands, the others cannot be counted on screen.
    { "OneBlank", "tarew Bob", "tarew Bob" },
    { "LeadingBlank", " tarew_Bob", " tarew_Bob" },
    { "TrailingBlank", "tarew_Bob ", "tarew_Bob\\x20" },
    { "DoubledBlank", "tarew  Bob", "tarew\\x20\\x20Bob" },
    { "TripledBlank", "tarew   Bob", "tarew\\x20\\x20\\x20Bob" },
    { "OnlyBlank", " ", "\\x20" },
    // A backslash is escaped too, so a name spelling an escape never looks like the byte.
    { "BackslashSpellingAnEscape", "tarew_\\x41Bob", "tarew_\\x5Cx41Bob" },
    { "LetterItSpells", "tarew_ABob", "tarew_ABob" },
    // Neighbours of the escaped ranges stand as they are.
    { "BeforeHangulFiller", "\xE3\x85\xA3", "\xE3\x85\xA3" },
    { "AfterVariationSelectors", "\xEF\xB8\x90", "\xEF\xB8\x90" },
    { "AfterTags", "\xF3\xA1\x80\x80", "\xF3\xA1\x80\x80" },
    { "ReplacementCharacterItself", "a\xEF\xBF\xBD", "a\xEF\xBF\xBD" },
};

// Empty: it only binds Case as the parameter type for TEST_P.
class DisplayNameTest : public testing::TestWithParam<Case>
{
};

} // namespace

TEST_P(DisplayNameTest, ShowsWhatCannotBeSeenAsEscapes)
{
    EXPECT_EQ(displayName(GetParam().name), GetParam().shown);
}

// The lambda gives each instance its label, so a failure reads, for example,
// Names/DisplayNameTest.ShowsWhatCannotBeSeenAsEscapes/Plain.
INSTANTIATE_TEST_SUITE_P(Names, DisplayNameTest, testing::ValuesIn(Cases),
    [](const testing::TestParamInfo<Case> &param) { return std::string(param.param.label); });

TEST(DisplayName, DifferentNamesAreShownDifferently)
{
    // Collects each shown text; insert returns false in .second when that text was already
    // produced.
    std::set<std::string> shown;
    // A failure names the later of two cases that share a shown text.
    for (const Case &c : Cases)
        EXPECT_TRUE(shown.insert(displayName(c.name)).second) << c.label;
}

TEST(DisplayName, APathIsShownAsItsFolderAndItsName)
{
    // The prefix ends in an invalid byte and a slash. Equality for every case means that prefix
    // does not change how the name after it is escaped, and the name does not change how the
    // prefix is escaped.
    for (const Case &c : Cases)
        EXPECT_EQ(displayName("/g \xFF/" + c.name), displayName("/g \xFF/") + displayName(c.name)) << c.label;
}

TEST(DisplayMessage, EscapesWhatANameWouldAndKeepsTheMessagesOwnLayout)
{
    // Worked case: the invalid byte before "x" becomes \xFFx, and the three bytes at the end
    // become three escapes. The two newlines, the tab, the doubled blank before "later" and the
    // lone backslash all stay, although displayName would escape a doubled blank and a backslash.
    const std::string message = "Unable to write to /games/EQ\xFF"
                                "x/eqclient.ini.\n\n\tTry again  later \\ now.\xE2\x80\xAE";
    // An existing escape such as TrailingBlank's "\x20" keeps its single backslash here, so a
    // message built from displayName output is not escaped twice.
    EXPECT_EQ(displayMessage(message),
        "Unable to write to /games/EQ\\xFFx/eqclient.ini.\n\n\tTry again  later \\ now.\\xE2\\x80\\xAE");
    // Names shown by displayName are left as they are.
    for (const Case &c : Cases)
        EXPECT_EQ(displayMessage("in " + displayName(c.name) + "."), "in " + displayName(c.name) + ".")
            << c.label;
}
