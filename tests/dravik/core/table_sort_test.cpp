/*
 * Checks the table sorter: the seven-digit sort key, the rank of a consider text, the order each
 * sort mode gives, and the value mode each table uses in SortAllTables. Tables are built and read
 * back through the fixture helpers, so row 0 is always the header row and only rows 1 on are
 * compared. The last test runs SortTable side by side with literal::Table's sort on random tables,
 * applying several modes in a row to the same rows, and requires the same data rows after every
 * step.
 */
#include "dravik/core/table_ops.h"
#include "dravik/core/table_sort.h"
#include "literal_table.h"
#include "table_fixture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace dravik;

using table_fixture::dataRows;
using table_fixture::names;
using table_fixture::Rows;
using table_fixture::tableOf;

// The key is the value clamped to -1000000..1000000 and shifted up by 1000000, in seven digits: 42
// gives 1000042 and -999999 gives 0000001, while -5000000 and 7000000 land on the two ends.
TEST(TableSort, SortKey)
{
    const struct
    {
        std::int64_t value;
        const char *key;
    } cases[] = {
        { -5000000, "0000000" },
        { -1000000, "0000000" },
        { -999999, "0000001" },
        { -1, "0999999" },
        { 0, "1000000" },
        { 42, "1000042" },
        { 999999, "1999999" },
        { 1000000, "2000000" },
        { 7000000, "2000000" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(SortKey(c.value), c.key) << c.value;
}

// Only the nine exact words rank, 1 for "ready to attack" up to 9 for "ally", in any letter case.
// A trailing blank, an empty text or another word ranks 0.
TEST(TableSort, ConsiderRank)
{
    const struct
    {
        const char *text;
        int rank;
    } cases[] = {
        { "ready to attack", 1 },
        { "threateningly", 2 },
        { "dubiously", 3 },
        { "apprehensively", 4 },
        { "indifferently", 5 },
        { "amiably", 6 },
        { "kindly", 7 },
        { "warmly", 8 },
        { "ally", 9 },
        { "ALLY", 9 },
        { "Ready To Attack", 1 },
        { "ally ", 0 },
        { "", 0 },
        { "scowls", 0 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ConsiderRank(c.text), c.rank) << c.text;
}

// A table with no appended rows still has one data row of empty cells, so rowCount is 2. No mode
// from 0 to 6 may move the header row, on an empty or a filled table.
TEST(TableSort, EmptyTableAndHeadersStay)
{
    for (int mode = 0; mode <= 6; ++mode) {
        StatTable table("gEvents", { "Event", "Times" });
        SortTable(table, mode);
        EXPECT_EQ(table.rowCount(), 2);
        EXPECT_EQ(table.rowCells(0), (std::vector<std::string> { "Event", "Times" }));
        EXPECT_EQ(table.rowCells(1), (std::vector<std::string> { "", "" }));

        StatTable filled = tableOf({ "Event", "Times" }, { { "B", "1" }, { "A", "2" } });
        SortTable(filled, mode);
        EXPECT_EQ(filled.rowCells(0), (std::vector<std::string> { "Event", "Times" })) << mode;
    }
}

// Mode 1 orders by value from high to low, and equal values fall back to the text from high to
// low, so B (3) comes before A (3). Mode 0 orders by text from low to high.
TEST(TableSort, ByValueThenByText)
{
    StatTable table = tableOf({ "Event", "Times" }, { { "A", "3" }, { "B", "3" }, { "C", "5" } });
    SortTable(table, 1);
    EXPECT_EQ(names(table), (std::vector<std::string> { "C", "B", "A" }));
    SortTable(table, 0);
    EXPECT_EQ(names(table), (std::vector<std::string> { "A", "B", "C" }));
}

// Letter case does not count ("ant" comes first), and a longer name comes before a name that is
// its prefix: "Bat Wing" and "Bats" both come before "Bat".
TEST(TableSort, NamesBeforeTheirPrefixes)
{
    StatTable table = tableOf(
        { "Name", "Times" }, { { "Bat", "1" }, { "Bats", "1" }, { "Bat Wing", "1" }, { "ant", "1" } });
    SortTable(table, 0);
    EXPECT_EQ(names(table), (std::vector<std::string> { "ant", "Bat Wing", "Bats", "Bat" }));
}

// "?" and "abc" both sort as 0, so D and B sit between C (5) and A (-2), in descending text order.
TEST(TableSort, UnknownCountsAsZero)
{
    StatTable skills = tableOf(
        { "Skill", "Value", "Rank" }, { { "A", "-2" }, { "B", "?" }, { "C", "5" }, { "D", "abc" } });
    SortTable(skills, 1);
    EXPECT_EQ(names(skills), (std::vector<std::string> { "C", "D", "B", "A" }));
}

TEST(TableSort, ModesFollowTheColumns)
{
    // Six columns: mode 4 sums three counts.
    StatTable loot = tableOf({ "Item", "Looted", "Bought", "Sold", "Dropped", "Zones" },
        { { "A", "1", "1", "9", "0", "" }, { "B", "3", "3", "0", "0", "" } });
    // Mode 4 sums three counts: A's 1+1+9 = 11 beats B's 3+3+0 = 6, though B leads in the first
    // two columns.
    SortTable(loot, 4);
    EXPECT_EQ(names(loot), (std::vector<std::string> { "A", "B" }));
    // Two columns: modes 2 to 5 sort by column 1.
    StatTable two = tableOf({ "Event", "Times" }, { { "A", "1" }, { "B", "2" } });
    // A table too narrow for a mode's columns falls back to column 1, so mode 3 sorts by Times: B
    // (2) before A (1).
    SortTable(two, 3);
    EXPECT_EQ(names(two), (std::vector<std::string> { "B", "A" }));
    // Considers: allies first, unranked words last.
    StatTable cons = tableOf({ "NPC", "Considers you", "Zone" },
        { { "a", "scowls", "" }, { "b", "ALLY", "" }, { "c", "ready to attack", "" },
            { "d", "kindly", "" } });
    // Mode 6 ranks column 1 with ConsiderRank: ally 9, kindly 7, ready to attack 1, scowls 0.
    SortTable(cons, 6);
    EXPECT_EQ(names(cons), (std::vector<std::string> { "b", "d", "c", "a" }));
    // Differences: mode 3 is column 2 minus column 1.
    StatTable mobs = tableOf(
        { "Name", "Killed by", "Killed", "Zones" }, { { "a", "0", "3", "" }, { "b", "5", "4", "" } });
    // a gives 3 - 0 = 3 and b gives 4 - 5 = -1, so a comes first.
    SortTable(mobs, 3);
    EXPECT_EQ(names(mobs), (std::vector<std::string> { "a", "b" }));
}

// Every value of 1000000 or more gets key 2000000, so A, B and D tie and their names decide, from
// high to low: D, B, A, then C with 5.
TEST(TableSort, HugeValuesShareTheirKey)
{
    StatTable table = tableOf(
        { "Event", "Times" }, { { "A", "1000000" }, { "B", "99999999" }, { "C", "5" }, { "D", "2000000" } });
    SortTable(table, 1);
    EXPECT_EQ(names(table), (std::vector<std::string> { "D", "B", "A", "C" }));
}

// Sorting may only reorder rows. Both row lists are sorted before comparing, so the test checks
// that every cell comes back unchanged, whatever the mode.
TEST(TableSort, CellsComeBackWhole)
{
    const std::string longZones = std::string(3000, 'z') + ", " + std::string(500, 'y');
    // Byte 254 placed inside cells, where a sorter that joins cells with that byte would split
    // them wrongly.
    const std::string separator(1, char(254));
    // A blank and an apostrophe, a very long zone list, and the separator byte inside a cell.
    const Rows rows = { { "Bob 'x", "2", "1", longZones },
        { "Al" + separator + "x", "1", "5", "A" + separator }, { "Cy", "?", "?", "" } };
    for (int mode = 0; mode <= 6; ++mode) {
        StatTable table = tableOf({ "Name", "Killed by", "Killed", "Zones" }, rows);
        SortTable(table, mode);
        Rows sorted = dataRows(table);
        std::sort(sorted.begin(), sorted.end());
        Rows expected = rows;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted, expected) << mode;
    }
}

// One expected value mode for each of the TableCount tables, indexed by TableId.
TEST(TableSort, SortAllTablesUsesEachValueMode)
{
    const int modes[] = { 1, 3, 2, 3, 6, 3, 4, 4, 1, 3, 3, 1, 1, 1, 1, 1 };
    for (int i = 0; i < TableCount; ++i)
        EXPECT_EQ(ValueSortMode(TableId(i)), modes[i]);

    StatTables tables;
    // StatTables starts every table with its own headers, so appended rows fill the known columns.
    StatTable &guild = tables[TableId::gGuild];
    AppendRow(guild, { "Ann", "10", "Cleric", "Member", "" });
    AppendRow(guild, { "Bob", "60", "Warrior", "Leader", "" });
    StatTable &loot = tables[TableId::gLoot];
    AppendRow(loot, { "Bone", "1", "0", "5", "0", "" });
    AppendRow(loot, { "Axe", "4", "0", "0", "9", "" });
    // true sorts each table by its value mode. Guild by level gives Bob (60) before Ann (10). Loot
    // sums the first three counts, so Bone's 1+0+5 = 6 beats Axe's 4+0+0 = 4, though Axe's last
    // count is 9.
    SortAllTables(tables, true);
    EXPECT_EQ(names(guild), (std::vector<std::string> { "Bob", "Ann" }));
    EXPECT_EQ(names(loot), (std::vector<std::string> { "Bone", "Axe" }));
    // false sorts every table by name, from low to high.
    SortAllTables(tables, false);
    EXPECT_EQ(names(guild), (std::vector<std::string> { "Ann", "Bob" }));
    EXPECT_EQ(names(loot), (std::vector<std::string> { "Axe", "Bone" }));
}

namespace {

// Gives 0 to maxLength characters drawn from alphabet, which must not be empty because the draw's
// upper bound is alphabet.size() - 1.
std::string randomText(std::mt19937 &random, const std::string &alphabet, int maxLength)
{
    std::uniform_int_distribution<int> length(0, maxLength);
    std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
    std::string text;
    for (int i = length(random); i > 0; --i)
        text += alphabet[letter(random)];
    return text;
}

// Three times in ten it returns one of the edge texts (unknown marks, the clamp bounds, the int
// limits, consider words), otherwise a small number from -4 to 4, so equal keys occur often.
std::string randomValue(std::mt19937 &random)
{
    static const std::vector<std::string> special
        = { "?", "", "abc", "1000000", "-1000000", "2147483647", "-2147483648", "ALLY", "kindly", "amiably" };
    std::uniform_int_distribution<int> pick(0, 9);
    if (pick(random) < 3)
        return special[std::uniform_int_distribution<std::size_t>(0, special.size() - 1)(random)];
    return std::to_string(std::uniform_int_distribution<int>(-4, 4)(random));
}

} // namespace

// The fixed seed makes every round repeat exactly, so a failure message's round and mode point at
// one table.
TEST(TableSort, MatchesSortedLinesOnRandomTables)
{
    // No byte 254 in the cells here: with it the plain line split cuts cells apart.
    const std::string alphabet = std::string("aAbB '~[{") + char(0xE9) + char(0xFF);
    std::mt19937 random(2024);
    for (int round = 0; round < 400; ++round) {
        // Cycles through 2 to 6 columns, so every mode meets both narrow tables that need its
        // column fallback and wide ones.
        const int columns = 2 + round % 5;
        std::vector<std::string> headers;
        for (int c = 0; c < columns; ++c)
            headers.push_back("H" + std::to_string(c));
        StatTable fast("gTest", headers);
        literal::Table plain(headers);
        const int rows = std::uniform_int_distribution<int>(0, 40)(random);
        for (int r = 0; r < rows; ++r) {
            std::vector<std::string> cells = { randomText(random, alphabet, 4) };
            for (int c = 1; c < columns; ++c)
                cells.push_back(random() % 2 ? randomValue(random) : randomText(random, alphabet, 3));
            // Duplicate names too: the lines then differ only in later cells.
            fast.appendRow(cells);
            plain.appendRow(cells);
        }
        // The sorts build on each other: each mode starts from the order the last one left, so an
        // unstable tie break shows up as a mismatch.
        for (int step = 0; step < 4; ++step) {
            const int mode = std::uniform_int_distribution<int>(0, 6)(random);
            SortTable(fast, mode);
            plain.sort(mode);
            // plain.rows holds the header at index 0, so it is skipped to line up with dataRows.
            ASSERT_EQ(dataRows(fast), Rows(plain.rows.begin() + 1, plain.rows.end()))
                << "round " << round << " mode " << mode;
        }
    }
}
