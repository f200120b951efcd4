#include "skorn/core/deletion.h"
#include "skorn/core/folder_cleaner.h"

#include "common/command_line.h"

#include "skorn_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sys/stat.h>

using namespace skorn;
using namespace skorn_tests;
using Names = std::vector<std::string>;

namespace {

class DeletionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        f.makeValidGame();
        cleaner.GameFolder = f.game.folder();
        cleaner.ProgramFolder = f.program.folder();
    }
    bool exists(const std::string &name) const { return std::filesystem::exists(f.game.file(name)); }

    SkornFixture f;
    FolderCleaner cleaner;
};

} // namespace

TEST(DeleteQuestions, WordingAndKindFollowTheAdviceLevel)
{
    const Question mayDelete = DeleteFileQuestion(2, "/g/eqlog_Bob_tarew.html");
    EXPECT_EQ(mayDelete.kind, QuestionKind::Confirmation);
    EXPECT_EQ(mayDelete.text, "Are you sure you want to delete the file /g/eqlog_Bob_tarew.html?");

    const Question caution = DeleteFileQuestion(1, "/g/eqlog_Bob_tarew.txt");
    EXPECT_EQ(caution.kind, QuestionKind::Warning);
    EXPECT_EQ(caution.text,
        "The file /g/eqlog_Bob_tarew.txt may contain important character information.\n\n"
        "Are you sure you want to delete it?");

    const std::string keepText = "WARNING: The file /g/Bob_tarew.ini contains important character data.\n\n"
                                 "This file should NOT be deleted if this is an active character!\n\n"
                                 "Are you sure you want to delete it?";
    for (int level : { 0, 3, -1 }) {
        const Question keep = DeleteFileQuestion(level, "/g/Bob_tarew.ini");
        EXPECT_EQ(keep.kind, QuestionKind::Error);
        EXPECT_EQ(keep.text, keepText);
    }

    EXPECT_EQ(DeleteAllQuestion("Bob", "Tarew Marr"),
        "WARNING: This will delete ALL files associated with character Bob on Tarew Marr!!\n\n"
        "These files should NOT be deleted if this is an active character!\n\n"
        "Are you sure you want to delete ALL files for this character?");
}

TEST_F(DeletionTest, ReadOnlyFileStaysAndIsListedAgain)
{
    f.touch({ "Bob_tarew.ini", "UI_Bob_tarew.ini" });
    ASSERT_EQ(::chmod(f.game.file("UI_Bob_tarew.ini").c_str(), 0444), 0);
    cleaner.RefreshCharacters(0);
    ASSERT_EQ(cleaner.files(), (Names { "Bob_tarew.ini", "UI_Bob_tarew.ini" }));

    const DeleteOutcome outcome = cleaner.deleteFile(1);
    EXPECT_FALSE(outcome.deleted);
    EXPECT_EQ(outcome.reason, "the file is read-only");
    EXPECT_TRUE(exists("UI_Bob_tarew.ini"));

    // The option file waits for the others, so the character stays listed with what is left.
    const DeleteReport report = cleaner.deleteAll();
    EXPECT_EQ(report.listed, 2);
    EXPECT_EQ(report.deleted, 0);
    EXPECT_EQ(report.failed, 1);
    EXPECT_EQ(report.failures,
        (Names { "Unable to delete " + f.game.file("UI_Bob_tarew.ini") + ": the file is read-only." }));
    EXPECT_EQ(report.kept, (Names { "Bob_tarew.ini" }));
    cleaner.RefreshCharacters(0);
    ASSERT_EQ(cleaner.characters().size(), 1u);
    EXPECT_EQ(cleaner.files(), (Names { "Bob_tarew.ini", "UI_Bob_tarew.ini" }));
}

namespace {

// Records each call, and whether the option file was still there then.
class RecordingHost : public DeleteHost
{
public:
    explicit RecordingHost(std::string watched)
        : m_watched(std::move(watched))
    { }
    void progress(int done, int total) override
    {
        calls.push_back({ done, total, std::filesystem::exists(m_watched) });
    }
    bool stopRequested() const override { return stopAfter >= 0 && int(calls.size()) > stopAfter; }

    struct Call
    {
        int done;
        int total;
        bool watchedThere;
    };
    std::vector<Call> calls;
    int stopAfter = -1;

private:
    std::string m_watched;
};

} // namespace

