#pragma once

// The operations through which every writer changes a statistics table, and the zone-list rule.
// Row numbers are 1-based data rows, 0 = none. Counts are decimal text; a count cell that does not
// read as an integer counts as the operation's default.

#include "dravik/core/stat_table.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace dravik {

int FindRow(const StatTable &table, std::string_view name);
void SetLastRowCell(StatTable &table, int column, const std::string &text);
void AppendRow(StatTable &table, const std::vector<std::string> &cells);
void PlaceRow(StatTable &table, const std::string &name);

// A count as the tables write it: one to nine digits without a leading zero (or "0"), which
// platform::strToIntDef reads as the same number. True, with value holding it, for such a cell.
bool ReadPlainCount(std::string_view cell, std::int64_t &value);

// The counting of the tables: the cell read as an integer (def when it is none) plus n, written
// back as decimal text.
void AddToCell(StatTable &table, int row, int column, std::int64_t n, std::int32_t def);

// Found row: column 1 + n (default 1). New row: name, n.
void AddCount(StatTable &table, std::string_view name, std::int64_t n);
void CountOne(StatTable &table, std::string_view name);
// Found row: column 2 + n (default 1). New row: name, " ", n.
void AddCount3(StatTable &table, std::string_view name, std::int64_t n);
void CountOne3(StatTable &table, std::string_view name);

// The phrase rules' "row of name: found: column + n (default 1) and the zone merged into
// zoneColumn (none when it is below 0); new row: the cells given". The new row's cells are only
// read when there is no row of name, so they may be views into texts that live as long as the call.
void AddToRow(StatTable &table, std::string_view name, int column, std::int64_t n, int zoneColumn,
    const std::string &zone, std::initializer_list<std::string_view> newRow);

// gLoot: Looted, Bought, Sold added (default 0); Dropped added when it holds a number or dropped
// is not 0; Zones merged. New row: the values, "?" for a Dropped of 0, the zone as its list.
void AddLootCounts(StatTable &table, std::string_view name, const std::string &zone, std::int64_t looted,
    std::int64_t bought, std::int64_t sold, std::int64_t dropped);
void CountLooted(StatTable &table, std::string_view name, const std::string &zone);
void CountDropped(StatTable &table, std::string_view name);

// Text values replace their cells unless they are exactly "?"; zones are merged into the last
// column of the operation.
void SetRowText(StatTable &table, const std::string &name, const std::string &t1);
void SetRow2(StatTable &table, const std::string &name, const std::string &t1, const std::string &t2);
// t3 goes into column 3 only when the table has that column.
void SetRow3(StatTable &table, const std::string &name, const std::string &t1, const std::string &t2,
    const std::string &t3);
void SetRowZones3(StatTable &table, const std::string &name, const std::string &t1, const std::string &t2,
    const std::string &zone);
void SetRowZones4(StatTable &table, const std::string &name, const std::string &t1, const std::string &t2,
    const std::string &t3, const std::string &zone);
void SetRowZones5(StatTable &table, const std::string &name, const std::string &t1, const std::string &t2,
    const std::string &t3, const std::string &t4, const std::string &zone);

// gAttempts: Failures (column 1), Successes (column 2).
void AttemptSucceeded(StatTable &attempts, const std::string &name);
void AttemptFailed(StatTable &attempts, const std::string &name, bool unknown);
void AttemptFailedKnown(StatTable &attempts, const std::string &name);
void AttemptFailedUnknown(StatTable &attempts, const std::string &name);

// A zone list is zone names joined by ", ", optionally headed by the marker "* ", which a list
// gets once it holds six zones; see the definition for the exact rule.
std::string MergeZone(const std::string &list, const std::string &zone);
// The same, changing list in place (nothing to do, the usual case, when the zone is listed).
void MergeZoneInto(std::string &list, const std::string &zone);
// The zone merged into a cell of a data row (column 1 on), in place.
void MergeZoneInCell(StatTable &table, int row, int column, const std::string &zone);
// MergeZone(empty list, zone), without a string of its own: a view of zone or an empty text.
std::string_view NewZoneList(const std::string &zone);
int ListCount(const std::string &list);

} // namespace dravik
