/*
 * Lists the character logs of a game folder's logs folder through ListLogFiles and checks what the
 * listing returns. Each matching file name becomes an entry of server and name joined by an
 * underscore, and the entries come back sorted. A stored entry selects its row regardless of
 * letter case. Logs whose server or name is a whole number count as old format: they are left out,
 * and on the first activation they raise the merge question and a warning. Answering yes starts
 * the merge program in the game folder and asks the window to close.
 */
#include "dravik/core/log_list.h"
#include "dravik/core/log_names.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

using namespace dravik;
using testing_support::readFile;
using testing_support::TempFolder;
using testing_support::writeFile;

namespace {

using Lines = std::vector<std::string>;

// Records each merge question it is asked and returns the fixed answer, so a test can check both
// the wording and what a yes or a no leads to.
class FakeMergeQuestion : public MergeQuestion
{
public:
    bool askRunMendrel(const std::string &message) override
    {
        messages.push_back(message);
        return answerYes;
    }

    bool answerYes = false;
    Lines messages;
};

class LogListTest : public testing::Test
{
protected:
    // Each test gets a fresh game folder with an empty logs folder. LogsFolder ends in a slash
    // because the listing's hint is compared with it as written. ProgramFolder also keeps its
    // trailing slash, as the missing-program error shows by appending the file name straight to
    // it.
    LogListTest()
    {
        std::filesystem::create_directory(m_game.file("logs"));
        m_input.GameFolder = m_game.folder();
        m_input.LogsFolder = m_game.folder() + "logs/";
        m_input.ProgramFolder = m_program.folder();
        m_input.folderLabel = "EverQuest";
    }
    void addLogs(std::initializer_list<const char *> names)
    {
        // Every log gets the same single stamped line. The tests vary only the file names.
        for (const char *name : names)
            writeFile(m_game.file(std::string("logs/") + name),
                "[Mon Oct 07 20:14:31 2002] Welcome to EverQuest!\r\n");
    }
    // Every call shares the fixture's question and status list, so several listings in one test
    // add to the same status lines and recorded questions.
    LogListResult list() { return ListLogFiles(m_input, m_question, m_status); }

    TempFolder m_game;
    TempFolder m_program;
    LogListInput m_input;
    FakeMergeQuestion m_question;
    StatusList m_status;
};

// The question starts with folderLabel, as the test with another label shows; the warning is the
// same text for every folder.
const std::string MergeMessage
    = "EverQuest folder contains both old format and new format logs.\nDo you want to run Mendrel?";
const std::string MergeWarning
    = "WARNING: Log file may contain some older logged data! Run Mendrel to merge logs.";

} // namespace

TEST_F(LogListTest, EntriesComeBackAsTheirFileNames)
{
    // The two files give entries in sorted order, not in the order they were written. With no
    // entryToSelect the first entry is selected, the hint is the logs folder, and LogFileName
    // turns an entry and an extension back into the file name.
    addLogs({ "eqlog_Bob_tunare.txt", "eqlog_Ann_xegony.txt" });
    const LogListResult result = list();
    EXPECT_EQ(result.entries, (Lines { "tunare_Bob", "xegony_Ann" }));
    EXPECT_EQ(result.selectedIndex, 0);
    EXPECT_EQ(result.selectedEntry(), "tunare_Bob");
    EXPECT_EQ(result.hint, m_input.LogsFolder);
    EXPECT_FALSE(result.procDisabled);
    EXPECT_TRUE(m_status.lines().empty());
    EXPECT_EQ(LogFileName(result.entries[0], ".txt"), "eqlog_Bob_tunare.txt");
}

TEST_F(LogListTest, NamesThatAreNoCharacterLogAreSkipped)
{
    // The result is sorted by byte value, so the upper-case entry comes before the lower-case
    // ones. The file with an empty name gives an entry that ends in the underscore.
    addLogs({
        "eqlog_Bob_tunare.txt",
        "eqlog_Bob_prelogin.txt", // skipped: "_prelogin." in this letter case
        "eqlog_Bob_PRELOGIN.txt",
        "eqlog_Bob_tunare_old.txt", // a further "_": skipped, no old-format log
        "eqlog_Bob_.txt", // empty server
        "eqlog__tunare.txt", // empty name is listed
        "eqlog_Bob_tunare.old.txt", // the server ends at its first point: a second tunare_Bob
        "eqlog_Cid_xab.txt", // "x" introduces no number
        "EQLOG_Dee_vox.TXT", // the mask ignores letter case
        "eqlog_Eve_tunare.log", // another extension
        "eqlog_Fay.txt", // no "_" after the name: not matched by the mask
        ".eqlog_Gus_tunare.txt", // hidden
    });
    // FirstActivate is set so that any old-format find would ask its question; none is asked
    // because none of these servers or names is a whole number.
    m_input.FirstActivate = true;
    const LogListResult result = list();
    EXPECT_EQ(result.entries,
        (Lines { "PRELOGIN_Bob", "tunare_", "tunare_Bob", "tunare_Bob", "vox_Dee", "xab_Cid" }));
    EXPECT_FALSE(result.oldFormatFound);
    EXPECT_TRUE(m_question.messages.empty());
    // Both duplicate entries map back to the same file name, so the entry made from the file with
    // the extra dot cannot be told apart by its name.
    EXPECT_EQ(LogFileName("tunare_Bob", ".txt"), "eqlog_Bob_tunare.txt");
}

