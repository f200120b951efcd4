#include "dravik/core/summary_record_writer.h"

#include "dravik/core/summary_records.h"
#include "dravik/core/table_ops.h"
#include "dravik/core/text_helpers.h"

#include "process_run_fixture.h"
#include "table_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace dravik::testing {
namespace {

using table_fixture::Rows;

// Joins the KESTRUM_TEST_DATA root, defined for the build, with the records folder; every input
// and golden file of these tests lives there.
std::string goldenPath(const std::string &name)
{
    return std::string(KESTRUM_TEST_DATA) + "/dravik/records/" + name;
}

// Compares with a golden file; KESTRUM_REGENERATE_GOLDEN=1 in the environment rewrites it instead.
void expectGolden(const std::string &name, const std::string &actual)
{
    // Only the presence of the variable is checked, so any value rewrites the file, and the test
    // then returns without comparing anything.
    if (std::getenv("KESTRUM_REGENERATE_GOLDEN")) {
        testing_support::writeFile(goldenPath(name), actual);
        return;
    }
    EXPECT_EQ(actual, testing_support::readFile(goldenPath(name))) << name;
}

// Stands in for the line rules that read back the plain lines of the block: the game's skill line
// and bound line.
bool skillAndBoundLines(RunState &run)
{
    const std::string better = "You have become better at ";
    // rfind from position 0 can only match at the start, so this is a starts-with test. Example:
    // "You have become better at Forage! (12)" gives skill Forage and value 12.
    if (run.LineText.rfind(better, 0) == 0) {
        // The last "! (" ends the skill name; if it is missing or lies inside the fixed prefix
        // there is no name, and the line is left untaken.
        const std::size_t bang = run.LineText.rfind("! (");
        if (bang == std::string::npos || bang < better.size())
            return false;
        const std::string skill(run.LineText.substr(better.size(), bang - better.size()));
        std::string value(run.LineText.substr(bang + 3));
        // The closing parenthesis is dropped only when present, so a line cut before it still
        // keeps its value text.
        if (!value.empty() && value.back() == ')')
            value.pop_back();
        SetRow3(run.tables[TableId::gSkills], skill, NumberOrUnknown(value), SkillRank(value), "?");
        return true;
    }
    const std::string bound = "You are currently bound in: ";
    if (run.LineText.rfind(bound, 0) == 0) {
        // Everything after the prefix becomes the bound zone, untrimmed.
        run.facts.BoundZone = run.LineText.substr(bound.size());
        return true;
    }
    return false;
}

// Only the summary record block and the first line rules take lines; the other named blocks are
// given takeNothing, so the runs exercise just the writer and these two readers.
const RuleBlockTable RecordsAndStandIns = { {
    { "summary records", &SummaryRecordBlock },
    { "who lists", &takeNothing },
    { "line rules I", &skillAndBoundLines },
    { "line rules II", &takeNothing },
} };

class RecordWriter : public ProcessRunTest
{
protected:
    // Every test of this fixture runs with xReports off.
    RecordWriter() { options.xReports = false; }

