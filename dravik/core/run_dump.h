#pragma once

// A processing run's results as plain text, for runs without a window and their golden files: the
// eleven Info facts as "caption<TAB>text" (captions as the Info page shows them, without the
// colon), then each table as "## <name>" and its rows (header row first, cells joined by TAB) in the
// order the table holds them, then "## Status" and the status list. Every line ends in "\n".

#include "dravik/core/character_facts.h"
#include "dravik/core/stat_tables.h"
#include "dravik/core/status_list.h"

#include <string>

namespace dravik {

std::string RunDump(const CharacterFacts &facts, const StatTables &tables, const StatusList &status);

} // namespace dravik
