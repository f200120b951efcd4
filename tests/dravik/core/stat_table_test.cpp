/*
 * Tests the stat tables: their designs and reset, case-folded lookup, placement of new rows in
 * name order, counters and row writers, zone lists, and cells outside the table. Table-driven
 * cases build a table from literal rows, run one operation and compare the data rows. A seeded
 * random run then drives a StatTable and literal::Table through the same long sequences of writes,
 * lookups, respellings, resets and sorts. After each step the two must agree row for row, whether
 * or not the fast table still reports itself ordered.
 */
#include "dravik/core/stat_tables.h"
#include "dravik/core/table_ops.h"
#include "dravik/core/table_sort.h"
#include "literal_table.h"
#include "table_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace dravik;

using table_fixture::dataRows;
using table_fixture::names;
using table_fixture::Rows;
using table_fixture::tableOf;

// Every table is first dirtied, both with a counted row and with a changed header, so the reset is
// seen to restore each design.
TEST(StatTables, DesignAndReset)
{
    StatTables tables;
    const struct
    {
        TableId id;
        const char *name;
        std::vector<std::string> headers;
    } designs[] = {
        { TableId::gSkills, "gSkills", { "Skill", "Value", "Rank", "Max" } },
        { TableId::gAttempts, "gAttempts", { "Skill Attempt", "Failures", "Successes" } },
        { TableId::gZones, "gZones", { "Zone/Event", "Alias", "Entered" } },
        { TableId::gFactions, "gFactions", { "Faction", "Decreases", "Increases", "Limit", "Zones" } },
        { TableId::gCons, "gCons", { "NPC", "Considers you", "Zone" } },
        { TableId::gMobs, "gMobs", { "Name", "Killed by", "Killed", "Zones" } },
        { TableId::gVendors, "gVendors", { "Name", "Bought from", "Sold to", "Zones" } },
        { TableId::gLoot, "gLoot", { "Item", "Looted", "Bought", "Sold", "Dropped", "Zones" } },
        { TableId::gFocus, "gFocus", { "Effect", "Times" } },
        { TableId::gYAttacks, "gYAttacks", { "Your Attack", "Misses", "Hits", "Max Damage" } },
        { TableId::gMAttacks, "gMAttacks", { "Mob's Attack", "Misses", "Hits", "Max Damage" } },
        { TableId::gSpells, "gSpells", { "Spell/Effect", "Cast", "Resisted" } },
        { TableId::gResults, "gResults", { "Result", "Times" } },
        { TableId::gActions, "gActions", { "Action", "Times" } },
        { TableId::gEvents, "gEvents", { "Event", "Times" } },
        { TableId::gGuild, "gGuild", { "Name", "Level", "Class", "Rank", "Last on" } },
    };
    // The design list must cover each TableId exactly once and in id order, which is also asserted
    // per row below.
    ASSERT_EQ(std::size(designs), std::size_t(TableCount));
    for (int i = 0; i < TableCount; ++i) {
        CountOne(tables.at(i), "Something");
        tables.at(i).setCell(0, 0, "changed");
    }
    ResetTables(tables, true);
    for (int i = 0; i < TableCount; ++i) {
        const auto &d = designs[i];
        ASSERT_EQ(int(d.id), i);
        const StatTable &table = tables[d.id];
        EXPECT_STREQ(tableName(d.id), d.name);
        EXPECT_EQ(table.name(), d.name);
        EXPECT_EQ(table.designColumnCount(), int(d.headers.size())) << d.name;
        EXPECT_EQ(table.columnCount(), int(d.headers.size())) << d.name;
        EXPECT_EQ(table.rowCells(0), d.headers) << d.name;
        // Reset leaves the header plus one blank data row, and hasRows stays false, so the blank
        // row is not yet an entry.
        ASSERT_EQ(table.rowCount(), 2) << d.name;
        EXPECT_EQ(table.rowCells(1), std::vector<std::string>(d.headers.size())) << d.name;
        EXPECT_FALSE(table.hasRows()) << d.name;
    }
}