TEST_F(LogListTest, AlternateExtensionListsOnlyLogFiles)
{
    addLogs({ "eqlog_Bob_tunare.txt", "eqlog_Ann_xegony.log" });
    // Only files with the chosen extension are listed. LogFileNameTxt gives the .txt name whatever
    // extension is in use.
    m_input.LogExtension = ".log";
    const LogListResult result = list();
    EXPECT_EQ(result.entries, Lines { "xegony_Ann" });
    EXPECT_EQ(LogFileName("xegony_Ann", ".log"), "eqlog_Ann_xegony.log");
    EXPECT_EQ(LogFileNameTxt("xegony_Ann"), "eqlog_Ann_xegony.txt");
}

TEST_F(LogListTest, StoredEntryIsFoundIgnoringLetterCase)
{
    addLogs({ "eqlog_Ann_xegony.txt", "eqlog_Bob_tunare.txt", "eqlog_Cid_vox.txt" });
    struct Case
    {
        const char *stored;
        int index;
    };
    // Stored entries are matched ignoring letter case: TUNARE_bob selects index 0 and XEGONY_ann
    // index 2 of the sorted list. An entry no longer present, or an empty one, falls back to index
    // 0.
    for (const Case &c :
        { Case { "TUNARE_bob", 0 }, Case { "XEGONY_ann", 2 }, Case { "gone_Bob", 0 }, Case { "", 0 } }) {
        m_input.entryToSelect = c.stored;
        const LogListResult result = list();
        EXPECT_EQ(result.entries, (Lines { "tunare_Bob", "vox_Cid", "xegony_Ann" }));
        EXPECT_EQ(result.selectedIndex, c.index) << c.stored;
    }
    // A stored entry that is not found adds no status line.
    EXPECT_TRUE(m_status.lines().empty());
}

TEST_F(LogListTest, OldFormatLogsBringTheMergeQuestionOnlyAtTheFirstActivation)
{
    // Three files have a whole number as server or name, one of them with a leading $. All three
    // are left out of the entries and set oldFormatFound, so one entry remains.
    addLogs({ "eqlog_Bob_12.txt", "eqlog_12_tunare.txt", "eqlog_Bob_$1A.txt", "eqlog_Ann_tunare.txt" });
    // Without FirstActivate the find shows only in the result: no question, no status line.
    LogListResult later = list();
    EXPECT_TRUE(later.oldFormatFound);
    EXPECT_FALSE(later.mergeAsked);
    EXPECT_EQ(later.entries, Lines { "tunare_Ann" });
    EXPECT_TRUE(m_status.lines().empty());

    m_input.FirstActivate = true;
    // On the first activation the question is asked once and the warning is added. Because the
    // answer is no, closing is not requested.
    const LogListResult first = list();
    EXPECT_TRUE(first.mergeAsked);
    EXPECT_EQ(m_question.messages, Lines { MergeMessage });
    EXPECT_EQ(m_status.lines(), Lines { MergeWarning });
    EXPECT_EQ(m_status.WarningCount(), 1);
    EXPECT_FALSE(first.closeRequested);
}

TEST_F(LogListTest, OnlyOldFormatLogsGiveTheErrorAndTheQuestion)
{
    addLogs({ "eqlog_Bob_12.txt" });
    m_input.FirstActivate = true;
    m_input.folderLabel = "EverQuest Test";
    // With only old-format logs the list is empty: selectedIndex is -1, selectedEntry returns an
    // empty string and processing is disabled. The no-log-files error comes before the merge
    // warning, and each is counted once.
    const LogListResult result = list();
    EXPECT_TRUE(result.entries.empty());
    EXPECT_EQ(result.selectedIndex, -1);
    EXPECT_EQ(result.selectedEntry(), "");
    EXPECT_TRUE(result.procDisabled);
    EXPECT_EQ(m_question.messages,
        Lines { "EverQuest Test folder contains both old format and new format logs.\nDo you want to run "
                "Mendrel?" });
    EXPECT_EQ(m_status.lines(), (Lines { "ERROR: No log files in EverQuest Test directory!", MergeWarning }));
    EXPECT_EQ(m_status.ErrorCount(), 1);
    EXPECT_EQ(m_status.WarningCount(), 1);
}

