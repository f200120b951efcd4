/*
 * Tests how the game folder is checked and searched for. IsGameFolderInvalid needs both game files
 * in the folder. FindGameFolder tries a "-p" or "-t" folder from the command line, then the folder
 * stored under SuiteKey, then the App Paths registration and last a folder dialog, and it sets a
 * code when a command-line folder is unusable. The tests check that command-line and registered
 * folders are returned without being stored, while a dialog's choice is stored. Each fixture test
 * gets its own store through ScopedStore and its own command line through setCommandLineForTest,
 * which TearDown resets.
 */
#include "common/command_line.h"
#include "common/folder_dialog_interface.h"
#include "common/game_folder.h"
#include "common/test_hooks.h"
#include "process_runner.h"
#include "test_support.h"

#include "platform/registry.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kst;
using platform::Registry;
using platform::RootKey;
using testing_support::readFile;
using testing_support::ScopedEnv;
using testing_support::ScopedStore;
using testing_support::TempFolder;
using testing_support::writeFile;

namespace {

// The game's App Paths registration, whose "Path" value the search reads after the stored folder.
constexpr char AppPathsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Everquest.exe";

void makeFile(const std::string &folder, const std::string &name)
{
    writeFile(folder + "/" + name, "");
}

// A folder with the two files of a game installation (or only the ones asked for).
void makeGameFolder(const std::string &folder, bool withExe = true, bool withIni = true)
{
    std::filesystem::create_directories(folder);
    if (withExe)
        makeFile(folder, "EverQuest.exe");
    if (withIni)
        makeFile(folder, "eqclient.ini");
}

void setMachineValue(const std::string &key, const std::string &name, const std::string &value)
{
    Registry registry(RootKey::LocalMachine);
    ASSERT_TRUE(registry.openKey(key, true));
    registry.writeString(name, value);
}

// Gives "<no key>" when the key cannot be opened, so a missing key can be told apart from an empty
// value.
std::string machineValue(const std::string &key, const std::string &name)
{
    Registry registry(RootKey::LocalMachine);
    return registry.openKey(key, false) ? registry.readString(name) : std::string("<no key>");
}

// Stands in for the folder dialog: each Execute is counted and makes Directory give the choice.
// The default empty choice acts as a cancelled dialog.
class FakeDialog : public FolderDialogInterface
{
public:
    explicit FakeDialog(std::string choice = {}) : m_choice(std::move(choice)) {}
    void Execute() override
    {
        ++executed;
        m_directory = m_choice;
    }
    std::string Directory() const override { return m_directory; }

    int executed = 0;

private:
    std::string m_choice;
    std::string m_directory;
};

} // namespace

// Each case gets its own subfolder and is checked with and without a trailing slash. Names match
// in any case, but a folder that carries a required name does not count, and neither does a file
// with a longer name.
TEST(IsGameFolderInvalid, NeedsBothFilesIgnoringCase)
{
    TempFolder root;
    struct Case {
        const char *name;
        std::vector<std::string> files;
        std::vector<std::string> folders;
        bool invalid;
    };
    const Case cases[] = {
        {"both", {"EverQuest.exe", "eqclient.ini"}, {}, false},
        {"otherCase", {"EVERQUEST.EXE", "EqClient.INI"}, {}, false},
        {"exeOnly", {"EverQuest.exe"}, {}, true},
        {"iniOnly", {"eqclient.ini"}, {}, true},
        {"iniIsAFolder", {"EverQuest.exe"}, {"eqclient.ini"}, true},
        {"exeIsAFolder", {"eqclient.ini"}, {"everquest.exe"}, true},
        {"similarNames", {"EverQuest.exe.bak", "eqclient.ini~"}, {}, true},
        {"empty", {}, {}, true},
    };
    for (const Case &c : cases) {
        const std::string folder = root.file(c.name);
        std::filesystem::create_directories(folder);
        for (const std::string &file : c.files)
            makeFile(folder, file);
        for (const std::string &sub : c.folders)
            std::filesystem::create_directories(folder + "/" + sub);
        EXPECT_EQ(IsGameFolderInvalid(folder), c.invalid) << c.name;
        EXPECT_EQ(IsGameFolderInvalid(folder + "/"), c.invalid) << c.name << " with a trailing slash";
    }
    // A missing folder and an empty path both count as invalid.
    EXPECT_TRUE(IsGameFolderInvalid(root.file("missing")));
    EXPECT_TRUE(IsGameFolderInvalid(""));
}