// Once a StatTables has been reset without a Dravik.ini, its skills table stays at three columns
// even after the file appears. Only a fresh StatTables picks up the fourth column.
TEST(StatTables, SkillsLoseTheirMaxColumnForGood)
{
    testing_support::TempFolder program;
    StatTables tables;
    ResetTables(tables, program.folder());
    EXPECT_EQ(tables[TableId::gSkills].columnCount(), 3);
    // Reading past the last column gives an empty text.
    EXPECT_EQ(tables[TableId::gSkills].cell(0, 3), "");

    testing_support::writeFile(program.file("Dravik.ini"), "[Classes]\n");
    ResetTables(tables, program.folder());
    EXPECT_EQ(tables[TableId::gSkills].columnCount(), 3);

    StatTables withIni;
    ResetTables(withIni, program.folder());
    EXPECT_EQ(withIni[TableId::gSkills].columnCount(), 4);
    EXPECT_EQ(withIni[TableId::gSkills].cell(0, 3), "Max");
}

TEST(StatTable, NewEntriesTakeTheirPlace)
{
    // tableOf places the rows in name order, so Bee lands between Bat and Cat, and "bat" counts
    // into the existing Bat row.
    StatTable table = tableOf({ "Name", "Times" }, { { "Cat", "1" }, { "Eel", "1" }, { "Bat", "1" } });
    EXPECT_TRUE(table.hasRows());
    CountOne(table, "Bee");
    EXPECT_EQ(names(table), (std::vector<std::string> { "Bat", "Bee", "Cat", "Eel" }));
    CountOne(table, "bat");
    EXPECT_EQ(dataRows(table), (Rows { { "Bat", "2" }, { "Bee", "1" }, { "Cat", "1" }, { "Eel", "1" } }));

    // A prefix comes first, then the blank, then the letters; letter case is folded.
    StatTable order = tableOf(
        { "Name", "Times" }, { { "bats", "1" }, { "Bat Wing", "1" }, { "BAT", "1" }, { "b", "1" } });
    // "b" is a prefix of the rest, so it comes first. "BAT" comes before "Bat Wing" because it
    // ends there, and "Bat Wing" comes before "bats" because the blank sorts below letters.
    EXPECT_EQ(names(order), (std::vector<std::string> { "b", "BAT", "Bat Wing", "bats" }));
    EXPECT_TRUE(order.isOrdered());
}

TEST(StatTable, LookupRules)
{
    StatTable table = tableOf({ "Action", "Times" }, { { "Sit", "1" }, { "Stand", "1" } });
    EXPECT_EQ(FindRow(table, "SIT"), 1);
    EXPECT_EQ(FindRow(table, "stand"), 2);
    // Trailing blanks take part in the comparison.
    EXPECT_EQ(FindRow(table, "Sit "), 0) << "nothing is trimmed";
    // The header row is never found: a header text is an ordinary name.
    EXPECT_EQ(FindRow(table, "Action"), 0);
    // "Action" becomes a data row; the header cell is left unchanged.
    CountOne(table, "Action");
    EXPECT_EQ(names(table), (std::vector<std::string> { "Action", "Sit", "Stand" }));
    EXPECT_EQ(table.cell(0, 0), "Action");
}

// A writer reads and writes the cells of the row it found; rows that moved since are read where
// they are now.
TEST(StatTable, RowsAreReadWhereTheyAreAfterAMove)
{
    StatTable table = tableOf({ "Name", "Times" }, { { "Bat", "1" }, { "Cat", "2" } });
    ASSERT_EQ(FindRow(table, "cat"), 2);
    ASSERT_EQ(table.cell(2, 1), "2");
    // Ant sorts first, so Bat moves from row 2 to row 2's old place and Cat to row 3; the reads
    // follow the rows to where they now stand.
    CountOne(table, "Ant"); // placed first
    EXPECT_EQ(table.cell(2, 0), "Bat");
    EXPECT_EQ(table.cell(2, 1), "1");
    ASSERT_EQ(FindRow(table, "CAT"), 3);
    // The list gives, for each new row, the old row number, so the order becomes Cat, Bat, Ant.
    table.reorderRows({ 3, 2, 1 });
    EXPECT_EQ(table.cell(3, 0), "Ant");
    // Adds to row 3, column 1, taking Ant from 1 to 2 while the table is out of name order.
    AddToCell(table, 3, 1, 1, 1);
    EXPECT_EQ(dataRows(table), (Rows { { "Cat", "2" }, { "Bat", "1" }, { "Ant", "2" } }));
    // Out of key order, a new row is exchanged forward row by row.
    ASSERT_EQ(FindRow(table, "ant"), 3);
    CountOne(table, "Bee");
    // The test expects Cat, the first row above Bee, to end up last, while Ant stays in row 3 and
    // is still found there.
    EXPECT_EQ(dataRows(table), (Rows { { "Bee", "1" }, { "Bat", "1" }, { "Ant", "2" }, { "Cat", "2" } }));
    EXPECT_EQ(FindRow(table, "ant"), 3);
    EXPECT_EQ(table.cell(3, 1), "2");
    // A name written anew in another spelling is found under it, and only under it.
    table.setCell(3, 0, "Ant");
    EXPECT_EQ(FindRow(table, "ANT"), 3);
    // After the first cell is rewritten, the row is found only under its new text, so the lookup
    // follows setCell.
    table.setCell(3, 0, "Emu");
    EXPECT_EQ(FindRow(table, "ant"), 0);
    EXPECT_EQ(FindRow(table, "emu"), 3);
}

