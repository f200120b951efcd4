/*
 * Tests how stored settings are applied to the window's option states and written back. Each test
 * gets a private store (ScopedStore) and a game folder holding an eqclient.ini. ApplySettings
 * reads every value, normalizes it by the rules of its parent option, stores the result again,
 * checks the button of the stored mode through a callback and runs the auto-log check.
 * SaveLogSettings stores the log entry and mode, and SaveOptions stores the option boxes; both are
 * checked round trip against ApplySettings. The remaining tests cover an unopenable key, a damaged
 * hive, values of the wrong type, and ShowModeInfo, which lists mode lines without raising the
 * counts.
 */
#include "dravik/core/apply_settings.h"
#include "dravik/core/settings_store.h"
#include "settings_fixture.h"

#include "platform/registry.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace dravik;
using settings_testing::FakeAutoLogQuestion;
using settings_testing::storedSettings;
using settings_testing::storeSettings;
using testing_support::ScopedEnv;
using testing_support::ScopedStore;
using testing_support::TempFolder;
using testing_support::writeFile;

namespace {

using Values = std::map<std::string, std::string>;

// The store and folder live as long as one test, so no values carry between tests. Cases that need
// a fresh store make their own ScopedStore inside the loop.
class SettingsTest : public testing::Test
{
protected:
    // Gives the auto-log check a game ini with logging on to read. This matters for the tests
    // whose status is expected to hold no lines after applying.
    SettingsTest() { writeFile(m_game.file("eqclient.ini"), "[Defaults]\r\nLog=TRUE\r\n"); }

    // Applies the settings with a window that records the mode buttons it is told to check.
    AppliedSettings apply()
    {
        // The callback records each mode button ApplySettings asks to check, in order, for the
        // tests to compare.
        return ApplySettings(
            m_options, [this](ProcessMode mode) { m_checkedModes.push_back(mode); }, m_game.folder(),
            m_question, m_status);
    }

    ScopedStore m_store;
    TempFolder m_game;
    OptionStates m_options;
    StatusList m_status;
    FakeAutoLogQuestion m_question;
    std::vector<ProcessMode> m_checkedModes;
};

// All 25 values an empty store holds after the first start. Every later case compares its size
// with this, because ApplySettings fills in each value that was not stored.
const Values FirstStartValues = {
    { "LogFile", "" },
    { "ReadOnly", "1" },
    { "CompatibleFile", "N/A" },
    { "AutoLog", "0" },
    { "SaveChat", "1" },
    { "SaveTell", "1" },
    { "SaveSay", "1" },
    { "SaveGroupsay", "1" },
    { "SaveGuildsay", "1" },
    { "SaveShout", "0" },
    { "SaveOOC", "0" },
    { "SaveAuction", "0" },
    { "GenerateReport", "1" },
    { "ReportSkills", "1" },
    { "ReportZones", "1" },
    { "ReportFactions", "1" },
    { "ReportMobs", "1" },
    { "ReportLoot", "1" },
    { "ReportVendors", "1" },
    { "ReportCombat", "1" },
    { "ReportSpells", "1" },
    { "ReportMisc", "1" },
    { "ReportGuild", "1" },
    { "CreateBackup", "1" },
    { "ParseFileType", ".txt" },
};

} // namespace

// An empty store is fully written with defaults, but applying those defaults must leave every
// option in its design state and add no status lines.
TEST_F(SettingsTest, FirstStartFillsAnEmptyStoreWithTheDefaults)
{
    const AppliedSettings applied = apply();
    EXPECT_TRUE(applied.opened);
    EXPECT_EQ(applied.LogFile, "");
    EXPECT_EQ(applied.AutoLog, 0);
    EXPECT_TRUE(applied.errors.empty());
    EXPECT_EQ(storedSettings(), FirstStartValues);

    // An empty "ReadOnly" checks no button; the options keep their design states.
    EXPECT_TRUE(m_checkedModes.empty());
    const OptionStates design;
    EXPECT_EQ(m_options.snapshot(), design.snapshot());
    EXPECT_EQ(m_options.LogExtension(), ".txt");
    EXPECT_TRUE(m_status.lines().empty());

    // A second start rewrites nothing and applies the same.
    OptionStates again;
    // A fresh OptionStates proves the result comes from the stored values, not from state left
    // over from the first call.
    ApplySettings(
        again, [](ProcessMode) {}, m_game.folder(), m_question, m_status);
    EXPECT_EQ(storedSettings(), FirstStartValues);
    EXPECT_EQ(again.snapshot(), design.snapshot());
}

