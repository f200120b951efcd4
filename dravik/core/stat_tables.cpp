/*
 * Builds the sixteen statistics tables from one fixed list of names and header rows, whose order
 * is the TableId order, and resets them for a new run. The list is a function-local static, built
 * on first use. The constructor expands an index sequence over the list, so each array slot is
 * constructed in place from its design. ResetTables empties every table and then, without the
 * skill maxima file, cuts gSkills down to three columns.
 */
#include "dravik/core/stat_tables.h"

#include "platform/files.h"

#include <utility>
#include <vector>

namespace dravik {

namespace {

// One table's name and its column headers, in column order.
struct TableDesign
{
    const char *name;
    std::vector<std::string> headers;
};

// The entries must stay in TableId order, because tableName and makeTables index this array by the
// enum's value: gSkills is slot 0 and gGuild is slot 15.
const std::array<TableDesign, TableCount> &designs()
{
    static const std::array<TableDesign, TableCount> tables = { {
        { "gSkills", { "Skill", "Value", "Rank", "Max" } },
        { "gAttempts", { "Skill Attempt", "Failures", "Successes" } },
        { "gZones", { "Zone/Event", "Alias", "Entered" } },
        { "gFactions", { "Faction", "Decreases", "Increases", "Limit", "Zones" } },
        { "gCons", { "NPC", "Considers you", "Zone" } },
        { "gMobs", { "Name", "Killed by", "Killed", "Zones" } },
        { "gVendors", { "Name", "Bought from", "Sold to", "Zones" } },
        { "gLoot", { "Item", "Looted", "Bought", "Sold", "Dropped", "Zones" } },
        { "gFocus", { "Effect", "Times" } },
        { "gYAttacks", { "Your Attack", "Misses", "Hits", "Max Damage" } },
        { "gMAttacks", { "Mob's Attack", "Misses", "Hits", "Max Damage" } },
        { "gSpells", { "Spell/Effect", "Cast", "Resisted" } },
        { "gResults", { "Result", "Times" } },
        { "gActions", { "Action", "Times" } },
        { "gEvents", { "Event", "Times" } },
        { "gGuild", { "Name", "Level", "Class", "Rank", "Last on" } },
    } };
    return tables;
}

template<std::size_t... I> std::array<StatTable, TableCount> makeTables(std::index_sequence<I...>)
{
    return { StatTable(designs()[I].name, designs()[I].headers)... };
}

} // namespace

const char *tableName(TableId id)
{
    // at() checks the index, so an id outside 0..15 throws std::out_of_range instead of reading
    // past the array.
    return designs().at(static_cast<std::size_t>(id)).name;
}

StatTables::StatTables()
    : m_tables(makeTables(std::make_index_sequence<TableCount>()))
{ }

void ResetTables(StatTables &tables, bool dravikIniExists)
{
    // Every table is reset first, so the cut below always acts on a freshly headed gSkills.
    for (int i = 0; i < TableCount; ++i)
        tables.at(i).reset();
    // The Max column shows only with the skill maxima file; once cut it stays cut.
    if (!dravikIniExists)
        tables[TableId::gSkills].cutColumns(3);
}

void ResetTables(StatTables &tables, const std::string &programFolder)
{
    // The file name is appended directly, so the folder must end in its separator: "C:/Dravik/"
    // gives "C:/Dravik/Dravik.ini".
    ResetTables(tables, platform::fileExists(programFolder + "Dravik.ini"));
}

} // namespace dravik