// Many names looked up in turn, as a table's writers do, each found where it is.
TEST(StatTable, ManyNamesLookedUpInTurn)
{
    StatTable table("gYAttacks", { "Attack", "Misses", "Hits", "Max Damage" });
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i)
        names.push_back(std::string(1, char('A' + i % 26)) + std::string(std::size_t(i % 7), 'x') + std::to_string(i));
    for (int round = 0; round < 3; ++round) {
        for (const std::string &name : names)
            CountOne(table, name);
    }
    for (const std::string &name : names) {
        const int row = FindRow(table, name);
        ASSERT_GT(row, 0) << name;
        EXPECT_EQ(table.cell(row, 0), name);
        // Three rounds of CountOne per name give a count of "3".
        EXPECT_EQ(table.cell(row, 1), "3") << name;
    }
}

TEST(StatTable, EmptyNameUsesTheBlankRowUntilTheFirstEntry)
{
    StatTable table("gEvents", { "Event", "Times" });
    // The blank row left by construction answers to the empty name while the table has no rows.
    EXPECT_EQ(FindRow(table, ""), 1);
    CountOne(table, "");
    // Counting into the blank row does not make it an entry, so hasRows stays false.
    EXPECT_EQ(dataRows(table), (Rows { { "", "2" } }));
    EXPECT_FALSE(table.hasRows());
    // The first entry takes the row over with all its cells.
    CountOne(table, "Slain");
    // The first real entry overwrites the blank row, count included, so the earlier "2" becomes
    // "1".
    EXPECT_EQ(dataRows(table), (Rows { { "Slain", "1" } }));
    EXPECT_TRUE(table.hasRows());
    EXPECT_EQ(FindRow(table, ""), 0);
    CountOne(table, "");
    // Once the table has rows, the empty name is an ordinary name and gets a row of its own before
    // "Slain".
    EXPECT_EQ(dataRows(table), (Rows { { "", "1" }, { "Slain", "1" } }));
}

TEST(StatTable, VersionGrowsWithEveryChange)
{
    StatTable table("gEvents", { "Event", "Times" });
    auto v = table.version();
    CountOne(table, "A");
    EXPECT_GT(table.version(), v);
    v = table.version();
    CountOne(table, "A");
    EXPECT_GT(table.version(), v);
    v = table.version();
    EXPECT_EQ(FindRow(table, "A"), 1);
    // A lookup changes nothing, so the version stays the same; reset counts as a change.
    EXPECT_EQ(table.version(), v);
    table.reset();
    EXPECT_GT(table.version(), v);
}

TEST(StatTable, OutsideCellsAreEmptyAndIgnored)
{
    StatTable table = tableOf({ "Name", "Times" }, { { "A", "1" } });
    // Rows past the end, columns past the last and negative indices are ignored on write and read
    // as empty.
    table.setCell(5, 0, "x");
    table.setCell(1, 2, "x");
    table.setCell(-1, 0, "x");
    EXPECT_EQ(dataRows(table), (Rows { { "A", "1" } }));
    EXPECT_EQ(table.cell(1, 2), "");
    EXPECT_EQ(table.cell(2, 0), "");
    EXPECT_EQ(table.cell(1, -1), "");
}

// --- Row operations -------------------------------------------------------------------------

namespace {

// One table-driven case: the table is built from headers and the before rows, operation runs on
// it, and the data rows must equal after, with hasRows true.
struct OperationCase
{
    const char *label;
    std::vector<std::string> headers;
    Rows before;
    std::function<void(StatTable &)> operation;
    Rows after;
};

const std::vector<std::string> Loot = { "Item", "Looted", "Bought", "Sold", "Dropped", "Zones" };
const std::vector<std::string> Attempts = { "Skill Attempt", "Failures", "Successes" };
const std::vector<std::string> Mobs = { "Name", "Killed by", "Killed", "Zones" };
const std::vector<std::string> Factions = { "Faction", "Decreases", "Increases", "Limit", "Zones" };
const std::vector<std::string> Skills = { "Skill", "Value", "Rank", "Max" };
const std::vector<std::string> Two = { "Event", "Times" };
const std::vector<std::string> Zones = { "Zone/Event", "Alias", "Entered" };

} // namespace

