/*
 * Checks the text shown for file names, paths and deletion failures. ElideShownName and
 * ElideShownPath write bytes such as a newline or a backslash as four-character escapes, and they
 * cut long text in its middle. FailureBoxText builds the error box's text from the error text of
 * DeleteAllMessages or from a single DeleteFailure. A name of up to 60 shown characters passes
 * unchanged; a longer one keeps its head and tail around an ellipsis and never splits an escape or
 * a multi-byte character. The box names the game folder once in a header and strips it from each
 * failure in that folder; text naming no file there is returned as it was.
 */
#include "skorn/core/deletion.h"
#include "skorn/core/failure_box.h"

#include <gtest/gtest.h>

#include <string>

using namespace skorn;

namespace {

// Joins count copies of piece end to end; a count of zero or less gives an empty string.
std::string repeated(const std::string &piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

} // namespace

// Each row pairs a name with its shown form. Up to 60 characters pass unchanged; a longer name
// keeps 29 characters of head and 30 of tail. For example, 'h' plus 59 'a' plus 't' (61
// characters) shows 'h' and 28 'a', the ellipsis, then 29 'a' and 't'.
TEST(ElideShownName, KeepsHeadAndTailAndNeverCutsAnEscapeOrACharacter)
{
    const std::string ellipsis = "\xE2\x80\xA6";
    struct Case
    {
        const char *label;
        std::string name;
        std::string shown;
    };
    // In EscapeAtTheCut the four-character escape would straddle the 29th character, so the head
    // stops at the 28 'a's before it rather than split it. Wide counts its two-byte pieces as
    // single characters, not as bytes.
    const Case cases[] = {
        { "Short", "eqlog_Bob_tarew.txt", "eqlog_Bob_tarew.txt" },
        { "Empty", "", "" },
        { "JustFits", std::string(60, 'a'), std::string(60, 'a') },
        { "OneTooMany", "h" + std::string(59, 'a') + "t",
            "h" + std::string(28, 'a') + ellipsis + std::string(29, 'a') + "t" },
        { "DifferentEnds", "eqlog_Bob_tarew.txt." + std::string(150, 'x') + ".107",
            "eqlog_Bob_tarew.txt." + std::string(9, 'x') + ellipsis + std::string(26, 'x') + ".107" },
        // 29 characters for the head hold seven escapes, 30 for the tail seven.
        { "Escapes", repeated("\\xFF", 20), repeated("\\xFF", 7) + ellipsis + repeated("\\xFF", 7) },
        { "EscapeAtTheCut", std::string(28, 'a') + "\\x0A" + std::string(40, 'b'),
            std::string(28, 'a') + ellipsis + std::string(30, 'b') },
        { "Wide", repeated("\xC3\xA9", 70), repeated("\xC3\xA9", 29) + ellipsis + repeated("\xC3\xA9", 30) },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ElideShownName(c.name), c.shown) << c.label;
}

// The folder and the name are cut each on its own, so the name's end shows however long the folder.
TEST(ElideShownPath, CutsTheFolderAndTheNameEachInItsMiddle)
{
    const std::string ellipsis = "\xE2\x80\xA6";
    // The raw byte after "EQ" is shown as a four-character escape; the shown folder, 115
    // characters long, keeps 39 before the ellipsis and 40 after.
    const std::string folder = "/games/" + std::string(100, 'q') + "/EQ\xFF/";
    const std::string shownFolder
        = "/games/" + std::string(32, 'q') + ellipsis + std::string(32, 'q') + "/EQ\\xFF/";
    const std::string name = "eqlog_Bob_tarew.txt." + std::string(150, 'x') + ".107";
    EXPECT_EQ(ElideShownPath(folder + name), shownFolder + ElideShownName(name));
    EXPECT_EQ(ElideShownPath("/games/EQ/eqlog_Bob_tarew.txt"), "/games/EQ/eqlog_Bob_tarew.txt");
    EXPECT_EQ(ElideShownPath(name), ElideShownName(name));
    // A newline in the name is escaped too, though the path is short enough to stay whole.
    EXPECT_EQ(ElideShownPath("/games/EQ/a\nb.txt"), "/games/EQ/a\\x0Ab.txt");
}

TEST(FailureBoxText, NamesTheFolderOnceAndEachFileInIt)
{
    // The backslash before the last slash is escaped as well, so the 40-character tail is 28 'q's
    // plus the escaped ending.
    const std::string folder = "/games/" + std::string(100, 'q') + "/EQ\xFF\\/";
    const std::string shownFolder
        = "/games/" + std::string(32, 'q') + "\xE2\x80\xA6" + std::string(28, 'q') + "/EQ\\xFF\\x5C/";
    // Three failures lie in the folder and lose its prefix; the fourth keeps its path, cut in the
    // middle. 14 failed but only 4 are given, so the text ends with "and 10 more".
    DeleteReport report;
    report.listed = 25;
    report.deleted = 10;
    report.failed = 14;
    for (const std::string &name : { std::string("eqlog_Bob_tarew.txt"), std::string("a: b_Bob_tarew.txt"),
             "eqlog_Bob_tarew.txt." + std::string(100, 'x') + ".1" })
        report.failures.push_back(DeleteFailure(folder + name, "the file is read-only"));
    report.failures.push_back(DeleteFailure("/elsewhere/" + std::string(70, 'z'), "Permission denied"));
    report.kept = { "Bob_tarew.ini", "UI_Bob_tarew" + std::string(70, 'y') + ".ini" };
    const std::string message = DeleteAllMessages(report).error;
    EXPECT_EQ(FailureBoxText(folder, message),
        "EverQuest folder: " + shownFolder + "\n\n"
            + "10 of 25 files deleted.\n\n"
              "14 could not be deleted:\n"
              "Unable to delete eqlog_Bob_tarew.txt: the file is read-only.\n"
              "Unable to delete a: b_Bob_tarew.txt: the file is read-only.\n"
              "Unable to delete eqlog_Bob_tarew.txt.xxxxxxxxx\xE2\x80\xA6"
            + std::string(28, 'x')
            + ".1: the file is read-only.\n"
              "Unable to delete /elsewhere/zzzzzzzzzzzzzzzzzz\xE2\x80\xA6"
            + std::string(29, 'z')
            + ": Permission denied.\n"
              "and 10 more.\n\n"
              "Bob_tarew.ini, UI_Bob_tarewyyyyyyyyyyyyyyyyy\xE2\x80\xA6"
            + std::string(26, 'y')
            + ".ini were kept, so that the character and its remaining files stay listed.");
}

TEST(FailureBoxText, AMessageNamingNoFileOfTheFolderKeepsItsLines)
{
    // Text that names no file of the folder, such as the invalid-folder error, comes back with no
    // folder header.
    EXPECT_EQ(FailureBoxText("/games/EQ/", InvalidGameFolderError), InvalidGameFolderError);
    const std::string failure = DeleteFailure("/games/EQ/eqlog_Bob_tarew.txt", "the file is read-only");
    EXPECT_EQ(FailureBoxText("/games/EQ/", failure),
        "EverQuest folder: /games/EQ/\n\nUnable to delete eqlog_Bob_tarew.txt: the file is read-only.");
    // Another folder whose name begins like the game folder's.
    const std::string beside = DeleteFailure("/games/EQ2/eqlog_Bob_tarew.txt", "the file is read-only");
    // Only a path inside the folder's own name is stripped, so a sibling folder's failure keeps
    // its whole path.
    EXPECT_EQ(FailureBoxText("/games/EQ/", beside), beside);
}
