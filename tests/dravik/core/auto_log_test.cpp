/*
 * Tests how ApplySettings weighs the stored "AutoLog" setting against the "Log" key in the
 * [Defaults] section of the game folder's eqclient.ini. It covers whether the FakeAutoLogQuestion
 * is asked, what is written back to the ini and the store, and which warnings go into the status
 * list. The fixture runs ApplySettings with a no-op mode callback on its temporary game folder and
 * reads "Log" back. Further tests cover the ini's spelling and layout, a missing ini or game
 * folder, and a write that fails.
 */
#include "dravik/core/apply_settings.h"
#include "dravik/core/auto_log_check.h"
#include "settings_fixture.h"

#include "platform/ini_file.h"
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

using namespace dravik;
using settings_testing::FakeAutoLogQuestion;
using settings_testing::storedSettings;
using settings_testing::storeSettings;
using testing_support::readFile;
using testing_support::ScopedStore;
using testing_support::TempFolder;
using testing_support::writeFile;

namespace {

class AutoLogTest : public testing::Test
{
protected:
    AppliedSettings apply(const std::string &gameFolder)
    {
        return ApplySettings(
            m_options, [](ProcessMode) {}, gameFolder, m_question, m_status);
    }
    std::string logValue() const
    {
        // Reads the lower-case name; the test with the EQClient.INI spelling reads that file with
        // readFile instead.
        return platform::IniFile(m_game.file("eqclient.ini")).readString("Defaults", "Log", "<missing>");
    }