    // Writes the text as the character's log, runs one process pass in the given mode with the
    // blocks above and returns the log as rewritten; feeding the result back in is how the tests
    // check stability.
    std::string shrink(ProcessMode mode, const std::string &log)
    {
        options.mode = mode;
        writeLog("eqlog_Bob_tunare.txt", log);
        process(&RecordsAndStandIns);
        return readLog("eqlog_Bob_tunare.txt");
    }
};

TEST_F(RecordWriter, SmallestWritesTheWholeBlock)
{
    const std::string input = testing_support::readFile(goldenPath("input.txt"));
    const std::string once = shrink(ProcessMode::Smallest, input);
    expectGolden("smallest.txt", once);
    // The raw lines after the old End of File went to the backup.
    EXPECT_EQ(readLog("OLDLOG_eqlog_Bob_tunare.txt"), input);

    // What a Smallest run writes it reads back to the same tables, so it writes it again.
    const Rows skills = table_fixture::dataRows(tables[TableId::gSkills]);
    EXPECT_EQ(shrink(ProcessMode::Smallest, once), once);
    // The skills after the second pass must equal those after the first, so reading the written
    // records back neither loses nor doubles a skill.
    EXPECT_EQ(table_fixture::dataRows(tables[TableId::gSkills]), skills);
}

TEST_F(RecordWriter, CompatibleCopiesTheRecordsBackAndAddsTheCharacterBlock)
{
    const std::string input = testing_support::readFile(goldenPath("input.txt"));
    const std::string once = shrink(ProcessMode::Compatible, input);
    expectGolden("compatible.txt", once);
    // Compatible keeps the records in the log, which raises this warning.
    EXPECT_TRUE(hasStatus("WARNING: Some log data may not be compatible with other log parsers!"));

    // Each Compatible run leaves one more character block; the tables stay the same.
    StatTables first = tables;
    const std::string twice = shrink(ProcessMode::Compatible, once);
    // Only growth is checked on the second pass, since the added character block makes the text
    // differ from the first.
    EXPECT_GT(twice.size(), once.size());
    // Every table is compared by index, not just skills, so no record kind may be lost or doubled
    // by a second pass.
    for (int t = 0; t < TableCount; ++t)
        EXPECT_EQ(table_fixture::dataRows(tables.at(t)), table_fixture::dataRows(first.at(t))) << t;
}

TEST_F(RecordWriter, ReadOnlyRunReadsTheRecordsAndWritesNothing)
{
    const std::string input = testing_support::readFile(goldenPath("input.txt"));
    // A Smallest pass first leaves a shrunk log whose records the ReadOnly pass below must read.
    shrink(ProcessMode::Smallest, input);
    StatTables shrunk = tables;
    const CharacterFacts facts0 = facts;
    // The fixture's files before the ReadOnly pass; they must compare equal afterwards, so that
    // pass changed none of them.
    const auto before = snapshot();

    options.mode = ProcessMode::ReadOnly;
    process(&RecordsAndStandIns);

    EXPECT_EQ(snapshot(), before);
    for (int t = 0; t < TableCount; ++t)
        EXPECT_EQ(table_fixture::dataRows(tables.at(t)), table_fixture::dataRows(shrunk.at(t))) << t;
    // Name and bound zone must be restored from the records of the shrunk log.
    EXPECT_EQ(facts.eName, "Bob Stonefist");
    EXPECT_EQ(facts.eClass, facts0.eClass);
    EXPECT_EQ(facts.eBound, "Kaladim");
    EXPECT_EQ(facts.eAsOf, facts0.eAsOf);
}

// One row written as its record and read back into empty tables. Rows that come back as they were
// are the rule; the rest are the losses of the record format, each named.
TEST(RecordRoundTrip, RowsComeBackButForTheNamedLosses)
{
    // One case: the table, the row written into it and, for a lossy case, the row expected back.
    struct Case
    {
        const char *name;
        TableId table;
        std::vector<std::string> row;
        std::vector<std::string> readBack; // empty: the row comes back as it was
    };
    const Case cases[] = {
        { "attempts", TableId::gAttempts, { "Forage", "3", "?" }, {} },
        { "zone with alias", TableId::gZones, { "Qeynos Hills", "qh", "4" }, {} },
        { "zone without alias", TableId::gZones, { "Qeynos Hills", " ", "4" }, {} },
        { "faction", TableId::gFactions, { "Guards", "2", "17", "Max", "* A, B, C, D, E, F, G" }, {} },
        { "faction with a blank limit", TableId::gFactions, { "Gnolls", "1", "0", " ", "" }, {} },
        { "consider", TableId::gCons, { "a guard", "scowls at you", "North Qeynos" }, {} },
        { "mob", TableId::gMobs, { "a gnoll", "1", "12", "Qeynos Hills, Blackburrow" }, {} },
        { "vendor", TableId::gVendors, { "Tubal", "3", "1", "North Qeynos" }, {} },
        { "loot", TableId::gLoot, { "Rusty Axe", "9", "1", "2", "?", "Qeynos Hills" }, {} },
        { "item effect", TableId::gFocus, { "Haste", "7" }, {} },
        { "your attack", TableId::gYAttacks, { "slash", "4", "20", "31" }, {} },
        { "mob's attack", TableId::gMAttacks, { "bite", "1", "2", "3" }, {} },
        { "spell", TableId::gSpells, { "Root", "5", "2" }, {} },
        { "spell result", TableId::gResults, { "resisted", "2" }, {} },
        { "action", TableId::gActions, { "sat down", "8" }, {} },
        { "event", TableId::gEvents, { "died", "1" }, {} },

        { "loss: a name holding \" (\" is cut there, the rest shifts into the numbers", TableId::gYAttacks,
            { "kick (Flying Kick)", "4", "20", "31" }, { "kick", "?", "20", "31" } },
        { "loss: a name holding \"// \" loses the rest to the zone part", TableId::gEvents,
            { "http:// x", "1" }, { "http:", "?" } },
        { "loss: a name beginning with an apostrophe is not read", TableId::gActions, { "'ello", "3" },
            { "", "" } },
        { "loss: the money rows of the loot are not read", TableId::gLoot,
            { "$Platinum", "3", "0", "0", "?", "" }, { "", "", "", "", "", "" } },
        { "loss: blanks around a considering NPC's name", TableId::gCons, { " a guard ", "glowers", "x" },
            { "a guard", "glowers", "x" } },
        { "loss: a count that is no decimal number becomes \"?\"", TableId::gFocus, { "Haste", "7a" },
            { "Haste", "?" } },
        { "loss: a record body is read up to 255 characters", TableId::gMobs,
            { "orc", "0", "1", std::string(260, 'z') }, { "orc", "0", "1", std::string(255 - 19, 'z') } },
        { "loss: an empty Bought and Sold read as 0", TableId::gLoot, { "Axe", "1", "", "", "", "" },
            { "Axe", "1", "0", "0", "?", "" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StatTables source;
        // Each case starts from freshly reset tables holding only its row, so the body describes
        // that row alone.
        ResetTables(source, true);
        source[c.table].appendRow(c.row);
        // Row 1 is the first data row, the one just appended.
        const std::string body = RowRecordBody(source[c.table], c.table, 1);

        // The reader gets tables, facts and status of its own and default options, so nothing from
        // the writing side can leak into the result.
        StatTables tables;
        CharacterFacts facts;
        StatusList status;
        FakeHost host(status);
        ProcessOptions readOnly;
        RunState run(readOnly, facts, tables, status, host);
        // The marker and its space are prefixed because RowRecordBody gives only the body that
        // follows them.
        run.setLineText("{Dravik} " + body);
        ASSERT_TRUE(ReadSummaryRecord(run));
        // Exactly one data row is expected, so a record that added a second row or none would not
        // match.
        const Rows expected = { c.readBack.empty() ? c.row : c.readBack };
        EXPECT_EQ(table_fixture::dataRows(tables[c.table]), expected) << body;
        // Even the lossy cases must read without a warning; the losses are silent.
        EXPECT_EQ(status.WarningCount(), 0);
    }
}

} // namespace
} // namespace dravik::testing
