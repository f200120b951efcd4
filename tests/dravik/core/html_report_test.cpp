// The HTML report through the end phase of a run: golden files of whole documents, and the report
// option, a report file that cannot be created and one that cannot be written.

#include "dravik/core/html_report.h"

#include "dravik/core/end_phase.h"
#include "dravik/core/run_outcome.h"
#include "dravik/core/run_state.h"

#include "process_run_fixture.h"

#include "platform/text.h"

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace dravik::testing {
namespace {

// A small class file of its own, so that edits to the shipped one leave the golden files alone.
const std::string TestDravikIni
    = "[Classes]\r\nPathfinder=Ranger\r\n"
      "[Class.Ranger]\r\nArchery=1,5,5,200,240,0,0\r\n"
      "[AllClasses]\r\nSwimming=1,200,0,200,200,0,0\r\nBaking=1,250,0,250,250,200,0\r\n";

// Compares a document with its golden file in tests/data/dravik/report after putting a fixed text in
// place of today's date. KESTRUM_REGENERATE_GOLDEN=1 writes the golden file instead.
void expectGolden(const std::string &name, std::string document)
{
    const std::regex date(
        "content=\"[1-9][0-9]? (January|February|March|April|May|June|July|August|September|October|November|"
        "December), [0-9]{4}\"");
    EXPECT_TRUE(std::regex_search(document, date)) << "no date line";
    document = std::regex_replace(document, date, "content=\"DATE\"");
    const std::string golden = std::string(KESTRUM_TEST_DATA) + "/dravik/report/" + name;
    if (std::getenv("KESTRUM_REGENERATE_GOLDEN")) {
        std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
        testing_support::writeFile(golden, document);
        return;
    }
    const std::string expected = testing_support::readFile(golden);
    if (document == expected)
        return;
    // Point at the first line that differs.
    std::size_t at = 0;
    while (at < document.size() && at < expected.size() && document[at] == expected[at])
        ++at;
    const std::size_t lineStart
        = document.rfind('\n', at) == std::string::npos ? 0 : document.rfind('\n', at) + 1;
    ADD_FAILURE() << name << " differs at byte " << at << ", in the line\n"
                  << document.substr(lineStart, document.find('\n', at) - lineStart);
}

class HtmlReportTest : public ProcessRunTest
{
protected:
    HtmlReportTest()
    {
        testing_support::writeFile(input().ProgramFolder + "Dravik.ini", TestDravikIni);
        facts.eName = "Kaelin";
        facts.eClass = "Pathfinder";
        facts.eRace = "Wood \"Elf\" & <b>";
        facts.eGuild = "Emerald Wardens";
        facts.CharacterLevel = "12";
        facts.BoundZone = "Kelethin";
        facts.CurrentZone = "Crushbone";
        facts.TimePlayed = "1 day, 3 hours";
        facts.PlayedAsOf = "14-Oct-2002 (22:01)";
    }

    // The end phase of a read-only run over the tables as the test left them: the skill maxima,
    // the roster, the report. Tables are re-headed as a run does at its start when reset is true.
    RunOutcome endPhase()
    {
        RunState run(options, facts, tables, status, host);
        run.LogsFolder = logs();
        run.GameFolder = m_game.folder();
        run.ProgramFolder = input().ProgramFolder;
        run.LogName = run.LogNameTxt = "eqlog_Bob_tunare.txt";
        run.Files = RunFiles::inFolder(run.LogsFolder, run.LogName, run.LogNameTxt);
        run.FirstTimeStamp = "[Mon Oct 14 21:33:10 2002]";
        run.TimeStamp = "[Mon Oct 14 22:02:35 2002]";
        RunOutcome outcome;
        RunEndPhase(run, DefaultEndPhaseSteps(), outcome);
        return outcome;
    }

    void fillTables()
    {
        ResetTables(tables, input().ProgramFolder);
        tables[TableId::gSkills].appendRow({ "Archery", "70", "Good", "" });
        tables[TableId::gSkills].appendRow({ "Baking", "20", "Awful", "" });
        tables[TableId::gSkills].appendRow({ "Swimming", "12", "Awful", "" });
        tables[TableId::gSkills].appendRow({ "Begging", "3", "Awful", "" });
        tables[TableId::gAttempts].appendRow({ "Tracking", "3", "5" });
        tables[TableId::gZones].appendRow({ "Greater Faydark", " ", "4" });
        tables[TableId::gZones].appendRow({ "Crushbone", "CB", "2" });
        tables[TableId::gFactions].appendRow({ "Crushbone Orcs", "0", "12", "", "Crushbone" });
        tables[TableId::gFactions].appendRow({ "Faydarks Champions", "1", "0", "max", "" });
        tables[TableId::gCons].appendRow({ "an orc centurion", "threateningly", "Crushbone" });
        tables[TableId::gMobs].appendRow({ "a <script>alert(1)</script> rat", "0", "1", "" });
        tables[TableId::gMobs].appendRow({ "an orc pawn", "1", "7", "Crushbone, Greater Faydark" });
        tables[TableId::gVendors].appendRow({ "Merchant Mellias", "2", "1", "" });
        tables[TableId::gLoot].appendRow({ "Rusty Short Sword & Shield", "2", "0", "2", "?", "Crushbone" });
        tables[TableId::gLoot].appendRow({ "Bone Chips", "5", "0", "0", "?", "" });
        tables[TableId::gFocus].appendRow({ "Enhancement", "3" });
        tables[TableId::gYAttacks].appendRow({ "slash", "4", "20", "14" });
        tables[TableId::gMAttacks].appendRow({ "hits", "10", "30", "22" });
        tables[TableId::gSpells].appendRow({ "Flame Lick", "6", "1" });
        tables[TableId::gResults].appendRow({ "an orc pawn is surrounded by flickering flames.", "5" });
        tables[TableId::gActions].appendRow({ "Forage", "9" });
        // A name of blanks only is no entry: no report row.
        tables[TableId::gActions].appendRow({ "  ", "1" });
        tables[TableId::gEvents].appendRow({ "Level up", "2" });
        testing_support::writeFile(m_game.file("Emerald_Wardens.txt"),
            crlf({ "Rhiannae\t14\tDruid\tL\t10/14/02\tGuild leader", "Kaelin\t12\tRanger\tM\t10/14/02\t",
                "Tamsyn\t12\tDruid\tO\t \t", "Old<b>\t5\tBard\tRecruit\t1/2/2003" }));
    }

    std::string report() const { return readLog("eqlog_Bob_tunare.html"); }

    void sectionsOff()
    {
        for (bool ProcessOptions::*box : { &ProcessOptions::xSkills, &ProcessOptions::xZones,
                 &ProcessOptions::xFactions, &ProcessOptions::xMobs, &ProcessOptions::xLoot,
                 &ProcessOptions::xVendors, &ProcessOptions::xCombat, &ProcessOptions::xSpells,
                 &ProcessOptions::xMisc, &ProcessOptions::xGuild2 })
            options.*box = false;
    }
};

TEST_F(HtmlReportTest, EverySectionWithItsCellKindsAndEscapedTexts)
{
    fillTables();
    const RunOutcome outcome = endPhase();

    EXPECT_TRUE(outcome.reportWritten);
    EXPECT_TRUE(outcome.reportEnabled);
    expectGolden("all_sections.html", report());
    EXPECT_TRUE(hasStatus("Generating Log Report \"eqlog_Bob_tunare.html\"..."));
    // The skill maxima came before the report: Archery 70 is above 12 x 5 + 5.
    EXPECT_TRUE(
        hasStatus("WARNING: Archery skill exceeds maximum. Value defined in Dravik.ini may be incorrect."));
}

TEST_F(HtmlReportTest, SectionsOffLeaveTheHeadGeneralInfoAndFooter)
{
    fillTables();
    sectionsOff();
    endPhase();
    expectGolden("no_sections.html", report());
}

TEST_F(HtmlReportTest, EmptyTablesKeepTheirHeadersAndTheGuildItsBlankRow)
{
    ResetTables(tables, input().ProgramFolder);
    facts = CharacterFacts();
    facts.eName = "Bob";
    endPhase();
    expectGolden("empty_tables.html", report());
    // Only the roster of "unknown" is missing: nothing names the guild yet.
    EXPECT_TRUE(hasStatusStarting("WARNING: " + m_game.folder() + "unknown.txt not found!"));
}

TEST_F(HtmlReportTest, WithoutDravikIniTheSkillsKeepAnEmptyMaxCell)
{
    std::filesystem::remove(input().ProgramFolder + "Dravik.ini");
    ResetTables(tables, input().ProgramFolder);
    tables[TableId::gSkills].appendRow({ "Archery", "70", "Good" });
    tables[TableId::gSkills].appendRow({ "Swimming", "12", "Awful" });
    sectionsOff();
    options.xSkills = true;
    facts.eGuild = "";
    endPhase();
    ASSERT_EQ(tables[TableId::gSkills].columnCount(), 3);
    expectGolden("three_column_skills.html", report());
}

TEST_F(HtmlReportTest, ReportOptionOffTouchesNoFileAndSaysNothing)
{
    options.xReports = false;
    fillTables();
    writeLog("eqlog_Bob_tunare.html", "earlier report");
    const RunOutcome outcome = endPhase();
    EXPECT_EQ(report(), "earlier report");
    EXPECT_FALSE(outcome.reportWritten);
    EXPECT_FALSE(outcome.reportEnabled);
    EXPECT_FALSE(hasStatusStarting("Generating Log Report"));
    EXPECT_FALSE(hasStatusStarting("WARNING: Unable"));
}

TEST_F(HtmlReportTest, ReportThatCannotBeCreatedIsAWarningAndTheRunGoesOn)
{
    fillTables();
    // A folder in the report's place cannot be opened as a file, for root as for anyone.
    std::filesystem::create_directory(inLogs("eqlog_Bob_tunare.html"));
    const RunOutcome outcome = endPhase();
    EXPECT_FALSE(outcome.reportWritten);
    EXPECT_FALSE(outcome.reportEnabled);
    EXPECT_TRUE(hasStatus("WARNING: Unable to generate log report!"));
    EXPECT_FALSE(hasStatusStarting("Generating Log Report"));
    EXPECT_EQ(status.lines().back(), "2 warnings reported"); // the report and Archery
}

TEST_F(HtmlReportTest, ReportInPlaceOfAFifoIsAWarningAndTheRunEnds)
{
    fillTables();
    // Nobody reads the FIFO: opening it to write would wait for ever.
    ASSERT_EQ(::mkfifo(inLogs("eqlog_Bob_tunare.html").c_str(), 0600), 0);
    const RunOutcome outcome = endPhase();
    EXPECT_FALSE(outcome.reportWritten);
    EXPECT_TRUE(hasStatus("WARNING: Unable to generate log report!"));
    EXPECT_FALSE(hasStatusStarting("Generating Log Report"));
}

TEST_F(HtmlReportTest, WriteFailureEndsTheRunWithTheErrorAndKeepsTheEarlierReport)
{
    writeLog("eqlog_Bob_tunare.txt", sampleLog());
    writeLog("eqlog_Bob_tunare.html", "the earlier report\r\n");
    ASSERT_EQ(::chmod(inLogs("eqlog_Bob_tunare.html").c_str(), 0640), 0);
    const auto before = snapshot();

    RunOutcome outcome;
    {
        // The disk fills up a kilobyte into the report.
        const testing_support::FileSizeLimit limit(1024);
        outcome = process();
    }

    EXPECT_NE(outcome.ioError.find("File too large"), std::string::npos) << outcome.ioError;
    EXPECT_TRUE(outcome.stopped);
    EXPECT_FALSE(outcome.reportEnabled);
    EXPECT_TRUE(hasStatusStarting("ERROR: "));
    EXPECT_EQ(host.ended, 1);
    EXPECT_EQ(host.titles.back(), "Dravik");
    // Neither cut off nor gone, and no stub of the new one beside it.
    EXPECT_EQ(snapshot(), before);

    // Whole, it takes the earlier one's place and keeps its mode.
    process();
    EXPECT_NE(readLog("eqlog_Bob_tunare.html").find("</html>"), std::string::npos);
    struct stat info;
    ASSERT_EQ(::stat(inLogs("eqlog_Bob_tunare.html").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(HtmlReport, EscapesMarkupAndDatesInEnglish)
{
    EXPECT_EQ(HtmlEscape("a <b>&\"c\" 'd'"), "a &lt;b&gt;&amp;&quot;c&quot; 'd'");
    EXPECT_EQ(HtmlEscape("\xe9t\xe9"), "\xe9t\xe9"); // the program's bytes stay as they are
    EXPECT_EQ(ReportDate(2004, 3, 7), "7 March, 2004");
    EXPECT_EQ(ReportDate(2026, 12, 14), "14 December, 2026");
}

} // namespace
} // namespace dravik::testing