    ScopedStore m_store;
    TempFolder m_game;
    OptionStates m_options;
    StatusList m_status;
    FakeAutoLogQuestion m_question;
};

// Changes the process's current folder for the lifetime of the object.
class ScopedCurrentFolder
{
public:
    // The old folder is saved first so the destructor can go back, also when an assertion ends the
    // test early.
    explicit ScopedCurrentFolder(const std::string &folder)
        : m_old(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~ScopedCurrentFolder() { std::filesystem::current_path(m_old); }

private:
    std::filesystem::path m_old;
};

} // namespace

TEST_F(AutoLogTest, AnswersAndStoredNumbers)
{
    struct Case
    {
        const char *label;
        std::optional<std::string> autoLog; // nullopt: no value stored
        std::optional<std::string> log; // nullopt: no "Log" key
        AutoLogReply reply;
        bool asked;
        bool warned;
        std::string autoLogAfter;
        std::string logAfter;
    };
    using A = AutoLogAnswer;
    // Read from the rows: "1" writes TRUE without asking, while "-1" and "2" never ask and only
    // warn while Log is off. Any other or missing value asks when Log is not on; Yes writes TRUE.
    // A ticked box stores "1" for Yes and "-1" for No, and closing counts as No.
    const std::vector<Case> cases = {
        { "text asks, No", "abc", "FALSE", { A::No, false }, true, true, "abc", "FALSE" },
        { "text asks, Yes ticked", "abc", "FALSE", { A::Yes, true }, true, false, "1", "TRUE" },
        { "1 switches on without asking", "1", "FALSE", { A::No, true }, false, false, "1", "TRUE" },
        { "1 writes TRUE again", "1", "TRUE", { A::No, true }, false, false, "1", "TRUE" },
        { "-1 never asks", "-1", "FALSE", { A::Yes, true }, false, true, "-1", "FALSE" },
        { "2 acts like -1", "2", "FALSE", { A::Yes, true }, false, true, "2", "FALSE" },
        { "lower-case true counts as on", "0", "true", { A::No, true }, false, false, "0", "true" },
        { "missing Log asks, Yes unticked", "0", std::nullopt, { A::Yes, false }, true, false, "0", "TRUE" },
        { "No ticked stores -1", "0", "FALSE", { A::No, true }, true, true, "-1", "FALSE" },
        { "closed ticked is No", "0", "FALSE", { A::Closed, true }, true, true, "-1", "FALSE" },
        { "closed unticked stores nothing", "0", "FALSE", { A::Closed, false }, true, true, "0", "FALSE" },
        { "no AutoLog value asks", std::nullopt, "FALSE", { A::Yes, true }, true, false, "1", "TRUE" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Each row starts with its own store, a fresh question and fresh status and options, so
        // stored values and the ask count do not carry over.
        ScopedStore store;
        if (c.autoLog)
            storeSettings({ { "AutoLog", *c.autoLog } });
        writeFile(m_game.file("eqclient.ini"),
            "[Defaults]\r\n" + (c.log ? "Log=" + *c.log + "\r\n" : std::string()));
        m_question = FakeAutoLogQuestion();
        m_question.reply = c.reply;
        StatusList status;
        OptionStates options;
        const AppliedSettings applied = ApplySettings(
            options, [](ProcessMode) {}, m_game.folder(), m_question, status);
        EXPECT_TRUE(applied.errors.empty());
        EXPECT_EQ(m_question.asked, c.asked ? 1 : 0);
        EXPECT_EQ(status.lines(),
            c.warned ? std::vector<std::string> { AutoLogOffWarning } : std::vector<std::string>());
        // A warning is expected only when the reply leaves logging off, and then exactly one.
        EXPECT_EQ(status.WarningCount(), c.warned ? 1 : 0);
        EXPECT_EQ(storedSettings().at("AutoLog"), c.autoLogAfter);
        EXPECT_EQ(logValue(), c.logAfter);
    }
}

TEST_F(AutoLogTest, SwitchingOnChangesOnlyTheLogLine)
{
    const std::string before = "; game settings\r\n"
                               "[DEFAULTS]\r\n"
                               "WindowedMode=TRUE\r\n"
                               "  log = FALSE  ; off\r\n"
                               "Sound=FALSE\r\n"
                               "\r\n"
                               "[Log]\r\n"
                               "Log=FALSE\r\n";
    // The game's own spelling of the name is found ignoring letter case and written in place.
    writeFile(m_game.file("EQClient.INI"), before);
    storeSettings({ { "AutoLog", "1" } });
    const AppliedSettings applied = apply(m_game.folder());
    EXPECT_TRUE(applied.autoLogCheck.logSwitchedOn);
    // No second, lower-case file is made beside the game's own one.
    EXPECT_FALSE(std::filesystem::exists(m_game.file("eqclient.ini")));
    // Every other byte stays; the "Log" line is rewritten as the profile functions write a key.
    std::string expected = before;
    const std::string oldLine = "  log = FALSE  ; off";
    // Only the first "Log" line, in [DEFAULTS], is replaced. The key keeps its spelling but loses
    // the blanks and the trailing remark, and the [Log] section's own Log=FALSE stays.
    expected.replace(expected.find(oldLine), oldLine.size(), "log=TRUE");
    EXPECT_EQ(readFile(m_game.file("EQClient.INI")), expected);
}

TEST_F(AutoLogTest, MissingIniWarnsAndAsksNothing)
{
    storeSettings({ { "AutoLog", "0" } });
    const AppliedSettings applied = apply(m_game.folder());
    EXPECT_FALSE(applied.autoLogCheck.iniFound);
    EXPECT_EQ(m_question.asked, 0);
    EXPECT_EQ(m_status.lines(), std::vector<std::string> { NoClientIniWarning });
    EXPECT_EQ(m_status.WarningCount(), 1);
    // The check does not create the ini it could not find.
    EXPECT_FALSE(std::filesystem::exists(m_game.file("eqclient.ini")));
}

// Without a game folder the current folder's "eqclient.ini" is neither read nor written.
TEST_F(AutoLogTest, NoGameFolderLeavesTheCurrentFolderAlone)
{
    TempFolder current;
    writeFile(current.file("eqclient.ini"), "[Defaults]\r\nLog=FALSE\r\n");
    // Makes the folder holding an ini current, so a relative "eqclient.ini" would resolve to it.
    ScopedCurrentFolder inside(current.path());
    storeSettings({ { "AutoLog", "1" } });
    const AppliedSettings applied = apply("");
    EXPECT_FALSE(applied.autoLogCheck.iniFound);
    EXPECT_EQ(m_status.lines(), std::vector<std::string> { NoClientIniWarning });
    // The file is still byte for byte as written.
    EXPECT_EQ(readFile(current.file("eqclient.ini")), "[Defaults]\r\nLog=FALSE\r\n");
}

// A refused "TRUE" ends the check after the warning and "AutoLog"; the settings are applied in full
// and the message is handed to the window.
TEST_F(AutoLogTest, RefusedWriteIsReportedAfterTheRestIsDone)
{
    // A file that cannot be replaced, also by root: the system's read-only process folder.
    if (!std::filesystem::is_regular_file("/proc/version"))
        GTEST_SKIP() << "no /proc/version";
    const std::string ini = m_game.file("eqclient.ini");
    // Writing through a link to /proc/version fails, so replacing the ini is refused.
    std::filesystem::create_symlink("/proc/version", ini);
    storeSettings({ { "AutoLog", "0" }, { "ParseFileType", ".log" } });
    m_question.reply = { AutoLogAnswer::Yes, true };

    const AppliedSettings applied = apply(m_game.folder());
    ASSERT_EQ(applied.errors.size(), 1u);
    EXPECT_EQ(applied.errors[0], "Unable to write to " + ini);
    EXPECT_EQ(m_question.asked, 1);
    // AutoLog is stored as "1" even though the ini could not be changed.
    EXPECT_EQ(storedSettings().at("AutoLog"), "1");
    // The xLog option shows that applying went on after the error.
    EXPECT_TRUE(m_options.checked(Option::xLog));

    // Called on its own, the check lets the failure pass.
    platform::Registry key(platform::RootKey::CurrentUser);
    ASSERT_TRUE(key.openKey(SettingsKey, true));
    StatusList status;
    // Called directly with AutoLog 1 and its own key, the check throws IniError instead of
    // collecting the message.
    EXPECT_THROW(CheckAutoLog(m_game.folder(), 1, m_question, status, key), platform::IniError);
}