TEST_F(DeletionTest, ManyReadOnlyFilesKeepTheOptionFileAndGiveABoundedReport)
{
    constexpr int Count = 2000;
    f.touch({ "Bob_tarew.ini", "Bob_tarew.opt", "eqlog_Bob_tarew.txt" });
    for (int i = 0; i < Count; ++i) {
        const std::string path = f.game.file("eqlog_Bob_tarew.txt." + std::to_string(10000 + i));
        writeFile(path, "x");
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    }
    cleaner.RefreshCharacters(0);
    ASSERT_EQ(cleaner.files().size(), std::size_t(Count + 3));

    RecordingHost host(f.game.file("Bob_tarew.ini"));
    const DeleteReport report = cleaner.deleteAll(&host);
    EXPECT_EQ(report.listed, Count + 3);
    EXPECT_EQ(report.deleted, 1);
    EXPECT_EQ(report.failed, Count);
    EXPECT_EQ(report.failures.size(), std::size_t(ShownFailures));
    EXPECT_EQ(report.failures.front(),
        "Unable to delete " + f.game.file("eqlog_Bob_tarew.txt.10000") + ": the file is read-only.");
    EXPECT_EQ(report.kept, (Names { "Bob_tarew.ini", "Bob_tarew.opt" }));
    EXPECT_TRUE(exists("Bob_tarew.ini"));
    EXPECT_TRUE(exists("Bob_tarew.opt"));
    EXPECT_FALSE(exists("eqlog_Bob_tarew.txt"));

    // Progress before the first file, after each (no time budget here) and at the end.
    ASSERT_EQ(host.calls.size(), std::size_t(Count + 1 + 2));
    EXPECT_EQ(host.calls.front().done, 0);
    EXPECT_EQ(host.calls[1].done, 1);
    EXPECT_EQ(host.calls.back().done, Count + 3);
    for (const RecordingHost::Call &call : host.calls)
        EXPECT_EQ(call.total, Count + 3);

    const DeleteAllResult shown = DeleteAllMessages(report);
    EXPECT_EQ(shown.status, " ERROR: 1 of 2003 files deleted; 2000 could not be deleted.");
    std::string expected = "1 of 2003 files deleted.\n\n2000 could not be deleted:";
    for (int i = 0; i < ShownFailures; ++i)
        expected += "\nUnable to delete " + f.game.file("eqlog_Bob_tarew.txt." + std::to_string(10000 + i))
            + ": the file is read-only.";
    expected += "\nand 1990 more.\n\nBob_tarew.ini, Bob_tarew.opt were kept, so that the character and its "
                "remaining files stay listed.";
    EXPECT_EQ(shown.error, expected);

    // The character is still listed, with every file that is left.
    cleaner.RefreshCharacters(0);
    ASSERT_NE(cleaner.character(), nullptr);
    EXPECT_EQ(cleaner.files().size(), std::size_t(Count + 2));
}

TEST_F(DeletionTest, OptionFilesGoLastOnceEverythingElseWent)
{
    // In list order the option file comes first.
    f.touch({ "Bob_tarew.ini", "eqlog_Bob_tarew.txt", "UI_Bob_tarew.ini", "Bob_tarew.ini.bak" });
    cleaner.RefreshCharacters(0);
    ASSERT_EQ(cleaner.files().front(), "Bob_tarew.ini");
    RecordingHost host(f.game.file("Bob_tarew.ini"));
    const DeleteReport report = cleaner.deleteAll(&host);
    EXPECT_EQ(report.deleted, 4);
    EXPECT_TRUE(report.kept.empty());
    // Still there after the other three, gone at the end.
    ASSERT_EQ(host.calls.size(), std::size_t(6));
    EXPECT_TRUE(host.calls[3].watchedThere);
    EXPECT_FALSE(host.calls[4].watchedThere);
    EXPECT_EQ(DeleteAllMessages(report).status, " 4 of 4 files deleted.");
    EXPECT_TRUE(DeleteAllMessages(report).error.empty());
    cleaner.RefreshCharacters(0);
    EXPECT_TRUE(cleaner.characters().empty());
}

TEST_F(DeletionTest, AStopLeavesTheRestAndTheOptionFile)
{
    f.touch({ "Bob_tarew.ini", "eqlog_Bob_tarew.txt", "UI_Bob_tarew.ini" });
    cleaner.RefreshCharacters(0);
    RecordingHost host(f.game.file("Bob_tarew.ini"));
    host.stopAfter = 1; // asked after the first file
    const DeleteReport report = cleaner.deleteAll(&host);
    EXPECT_TRUE(report.stopped);
    EXPECT_EQ(report.deleted, 1);
    EXPECT_EQ(report.kept, (Names { "Bob_tarew.ini" }));
    EXPECT_TRUE(exists("Bob_tarew.ini"));
    EXPECT_TRUE(exists("UI_Bob_tarew.ini"));
}

