#pragma once

// The sixteen statistics tables of a processing run, in the order in which the sorts, the report
// and the summary records walk them.

#include "dravik/core/stat_table.h"

#include <array>
#include <string>

namespace dravik {

enum class TableId {
    gSkills,
    gAttempts,
    gZones,
    gFactions,
    gCons,
    gMobs,
    gVendors,
    gLoot,
    gFocus,
    gYAttacks,
    gMAttacks,
    gSpells,
    gResults,
    gActions,
    gEvents,
    gGuild,
};

inline constexpr int TableCount = 16;

// "gSkills" ...
const char *tableName(TableId id);

class StatTables
{
public:
    // Every table with its design columns, headers written, one blank data row.
    StatTables();

    StatTable &table(TableId id) { return m_tables[static_cast<std::size_t>(id)]; }
    const StatTable &table(TableId id) const { return m_tables[static_cast<std::size_t>(id)]; }
    StatTable &operator[](TableId id) { return table(id); }
    const StatTable &operator[](TableId id) const { return table(id); }
    // By walk-order index 0..15.
    StatTable &at(int index) { return m_tables.at(static_cast<std::size_t>(index)); }
    const StatTable &at(int index) const { return m_tables.at(static_cast<std::size_t>(index)); }

private:
    std::array<StatTable, TableCount> m_tables;
};

// Empties and re-heads all sixteen tables (hasRows() false for each). gSkills is cut to three
// columns when dravikIniExists is false, and once cut it never gets its fourth column back.
void ResetTables(StatTables &tables, bool dravikIniExists);
// The same, looking for "Dravik.ini" in programFolder (a folder with its trailing "/").
void ResetTables(StatTables &tables, const std::string &programFolder);

} // namespace dravik