TEST(StatTable, RowOperations)
{
    const std::vector<OperationCase> cases = {
        { "AddCount new", Two, {}, [](StatTable &t) { AddCount(t, "A", 3); }, { { "A", "3" } } },
        { "AddCount found", Two, { { "A", "5" } }, [](StatTable &t) { AddCount(t, "a", 3); },
            { { "A", "8" } } },
        { "AddCount unknown", Two, { { "A", "?" } }, [](StatTable &t) { AddCount(t, "A", 1); },
            { { "A", "2" } } },
        { "CountOne new", Two, { { "B", "1" } }, [](StatTable &t) { CountOne(t, "A"); },
            { { "A", "1" }, { "B", "1" } } },
        { "AddCount3 new", Zones, {}, [](StatTable &t) { AddCount3(t, "Qeynos", 4); },
            { { "Qeynos", " ", "4" } } },
        { "CountOne3 found", Zones, { { "Qeynos", "North", "2" } },
            [](StatTable &t) { CountOne3(t, "QEYNOS"); }, { { "Qeynos", "North", "3" } } },
        { "CountOne3 text", Zones, { { "Qeynos", " ", "x" } }, [](StatTable &t) { CountOne3(t, "Qeynos"); },
            { { "Qeynos", " ", "2" } } },
        { "CountLooted new", Loot, {}, [](StatTable &t) { CountLooted(t, "Bone", "Qeynos"); },
            { { "Bone", "1", "0", "0", "?", "Qeynos" } } },
        { "CountLooted found keeps Dropped unknown", Loot, { { "Bone", "1", "0", "0", "?", "Qeynos" } },
            [](StatTable &t) { CountLooted(t, "bone", "Befallen"); },
            { { "Bone", "2", "0", "0", "?", "Qeynos, Befallen" } } },
        { "CountLooted unknown zone", Loot, {}, [](StatTable &t) { CountLooted(t, "Bone", "unknown"); },
            { { "Bone", "1", "0", "0", "?", "" } } },
        { "CountDropped new", Loot, {}, [](StatTable &t) { CountDropped(t, "Bone"); },
            { { "Bone", "0", "0", "0", "1", "" } } },
        { "CountDropped first drop", Loot, { { "Bone", "1", "0", "0", "?", "Qeynos" } },
            [](StatTable &t) { CountDropped(t, "Bone"); }, { { "Bone", "1", "0", "0", "1", "Qeynos" } } },
        { "AddLootCounts rewrites text counts", Loot, { { "Bone", "?", "x", "2", "abc", "" } },
            [](StatTable &t) { AddLootCounts(t, "Bone", "", 0, 0, 3, 0); },
            { { "Bone", "0", "0", "5", "abc", "" } } },
        { "AddLootCounts drop over text", Loot, { { "Bone", "1", "0", "0", "abc", "" } },
            [](StatTable &t) { AddLootCounts(t, "Bone", "", 0, 0, 0, 2); },
            { { "Bone", "1", "0", "0", "2", "" } } },
        { "AddLootCounts new with drop", Loot, {},
            [](StatTable &t) { AddLootCounts(t, "Bone", "Qeynos", 0, 2, 0, 3); },
            { { "Bone", "0", "2", "0", "3", "Qeynos" } } },
        { "SetRowText new", Two, {}, [](StatTable &t) { SetRowText(t, "A", "?"); }, { { "A", "?" } } },
        { "SetRowText keeps on ?", Two, { { "A", "7" } }, [](StatTable &t) { SetRowText(t, "A", "?"); },
            { { "A", "7" } } },
        { "SetRowText replaces", Two, { { "A", "7" } }, [](StatTable &t) { SetRowText(t, "A", "9"); },
            { { "A", "9" } } },
        { "SetRow2 partly", Zones, { { "Qeynos", "North", "2" } },
            [](StatTable &t) { SetRow2(t, "Qeynos", "?", "5"); }, { { "Qeynos", "North", "5" } } },
        { "SetRow3 new with Max", Skills, {},
            [](StatTable &t) { SetRow3(t, "Swimming", "12", "Feeble", "?"); },
            { { "Swimming", "12", "Feeble", "?" } } },
        { "SetRow3 found", Skills, { { "Swimming", "12", "Feeble", "?" } },
            [](StatTable &t) { SetRow3(t, "Swimming", "?", "Awful", "200"); },
            { { "Swimming", "12", "Awful", "200" } } },
        { "SetRowZones3 new", Mobs, {}, [](StatTable &t) { SetRowZones3(t, "a rat", "0", "3", "Qeynos"); },
            { { "a rat", "0", "3", "Qeynos" } } },
        { "SetRowZones3 found", Mobs, { { "a rat", "1", "3", "Qeynos" } },
            [](StatTable &t) { SetRowZones3(t, "A Rat", "?", "4", "qeynos"); },
            { { "a rat", "1", "4", "Qeynos" } } },
        { "SetRowZones4 found", Factions, { { "Guards", "1", "2", " ", "A" } },
            [](StatTable &t) { SetRowZones4(t, "Guards", "3", "?", "Max", "B"); },
            { { "Guards", "3", "2", "Max", "A, B" } } },
        { "SetRowZones4 new", Factions, {},
            [](StatTable &t) { SetRowZones4(t, "Guards", "?", "?", "Min", ""); },
            { { "Guards", "?", "?", "Min", "" } } },
        { "SetRowZones5 found", Loot, { { "Bone", "1", "2", "3", "?", "A" } },
            [](StatTable &t) { SetRowZones5(t, "Bone", "4", "?", "6", "7", "B"); },
            { { "Bone", "4", "2", "6", "7", "A, B" } } },
        { "SetRowZones5 new", Loot, {},
            [](StatTable &t) { SetRowZones5(t, "Bone", "1", "2", "3", "?", "A"); },
            { { "Bone", "1", "2", "3", "?", "A" } } },
        { "AttemptSucceeded new", Attempts, {}, [](StatTable &t) { AttemptSucceeded(t, "Pick Lock"); },
            { { "Pick Lock", "0", "1" } } },
        { "AttemptSucceeded unknown", Attempts, { { "Pick Lock", "1", "?" } },
            [](StatTable &t) { AttemptSucceeded(t, "Pick Lock"); }, { { "Pick Lock", "1", "2" } } },
        { "AttemptFailedKnown new", Attempts, {}, [](StatTable &t) { AttemptFailedKnown(t, "Sneak"); },
            { { "Sneak", "1", "0" } } },
        { "AttemptFailedUnknown new", Attempts, {},
            [](StatTable &t) { AttemptFailedUnknown(t, "Intimidation"); }, { { "Intimidation", "1", "?" } } },
        { "AttemptFailed unknown count", Attempts, { { "Intimidation", "?", "?" } },
            [](StatTable &t) { AttemptFailed(t, "intimidation", true); }, { { "Intimidation", "2", "?" } } },
        // Counts go up as reading the cell and writing the sum does, whatever the cell holds.
        { "CountOne carries", Two, { { "A", "1999" } }, [](StatTable &t) { CountOne(t, "A"); },
            { { "A", "2000" } } },
        { "CountOne adds a digit", Two, { { "A", "999999999" } }, [](StatTable &t) { CountOne(t, "A"); },
            { { "A", "1000000000" } } },
        { "CountOne past nine digits", Two, { { "A", "1000000000" } }, [](StatTable &t) { CountOne(t, "A"); },
            { { "A", "1000000001" } } },
        { "CountOne from zero", Two, { { "A", "0" } }, [](StatTable &t) { CountOne(t, "A"); }, { { "A", "1" } } },
        { "CountOne leading zero", Two, { { "A", "009" } }, [](StatTable &t) { CountOne(t, "A"); },
            { { "A", "10" } } },
        { "CountOne negative", Two, { { "A", "-1" } }, [](StatTable &t) { CountOne(t, "A"); }, { { "A", "0" } } },
        { "CountOne blank before", Two, { { "A", " 7" } }, [](StatTable &t) { CountOne(t, "A"); },
            { { "A", "8" } } },
        { "CountOne empty cell", Two, { { "A", "" } }, [](StatTable &t) { CountOne(t, "A"); }, { { "A", "2" } } },
        { "AddToRow found", Mobs, { { "a rat", "1", "3", "Qeynos" } },
            [](StatTable &t) {
                const std::string line = "A RAT!";
                // The name is a view of the first five bytes "A RAT" and is found case-folded as
                // "a rat". Only the counted column and the zone list change, Killed going from 3
                // to 4, and the template row is not used.
                AddToRow(t, std::string_view(line).substr(0, 5), 2, 1, 3, "Befallen",
                    { "unused", "0", "1", "Befallen" });
            },
            { { "a rat", "1", "4", "Qeynos, Befallen" } } },
        { "AddToRow new", Mobs, { { "a rat", "1", "3", "Qeynos" } },
            [](StatTable &t) {
                const std::string zone = "unknown";
                // NewZoneList("unknown") yields an empty list, and "an orc" sorts after "a rat",
                // so the new row comes second.
                AddToRow(t, "an orc", 2, 1, 3, zone, { "an orc", "0", "1", NewZoneList(zone) });
            },
            { { "a rat", "1", "3", "Qeynos" }, { "an orc", "0", "1", "" } } },
    };
    for (const OperationCase &c : cases) {
        StatTable table = tableOf(c.headers, c.before);
        c.operation(table);
        EXPECT_EQ(dataRows(table), c.after) << c.label;
        // Every operation must leave hasRows set, even one that only rewrites a row made from
        // literal cells.
        EXPECT_TRUE(table.hasRows()) << c.label;
    }
}

