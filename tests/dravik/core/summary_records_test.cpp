/*
 * Checks the reading side of the summary records: how a line is cut into its parts, when a line
 * counts as a record at all, how each record kind fills its table or the character facts, and what
 * each mode copies into the new log. The RecordReader fixture owns the tables, facts and status
 * and builds a fresh run state on each start call, then offers lines one at a time as the line
 * loop does. The last test feeds thousands of randomly damaged records and requires only that
 * recognition match the unquoted marker search and that no table gain a second row of the same
 * name.
 */
#include "dravik/core/summary_records.h"

#include "common/text_helpers.h"
#include "dravik/core/run_state.h"

#include "process_run_fixture.h"
#include "table_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace dravik::testing {
namespace {

using table_fixture::Rows;

// Each offered line gets this time stamp, which the written logs put in front of every copied
// line, as the expected texts show.
const std::string Stamp = "[Mon Mar 01 09:05:33 2004]";

// A run state of the given mode whose new log (in Compatible and Smallest) is a file of its own.
class RecordReader : public ::testing::Test
{
protected:
    // Replaces any earlier run state, so a test may start again per case; facts, tables and status
    // stay the fixture's and are not cleared here.
    RunState &start(ProcessMode mode)
    {
        ProcessOptions options;
        options.mode = mode;
        m_run = std::make_unique<RunState>(options, facts, tables, status, host);
        // The ini lists Elvish as a known language, which is why a Languages record for ELVISH
        // comes back as "Language : ELVISH" while other names stay as written.
        testing_support::writeFile(m_folder.file("Dravik.ini"), "[Languages]\r\nElvish=1\r\n");
        m_run->Languages.LoadLanguages(m_folder.folder());
        // ReadOnly opens no new log, so its tests can only check tables, facts, status and
        // counters.
        if (mode != ProcessMode::ReadOnly) {
            EXPECT_TRUE(m_run->NewLog.open(newLog(), platform::TextWriter::Mode::Rewrite));
        }
        return *m_run;
    }
    // Offers each line to the reader as the line loop does; every line must be taken.
    void read(const std::vector<std::string> &lineTexts)
    {
        for (const std::string &text : lineTexts) {
            m_run->TimeStamp = Stamp;
            m_run->setLineText(text);
            // A line that is not taken fails the test, so only record lines belong in these lists.
            EXPECT_TRUE(ReadSummaryRecord(*m_run)) << text;
        }
    }
    std::string written()
    {
        // Closes the new log before reading it back, so this belongs after the last read of a
        // test.
        m_run->NewLog.close();
        return testing_support::readFile(newLog());
    }
    std::string newLog() const { return m_folder.file("NEWLOG.txt"); }

