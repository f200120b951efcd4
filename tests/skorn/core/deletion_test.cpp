#include "skorn/core/deletion.h"
#include "skorn/core/folder_cleaner.h"

#include "common/command_line.h"
#include "platform/files.h"

#include "skorn_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <sys/stat.h>
#include <utility>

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

// Another program removes listed files while Delete All runs: they are gone, as asked, so nothing
// failed and the option file goes too.
TEST_F(DeletionTest, FilesAlreadyGoneCountAsDeleted)
{
    f.touch({ "Bob_tarew.ini", "eqlog_Bob_tarew.txt" });
    for (int i = 0; i < 20; ++i)
        writeFile(f.game.file("eqlog_Bob_tarew.txt." + std::to_string(100 + i)), "x");
    cleaner.RefreshCharacters(0);
    ASSERT_EQ(cleaner.files().size(), 22u);

    // Gone before Delete: deleted.
    std::filesystem::remove(f.game.file("eqlog_Bob_tarew.txt"));
    const DeleteOutcome outcome = cleaner.deleteFile(int(cleaner.files().size()) - 1);
    EXPECT_TRUE(outcome.deleted) << outcome.reason;

    // Half of the rest go meanwhile, from another program.
    class RemovingHost : public DeleteHost
    {
    public:
        explicit RemovingHost(const testing_support::TempFolder &game)
            : m_game(game)
        { }
        void progress(int done, int) override
        {
            if (done != 1)
                return;
            for (int i = 10; i < 20; ++i)
                std::filesystem::remove(m_game.file("eqlog_Bob_tarew.txt." + std::to_string(100 + i)));
        }

    private:
        const testing_support::TempFolder &m_game;
    } host(f.game);
    const DeleteReport report = cleaner.deleteAll(&host);
    EXPECT_EQ(report.listed, 22);
    EXPECT_EQ(report.deleted, 22);
    EXPECT_EQ(report.failed, 0);
    EXPECT_TRUE(report.kept.empty());
    EXPECT_FALSE(exists("Bob_tarew.ini"));
    const DeleteAllResult shown = DeleteAllMessages(report);
    EXPECT_EQ(shown.status, " 22 of 22 files deleted.");
    EXPECT_TRUE(shown.error.empty());
}

namespace {

// Runs a step at one progress call: done is the number of files handled when it is called.
class HookHost : public DeleteHost
{
public:
    HookHost(int at, std::function<void()> step)
        : m_at(at)
        , m_step(std::move(step))
    { }
    void progress(int done, int) override
    {
        if (done == m_at && m_step)
            std::exchange(m_step, nullptr)();
    }

private:
    int m_at;
    std::function<void()> m_step;
};

} // namespace

