#pragma once

// Dravik's "Settings" key under HKEY_CURRENT_USER: what the program stores there after a change, and
// the mode lines that the status list shows for the chosen processing mode. Every value is text.

#include "dravik/core/option_states.h"
#include "dravik/core/status_list.h"

#include <array>
#include <string>

namespace dravik {

inline constexpr const char *SettingsKey = "Software\\Quorvane\\Kestrum\\Dravik\\Settings";

// A stored value and the option control it belongs to.
struct StoredOption
{
    const char *value;
    Option option;
};

// The chat kinds in stored order: the four saved by default, then the three that are not.
inline constexpr std::array<StoredOption, 7> ChatKindValues = { {
    { "SaveTell", Option::xTell },
    { "SaveSay", Option::xSay },
    { "SaveGroupsay", Option::xGroup },
    { "SaveGuildsay", Option::xGuild },
    { "SaveShout", Option::xShout },
    { "SaveOOC", Option::xOOC },
    { "SaveAuction", Option::xAuction },
} };

inline constexpr std::array<StoredOption, 10> ReportSectionValues = { {
    { "ReportSkills", Option::xSkills },
    { "ReportZones", Option::xZones },
    { "ReportFactions", Option::xFactions },
    { "ReportMobs", Option::xMobs },
    { "ReportLoot", Option::xLoot },
    { "ReportVendors", Option::xVendors },
    { "ReportCombat", Option::xCombat },
    { "ReportSpells", Option::xSpells },
    { "ReportMisc", Option::xMisc },
    { "ReportGuild", Option::xGuild2 },
} };

// Clears the status list and lists the lines of the mode and the options (xBackup, xChat, xLog).
// None of them counts as a warning.
void ShowModeInfo(StatusList &status, const OptionStates &options);

// "LogFile" := cLogsText unless it is empty, then "ReadOnly" and "CompatibleFile" from the mode.
// False, storing nothing, when the key cannot be opened.
bool SaveLogSettings(const std::string &cLogsText, ProcessMode mode);

// "CreateBackup", "SaveChat" and the seven chat kinds ("N/A" with chat off), "GenerateReport" and
// the ten sections ("N/A" with the report off), "ParseFileType". Disabled controls are stored from
// their states like the others. False, storing nothing, when the key cannot be opened.
bool SaveOptions(const OptionStates &options);

// The three processing-mode buttons' handler, once the window has set the mode: the option enabling,
// then ShowModeInfo and SaveLogSettings.
void xReadOnlyClick(OptionStates &options, StatusList &status, const std::string &cLogsText);

} // namespace dravik