TEST(StatTable, SkillsWithoutMaxColumn)
{
    StatTables tables;
    // With false the skills table has no fourth column. SetRow3 drops the Max value there, and "?"
    // for the rank keeps "Feeble".
    ResetTables(tables, false);
    StatTable &skills = tables[TableId::gSkills];
    SetRow3(skills, "Swimming", "12", "Feeble", "?");
    SetRow3(skills, "Swimming", "13", "?", "200");
    EXPECT_EQ(dataRows(skills), (Rows { { "Swimming", "13", "Feeble" } }));
}

TEST(StatTable, MergeZone)
{
    const std::string six = "A, B, C, D, E, F";
    const struct
    {
        const char *label;
        std::string list;
        std::string zone;
        std::string merged;
    } cases[] = {
        { "into empty", "", "B", "B" },
        { "appended", "A", "B", "A, B" },
        { "seventh marks", six, "G", "* " + six },
        { "marked list grows", "* " + six, "G", "* " + six + ", G" },
        { "after lone marker", "* ", "H", "* H" },
        { "empty zone", "A", "", "A" },
        { "unknown", "A", "unknown", "A" },
        { "Unknown is a zone", "A", "Unknown", "A, Unknown" },
        { "present in other case", "Qeynos, Befallen", "BEFALLEN", "Qeynos, Befallen" },
        { "part of a listed name", "North Qeynos", "Qeynos", "North Qeynos" },
        { "fifth and sixth", "A, B, C, D, E", "F", six },
        { "quoted part of the list is not searched", "A 'B", "B", "A 'B, B" },
        { "zone with apostrophe searches all", "Bob's Place, A 'B", "A 'B", "Bob's Place, A 'B" },
        { "right before a quoted part", "Ab 'x", "Ab", "Ab 'x" },
        { "its blank starts the quoted part", "Ab 'x", "Ab ", "Ab 'x, Ab " },
        { "as written only in the quoted part", "C 'B, b", "B", "C 'B, b, B" },
    };
    for (const auto &c : cases) {
        // The four ways of merging must agree on every case. NewZoneList is checked only where the
        // list starts empty.
        EXPECT_EQ(MergeZone(c.list, c.zone), c.merged) << c.label;
        std::string list = c.list;
        MergeZoneInto(list, c.zone);
        EXPECT_EQ(list, c.merged) << c.label;
        if (c.list.empty()) {
            EXPECT_EQ(NewZoneList(c.zone), c.merged) << c.label;
        }
        StatTable table = tableOf(Mobs, { { "a rat", "1", "3", c.list } });
        MergeZoneInCell(table, 1, 3, c.zone);
        EXPECT_EQ(table.cell(1, 3), c.merged) << c.label;
    }
}

