#pragma once

// Re-ordering the statistics tables by name or by value. The order is that of sort lines built
// as key, separator (byte 254), each cell followed by a separator, in the suite's order of names
// (A-Z folded bytes, ties by the unfolded bytes); cells always stay whole.

#include "dravik/core/stat_tables.h"

#include <cstdint>
#include <string>

namespace dravik {

// Mode 0: by name, ascending. Modes 1 to 6, the largest value first, equal values by name
// descending: 1 column 1; 2 column 2; 3 column 2 - column 1; 4 column 1 + column 2; 5 column
// 1 + 2 + 3; 6 ConsiderRank(column 1). A cell counts as its integer, 0 when it is none.
// A mode outside 0 to 6 sorts by name.
void SortTable(StatTable &table, int mode);

// Seven digits whose text order is the order of the values: "0000000" for -1000000 and below,
// "2000000" for 1000000 and above.
std::string SortKey(std::int64_t value);

// 1 "ready to attack" ... 9 "ally" (letter case ignored), 0 for any other text.
int ConsiderRank(const std::string &text);

// The mode that "Sort by &Vaue" passes for a table.
int ValueSortMode(TableId id);

// Both sort buttons: every table by name, or every table by its value mode, in walk order.
void SortAllTables(StatTables &tables, bool byValue);

} // namespace dravik
