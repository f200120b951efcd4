#pragma once

// The states behind the main window's processing-mode buttons and the 22 option controls of the
// options dialog (fOpts). The windows show these states; every change from code or from a click goes
// through here, so the click rules of the controls hold however a state changes.

#include "dravik/core/process_options.h"

#include <array>
#include <cstddef>
#include <string>

namespace dravik {

// The 22 option controls in the order of the dialog's flags.
enum class Option {
#define DRAVIK_OPTION(name, design) name,
    DRAVIK_OPTIONS(DRAVIK_OPTION, DRAVIK_OPTION)
#undef DRAVIK_OPTION
};

#define DRAVIK_OPTION(name, design) +1
inline constexpr std::size_t OptionCount = 0 DRAVIK_OPTIONS(DRAVIK_OPTION, DRAVIK_OPTION);
#undef DRAVIK_OPTION

// The control's name ("xBackup"), which is also its objectName.
const char *optionName(Option option);

// The seven chat kinds under xChat and the ten report sections under xReports.
inline constexpr std::array<Option, 7> ChatKinds = { Option::xTell, Option::xSay, Option::xGroup,
    Option::xGuild, Option::xShout, Option::xOOC, Option::xAuction };
inline constexpr std::array<Option, 10> ReportSections
    = { Option::xSkills, Option::xZones, Option::xFactions, Option::xMobs, Option::xLoot, Option::xVendors,
          Option::xCombat, Option::xSpells, Option::xMisc, Option::xGuild2 };

class OptionStates
{
public:
    // The checked states, indexed by Option, as bOptsClick copies them before the dialog opens.
    using Snapshot = std::array<bool, OptionCount>;

    // Design states: xReadOnly, xTxt, xBackup, xChat, the four chat kinds saved by default, xReports
    // and the ten sections checked; every control enabled.
    OptionStates();

    bool checked(Option option) const { return m_checked[index(option)]; }
    bool enabled(Option option) const { return m_enabled[index(option)]; }

    // As a click or a change from code: xChat and xReports run their handlers when their state
    // changes; checking xTxt unchecks xLog and the other way round (unchecking a radio button
    // checks nothing).
    void setChecked(Option option, bool checked);
    void setEnabled(Option option, bool enabled);

    // The seven chat kinds enabled := xChat checked.
    void xChatClick();
    // The ten report sections enabled := xReports checked.
    void xReportsClick();

    ProcessMode mode() const { return m_mode; }
    // Checks the mode's button. True when it became checked, which is when the window runs
    // xReadOnlyClick; an already checked button changes nothing.
    bool setMode(ProcessMode mode);
    // The enabling part of xReadOnlyClick, from the current mode: xBackup enabled := not read-only,
    // xChat enabled := xBackup enabled, the chat kinds enabled := xBackup enabled and xChat checked.
    void applyModeEnabling();

    Snapshot snapshot() const { return m_checked; }
    // Puts the states back in the order of bOptsClick's Cancel (xBackup, xTxt, xLog, xChat, ...),
    // each through setChecked, so a restored xChat or xReports that changes runs its handler.
    void restore(const Snapshot &states);

    // ".log" when xLog is checked, else ".txt".
    std::string LogExtension() const;
    // What a run reads: the mode, the option states and the extension.
    ProcessOptions processOptions() const;

private:
    static std::size_t index(Option option) { return static_cast<std::size_t>(option); }

    ProcessMode m_mode = ProcessMode::ReadOnly;
    Snapshot m_checked {};
    std::array<bool, OptionCount> m_enabled {};
};

} // namespace dravik