// m_code and m_path start at values no search gives, so a call that leaves them unset shows in the
// checks.
class FindGameFolderTest : public testing::Test
{
protected:
    void TearDown() override { setCommandLineForTest(CmdModeNone, ""); }

    std::string game(const std::string &name) const { return m_folders.file(name); }
    // Makes a folder with both game files; invalidGame makes one with only the executable.
    std::string validGame(const std::string &name) const
    {
        makeGameFolder(game(name));
        return game(name);
    }
    std::string invalidGame(const std::string &name) const
    {
        makeGameFolder(game(name), true, false);
        return game(name);
    }

    ScopedStore m_store;
    TempFolder m_folders;
    int m_code = -1;
    std::string m_path = "unset";
};

// A valid "-p" folder ends the search with code 0. No dialog runs and the store folder stays
// empty.
TEST_F(FindGameFolderTest, ValidCommandLineFolderLeavesTheStoreAlone)
{
    const std::string folder = validGame("eq");
    setCommandLineForTest(CmdModeFolder, folder);
    FakeDialog dialog("/elsewhere");

    FindGameFolder(m_code, &dialog, m_path);
    EXPECT_EQ(m_code, 0);
    EXPECT_EQ(m_path, folder);
    EXPECT_EQ(dialog.executed, 0);
    EXPECT_TRUE(std::filesystem::is_empty(m_store.path()));

    // A hive that would fail on any read proves that none happens, and its bytes stay.
    const std::string hive = platform::hiveFilePath(RootKey::LocalMachine);
    writeFile(hive, "not a hive\n[[[");
    FindGameFolder(m_code, &dialog, m_path);
    EXPECT_EQ(m_path, folder);
    EXPECT_EQ(readFile(hive), "not a hive\n[[[");
}

// An invalid "-p" folder gives code 3, and the search goes on to the stored folder.
TEST_F(FindGameFolderTest, InvalidCommandLineFolderFallsBackToTheStoredFolder)
{
    const std::string stored = validGame("stored");
    setMachineValue(SuiteKey, "EverQuestPath", stored);
    setCommandLineForTest(CmdModeFolder, invalidGame("given"));

    FindGameFolder(m_code, nullptr, m_path);
    EXPECT_EQ(m_code, 3);
    EXPECT_EQ(m_path, stored);
}

// When nothing else is found and the dialog is cancelled, the invalid given folder comes back,
// still with code 3.
TEST_F(FindGameFolderTest, InvalidCommandLineFolderIsReturnedWhenNothingElseIsFound)
{
    const std::string given = invalidGame("given");
    setCommandLineForTest(CmdModeFolder, given);
    FakeDialog cancelled;

    FindGameFolder(m_code, &cancelled, m_path);
    EXPECT_EQ(m_code, 3);
    EXPECT_EQ(m_path, given);
    EXPECT_EQ(cancelled.executed, 1);
}

// With "-t", a valid test folder gives code 0. An invalid or deleted test folder gives code 2 and
// the regular stored folder.
TEST_F(FindGameFolderTest, TestInstallationFolder)
{
    const std::string test = validGame("test");
    const std::string regular = validGame("regular");
    setMachineValue(SuiteKey, "EverQuestPath", regular);
    setCommandLineForTest(CmdModeTestInstall, "");

    setMachineValue(SuiteKey, "EverQuestTestPath", test);
    FindGameFolder(m_code, nullptr, m_path);
    EXPECT_EQ(m_code, 0);
    EXPECT_EQ(m_path, test);

    setMachineValue(SuiteKey, "EverQuestTestPath", invalidGame("badtest"));
    FindGameFolder(m_code, nullptr, m_path);
    EXPECT_EQ(m_code, 2);
    EXPECT_EQ(m_path, regular);

    Registry registry(RootKey::LocalMachine);
    ASSERT_TRUE(registry.openKey(SuiteKey, false));
    registry.deleteValue("EverQuestTestPath");
    FindGameFolder(m_code, nullptr, m_path);
    EXPECT_EQ(m_code, 2);
    EXPECT_EQ(m_path, regular);

    // Without "-t" the test folder is never read.
    setMachineValue(SuiteKey, "EverQuestTestPath", test);
    setCommandLineForTest(CmdModeNone, "");
    FindGameFolder(m_code, nullptr, m_path);
    EXPECT_EQ(m_code, 0);
    EXPECT_EQ(m_path, regular);
}