TEST_F(LogListTest, MissingFolderOrGameFolderListsNothing)
{
    // A missing logs folder gives the same error as an empty one, with folderLabel in the message.
    std::filesystem::remove(m_game.file("logs"));
    m_input.folderLabel = "specified";
    EXPECT_TRUE(list().procDisabled);

    // Without a game folder even an existing folder of that name is not looked at.
    std::filesystem::create_directory(m_game.file("logs"));
    addLogs({ "eqlog_Bob_tunare.txt" });
    // With an empty GameFolder the logs folder is not read even though it exists. The second call
    // therefore adds a second, identical error, two in all.
    m_input.GameFolder = "";
    const LogListResult result = list();
    EXPECT_TRUE(result.entries.empty());
    EXPECT_EQ(m_status.lines(),
        (Lines {
            "ERROR: No log files in specified directory!", "ERROR: No log files in specified directory!" }));
    EXPECT_EQ(m_status.ErrorCount(), 2);
}

TEST_F(LogListTest, YesStartsMendrelInTheGameFolderAndAsksToClose)
{
    // A stand-in for Mendrel that records its arguments and working folder.
    const std::string mendrel = m_program.file("Mendrel.exe");
    // The file at the merge program's path is a shell script. It prints each argument followed by
    // a bar, then its working folder. It writes to a temporary name and renames it, so the poll
    // below only ever sees a finished file.
    writeFile(mendrel, "#!/bin/sh\nprintf '%s|' \"$@\" \"$(pwd)\" > started.tmp && mv started.tmp started\n");
    std::filesystem::permissions(mendrel, std::filesystem::perms::owner_all);
    addLogs({ "eqlog_Bob_12.txt", "eqlog_Ann_tunare.txt" });
    m_input.FirstActivate = true;
    // mergeParameters is split on blanks into three arguments, as the expected output with three
    // bars before the folder shows.
    m_input.mergeParameters = "-p /games/eq two";
    m_question.answerYes = true;

    const LogListResult result = list();
    // A started merge program asks the window to close and adds no status line.
    EXPECT_TRUE(result.closeRequested);
    EXPECT_TRUE(m_status.lines().empty());

    const std::string started = m_game.file("started");
    // The program runs on its own, so the test polls up to 200 times 50 ms (ten seconds) for its
    // output. The output lands in the game folder because that is the program's working folder.
    for (int i = 0; i < 200 && !std::filesystem::exists(started); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(
        readFile(started), "-p|/games/eq|two|" + std::filesystem::canonical(m_game.path()).string() + "|");
}

TEST_F(LogListTest, MissingMendrelIsAnError)
{
    // With no program file the start fails: one error naming the full path, no close request, and
    // the one new-format entry is still listed.
    addLogs({ "eqlog_Bob_12.txt", "eqlog_Ann_tunare.txt" });
    m_input.FirstActivate = true;
    m_question.answerYes = true;
    const LogListResult result = list();
    EXPECT_FALSE(result.closeRequested);
    EXPECT_EQ(
        m_status.lines(), Lines { "ERROR: Unable to run Mendrel (" + m_program.folder() + "Mendrel.exe)." });
    EXPECT_EQ(m_status.ErrorCount(), 1);
    EXPECT_EQ(result.entries, Lines { "tunare_Ann" });
}

TEST(LogList, WholeNumbersAsTheGamesPlatformReadsThem)
{
    struct Case
    {
        const char *text;
        bool number;
    };
    // A leading blank, a plus or minus sign, and a $ before hexadecimal digits (also after a
    // minus) all count as whole numbers. An x or 0x prefix does not, nor a fraction, trailing
    // letters, empty text, or the eleven-digit value.
    for (const Case &c : { Case { "12", true }, Case { "0", true }, Case { " 7", true }, Case { "-3", true },
             Case { "+4", true }, Case { "$1A", true }, Case { "$", false }, Case { "x1A", false },
             Case { "X1", false }, Case { "0x1A", false }, Case { "-x1", false }, Case { "-$1A", true }, Case { "1.5", false },
             Case { "12a", false }, Case { "", false }, Case { "tunare", false },
             Case { "99999999999", false } })
        EXPECT_EQ(IsWholeNumber(c.text), c.number) << '"' << c.text << '"';
}
