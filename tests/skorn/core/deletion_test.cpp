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

    const DeleteReport report = cleaner.deleteAll();
    EXPECT_EQ(report.attempted, 2);
    EXPECT_EQ(report.deleted, 1);
    EXPECT_EQ(report.failures,
        (Names { "Unable to delete " + f.game.file("UI_Bob_tarew.ini") + ": the file is read-only." }));
    cleaner.RefreshCharacters(0);
    // The option file is gone, so is the character; the interface file alone names no character.
    EXPECT_TRUE(cleaner.characters().empty());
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
    EXPECT_EQ(report.attempted, 2);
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
    EXPECT_EQ(cleaner.deleteAll().attempted, 0);
    EXPECT_TRUE(exists("Bob_tarew.ini"));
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
    testing_support::TempFolder outside;
    writeFile(outside.file("keep.txt"), "outside");
    std::filesystem::create_symlink(outside.file("keep.txt"), f.game.file("eqlog_Bob_tarew.txt"));
    EXPECT_TRUE(DeleteGameFile(f.game.file("eqlog_Bob_tarew.txt")).deleted);
    EXPECT_FALSE(std::filesystem::is_symlink(f.game.file("eqlog_Bob_tarew.txt")));
    EXPECT_EQ(readFile(outside.file("keep.txt")), "outside");
}