// With "-t" but no SuiteKey at all, the code stays 0 and the App Paths folder is returned.
TEST_F(FindGameFolderTest, TestInstallationWithoutSuiteKeyIsNotReported)
{
    const std::string appPath = validGame("app");
    setMachineValue(AppPathsKey, "Path", appPath);
    setCommandLineForTest(CmdModeTestInstall, "");

    FindGameFolder(m_code, nullptr, m_path);
    EXPECT_EQ(m_code, 0);
    EXPECT_EQ(m_path, appPath);
}

// The App Paths folder ends the search before the dialog, and SuiteKey is never created.
TEST_F(FindGameFolderTest, AppPathsFolderIsReturnedWithoutBeingStored)
{
    const std::string appPath = validGame("app");
    setMachineValue(AppPathsKey, "Path", appPath);
    FakeDialog dialog("/elsewhere");

    FindGameFolder(m_code, &dialog, m_path);
    EXPECT_EQ(m_code, 0);
    EXPECT_EQ(m_path, appPath);
    EXPECT_EQ(dialog.executed, 0);
    EXPECT_FALSE(Registry(RootKey::LocalMachine).keyExists(SuiteKey));
}

TEST_F(FindGameFolderTest, StoredFolderComesBeforeAppPaths)
{
    // The trailing slash shows that the stored value is returned without being normalised.
    const std::string stored = validGame("stored") + "/";
    setMachineValue(SuiteKey, "EverQuestPath", stored);
    setMachineValue(AppPathsKey, "Path", validGame("app"));

    FindGameFolder(m_code, nullptr, m_path);
    EXPECT_EQ(m_code, 0);
    EXPECT_EQ(m_path, stored); // exactly as stored, trailing slash included
}

// A cancelled dialog sets no folder. With nothing found the path is empty. With invalid stored and
// registered folders it is the registered one, the last read, and the stored value is not
// overwritten.
TEST_F(FindGameFolderTest, CancelledDialogLeavesTheLastValueRead)
{
    FakeDialog cancelled;
    FindGameFolder(m_code, &cancelled, m_path);
    EXPECT_EQ(m_code, 0);
    EXPECT_EQ(m_path, "");
    EXPECT_EQ(cancelled.executed, 1);

    const std::string appPath = invalidGame("app");
    setMachineValue(SuiteKey, "EverQuestPath", invalidGame("stored"));
    setMachineValue(AppPathsKey, "Path", appPath);
    FindGameFolder(m_code, &cancelled, m_path);
    EXPECT_EQ(m_code, 0);
    EXPECT_EQ(m_path, appPath);
    EXPECT_EQ(machineValue(SuiteKey, "EverQuestPath"), game("stored"));
}

TEST_F(FindGameFolderTest, NoDialogAndNothingFoundGivesAnEmptyPath)
{
    FindGameFolder(m_code, nullptr, m_path);
    EXPECT_EQ(m_code, 0);
    EXPECT_EQ(m_path, "");
}

