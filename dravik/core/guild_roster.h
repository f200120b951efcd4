#pragma once

// The Guild page: the roster file that the game writes into its folder when the player dumps the
// guild list, read into gGuild at the end of every run. A roster line holds member name, level,
// class, rank letter and the date last on (month/day/two-digit year), separated by tabs.

#include <string>
#include <string_view>

namespace dravik {

class RunState;
class StatTable;
class StatusList;

// Every blank of the text becomes "_".
std::string BlanksToUnderscores(std::string text);

// "3/7/04" gives "7 March, 2004". A two-digit year of 90 or less is in the 2000s, above 90 in
// the 1900s; a year of three or more digits is written as it stands. A text without a day or a
// month comes back unchanged; a month outside 1 to 12 is kept as written.
std::string GuildDate(const std::string &text);

// The roster file of a guild in gameFolder (with its trailing "/"), found ignoring letter case;
// empty when the guild's name would make the file name leave the game folder (a "/", a leading
// "." or a NUL byte) or when there is no game folder.
std::string RosterFileName(const std::string &gameFolder, const std::string &guild);

// Adds the member, or overwrites level, class, rank and last on of the member's row (the name
// keeps the spelling of its first line). An empty name stores nothing.
void SetGuildRow(StatTable &guild, const std::string &name, const std::string &level,
    const std::string &charClass, const std::string &rank, const std::string &lastOn);

// One roster line into one row: fields split at tabs, the rank letter spelled out, the date made
// readable. Text after a fifth tab is ignored.
void ParseGuildLine(StatTable &guild, std::string_view line);

// Reads the roster of the guild into gGuild. An empty guild name reads nothing and says nothing;
// a roster that cannot be opened is reported as a warning. A read that fails once the file is open
// throws platform::IoError.
void ImportGuildRoster(
    StatTable &guild, StatusList &status, const std::string &gameFolder, const std::string &guildName);

// The end-phase step: GameFolder and the text of eGuild.
void ImportGuildRoster(RunState &run);

} // namespace dravik
