/*
 * Checks OptionStates, the checked and enabled states of the processing option boxes. Parent boxes
 * enable or disable their dependants, and xTxt and xLog act as one group that decides the log
 * extension. The process mode decides which boxes are enabled, and a snapshot can be restored,
 * rerunning the handlers of the parents it changes. processOptions copies each state into its own
 * ProcessOptions field; tests compare it with a default-built ProcessOptions.
 */
#include "dravik/core/option_states.h"

#include <gtest/gtest.h>

#include <string>

using namespace dravik;

namespace {

// Checks one enabled state across a group and names the failing option through optionName.
void expectEnabled(const OptionStates &options, std::initializer_list<Option> group, bool enabled)
{
    for (const Option option : group)
        EXPECT_EQ(options.enabled(option), enabled) << optionName(option);
}

} // namespace

TEST(OptionStates, ParentClicksEnableTheirDependants)
{
    OptionStates options;
    // xChat is a parent: unchecking it disables its seven chat kinds.
    options.setChecked(Option::xChat, false);
    expectEnabled(options,
        { Option::xTell, Option::xSay, Option::xGroup, Option::xGuild, Option::xShout, Option::xOOC,
            Option::xAuction },
        false);
    EXPECT_TRUE(options.checked(Option::xTell)); // unchecking the parent keeps the dependants' states
    // xReports enables and disables its three dependants both ways. Re-checking it leaves xTell
    // disabled, because xTell hangs on xChat, which is still unchecked.
    options.setChecked(Option::xReports, false);
    expectEnabled(options, { Option::xSkills, Option::xZones, Option::xGuild2 }, false);
    options.setChecked(Option::xReports, true);
    expectEnabled(options, { Option::xSkills, Option::xZones, Option::xGuild2 }, true);
    expectEnabled(options, { Option::xTell }, false);
}

TEST(OptionStates, FileTypeButtonsAreOneGroup)
{
    OptionStates options;
    EXPECT_EQ(options.LogExtension(), ".txt");
    // Checking xLog unchecks xTxt, and both LogExtension and processOptions follow the change.
    options.setChecked(Option::xLog, true);
    EXPECT_FALSE(options.checked(Option::xTxt));
    EXPECT_EQ(options.LogExtension(), ".log");
    EXPECT_EQ(options.processOptions().LogExtension, ".log");
    EXPECT_TRUE(options.processOptions().xLog);
    options.setChecked(Option::xTxt, true);
    EXPECT_FALSE(options.checked(Option::xLog));
    EXPECT_EQ(options.LogExtension(), ".txt");
}

TEST(OptionStates, ModeEnablingFollowsTheModeAndTheChatBox)
{
    struct Case
    {
        ProcessMode mode;
        bool chat;
        bool backupEnabled;
        bool kindsEnabled;
    };
    // Read-only disables the backup and chat boxes. Compatible enables them and the chat kinds.
    // Smallest with the chat box unchecked enables both boxes but keeps the kinds disabled, since
    // their parent is off. In every case the chat box's enabled state matches the backup box's.
    for (const Case &c : { Case { ProcessMode::ReadOnly, true, false, false },
             Case { ProcessMode::Compatible, true, true, true },
             Case { ProcessMode::Smallest, false, true, false } }) {
        OptionStates options;
        options.setChecked(Option::xChat, c.chat);
        options.setMode(c.mode);
        // Enabling is applied in its own call after setMode, and processOptions carries the mode
        // that was set.
        options.applyModeEnabling();
        EXPECT_EQ(options.enabled(Option::xBackup), c.backupEnabled);
        EXPECT_EQ(options.enabled(Option::xChat), c.backupEnabled);
        expectEnabled(options, { Option::xTell, Option::xAuction }, c.kindsEnabled);
        EXPECT_EQ(options.processOptions().mode, c.mode);
    }
    // Only a button that changes to checked counts as a click.
    OptionStates options;
    // A fresh object starts in read-only mode, so setting read-only again returns false.
    // Compatible returns true the first time and false when repeated.
    EXPECT_FALSE(options.setMode(ProcessMode::ReadOnly));
    EXPECT_TRUE(options.setMode(ProcessMode::Compatible));
    EXPECT_FALSE(options.setMode(ProcessMode::Compatible));
}