// A file of the character that comes while Delete All runs (the game writes a log, a program makes
// a copy) would be left to no character once the option file went: the option file stays, and the
// new files are named.
TEST_F(DeletionTest, AFileThatCameMeanwhileKeepsTheOptionFile)
{
    f.touch({ "Bob_tarew.ini", "eqlog_Bob_tarew.txt", "UI_Bob_tarew.ini", "bzrlog_tarew_Bob.txt",
        "Ann_tarew.ini" });
    cleaner.RefreshCharacters(1);
    ASSERT_EQ(cleaner.character()->key(), "tarew_Bob");
    ASSERT_EQ(cleaner.files(),
        (Names { "Bob_tarew.ini", "bzrlog_tarew_Bob.txt", "eqlog_Bob_tarew.txt", "UI_Bob_tarew.ini" }));
    // After the second file: a new name, and a name deleted already that is written again.
    HookHost host(2, [&] {
        writeFile(f.game.file("CHAT_eqlog_Bob_tarew.txt"), "new");
        writeFile(f.game.file("bzrlog_tarew_Bob.txt"), "again");
        writeFile(f.game.file("Ann_tarew.ini.bak"), "not Bob's");
    });
    const DeleteReport report = cleaner.deleteAll(&host);
    EXPECT_EQ(report.deleted, 3);
    EXPECT_EQ(report.failed, 0);
    EXPECT_EQ(report.appearedCount, 2);
    EXPECT_EQ(report.appeared, (Names { "bzrlog_tarew_Bob.txt", "CHAT_eqlog_Bob_tarew.txt" }));
    EXPECT_EQ(report.kept, (Names { "Bob_tarew.ini" }));
    EXPECT_TRUE(exists("Bob_tarew.ini"));
    const DeleteAllResult shown = DeleteAllMessages(report);
    EXPECT_EQ(shown.status, " ERROR: 3 of 4 files deleted; 2 new files appeared while deleting.");
    EXPECT_EQ(shown.error,
        "3 of 4 files deleted.\n\n2 new files appeared while deleting:\nbzrlog_tarew_Bob.txt\n"
        "CHAT_eqlog_Bob_tarew.txt\n\nBob_tarew.ini was kept, so that the character and its remaining files "
        "stay listed.");
    // Bob is still listed, with the new files.
    cleaner.RefreshCharacters(1);
    ASSERT_NE(cleaner.character(), nullptr);
    EXPECT_EQ(cleaner.character()->key(), "tarew_Bob");
    EXPECT_EQ(cleaner.files().size(), 3u);

    // One file, said as one.
    DeleteReport one;
    one.listed = 2;
    one.deleted = 1;
    one.appearedCount = 1;
    one.appeared = { "eqlog_Bob_tarew.txt" };
    one.kept = { "Bob_tarew.ini" };
    EXPECT_EQ(
        DeleteAllMessages(one).status, " ERROR: 1 of 2 files deleted; 1 new file appeared while deleting.");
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

namespace {

enum class Swap {
    LinkToBackup, // mv EQ EQ.old && ln -s EQ-backup EQ
    RenamedAway, // mv EQ EQ.old
    BackupRenamedIn, // mv EQ EQ.old && mv EQ-backup EQ
};

struct SwapCase
{
    const char *label;
    bool all; // Delete All, else Delete of one file
    bool midRun; // the swap after the first file of Delete All, else while the question is open
    Swap swap;
};

const SwapCase SwapCases[] = {
    { "DeleteLink", false, false, Swap::LinkToBackup },
    { "DeleteRename", false, false, Swap::RenamedAway },
    { "DeleteBackupIn", false, false, Swap::BackupRenamedIn },
    { "DeleteAllLink", true, false, Swap::LinkToBackup },
    { "DeleteAllRename", true, false, Swap::RenamedAway },
    { "DeleteAllBackupIn", true, false, Swap::BackupRenamedIn },
    { "DeleteAllMidRunLink", true, true, Swap::LinkToBackup },
    { "DeleteAllMidRunRename", true, true, Swap::RenamedAway },
    { "DeleteAllMidRunBackupIn", true, true, Swap::BackupRenamedIn },
};

void PrintTo(const SwapCase &c, std::ostream *out)
{
    *out << c.label;
}

std::map<std::string, std::string> folderSnapshot(const std::string &folder)
{
    std::map<std::string, std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = readFile(entry.path().string());
    return files;
}

class SwappedFolderTest : public testing::TestWithParam<SwapCase>
{
};

} // namespace

// The game folder and a copy of it beside it; the game folder's path is made to lead elsewhere
// between listing and deleting. Nothing of the copy is ever deleted, and nothing more of the game
// folder once its path leads elsewhere.
TEST_P(SwappedFolderTest, NothingIsDeletedOnceThePathLeadsElsewhere)
{
    const SwapCase &c = GetParam();
    SkornFixture f;
    const std::string eq = f.game.file("EQ");
    const std::string old = f.game.file("EQ.old");
    const std::string backup = f.game.file("EQ-backup");
    for (const std::string &folder : { eq, backup }) {
        std::filesystem::create_directory(folder);
        for (const char *name : { "EverQuest.exe", "eqclient.ini", "Bob_tarew.ini", "bzrlog_tarew_Bob.txt",
                 "eqlog_Bob_tarew.html", "eqlog_Bob_tarew.txt", "UI_Bob_tarew.ini" })
            writeFile(folder + "/" + name, folder + name);
    }
    const auto eqBefore = folderSnapshot(eq);
    const auto backupBefore = folderSnapshot(backup);
    FolderCleaner cleaner;
    cleaner.GameFolder = eq + "/";
    cleaner.ProgramFolder = f.program.folder();
    cleaner.RefreshCharacters(0);
    ASSERT_EQ(cleaner.files().size(), 5u);

    const auto swap = [&] {
        std::filesystem::rename(eq, old);
        if (c.swap == Swap::LinkToBackup)
            std::filesystem::create_directory_symlink(backup, eq);
        else if (c.swap == Swap::BackupRenamedIn)
            std::filesystem::rename(backup, eq);
    };
    const std::string backupNow = c.swap == Swap::BackupRenamedIn ? eq : backup;
    const std::string changed = "the game folder has changed since it was listed (it was moved or replaced)";
    if (!c.all) {
        swap();
        const DeleteOutcome outcome = cleaner.deleteFile(3);
        EXPECT_FALSE(outcome.deleted);
        EXPECT_TRUE(outcome.folderChanged);
        EXPECT_EQ(outcome.reason, changed);
        EXPECT_EQ(DeleteFailure(cleaner.filePath(3), outcome.reason),
            "Unable to delete " + eq + "/eqlog_Bob_tarew.txt: " + changed + ".");
        EXPECT_EQ(folderSnapshot(old), eqBefore);
    } else {
        HookHost host(c.midRun ? 1 : 0, swap);
        const DeleteReport report = cleaner.deleteAll(&host);
        EXPECT_TRUE(report.folderChanged);
        EXPECT_EQ(report.failed, 0);
        EXPECT_EQ(report.deleted, c.midRun ? 1 : 0);
        auto left = eqBefore;
        if (c.midRun)
            left.erase("bzrlog_tarew_Bob.txt"); // the first file, before the swap
        EXPECT_EQ(folderSnapshot(old), left);
        const std::string count = c.midRun ? "1 of 5" : "0 of 5";
        const DeleteAllResult shown = DeleteAllMessages(report);
        EXPECT_EQ(shown.status,
            " ERROR: " + count + " files deleted; the game folder has changed since it was listed.");
        EXPECT_EQ(shown.error,
            count
                + " files deleted.\n\nThe game folder has changed since it was listed (it was moved or "
                  "replaced), so nothing more was deleted.");
    }
    EXPECT_EQ(folderSnapshot(backupNow), backupBefore);
}

INSTANTIATE_TEST_SUITE_P(Cases, SwappedFolderTest, testing::ValuesIn(SwapCases),
    [](const testing::TestParamInfo<SwapCase> &param) { return std::string(param.param.label); });

// The names deleted are entries of the folder listed, never paths that lead out of it.
TEST_F(DeletionTest, OnlyPlainNamesOfTheFolderAreDeleted)
{
    testing_support::TempFolder outside;
    writeFile(outside.file("keep.txt"), "outside");
    std::filesystem::create_directory(f.game.file("sub"));
    writeFile(f.game.file("sub/keep.txt"), "inside");
    const std::string up = "../" + std::filesystem::path(outside.path()).filename().string() + "/keep.txt";
    const platform::FolderHandle folder(f.game.path());
    ASSERT_TRUE(folder.isOpen());
    for (const std::string &name : { up, std::string("sub/keep.txt"), std::string(""), std::string("."),
             std::string(".."), std::string("sub") }) {
        const DeleteOutcome outcome = DeleteGameFile(folder, name);
        EXPECT_FALSE(outcome.deleted) << name;
    }
    EXPECT_EQ(readFile(outside.file("keep.txt")), "outside");
    EXPECT_EQ(readFile(f.game.file("sub/keep.txt")), "inside");
}

namespace {

// The moments of the second listing, before the option files, at which a file comes.
enum class During { FirstEntry, Middle, LastEntry, EveryListing };

struct RelistCase
{
    const char *label;
    During during;
    bool bobs; // the new file is Bob's, else another character's
};

const RelistCase RelistCases[] = {
    { "BobsFileAfterTheFirstEntry", During::FirstEntry, true },
    { "BobsFileMidway", During::Middle, true },
    { "BobsFileAfterTheLastEntry", During::LastEntry, true },
    { "AnotherFileAfterTheLastEntry", During::LastEntry, false },
    { "AnotherFileInEveryListing", During::EveryListing, false },
};

void PrintTo(const RelistCase &c, std::ostream *out)
{
    *out << c.label;
}

class RelistTest : public testing::TestWithParam<RelistCase>
{
};

} // namespace

// A file that the folder gains while it is listed again before the option files may or may not be
// read by that listing: the folder is listed again until it stood still, so a file of the
// character keeps the option file; a folder that never stands still keeps it too.
TEST_P(RelistTest, AFileThatComesWhileTheFolderIsListedAgainIsSeen)
{
    const RelistCase &c = GetParam();
    SkornFixture f;
    f.makeValidGame();
    f.touch({ "Bob_tarew.ini", "eqlog_Bob_tarew.txt", "UI_Bob_tarew.ini" });
    // Enough entries that the folder is read in several pieces.
    constexpr int Others = 3000;
    for (int i = 0; i < Others; ++i)
        writeFile(f.game.file("Ann_tarew_" + std::to_string(i) + ".txt"), "x");
    FolderCleaner cleaner;
    cleaner.GameFolder = f.game.folder();
    cleaner.ProgramFolder = f.program.folder();
    cleaner.RefreshCharacters(0);
    ASSERT_NE(cleaner.character(), nullptr);
    ASSERT_EQ(cleaner.character()->key(), "tarew_Bob");
    ASSERT_EQ(cleaner.files().size(), 3u);

    // ".", "..", the game's two files, Bob's three and the others, less the two Bob's files
    // deleted before the listing.
    const int entries = 2 + 2 + 3 + Others - 2;
    const int at = c.during == During::FirstEntry ? 1 : c.during == During::Middle ? entries / 2 : entries;
    int listings = 0;
    const platform::ListingHookForTest hook([&](int read) {
        if (read == 1)
            ++listings;
        if (read != at || (listings > 1 && c.during != During::EveryListing))
            return;
        writeFile(f.game.file(
                      c.bobs ? "CHAT_eqlog_Bob_tarew.txt" : "Cid_tarew_" + std::to_string(listings) + ".txt"),
            "new");
    });
    const DeleteReport report = cleaner.deleteAll();
    EXPECT_EQ(report.deleted, c.bobs || c.during == During::EveryListing ? 2 : 3);
    EXPECT_EQ(report.failed, 0);
    EXPECT_GE(listings, 2) << "listed again once the folder changed";
    if (c.bobs) {
        EXPECT_EQ(report.appeared, (Names { "CHAT_eqlog_Bob_tarew.txt" }));
        EXPECT_EQ(report.kept, (Names { "Bob_tarew.ini" }));
        EXPECT_TRUE(std::filesystem::exists(f.game.file("Bob_tarew.ini")));
        EXPECT_EQ(DeleteAllMessages(report).status,
            " ERROR: 2 of 3 files deleted; 1 new file appeared while deleting.");
        cleaner.RefreshCharacters(0);
        ASSERT_NE(cleaner.character(), nullptr);
        EXPECT_EQ(cleaner.files(), (Names { "Bob_tarew.ini", "CHAT_eqlog_Bob_tarew.txt" }));
    } else if (c.during == During::EveryListing) {
        EXPECT_TRUE(report.folderKeptChanging);
        EXPECT_EQ(report.appearedCount, 0);
        EXPECT_EQ(report.kept, (Names { "Bob_tarew.ini" }));
        EXPECT_TRUE(std::filesystem::exists(f.game.file("Bob_tarew.ini")));
        const DeleteAllResult shown = DeleteAllMessages(report);
        EXPECT_EQ(shown.status,
            " ERROR: 2 of 3 files deleted; the game folder kept changing while it was "
            "listed again.");
        EXPECT_EQ(shown.error,
            "2 of 3 files deleted.\n\nThe game folder kept changing while it was listed again to look for "
            "files that came meanwhile.\n\nBob_tarew.ini was kept, so that the character and its remaining "
            "files stay listed.");
    } else {
        // Another character's file: the folder stood still the next time, and nothing of Bob's is left.
        EXPECT_EQ(report.appearedCount, 0);
        EXPECT_TRUE(report.kept.empty());
        EXPECT_FALSE(std::filesystem::exists(f.game.file("Bob_tarew.ini")));
        EXPECT_EQ(DeleteAllMessages(report).status, " 3 of 3 files deleted.");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RelistTest, testing::ValuesIn(RelistCases),
    [](const testing::TestParamInfo<RelistCase> &param) { return std::string(param.param.label); });