// The dialog's choice is returned and stored even though it is not a game folder.
TEST_F(FindGameFolderTest, FolderChosenInTheDialogIsStoredUnchecked)
{
    const std::string chosen = invalidGame("chosen");
    FakeDialog dialog(chosen);

    FindGameFolder(m_code, &dialog, m_path);
    EXPECT_EQ(m_code, 0);
    EXPECT_EQ(m_path, chosen);
    EXPECT_EQ(machineValue(SuiteKey, "EverQuestPath"), chosen);

    // The store's own tool sees it too.
    testing_support::ChildProcess tool(KESTRUM_BIN_DIR "/kestrum-reg",
                                       {"get", "HKLM", "Software\\Quorvane\\Kestrum", "EverQuestPath"});
    // The tool's first output line is the value as written, and it exits with 0.
    EXPECT_EQ(tool.readLine(), chosen);
    EXPECT_EQ(tool.wait(), 0);

    // The next search finds the same invalid folder and asks again.
    FakeDialog again;
    FindGameFolder(m_code, &again, m_path);
    EXPECT_EQ(again.executed, 1);
    // The cancelled second dialog leaves the stored folder as the result.
    EXPECT_EQ(m_path, chosen);
}

TEST_F(FindGameFolderTest, ChosenFolderIsReturnedWhenTheStoreCannotBeWritten)
{
    writeFile(m_folders.file("plain-file"), "");
    // The store folder lies below a plain file, so it cannot be created and writing fails. The
    // chosen folder is still returned with code 0.
    ScopedEnv unwritable("KESTRUM_REGISTRY_DIR", m_folders.file("plain-file") + "/store");
    const std::string chosen = validGame("chosen");
    FakeDialog dialog(chosen);

    FindGameFolder(m_code, &dialog, m_path);
    EXPECT_EQ(m_code, 0);
    EXPECT_EQ(m_path, chosen);
}

// Without a report callback, a number where text is expected throws RegistryError out of
// FindGameFolder.
TEST_F(FindGameFolderTest, StoredNumberInsteadOfTextPassesTheStoreErrorOn)
{
    Registry registry(RootKey::LocalMachine);
    ASSERT_TRUE(registry.openKey(SuiteKey, true));
    registry.writeInteger("EverQuestPath", 7);

    EXPECT_THROW(FindGameFolder(m_code, nullptr, m_path), platform::RegistryError);
}

// With a report given, a damaged store is reported once and counts as holding nothing: the search
// goes on to the game's registration and then the dialog, whose folder replaces the damaged value.
TEST_F(FindGameFolderTest, DamagedStoreIsReportedOnceAndTheSearchGoesOn)
{
    // One row per way the store is damaged. reported is the expected message, or nullptr when its
    // text is not checked.
    struct Case
    {
        const char *name;
        bool numberStored; // "EverQuestPath" as a number
        bool numberRegistered; // the game's "Path" as a number
        bool registered; // the game's "Path" names a valid folder
        bool hiveDamaged; // the machine hive cannot be parsed
        const char *reported;
    };
    const Case cases[] = {
        { "stored number, registration found", true, false, true, false,
            "Invalid data type for 'EverQuestPath'" },
        { "stored number, dialog", true, false, false, false, "Invalid data type for 'EverQuestPath'" },
        { "both numbers, dialog", true, true, false, false, "Invalid data type for 'EverQuestPath'" },
        { "registered number, dialog", false, true, false, false, "Invalid data type for 'Path'" },
        { "hive damaged, dialog", false, false, false, true, nullptr },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh store, and its folder names carry the case name, so no case sees
        // another case's values or files.
        ScopedStore store;
        const std::string registeredFolder = validGame(std::string(c.name) + " registered");
        {
            Registry registry(RootKey::LocalMachine);
            ASSERT_TRUE(registry.openKey(SuiteKey, true));
            if (c.numberStored)
                registry.writeInteger("EverQuestPath", 7);
            ASSERT_TRUE(registry.openKey(AppPathsKey, true));
            if (c.numberRegistered)
                registry.writeInteger("Path", 8);
            else if (c.registered)
                registry.writeString("Path", registeredFolder);
        }
        // Written after the values above, the damaged text replaces the whole hive. For the other
        // cases, damaged only keeps the current bytes.
        const std::string hive = store.path() + "/HKEY_LOCAL_MACHINE.reg";
        if (c.hiveDamaged)
            writeFile(hive, "[Software\\Quorvane\\Kestrum]\n\"EverQuestPath\"=\"unclosed\n");
        const std::string damaged = readFile(hive);
        const std::string chosen = validGame(std::string(c.name) + " chosen");
        FakeDialog dialog(chosen);
        std::vector<std::string> reports;

        FindGameFolder(
            m_code, &dialog, m_path, [&](const std::string &message) { reports.push_back(message); });
        EXPECT_EQ(m_code, 0);
        // Exactly one report per search, even when both values are numbers.
        ASSERT_EQ(reports.size(), 1u);
        if (c.reported) {
            EXPECT_EQ(reports.front(), c.reported);
        }
        // A valid registration is returned without the dialog; otherwise the dialog's folder is.
        EXPECT_EQ(m_path, c.registered ? registeredFolder : chosen);
        EXPECT_EQ(dialog.executed, c.registered ? 0 : 1);
        if (c.hiveDamaged) {
            EXPECT_EQ(readFile(hive), damaged); // never overwritten
        } else if (!c.registered) {
            // The chosen folder replaces the number stored before.
            EXPECT_EQ(machineValue(SuiteKey, "EverQuestPath"), chosen);
        }
    }
}

