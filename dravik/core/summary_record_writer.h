#pragma once

// The writer of the summary records, two steps of the end phase of a shrink run: the character
// block, and the record of each table row in the walk over the tables. The end phase itself writes
// the closing "<name> saved." line and the End of File record. Every line bears the run's last
// time stamp. Nothing is written in a read-only run.

#include "dravik/core/stat_tables.h"

#include <string>

namespace dravik {

class RunState;

// "<name> saved." (Smallest), the Surname, Class, Level, Race, Guild, Zone, Played and As of
// records (both shrink modes), then the game's bound line when the bind point is known.
void WriteCharacterRecords(RunState &run);

// The line of one row (1-based) of one of the first fifteen tables: for gSkills the game's skill
// line (both shrink modes), for the others the row's record (Smallest).
void WriteRowRecord(RunState &run, TableId table, int row);

// The body of the record of a row, after the marker and its blank (empty for gSkills and gGuild,
// which have no record).
std::string RowRecordBody(const StatTable &table, TableId id, int row);

} // namespace dravik