TEST(StatTable, ListCount)
{
    const struct
    {
        // The cases show that items are split at ", " only: "A,B" is one item, and the "* " marker
        // is not counted.
        std::string list;
        int count;
    } cases[] = {
        { "", 0 },
        { "A", 1 },
        { "A, B", 2 },
        { "* A, B", 2 },
        { "* ", 1 },
        { "A,B", 1 },
        { "A, B, C, D, E, F, G", 7 },
        { "A, B 'x, C", 2 },
        { ", ", 2 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ListCount(c.list), c.count) << c.list;
}

// --- The fast table against the plain procedures ----------------------------------------------

namespace {

// Short names over a few letters in both cases, a blank, bytes on either side of the letters and
// high bytes, so that prefixes, case variants and equal folds come often. Byte 254 only without
// sorts: the plain sort would cut such a name apart at it.
std::string randomName(std::mt19937 &random, bool withSeparator)
{
    static const std::string letters = std::string("abAB ~[") + char(0xE9);
    // Byte 0xFE is added only for runs without sorts.
    const std::string alphabet = withSeparator ? letters + char(0xFE) : letters;
    std::uniform_int_distribution<int> length(0, 4);
    std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
    std::string name;
    for (int i = length(random); i > 0; --i)
        name += alphabet[letter(random)];
    return name;
}

std::string randomCount(std::mt19937 &random)
{
    // Numbers, a negative, "?", a word and an empty text, so counters meet every kind of cell.
    static const std::vector<std::string> counts = { "0", "1", "7", "-3", "?", "x", "", "12" };
    return counts[std::uniform_int_distribution<std::size_t>(0, counts.size() - 1)(random)];
}

// Row counts include the header, and row 0 is compared too, so a header change would also show.
void compareTables(const StatTable &fast, const literal::Table &plain, const std::string &where)
{
    ASSERT_EQ(fast.rowCount(), int(plain.rows.size())) << where;
    ASSERT_EQ(fast.hasRows(), plain.hasRows) << where;
    for (int r = 0; r < fast.rowCount(); ++r)
        ASSERT_EQ(fast.rowCells(r), plain.rows[std::size_t(r)]) << where << " row " << r;
}

// How many steps ended with the fast table ordered and how many with it unordered.
struct PathCount
{
    int ordered = 0;
    int exchanging = 0;
};

// The seed makes each run repeatable. The where text records seed, step and operation, so a
// failure names the exact step to replay. Each step draws a number from 0 to 99 that picks the
// operation by range: 45 for CountOne, then lookups, appends, respellings, cell writes,
// placements, rare resets and row-flag clears, SetLastRowCell and, in sorted runs, 4 for sorts.
// The rest go to AddCount.
void runRandomOperations(unsigned seed, int steps, bool withSorts, PathCount &paths)
{
    std::mt19937 random(seed);
    const std::vector<std::string> headers = { "Name", "Times", "Other" };
    StatTable fast("gTest", headers);
    literal::Table plain(headers);
    std::uniform_int_distribution<int> pick(0, 99);
    for (int step = 0; step < steps; ++step) {
        const int what = pick(random);
        // The name is drawn before the operation, so every operation uses up the same random
        // numbers on both paths.
        const std::string name = randomName(random, !withSorts);
        std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step) + " op ";
        if (what < 45) {
            where += "CountOne";
            CountOne(fast, name);
            plain.addCount(name, 1);
        } else if (what < 55) {
            where += "FindRow";
            ASSERT_EQ(FindRow(fast, name), plain.findRow(name)) << where;
        } else if (what < 63) {
            // A writer that appends without looking the name up first.
            where += "AppendRow";
            const std::vector<std::string> cells = { name, randomCount(random) };
            AppendRow(fast, cells);
            plain.appendRow(cells);
        } else if (what < 73) {
            // A writer that respells the first cell of a found row: mostly a case variant, as the
            // faction rule does, sometimes another name.
            const int rows = fast.rowCount() - 1;
            const int row = std::uniform_int_distribution<int>(1, rows)(random);
            std::string spelling = plain.rows[std::size_t(row)][0];
            // About 60 in 100 respellings only change letter case; the rest write another name.
            if (pick(random) < 60) {
                for (char &c : spelling)
                    c = pick(random) < 50 ? platform::lowerChar(c) : platform::upperChar(c);
            } else {
                spelling = name;
            }
            where += "respell row " + std::to_string(row) + " to '" + spelling + "'";
            fast.setCell(row, 0, spelling);
            plain.rows[std::size_t(row)][0] = spelling;
        } else if (what < 80) {
            where += "setCell";
            const int row = std::uniform_int_distribution<int>(1, fast.rowCount() - 1)(random);
            const std::string value = randomCount(random);
            // Column 2 is no name or count column, so writes there must not move rows.
            fast.setCell(row, 2, value);
            plain.rows[std::size_t(row)][2] = value;
        } else if (what < 86) {
            where += "PlaceRow";
            PlaceRow(fast, name);
            plain.placeRow(name);
        } else if (what < 87) {
            where += "reset";
            fast.reset();
            plain.reset();
        } else if (what < 88) {
            // A writer that hands a cleared row flag: the next entry goes into the last row.
            where += "setHasRows(false)";
            fast.setHasRows(false);
            // Both sides clear the flag, so the next entry must take over the last row in both.
            plain.hasRows = false;
        } else if (what < 90) {
            where += "SetLastRowCell";
            SetLastRowCell(fast, 1, name);
            plain.setLastRowCell(1, name);
        } else if (withSorts && what < 94) {
            // Mode is drawn from 0 to 6 and handed unchanged to both sorts.
            const int mode = std::uniform_int_distribution<int>(0, 6)(random);
            where += "sort " + std::to_string(mode);
            SortTable(fast, mode);
            plain.sort(mode);
        } else {
            where += "AddCount";
            // Amounts from -2 to 5 include zero and negatives.
            const int n = std::uniform_int_distribution<int>(-2, 5)(random);
            AddCount(fast, name, n);
            plain.addCount(name, n);
        }
        // Counted before comparing, so the tally covers every step that was checked.
        ++(fast.isOrdered() ? paths.ordered : paths.exchanging);
        compareTables(fast, plain, where);
        // An assertion in compareTables stops only that function; this stops the run at the first
        // mismatch so later steps do not repeat it.
        if (testing::Test::HasFatalFailure())
            return;
    }
}

} // namespace