// The outcome as the programs report it: a warning for an unusable "-p" or "-t" folder, replaced on
// the status bar by an error when the folder found is missing or not a game folder.
TEST_F(FindGameFolderTest, SearchReportsItsOutcome)
{
    const std::string valid = validGame("valid");
    const std::string invalid = invalidGame("invalid");
    // The missing name holds a backslash and a byte above ASCII; notFound spells both in the
    // escaped form the warning uses.
    const std::string missing = game("not\\x41there\xff");
    struct Case
    {
        const char *name;
        int mode;
        std::string argument;
        std::string stored; // "EverQuestPath"
        std::string folder;
        std::string warning;
        std::string error;
        std::string statusText;
    };
    const std::string notFound
        = "WARNING: Specified directory (" + game("not\\x5Cx41there\\xFF") + ") not found!";
    const std::string testNotFound = "WARNING: EverQuest Test directory not found!";
    // A found folder without a trailing slash gets one, so valid becomes valid + "/", while a
    // stored value already ending in a slash is kept as it is. statusText is a blank followed by
    // the error if there is one, else by the warning. For example, a missing "-p" folder with
    // nothing stored gives both, and only the error shows.
    const Case cases[] = {
        { "valid -p folder", CmdModeFolder, valid, "", valid + "/", "", "", "" },
        { "missing -p folder, valid stored", CmdModeFolder, missing, valid, valid + "/", notFound, "",
            " " + notFound },
        { "missing -p folder, nothing stored", CmdModeFolder, missing, "", missing + "/", notFound,
            GameFolderNotValidError, std::string(" ") + GameFolderNotValidError },
        { "-t without a test folder", CmdModeTestInstall, "", valid + "/", valid + "/", testNotFound, "",
            " " + testNotFound },
        { "invalid stored folder", CmdModeNone, "", invalid, invalid + "/", "", GameFolderNotValidError,
            std::string(" ") + GameFolderNotValidError },
        { "nothing anywhere", CmdModeNone, "", "", "", "", GameFolderNotFoundError,
            std::string(" ") + GameFolderNotFoundError },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedStore store;
        if (!c.stored.empty())
            setMachineValue(SuiteKey, "EverQuestPath", c.stored);
        setCommandLineForTest(c.mode, c.argument);
        std::vector<std::string> reports;
        // No dialog is passed, so a search that finds nothing ends with an empty folder.
        const GameFolderSearch found
            = SearchGameFolder(nullptr, [&](const std::string &message) { reports.push_back(message); });
        EXPECT_EQ(found.folder, c.folder);
        EXPECT_EQ(found.warning, c.warning);
        EXPECT_EQ(found.error, c.error);
        EXPECT_EQ(found.statusText(), c.statusText);
        // None of these stores is damaged, so nothing is reported.
        EXPECT_TRUE(reports.empty());
    }
}
