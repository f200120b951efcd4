/*
 * Holds the checked and enabled state of each option control in arrays indexed by Option. The
 * arrays are built from the DRAVIK_OPTIONS table, so names, design states and a run's flags share
 * one order. setChecked carries the click rules, the click handlers and applyModeEnabling derive
 * enabling from the checked states, and processOptions copies what a run reads.
 */
#include "dravik/core/option_states.h"

namespace dravik {

namespace {

#define DRAVIK_OPTION_NAME(name, design) #name,
// Both macro slots expand here, so xTxt keeps its place and each array lines up with the enum.
constexpr std::array<const char *, OptionCount> Names
    = { DRAVIK_OPTIONS(DRAVIK_OPTION_NAME, DRAVIK_OPTION_NAME) };
#undef DRAVIK_OPTION_NAME

#define DRAVIK_OPTION_DESIGN(name, design) design,
constexpr std::array<bool, OptionCount> DesignStates
    = { DRAVIK_OPTIONS(DRAVIK_OPTION_DESIGN, DRAVIK_OPTION_DESIGN) };
#undef DRAVIK_OPTION_DESIGN

} // namespace

const char *optionName(Option option)
{
    return Names[static_cast<std::size_t>(option)];
}

OptionStates::OptionStates()
    : m_checked(DesignStates)
{
    m_enabled.fill(true);
}

void OptionStates::setChecked(Option option, bool checked)
{
    // The radio pair is kept even when nothing changed; the handlers run only on a change.
    const bool changed = m_checked[index(option)] != checked;
    m_checked[index(option)] = checked;
    if (checked && option == Option::xTxt)
        m_checked[index(Option::xLog)] = false;
    else if (checked && option == Option::xLog)
        m_checked[index(Option::xTxt)] = false;
    if (!changed)
        return;
    if (option == Option::xChat)
        xChatClick();
    else if (option == Option::xReports)
        xReportsClick();
}

void OptionStates::setEnabled(Option option, bool enabled)
{
    m_enabled[index(option)] = enabled;
}

void OptionStates::xChatClick()
{
    for (const Option kind : ChatKinds)
        setEnabled(kind, checked(Option::xChat));
}

void OptionStates::xReportsClick()
{
    for (const Option section : ReportSections)
        setEnabled(section, checked(Option::xReports));
}

bool OptionStates::setMode(ProcessMode mode)
{
    if (m_mode == mode)
        return false;
    m_mode = mode;
    return true;
}

void OptionStates::applyModeEnabling()
{
    setEnabled(Option::xBackup, m_mode != ProcessMode::ReadOnly);
    // xBackup is set first because xChat and the chat kinds read its new enabled state.
    setEnabled(Option::xChat, enabled(Option::xBackup));
    for (const Option kind : ChatKinds)
        setEnabled(kind, enabled(Option::xBackup) && checked(Option::xChat));
}

void OptionStates::restore(const Snapshot &states)
{
    // bOptsClick's order is the table's, but for xTxt before xLog.
    for (const Option option : { Option::xBackup, Option::xTxt, Option::xLog })
        setChecked(option, states[index(option)]);
    // In the table, xChat follows xBackup, xLog and xTxt, so this loop covers every remaining
    // option once.
    for (std::size_t i = index(Option::xChat); i < OptionCount; ++i)
        setChecked(static_cast<Option>(i), states[i]);
}

std::string OptionStates::LogExtension() const
{
    return checked(Option::xLog) ? ".log" : ".txt";
}

ProcessOptions OptionStates::processOptions() const
{
    ProcessOptions options;
    options.mode = m_mode;
// The button slot expands to nothing because ProcessOptions has no xTxt; its state reaches a run
// as xLog.
#define DRAVIK_OPTION_COPY(name, design) options.name = checked(Option::name);
#define DRAVIK_OPTION_BUTTON(name, design)
    DRAVIK_OPTIONS(DRAVIK_OPTION_COPY, DRAVIK_OPTION_BUTTON)
#undef DRAVIK_OPTION_COPY
#undef DRAVIK_OPTION_BUTTON
    options.LogExtension = LogExtension();
    return options;
}

} // namespace dravik