TEST(StatTable, MatchesThePlainProceduresOnRandomOperations)
{
    PathCount paths;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        // Even seeds run with sorts and odd seeds without, giving 40 runs of 1500 steps, 60000 in
        // all.
        runRandomOperations(seed, 1500, seed % 2 == 0, paths);
        if (HasFatalFailure())
            return;
    }
    // Both ways of placing rows must have been compared at length.
    EXPECT_GT(paths.ordered, 10000);
    EXPECT_GT(paths.exchanging, 10000);
}

TEST(StatTable, RespelledNamesKeepTheProceduresOrder)
{
    const std::vector<std::string> headers = { "Faction", "Decreases", "Increases", "Limit", "Zones" };
    const Rows start = { { "ClanRunnyeye", "1", "0", " ", "" }, { "Guards of Qeynos", "0", "1", " ", "" },
        { "Antonius", "0", "1", " ", "" } };
    const struct
    {
        const char *label;
        int row;
        std::string spelling;
        // What isOrdered is expected to say right after the respelling.
        bool staysOrdered;
    } cases[] = {
        { "case only", 2, "CLANRUNNYEYE", true },
        { "blanks put back, same place", 2, "Clan Runnyeye", true },
        { "moves past a neighbour", 2, "Zealots", false },
        { "equal to a neighbour", 3, "antonius", false },
    };
    for (const auto &c : cases) {
        StatTable fast("gFactions", headers);
        literal::Table plain(headers);
        for (const auto &row : start) {
            // Both tables receive the rows in the same order by appending, with no lookup.
            fast.appendRow(row);
            plain.appendRow(row);
        }
        fast.setCell(c.row, 0, c.spelling);
        plain.rows[std::size_t(c.row)][0] = c.spelling;
        // Respellings that keep the row's place relative to its neighbours keep the fast table
        // ordered; one that passes a neighbour or equals one does not.
        EXPECT_EQ(fast.isOrdered(), c.staysOrdered) << c.label;
        // The names include both spellings of ClanRunnyeye, so some writes hit respelled rows and
        // others must make new ones.
        for (const std::string name : { "Bloodsabers", "Karana", "Zz", "ClanRunnyeye", "Clan Runnyeye" }) {
            SetRowZones4(fast, name, "1", "?", " ", "Qeynos");
            // The plain side mirrors SetRowZones4: "?" leaves Increases alone, the other cells are
            // written, and the zone is merged. A name that is not found is appended with the given
            // cells, and the fast table must place every row where the plain one does.
            if (const int r = plain.findRow(name)) {
                std::vector<std::string> &row = plain.rows[std::size_t(r)];
                row[1] = "1";
                row[3] = " ";
                row[4] = MergeZone(row[4], "Qeynos");
            } else {
                plain.appendRow({ name, "1", "?", " ", "Qeynos" });
            }
            compareTables(fast, plain, std::string(c.label) + " adding " + name);
        }
    }
}