    testing_support::TempFolder m_folder;
    CharacterFacts facts;
    StatTables tables;
    StatusList status;
    // Declared after status because the host is built from it, and members are initialised in
    // declaration order.
    FakeHost host { status };
    std::unique_ptr<RunState> m_run;
};

TEST(SummaryRecordParse, CutsThePartsInTheirOrder)
{
    struct Case
    {
        const char *name;
        std::string text;
        SummaryRecord expected; // key, value, first, second, third, last, zones
    };
    // After the nine-character marker the body is split first at "// " into zones, then at ": "
    // into key and value, then at the first " (" into value and numbers, which end at the last
    // ")". Commas divide the numbers: one goes to last, two to first and last, three to first,
    // second and last, four to all four, and any more stay joined in last. Nothing is trimmed, and
    // a parenthesis inside the name pulls its text into the first number.
    const Case cases[] = {
        { "frame record", "{Dravik} End of File", { "End of File", "", "", "", "", "", "" } },
        { "fact", "{Dravik} Played: 2 days, 4 hours", { "Played", "2 days, 4 hours", "", "", "", "", "" } },
        { "one number", "{Dravik} Item Effects: Haste (7)",
            { "Item Effects", "Haste", "", "", "", "7", "" } },
        { "two numbers and zones", "{Dravik} Mobs: a gnoll (1,12) // Qeynos Hills, Blackburrow",
            { "Mobs", "a gnoll", "1", "", "", "12", "Qeynos Hills, Blackburrow" } },
        { "three numbers", "{Dravik} Your Attacks: slash (4,20,31)",
            { "Your Attacks", "slash", "4", "20", "", "31", "" } },
        { "four numbers, empty zone part", "{Dravik} Loot: Rusty Axe (0,2,?,5) // ",
            { "Loot", "Rusty Axe", "0", "2", "?", "5", "" } },
        { "more than four numbers", "{Dravik} Loot: x (1,2,3,4,5)",
            { "Loot", "x", "1", "2", "3", "4,5", "" } },
        { "value holding a parenthesis", "{Dravik} Your Attacks: kick (Flying) (1,2,3)",
            { "Your Attacks", "kick", "Flying) (1", "2", "", "3", "" } },
        { "no closing parenthesis", "{Dravik} Spells: Root (4", { "Spells", "Root", "", "", "", "4", "" } },
        { "old long-list marker", "{Dravik} Mobs: orc (0,3) // * Many Zones",
            { "Mobs", "orc", "0", "", "", "3", "* " } },
        { "nothing trimmed", "{Dravik}  Zones :  x  ( 3 ) //  ",
            { " Zones ", " x ", "", "", "", " 3 ", " " } },
        { "zone part first, then the key", "{Dravik} Zones: a // b: c (1)",
            { "Zones", "a ", "", "", "", "", "b: c (1)" } },
        { "marker only", "{Dravik} ", { "", "", "", "", "", "", "" } },
        { "marker in other case", "{dRAVIK} Race: Troll", { "Race", "Troll", "", "", "", "", "" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SummaryRecord r = ParseSummaryRecord(c.text);
        EXPECT_EQ(r.key, c.expected.key);
        EXPECT_EQ(r.value, c.expected.value);
        EXPECT_EQ(r.first, c.expected.first);
        EXPECT_EQ(r.second, c.expected.second);
        EXPECT_EQ(r.third, c.expected.third);
        EXPECT_EQ(r.last, c.expected.last);
        EXPECT_EQ(r.zones, c.expected.zones);
    }
}

TEST(SummaryRecordParse, ReadsAtMost255CharactersOfTheBody)
{
    const std::string zones = std::string(300, 'z');
    const SummaryRecord r = ParseSummaryRecord("{Dravik} Mobs: orc (1,2) // " + zones);
    // "Mobs: orc (1,2) // " is 19 characters of the 255.
    EXPECT_EQ(r.zones, std::string(255 - 19, 'z'));
    // The cut falls in the zone part, so the numbers before it are read whole.
    EXPECT_EQ(r.last, "2");
}

TEST(SummaryRecordParse, RecognisesTheMarkerOnlyAtTheStartOutsideQuotedSpeech)
{
    struct Case
    {
        std::string text;
        bool record;
    };
    // A record needs the marker with its trailing space at the very start, in any letter case, and
    // not within quoted speech; an apostrophe right after the marker counts as quoting, one later
    // in the line does not.
    const Case cases[] = {
        { "{Dravik} Zones: x (1)", true },
        { "{DRAVIK} Zones: x (1)", true },
        { "{Dravik} ", true },
        { "{Dravik}", false },
        { " {Dravik} Zones: x (1)", false },
        { "Ann says, '{Dravik} Zones: x (1)'", false },
        { "{Dravik}_Zones", false },
        { "{Dravik} 'quoted", false },
        { "{Dravik} x 'quoted", true },
        { "", false },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsSummaryRecord(c.text), c.record) << c.text;
        // PosNoCaseUnquoted counts positions from 1, so 1 means the marker opens the line; the two
        // must agree on every case.
        EXPECT_EQ(IsSummaryRecord(c.text), kst::PosNoCaseUnquoted("{Dravik} ", c.text) == 1) << c.text;
    }
}

TEST_F(RecordReader, RowRecordsFillTheirTables)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> records;
        TableId table;
        Rows rows;
    };
    // Counts lose their signs and factions move the limit to the fourth column; names match
    // whatever their case, zones merge with ", ", and a "?" keeps the count already in the row. In
    // the second bite record the first number reads "Rampage) (3", no number, so 1 stays while 4
    // and 40 replace theirs. Loot puts its last number second and fills 0, 0 and ? when given one.
    // Money loot, apostrophe values and unknown tongues add nothing, leaving the row of empty
    // cells.
    const Case cases[] = {
        { "skill attempts", { "{Dravik} Skill Attempts: Forage (3,x)" }, TableId::gAttempts,
            { { "Forage", "3", "?" } } },
        { "zone without a zone part gets a blank alias", { "{Dravik} Zones: Qeynos Hills (4)" },
            TableId::gZones, { { "Qeynos Hills", " ", "4" } } },
        { "zone with alias", { "{Dravik} Zones: Qeynos Hills (4) // qh" }, TableId::gZones,
            { { "Qeynos Hills", "qh", "4" } } },
        { "faction", { "{Dravik} Factions: Guards of Qeynos (-2,Max,+17) // Qeynos Hills" },
            TableId::gFactions, { { "Guards of Qeynos", "2", "17", "Max", "Qeynos Hills" } } },
        { "faction with a blank limit", { "{Dravik} Factions: Gnolls (-1, ,+0) // " }, TableId::gFactions,
            { { "Gnolls", "1", "0", " ", "" } } },
        { "faction of unknown counts keeps those of the row and sets the limit",
            { "{Dravik} Factions: Gnolls (-1, ,+5) // a", "{Dravik} Factions: Gnolls (-?,Max,+?) // b" },
            TableId::gFactions, { { "Gnolls", "1", "5", "Max", "a, b" } } },
        { "consider without a zone part", { "{Dravik} Consider Messages: a guard (scowls at you)" },
            TableId::gCons, { { "a guard", "scowls at you", " " } } },
        { "mobs, later record replaces counts and merges zones",
            { "{Dravik} Mobs: a gnoll (1,12) // Qeynos Hills",
                "{Dravik} Mobs: A GNOLL (2,?) // Blackburrow" },
            TableId::gMobs, { { "a gnoll", "2", "12", "Qeynos Hills, Blackburrow" } } },
        { "many zones",
            { "{Dravik} Mobs: orc (0,3) // * Many Zones", "{Dravik} Mobs: orc (0,4) // Befallen" },
            TableId::gMobs, { { "orc", "0", "4", "* Befallen" } } },
        { "vendors", { "{Dravik} Vendors: Tubal Weaver (3,1) // North Qeynos" }, TableId::gVendors,
            { { "Tubal Weaver", "3", "1", "North Qeynos" } } },
        { "loot with four numbers", { "{Dravik} Loot: Rusty Axe (1,2,3,9) // Qeynos Hills" }, TableId::gLoot,
            { { "Rusty Axe", "9", "1", "2", "3", "Qeynos Hills" } } },
        { "loot with one number", { "{Dravik} Loot: Bone Chips (7)" }, TableId::gLoot,
            { { "Bone Chips", "7", "0", "0", "?", "" } } },
        { "loot of money is left to the money lines",
            { "{Dravik} Loot: $Platinum (1,2,3,4)", "{Dravik} Loot: $Gold (1)", "{Dravik} Loot: $Silver (1)",
                "{Dravik} Loot: $Copper (1)" },
            TableId::gLoot, { { "", "", "", "", "", "" } } },
        { "loot link framing is stripped",
            { "{Dravik} Loot: \x12"
              "0123456Rusty Axe\x12 (1)" },
            TableId::gLoot, { { "Rusty Axe", "1", "0", "0", "?", "" } } },
        { "item effects", { "{Dravik} Item Effects: Haste (7)" }, TableId::gFocus, { { "Haste", "7" } } },
        { "your attacks", { "{Dravik} Your Attacks: slash (4,20,31)" }, TableId::gYAttacks,
            { { "slash", "4", "20", "31" } } },
        { "a second record of an attack replaces its maximum",
            { "{Dravik} Mob's Attacks: bite (1,2,30)", "{Dravik} Mob's Attacks: bite (Rampage) (3,4,40)" },
            TableId::gMAttacks, { { "bite", "1", "4", "40" } } },
        { "spells with two numbers", { "{Dravik} Spells: Root (5,2)" }, TableId::gSpells,
            { { "Root", "5", "2" } } },
        { "spells with one number", { "{Dravik} Spells: Root (5)" }, TableId::gSpells,
            { { "Root", "5", "0" } } },
        { "spell results", { "{Dravik} Spell Results: resisted (2)" }, TableId::gResults,
            { { "resisted", "2" } } },
        { "misc actions", { "{Dravik} Misc Actions: sat down (8)" }, TableId::gActions,
            { { "sat down", "8" } } },
        { "misc events", { "{Dravik} Misc Events: died (1)" }, TableId::gEvents, { { "died", "1" } } },
        { "a value holding a parenthesis is cut there",
            { "{Dravik} Skill Attempts: Sense Heading (North) (1,2)" }, TableId::gAttempts,
            { { "Sense Heading", "?", "2" } } },
        { "a value beginning with an apostrophe changes nothing", { "{Dravik} Misc Events: 'quote (1)" },
            TableId::gEvents, { { "", "" } } },
        { "languages become skills of unknown value",
            { "{Dravik} Languages: ELVISH (12)", "{Dravik} Languages: Gibberish (3)",
                "{Dravik} Languages: unknown tongues (1)" },
            TableId::gSkills,
            { { "Gibberish", "?", "unknown", "?" }, { "Language : ELVISH", "?", "unknown", "?" } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Tables are reset and a fresh ReadOnly run started per case, so the records of one case
        // never merge into another.
        ResetTables(tables, true);
        start(ProcessMode::ReadOnly);
        read(c.records);
        // The table's data rows must be exactly these, and no record may warn.
        EXPECT_EQ(table_fixture::dataRows(tables[c.table]), c.rows);
        EXPECT_EQ(status.WarningCount(), 0);
    }
}

TEST_F(RecordReader, CharacterRecordsSetTheFactsAndTheLastOneWins)
{
    RunState &run = start(ProcessMode::ReadOnly);
    // Later records of a key overwrite earlier ones, a blank surname included; Session and On are
    // taken without changing any fact checked below.
    read({
        "{Dravik} Character: Kaelin",
        "{Dravik} Surname:  ",
        "{Dravik} Class: Ranger",
        "{Dravik} Level: 12",
        "{Dravik} Race: Wood Elf",
        "{Dravik} Guild: Knights",
        "{Dravik} Bound: Kelethin",
        "{Dravik} Zone: Greater Faydark",
        "{Dravik} Played: 1 days, 2 hours, 3 minutes",
        "{Dravik} As of: 01-Mar-2004 (09:05)",
        "{Dravik} Session: 12 minutes",
        "{Dravik} On: something",
        "{Dravik} Level: 13",
        "{Dravik} Surname: Leafwalker",
    });
    EXPECT_EQ(facts.CharacterName, "Kaelin");
    EXPECT_EQ(facts.Surname, "Leafwalker");
    EXPECT_EQ(facts.eName, "Kaelin Leafwalker");
    EXPECT_EQ(facts.eClass, "Ranger");
    EXPECT_EQ(facts.CharacterLevel, "13");
    EXPECT_EQ(facts.eLevel, "unknown"); // the level reaches the page in the end phase
    EXPECT_EQ(facts.eRace, "Wood Elf");
    EXPECT_EQ(facts.eGuild, "Knights");
    EXPECT_EQ(facts.BoundZone, "Kelethin");
    EXPECT_EQ(facts.CurrentZone, "Greater Faydark");
    EXPECT_EQ(facts.TimePlayed, "1 days, 2 hours, 3 minutes");
    EXPECT_EQ(facts.PlayedAsOf, "01-Mar-2004"); // the time went with the " ("
    EXPECT_EQ(status.WarningCount(), 0);
    // The Character record marks the saved line as written even in ReadOnly, where no file is
    // written.
    EXPECT_TRUE(run.SavedLineWritten);
    EXPECT_FALSE(run.EndOfFileSeen);
    // Start of File is taken but leaves the flag; only End of File sets it.
    read({ "{Dravik} Start of File" });
    EXPECT_FALSE(run.EndOfFileSeen);
    read({ "{Dravik} End of File" });
    EXPECT_TRUE(run.EndOfFileSeen);
}

TEST_F(RecordReader, UnknownKeysWarnByTheirNameAsTheyStand)
{
    start(ProcessMode::ReadOnly);
    // The marker matches in any case but keys do not, so lower-case zones and end of file are
    // unknown and warn under their own spelling.
    read({ "{Dravik} zones: Qeynos Hills (3)", "{Dravik} Pets: Fido (1)", "{dravik} end of file" });
    const std::vector<std::string> expected = {
        "WARNING: Unknown Dravik log entry! (zones)",
        "WARNING: Unknown Dravik log entry! (Pets)",
        "WARNING: Unknown Dravik log entry! (end of file)",
    };
    EXPECT_EQ(status.lines(), expected);
    EXPECT_EQ(status.WarningCount(), 3);
    EXPECT_FALSE(tables[TableId::gZones].hasRows());
}

TEST_F(RecordReader, CompatibleCopiesEveryRecordButTheFrameBackAndWarnsOnce)
{
    RunState &run = start(ProcessMode::Compatible);
    // Start and End of File are dropped while every other record, known or not, is copied with its
    // stamp; only the first Character record is followed by a saved line.
    read({
        "{Dravik} Start of File",
        "{Dravik} Character: Kaelin",
        "{Dravik} Zones: Qeynos Hills (3)",
        "{Dravik} Pets: Fido (1)",
        "{Dravik} Misc Events: 'quote (1)",
        "{Dravik} Character: Other",
        "{Dravik} End of File",
    });
    EXPECT_EQ(written(),
        crlf({
            Stamp + " {Dravik} Character: Kaelin",
            Stamp + " Kaelin saved.",
            Stamp + " {Dravik} Zones: Qeynos Hills (3)",
            Stamp + " {Dravik} Pets: Fido (1)",
            Stamp + " {Dravik} Misc Events: 'quote (1)",
            Stamp + " {Dravik} Character: Other",
        }));
    // The count includes the saved line, six lines in all.
    EXPECT_EQ(run.LinesWritten, 6);
    // The compatibility warning comes once, before the unknown key's warning, though five records
    // were copied.
    const std::vector<std::string> expected = {
        "WARNING: Some log data may not be compatible with other log parsers!",
        "WARNING: Unknown Dravik log entry! (Pets)",
    };
    EXPECT_EQ(status.lines(), expected);
    EXPECT_EQ(status.WarningCount(), 2);
    EXPECT_EQ(facts.CharacterName, "Other");
}

TEST_F(RecordReader, SmallestKeepsOnlyTheSavedLineOfTheFirstCharacterRecord)
{
    start(ProcessMode::Smallest);
    // Smallest copies no record; only the first Character record adds its saved line, and the
    // repeat adds nothing.
    read({ "{Dravik} Zones: Qeynos Hills (3)", "{Dravik} Character: Kaelin", "{Dravik} Character: Kaelin" });
    EXPECT_EQ(written(), crlf({ Stamp + " Kaelin saved." }));
    EXPECT_TRUE(status.lines().empty());
}

TEST_F(RecordReader, ReadOnlyWritesNothingAndLinesThatAreNoRecordsPass)
{
    RunState &run = start(ProcessMode::ReadOnly);
    read({ "{Dravik} Character: Kaelin", "{Dravik} Zones: Qeynos Hills (3)" });
    EXPECT_EQ(run.LinesWritten, 0);
    // Text before the marker, or the marker inside quoted speech, keeps a line from being a
    // record, so it is not taken and adds no zone.
    for (const std::string text :
        { "You have entered {Dravik} Zones: x (1)", "Ann says, '{Dravik} Zones: y (1)'" }) {
        run.setLineText(text);
        EXPECT_FALSE(ReadSummaryRecord(run)) << text;
    }
    // Only the Zones record read above made a row.
    EXPECT_EQ(tables[TableId::gZones].dataRowCount(), 1);
}

// Damaged records of every kind: cut, doubled, shuffled and random bytes. The reader must take
// each without failing, recognise exactly what the unquoted search recognises, and leave the tables
// unique by name.
TEST_F(RecordReader, DamagedRecordsNeverFail)
{
    // Seeds cover a zone list with the many-zones marker, link framing, a parenthesis in a name, a
    // character fact, a language, an empty zone part and a frame record.
    const std::vector<std::string> seeds = {
        "{Dravik} Factions: Guards of Qeynos (-2,Max,+17) // Qeynos Hills, * Many Zones",
        "{Dravik} Loot: \x12"
        "0123456Rusty Axe\x12 (1,2,?,5) // Qeynos Hills",
        "{Dravik} Your Attacks: kick (Flying) (1,2,3)",
        "{Dravik} Character: Kaelin",
        "{Dravik} Languages: Elvish (3)",
        "{Dravik} Consider Messages: a guard (scowls) // ",
        "{Dravik} End of File",
    };
    // The NUL is appended as a char because a string literal would end at it; the high bytes and
    // control characters put bytes beyond plain text into the lines.
    const std::string alphabet
        = std::string("{}Dravik:(),-+/*' ?$\x12\r\n\t0123456789") + char(0) + "\xff\x80";
    RunState &run = start(ProcessMode::Compatible);
    for (const unsigned seed : { 1u, 2u, 3u, 42u, 1234u }) {
        std::mt19937 random(seed);
        // Uniform index in [0, n-1]; n must not be zero, which the edit loop ensures by stopping
        // on empty text.
        const auto pick
            = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
        for (int i = 0; i < 4000; ++i) {
            std::string text = seeds[pick(seeds.size())];
            const std::size_t edits = pick(6);
            for (std::size_t e = 0; e < edits && !text.empty(); ++e) {
                // One of five edits: erase a run of up to eight characters (erase clips at the
                // end), insert a character, replace one, copy a suffix into the text, or truncate.
                switch (pick(5)) {
                case 0:
                    text.erase(pick(text.size()), pick(8) + 1);
                    break;
                case 1:
                    text.insert(pick(text.size() + 1), 1, alphabet[pick(alphabet.size())]);
                    break;
                case 2:
                    text[pick(text.size())] = alphabet[pick(alphabet.size())];
                    break;
                case 3:
                    text.insert(pick(text.size() + 1), text.substr(pick(text.size())));
                    break;
                default:
                    text.resize(pick(text.size() + 1));
                    break;
                }
            }
            // About one line in fifty gets a tail of up to 1999 repeated characters, which can
            // push the body past the 255-character read limit.
            if (pick(50) == 0)
                text += std::string(pick(2000), alphabet[pick(alphabet.size())]);
            run.TimeStamp = Stamp;
            run.setLineText(text);
            const bool taken = ReadSummaryRecord(run);
            // The seed and the damaged text are printed so a mismatch can be reproduced.
            ASSERT_EQ(taken, kst::PosNoCaseUnquoted("{Dravik} ", text) == 1) << seed << ": " << text;
        }
    }
    // Rows count from 1; each row's name must lead findRow back to that same row, which a second
    // row of the same name would break.
    for (int t = 0; t < TableCount; ++t) {
        const StatTable &table = tables.at(t);
        for (int a = 1; a <= table.dataRowCount(); ++a)
            ASSERT_EQ(table.findRow(table.cell(a, 0)), a) << table.name() << " row " << a;
    }
    // Compatible must have copied at least some of the damaged records into the new log.
    EXPECT_GT(run.LinesWritten, 0);
}

} // namespace
} // namespace dravik::testing