TEST_F(SettingsTest, StoredValuesAreAppliedAndRewrittenByTheirRules)
{
    // expected names only the values a case cares about. checked and enabled list option states to
    // compare after applying.
    struct Case
    {
        const char *label;
        Values stored;
        Values expected; // the named values afterwards
        std::vector<std::pair<Option, bool>> checked;
        std::vector<std::pair<Option, bool>> enabled;
    };
    // The rules shown here: with chat off, a chat kind stored as "1" becomes "N/A", and absent
    // ones are written as "N/A" too. With chat on, tell, say, group and guild become "1" unless
    // they are "0", while shout, OOC and auction stay "1" only if stored as "1" and become "0"
    // otherwise. The report sections follow the same rules under GenerateReport. A backup other
    // than "0" becomes "1". ".LOG" matches case-blind, but "log" without its point is kept and
    // means .txt.
    const std::vector<Case> cases = {
        { "chat off turns a tell of 1 into N/A", { { "SaveChat", "0" }, { "SaveTell", "1" } },
            { { "SaveChat", "0" }, { "SaveTell", "N/A" }, { "SaveShout", "N/A" } },
            { { Option::xChat, false }, { Option::xTell, false } },
            { { Option::xTell, false }, { Option::xAuction, false } } },
        { "chat off keeps a tell of 0", { { "SaveChat", "0" }, { "SaveTell", "0" } }, { { "SaveTell", "0" } },
            { { Option::xTell, false } }, {} },
        { "chat off turns a shout of 1 into N/A",
            { { "SaveChat", "0" }, { "SaveShout", "1" }, { "SaveOOC", "0" } },
            { { "SaveShout", "N/A" }, { "SaveOOC", "N/A" } }, { { Option::xShout, false } }, {} },
        { "chat on: odd values of the default kinds become 1",
            { { "SaveChat", "yes" }, { "SaveTell", "x" }, { "SaveSay", "N/A" }, { "SaveGuildsay", "0" } },
            { { "SaveChat", "1" }, { "SaveTell", "1" }, { "SaveSay", "1" }, { "SaveGuildsay", "0" } },
            { { Option::xChat, true }, { Option::xTell, true }, { Option::xSay, true },
                { Option::xGuild, false } },
            { { Option::xTell, true } } },
        { "chat on: the other kinds need 1, anything else becomes 0",
            { { "SaveShout", "yes" }, { "SaveOOC", "1" }, { "SaveAuction", "N/A" } },
            { { "SaveShout", "0" }, { "SaveOOC", "1" }, { "SaveAuction", "0" } },
            { { Option::xShout, false }, { Option::xOOC, true }, { Option::xAuction, false } }, {} },
        { "report off turns a section of 0 into N/A",
            { { "GenerateReport", "0" }, { "ReportZones", "0" }, { "ReportMisc", "1" } },
            { { "GenerateReport", "0" }, { "ReportZones", "N/A" }, { "ReportMisc", "N/A" } },
            { { Option::xReports, false }, { Option::xZones, false }, { Option::xMisc, false } },
            { { Option::xSkills, false }, { Option::xZones, false }, { Option::xGuild2, false } } },
        { "report on keeps a section of 0",
            { { "GenerateReport", "1" }, { "ReportZones", "0" }, { "ReportGuild", "N/A" } },
            { { "ReportZones", "0" }, { "ReportGuild", "1" } },
            { { Option::xZones, false }, { Option::xGuild2, true } }, { { Option::xZones, true } } },
        { "backup by the rule of the chat flag", { { "CreateBackup", "0" } }, { { "CreateBackup", "0" } },
            { { Option::xBackup, false } }, {} },
        { "backup of an odd value becomes 1", { { "CreateBackup", "2" } }, { { "CreateBackup", "1" } },
            { { Option::xBackup, true } }, {} },
        { "file type .log in capitals", { { "ParseFileType", ".LOG" } }, { { "ParseFileType", ".LOG" } },
            { { Option::xLog, true }, { Option::xTxt, false } }, {} },
        { "file type without its point stays standard and unchanged", { { "ParseFileType", "log" } },
            { { "ParseFileType", "log" } }, { { Option::xLog, false }, { Option::xTxt, true } }, {} },
        { "a text AutoLog is kept", { { "AutoLog", "abc" } }, { { "AutoLog", "abc" } }, {}, {} },
        { "the stored entry is kept", { { "LogFile", "tunare_Bob" } }, { { "LogFile", "tunare_Bob" } }, {},
            {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh store per case, so only the listed values are stored and the rest come from the
        // defaults.
        ScopedStore store;
        storeSettings(c.stored);
        OptionStates options;
        StatusList status;
        const AppliedSettings applied = ApplySettings(
            options, [](ProcessMode) {}, m_game.folder(), m_question, status);
        EXPECT_TRUE(applied.errors.empty());
        const Values after = storedSettings();
        // Every case ends with the full set of values, however few were stored.
        EXPECT_EQ(after.size(), FirstStartValues.size());
        for (const auto &[name, value] : c.expected)
            EXPECT_EQ(after.at(name), value) << name;
        for (const auto &[option, state] : c.checked)
            EXPECT_EQ(options.checked(option), state) << optionName(option);
        for (const auto &[option, state] : c.enabled)
            EXPECT_EQ(options.enabled(option), state) << optionName(option) << " enabled";
        // applied.LogFile is compared only when a case stores an entry.
        if (c.stored.count("LogFile")) {
            EXPECT_EQ(applied.LogFile, c.stored.at("LogFile"));
        }
    }
}

TEST_F(SettingsTest, StoredModeChecksItsButton)
{
    struct Case
    {
        const char *readOnly;
        const char *compatible;
        std::vector<ProcessMode> checked;
        const char *compatibleAfter;
    };
    // Any ReadOnly other than "0" or empty checks ReadOnly and leaves CompatibleFile as stored.
    // ReadOnly "0" checks Smallest only for CompatibleFile "0", and Compatible otherwise, where an
    // empty CompatibleFile is rewritten as "N/A". An empty ReadOnly checks nothing.
    const std::vector<Case> cases = {
        { "1", "N/A", { ProcessMode::ReadOnly }, "N/A" },
        { "abc", "1", { ProcessMode::ReadOnly }, "1" },
        { "0", "1", { ProcessMode::Compatible }, "1" },
        { "0", "N/A", { ProcessMode::Compatible }, "N/A" },
        { "0", "", { ProcessMode::Compatible }, "N/A" },
        { "0", "0", { ProcessMode::Smallest }, "0" },
        { "", "0", {}, "0" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("ReadOnly '") + c.readOnly + "', CompatibleFile '" + c.compatible + "'");
        ScopedStore store;
        storeSettings({ { "ReadOnly", c.readOnly }, { "CompatibleFile", c.compatible } });
        // The fixture's list is shared by all cases, so it is cleared before each apply.
        m_checkedModes.clear();
        apply();
        EXPECT_EQ(m_checkedModes, c.checked);
        EXPECT_EQ(storedSettings().at("CompatibleFile"), c.compatibleAfter);
        // An empty ReadOnly is stored back as "1"; any other value is kept as it was.
        EXPECT_EQ(storedSettings().at("ReadOnly"), *c.readOnly ? c.readOnly : "1");
    }
}

// The window's chain for a stored shrink mode: the button that becomes checked runs xReadOnlyClick,
// which lists that mode and stores it again; the forced read-only afterwards does the same.
TEST_F(SettingsTest, StoredShrinkModeRunsTheModeHandlerUntilReadOnlyIsForced)
{
    storeSettings({ { "ReadOnly", "0" }, { "CompatibleFile", "N/A" }, { "SaveChat", "0" } });
    // An earlier warning shows that the mode lines replace the listed lines but keep the warning
    // count.
    m_status.warning("WARNING: earlier start-up line");
    // Like the window, the handler runs only when setMode reports that the mode changed.
    const auto checkModeButton = [this](ProcessMode mode) {
        if (m_options.setMode(mode))
            xReadOnlyClick(m_options, m_status, "");
    };
    // CompatibleFile "N/A" with ReadOnly "0" checks Compatible, so the handler lists that one mode
    // line and stores CompatibleFile as "1".
    ApplySettings(m_options, checkModeButton, m_game.folder(), m_question, m_status);
    // The handler ran before "SaveChat" was applied: the design states give no warning lines.
    EXPECT_EQ(m_status.lines(),
        std::vector<std::string> {
            "Log will be compressed to be compatible with other log parsers, where possible." });
    EXPECT_EQ(storedSettings().at("ReadOnly"), "0");
    EXPECT_EQ(storedSettings().at("CompatibleFile"), "1");
    EXPECT_TRUE(m_options.enabled(Option::xBackup));

    // Forcing read-only replaces the list with the read-only line. It stores ReadOnly "1" and
    // CompatibleFile "N/A", and disables backup, chat and tell. The count of 1 is still the
    // earlier warning.
    checkModeButton(ProcessMode::ReadOnly);
    EXPECT_EQ(m_status.lines(), std::vector<std::string> { "No changes will be written to log file." });
    EXPECT_EQ(m_status.WarningCount(), 1);
    EXPECT_EQ(storedSettings().at("ReadOnly"), "1");
    EXPECT_EQ(storedSettings().at("CompatibleFile"), "N/A");
    EXPECT_FALSE(m_options.enabled(Option::xBackup));
    EXPECT_FALSE(m_options.enabled(Option::xChat));
    EXPECT_FALSE(m_options.enabled(Option::xTell));
}

TEST_F(SettingsTest, KeyThatCannotBeOpenedChangesNothing)
{
    TempFolder folder;
    writeFile(folder.file("plain"), "a regular file");
    // Points the store's folder below a regular file, so no key can be created or opened there.
    ScopedEnv env("KESTRUM_REGISTRY_DIR", folder.file("plain") + "/store");
    TempFolder noIni;

    OptionStates options;
    const AppliedSettings applied = ApplySettings(
        options, [this](ProcessMode mode) { m_checkedModes.push_back(mode); }, noIni.folder(), m_question,
        m_status);
    // With no key, nothing is applied: no button, no option change, and no auto-log question or
    // warning, even though noIni holds no ini.
    EXPECT_FALSE(applied.opened);
    EXPECT_EQ(applied.LogFile, "");
    EXPECT_EQ(options.snapshot(), OptionStates().snapshot());
    EXPECT_TRUE(m_checkedModes.empty());
    // No auto-log check: neither the question nor the missing-file warning.
    EXPECT_EQ(m_question.asked, 0);
    EXPECT_TRUE(m_status.lines().empty());
    EXPECT_EQ(m_status.WarningCount(), 0);

    // Both savers report failure instead of throwing.
    EXPECT_FALSE(SaveLogSettings("tunare_Bob", ProcessMode::ReadOnly));
    EXPECT_FALSE(SaveOptions(options));
}

TEST_F(SettingsTest, DamagedHiveStoresNothingAndEndsNoRun)
{
    // Overwrites the store's hive file with text that cannot be read as a hive.
    const std::string hive = platform::hiveFilePath(platform::RootKey::CurrentUser);
    const std::string damage = "this is no hive\r\n[unclosed\r\n";
    writeFile(hive, damage);

    // The run stores the entry and mode through this at its start: it must not throw.
    EXPECT_FALSE(SaveLogSettings("tunare_Bob", ProcessMode::ReadOnly));
    StatusList status;
    // The mode handler stores through SaveLogSettings too. It must neither count a warning or
    // error nor change the damaged file.
    xReadOnlyClick(m_options, status, "tunare_Bob");
    EXPECT_EQ(status.WarningCount() + status.ErrorCount(), 0);
    EXPECT_EQ(testing_support::readFile(hive), damage);
}

TEST_F(SettingsTest, ValueOfAnotherTypeEndsOnlyItsOwnStep)
{
    {
        platform::Registry key(platform::RootKey::CurrentUser);
        ASSERT_TRUE(key.openKey(SettingsKey, true));
        // SaveChat is written as a number where text is read. GenerateReport "0" shows that the
        // report step still runs after that error.
        key.writeInteger("SaveChat", 0);
        key.writeString("GenerateReport", "0");
    }
    const AppliedSettings applied = apply();
    ASSERT_EQ(applied.errors.size(), 1u);
    EXPECT_EQ(applied.errors[0], "Invalid data type for 'SaveChat'");
    // xChat keeps its design state; every other step ran.
    EXPECT_TRUE(m_options.checked(Option::xChat));
    EXPECT_FALSE(m_options.checked(Option::xReports));
    EXPECT_EQ(storedSettings().at("SaveTell"), "1");
    EXPECT_EQ(storedSettings().at("ReportSkills"), "N/A");
    EXPECT_EQ(storedSettings().at("ParseFileType"), ".txt");
}

TEST_F(SettingsTest, SaveLogSettingsStoresTheEntryAndTheMode)
{
    struct Case
    {
        ProcessMode mode;
        const char *readOnly;
        const char *compatible;
    };
    // Each mode maps to one ReadOnly and CompatibleFile pair, as ApplySettings reads them back in
    // the mode test.
    for (const Case &c : { Case { ProcessMode::Compatible, "0", "1" },
             Case { ProcessMode::Smallest, "0", "0" }, Case { ProcessMode::ReadOnly, "1", "N/A" } }) {
        EXPECT_TRUE(SaveLogSettings("tunare_Bob", c.mode));
        EXPECT_EQ(storedSettings().at("ReadOnly"), c.readOnly);
        EXPECT_EQ(storedSettings().at("CompatibleFile"), c.compatible);
    }
    // An empty list keeps the stored entry.
    EXPECT_TRUE(SaveLogSettings("", ProcessMode::ReadOnly));
    EXPECT_EQ(storedSettings().at("LogFile"), "tunare_Bob");
}

TEST_F(SettingsTest, SaveOptionsWritesNotApplicableUnderAnOffParent)
{
    OptionStates options;
    options.setChecked(Option::xShout, true);
    options.setChecked(Option::xZones, false);
    options.setChecked(Option::xLog, true);
    options.setMode(ProcessMode::ReadOnly);
    options.applyModeEnabling(); // disabled boxes are stored from their states all the same
    EXPECT_TRUE(SaveOptions(options));
    // SaveOptions writes only the option values, so the entry, the two mode values and AutoLog
    // stay out of what it stores.
    Values expected = FirstStartValues;
    for (const char *name : { "LogFile", "ReadOnly", "CompatibleFile", "AutoLog" })
        expected.erase(name);
    expected["SaveShout"] = "1";
    expected["ReportZones"] = "0";
    expected["ParseFileType"] = ".log";
    EXPECT_EQ(storedSettings(), expected);

    // What was saved is applied again at the next start.
    OptionStates loaded;
    ApplySettings(
        loaded, [](ProcessMode) {}, m_game.folder(), m_question, m_status);
    // Reading the saved values back gives the same snapshot, so saving and applying agree on every
    // option.
    EXPECT_EQ(loaded.snapshot(), options.snapshot());

    // With chat and reports unchecked, every chat kind and report section is stored as "N/A",
    // whatever its box holds.
    options.setChecked(Option::xChat, false);
    options.setChecked(Option::xReports, false);
    options.setChecked(Option::xBackup, false);
    options.setChecked(Option::xTxt, true);
    EXPECT_TRUE(SaveOptions(options));
    const Values after = storedSettings();
    EXPECT_EQ(after.at("SaveChat"), "0");
    EXPECT_EQ(after.at("GenerateReport"), "0");
    EXPECT_EQ(after.at("CreateBackup"), "0");
    EXPECT_EQ(after.at("ParseFileType"), ".txt");
    for (const StoredOption &kind : ChatKindValues)
        EXPECT_EQ(after.at(kind.value), "N/A") << kind.value;
    for (const StoredOption &section : ReportSectionValues)
        EXPECT_EQ(after.at(section.value), "N/A") << section.value;
}

TEST(ShowModeInfo, ListsTheModeAndOptionLinesWithoutCounting)
{
    struct Case
    {
        const char *label;
        ProcessMode mode;
        bool backup;
        bool chat;
        bool alternate;
        std::vector<std::string> lines;
    };
    // Read-only shows only its own line and the .log line; the backup and chat warnings are left
    // out. Smallest adds a compatibility warning, and the backup and chat warnings follow in that
    // order.
    const std::vector<Case> cases = {
        { "read-only ignores backup and chat", ProcessMode::ReadOnly, false, false, false,
            { "No changes will be written to log file." } },
        { "read-only with .log files", ProcessMode::ReadOnly, true, true, true,
            { "No changes will be written to log file.", "Alternate (.log) files will be parsed." } },
        { "compatible", ProcessMode::Compatible, true, true, false,
            { "Log will be compressed to be compatible with other log parsers, where possible." } },
        { "smallest without backup or chat", ProcessMode::Smallest, false, false, true,
            { "Log will be compressed to smallest size possible.",
                "WARNING: Some log data will not be compatible with other log parsers!",
                "WARNING: No backup log file will be written!", "WARNING: No chat information will be saved!",
                "Alternate (.log) files will be parsed." } },
        { "compatible without chat", ProcessMode::Compatible, true, false, false,
            { "Log will be compressed to be compatible with other log parsers, where possible.",
                "WARNING: No chat information will be saved!" } },
    };
    for (const Case &c : cases) {
        OptionStates options;
        options.setMode(c.mode);
        options.setChecked(Option::xBackup, c.backup);
        options.setChecked(Option::xChat, c.chat);
        options.setChecked(Option::xLog, c.alternate);
        StatusList status;
        // These earlier lines must be gone afterwards, while the warning count stays at 1 even
        // when the new lines start with "WARNING".
        status.add("an earlier line");
        status.warning("WARNING: earlier");
        ShowModeInfo(status, options);
        EXPECT_EQ(status.lines(), c.lines) << c.label;
        EXPECT_EQ(status.WarningCount(), 1) << c.label;
        EXPECT_EQ(status.ErrorCount(), 0) << c.label;
    }
}
