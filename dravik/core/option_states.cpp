#include "dravik/core/option_states.h"

namespace dravik {

namespace {

constexpr std::array<const char *, OptionCount> Names = {
    "xBackup",
    "xLog",
    "xTxt",
    "xChat",
    "xTell",
    "xSay",
    "xGroup",
    "xGuild",
    "xShout",
    "xOOC",
    "xAuction",
    "xReports",
    "xSkills",
    "xZones",
    "xFactions",
    "xMobs",
    "xLoot",
    "xVendors",
    "xCombat",
    "xSpells",
    "xMisc",
    "xGuild2",
};

// The order in which bOptsClick puts the states back after Cancel: xTxt before xLog.
constexpr std::array<Option, OptionCount> RestoreOrder = {
    Option::xBackup,
    Option::xTxt,
    Option::xLog,
    Option::xChat,
    Option::xTell,
    Option::xSay,
    Option::xGroup,
    Option::xGuild,
    Option::xShout,
    Option::xOOC,
    Option::xAuction,
    Option::xReports,
    Option::xSkills,
    Option::xZones,
    Option::xFactions,
    Option::xMobs,
    Option::xLoot,
    Option::xVendors,
    Option::xCombat,
    Option::xSpells,
    Option::xMisc,
    Option::xGuild2,
};

} // namespace

const char *optionName(Option option)
{
    return Names[static_cast<std::size_t>(option)];
}

OptionStates::OptionStates()
{
    m_enabled.fill(true);
    m_checked.fill(true);
    for (const Option option : { Option::xLog, Option::xShout, Option::xOOC, Option::xAuction })
        m_checked[index(option)] = false;
}

void OptionStates::setChecked(Option option, bool checked)
{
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
    setEnabled(Option::xChat, enabled(Option::xBackup));
    for (const Option kind : ChatKinds)
        setEnabled(kind, enabled(Option::xBackup) && checked(Option::xChat));
}

void OptionStates::restore(const Snapshot &states)
{
    for (const Option option : RestoreOrder)
        setChecked(option, states[index(option)]);
}

std::string OptionStates::LogExtension() const
{
    return checked(Option::xLog) ? ".log" : ".txt";
}

ProcessOptions OptionStates::processOptions() const
{
    ProcessOptions options;
    options.mode = m_mode;
    options.xBackup = checked(Option::xBackup);
    options.xChat = checked(Option::xChat);
    options.xTell = checked(Option::xTell);
    options.xSay = checked(Option::xSay);
    options.xGroup = checked(Option::xGroup);
    options.xGuild = checked(Option::xGuild);
    options.xShout = checked(Option::xShout);
    options.xOOC = checked(Option::xOOC);
    options.xAuction = checked(Option::xAuction);
    options.xReports = checked(Option::xReports);
    options.xSkills = checked(Option::xSkills);
    options.xZones = checked(Option::xZones);
    options.xFactions = checked(Option::xFactions);
    options.xMobs = checked(Option::xMobs);
    options.xLoot = checked(Option::xLoot);
    options.xVendors = checked(Option::xVendors);
    options.xCombat = checked(Option::xCombat);
    options.xSpells = checked(Option::xSpells);
    options.xMisc = checked(Option::xMisc);
    options.xGuild2 = checked(Option::xGuild2);
    options.xLog = checked(Option::xLog);
    options.LogExtension = LogExtension();
    return options;
}

} // namespace dravik