TEST(OptionStates, CancelPutsTheStatesBackAndRunsTheHandlersOfChangedParents)
{
    OptionStates options;
    // The fresh object's read-only default disables the chat kinds before the snapshot is taken.
    options.applyModeEnabling(); // read-only: chat kinds disabled
    const OptionStates::Snapshot before = options.snapshot();

    options.setChecked(Option::xReports, false);
    options.setChecked(Option::xZones, false);
    options.setChecked(Option::xLog, true);
    // restore brings back every checked state, xTxt included. It also runs the handler of each
    // parent whose state it changes: xReports comes back checked, so its three dependants are
    // enabled again.
    options.restore(before);
    EXPECT_EQ(options.snapshot(), before);
    EXPECT_TRUE(options.checked(Option::xTxt));
    expectEnabled(options, { Option::xSkills, Option::xZones, Option::xGuild2 }, true);
    // xChat did not change, so its handler did not run: the chat kinds stay disabled.
    expectEnabled(options, { Option::xTell, Option::xAuction }, false);

    // A restored ".log" choice.
    options.setChecked(Option::xLog, true);
    const OptionStates::Snapshot alternate = options.snapshot();
    options.setChecked(Option::xTxt, true);
    // Restoring a snapshot taken with xLog checked checks xLog again and unchecks xTxt, so the
    // group is restored from either side.
    options.restore(alternate);
    EXPECT_TRUE(options.checked(Option::xLog));
    EXPECT_FALSE(options.checked(Option::xTxt));
}

TEST(OptionStates, ProcessOptionsCarryEachStateInItsOwnField)
{
    // Pairs each option with its ProcessOptions field through a pointer to member. The 21 entries
    // leave out xTxt, whose choice is carried by xLog.
    const std::pair<Option, bool ProcessOptions::*> fields[] = {
        { Option::xBackup, &ProcessOptions::xBackup },
        { Option::xChat, &ProcessOptions::xChat },
        { Option::xTell, &ProcessOptions::xTell },
        { Option::xSay, &ProcessOptions::xSay },
        { Option::xGroup, &ProcessOptions::xGroup },
        { Option::xGuild, &ProcessOptions::xGuild },
        { Option::xShout, &ProcessOptions::xShout },
        { Option::xOOC, &ProcessOptions::xOOC },
        { Option::xAuction, &ProcessOptions::xAuction },
        { Option::xReports, &ProcessOptions::xReports },
        { Option::xSkills, &ProcessOptions::xSkills },
        { Option::xZones, &ProcessOptions::xZones },
        { Option::xFactions, &ProcessOptions::xFactions },
        { Option::xMobs, &ProcessOptions::xMobs },
        { Option::xLoot, &ProcessOptions::xLoot },
        { Option::xVendors, &ProcessOptions::xVendors },
        { Option::xCombat, &ProcessOptions::xCombat },
        { Option::xSpells, &ProcessOptions::xSpells },
        { Option::xMisc, &ProcessOptions::xMisc },
        { Option::xGuild2, &ProcessOptions::xGuild2 },
        { Option::xLog, &ProcessOptions::xLog },
    };
    // The design states are the run's defaults.
    const ProcessOptions defaults;
    // A fresh OptionStates must give, for every field, the value a default-built ProcessOptions
    // has.
    for (const auto &[option, field] : fields)
        EXPECT_EQ(OptionStates().processOptions().*field, defaults.*field) << optionName(option);

    // Flipping one option at a time must change only its own field. This catches two options
    // copied into one field, or a field filled from the wrong option.
    for (const auto &[flippedOption, flippedField] : fields) {
        OptionStates options;
        options.setChecked(flippedOption, !options.checked(flippedOption));
        const ProcessOptions copy = options.processOptions();
        for (const auto &[option, field] : fields) {
            const bool expected = field == flippedField ? !(defaults.*field) : defaults.*field;
            EXPECT_EQ(copy.*field, expected)
                << optionName(flippedOption) << " flipped, " << optionName(option);
        }
    }
    // optionName returns the enumerator's identifier, which the failure messages above rely on.
    EXPECT_STREQ(optionName(Option::xGuild2), "xGuild2");
    EXPECT_STREQ(optionName(Option::xTxt), "xTxt");
}