TEST_F(DeletionTest, FileGoneMeanwhileIsReported)
{
    f.touch({ "Bob_tarew.ini", "eqlog_Bob_tarew.txt" });
    cleaner.RefreshCharacters(0);
    std::filesystem::remove(f.game.file("eqlog_Bob_tarew.txt"));
    const DeleteOutcome outcome = cleaner.deleteFile(1);
    EXPECT_FALSE(outcome.deleted);
    EXPECT_EQ(outcome.reason, "the file no longer exists");
}

TEST_F(DeletionTest, EachListedNameIsDeletedOnce)
{
    f.touch({ "a.txt", "b.txt" });
    const DeleteReport report = DeleteListedFiles(f.game.folder(), { "a.txt", "b.txt", "a.txt" });
    EXPECT_EQ(report.listed, 2);
    EXPECT_EQ(report.deleted, 2);
    EXPECT_TRUE(report.failures.empty());
}

TEST_F(DeletionTest, NothingIsDeletedOutsideAValidGameFolder)
{
    f.touch({ "Bob_tarew.ini" });
    cleaner.RefreshCharacters(0);
    ASSERT_EQ(cleaner.files().size(), 1u);
    // The folder stops being a game folder between listing and deleting.
    std::filesystem::remove(f.game.file("eqclient.ini"));
    EXPECT_FALSE(cleaner.deleteFile(0).deleted);
    const DeleteReport report = cleaner.deleteAll();
    EXPECT_TRUE(report.gameFolderInvalid);
    EXPECT_EQ(report.listed, 0);
    EXPECT_TRUE(exists("Bob_tarew.ini"));
    // Said as the game-folder search says it, not as " 0 of 0 files deleted."
    const DeleteAllResult shown = DeleteAllMessages(report);
    EXPECT_EQ(shown.status, " ERROR: EverQuest directory is not valid!");
    EXPECT_EQ(shown.error, " ERROR: EverQuest directory is not valid!");
}

TEST_F(DeletionTest, ReadOnlyFolderRefusesWithItsReason)
{
    f.touch({ "Bob_tarew.ini" });
    const std::string path = f.game.file("Bob_tarew.ini");
    const std::string folder = f.game.path();
    // Root may delete in a read-only folder, so the folder is tried as an ordinary user.
    EXPECT_TRUE(testing_support::runUnprivileged(f.game, [&] {
        if (::chmod(folder.c_str(), 0555) != 0)
            return false;
        const DeleteOutcome outcome = DeleteGameFile(path);
        if (outcome.deleted || outcome.reason != "permission denied (the folder may be read-only)") {
            std::cerr << "outcome: " << outcome.deleted << " " << outcome.reason << "\n";
            return false;
        }
        return std::filesystem::exists(path);
    }));
}

TEST_F(DeletionTest, AFolderOfAFileNameIsNotDeleted)
{
    std::filesystem::create_directory(f.game.file("Bob_tarew.txt"));
    EXPECT_FALSE(DeleteGameFile(f.game.file("Bob_tarew.txt")).deleted);
    EXPECT_TRUE(exists("Bob_tarew.txt"));
}

TEST(MergeParameters, AsTheCleanerWasStarted)
{
    EXPECT_EQ(
        FolderCleaner::mergeParameters(kst::CmdModeFolder, "/home/me/Ever Quest"), "-p /home/me/Ever Quest");
    EXPECT_EQ(FolderCleaner::mergeParameters(kst::CmdModeTestInstall, ""), "-t");
    EXPECT_EQ(FolderCleaner::mergeParameters(kst::CmdModeNone, ""), "");
    EXPECT_EQ(FolderCleaner::mergeParameters(kst::CmdModeUnknown, "-x"), "");
    EXPECT_EQ(FolderCleaner::mergeParameters(kst::CmdModeUsage, ""), "");
}

TEST_F(DeletionTest, ALinkIsDeletedNeverWhatItLeadsTo)
{
    // The link's target: writable, read-only, missing. Its mode does not matter.
    for (const int mode : { 0644, 0444, -1 }) {
        testing_support::TempFolder outside;
        const std::string target = outside.file("keep.txt");
        if (mode >= 0) {
            writeFile(target, "outside");
            ASSERT_EQ(::chmod(target.c_str(), mode_t(mode)), 0);
        }
        const std::string link = f.game.file("eqlog_Bob_tarew.txt");
        std::filesystem::create_symlink(target, link);
        const DeleteOutcome outcome = DeleteGameFile(link);
        EXPECT_TRUE(outcome.deleted) << mode << " " << outcome.reason;
        EXPECT_FALSE(std::filesystem::is_symlink(link)) << mode;
        if (mode >= 0) {
            EXPECT_EQ(readFile(target), "outside");
            struct stat info;
            ASSERT_EQ(::stat(target.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, mode_t(mode));
        }
        std::filesystem::remove(link);
    }
}
