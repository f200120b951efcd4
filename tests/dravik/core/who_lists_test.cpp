#include "line_rule_checks.h"
#include "process_run_fixture.h"

#include "dravik/core/player_list.h"
#include "dravik/core/table_ops.h"
#include "dravik/core/who_entry.h"
#include "dravik/core/who_lists.h"

#include "platform/ini_document.h"
#include "platform/ini_file.h"
#include "platform/io_error.h"
#include "platform/text.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace dravik::testing {
namespace {

// ---- player lines ----

struct EntryCase
{
    // The parameter name shown for each case, so it must be a valid test name.
    const char *label;
    std::string text;
    bool player;
    // Expected fields. A blank " " means the field was absent from a well-formed line, while ""
    // means the line broke off before the field.
    std::string level, title, name, race, guild, gm;
};

class PlayerLine : public ::testing::TestWithParam<EntryCase>
{
};

// ReadWhoEntry must leave a non-player line's text untouched. On a player line it must strip AFK,
// LD or a GM marker ahead of the bracket, so the text starts with '['.
TEST_P(PlayerLine, IsTakenApart)
{
    const EntryCase &c = GetParam();
    std::string text = c.text;
    WhoEntry entry;
    ASSERT_EQ(ReadWhoEntry(text, entry), c.player);
    if (!c.player) {
        EXPECT_EQ(text, c.text);
        return;
    }
    // A marker behind the bracket is still inside the name here, so it must be moved into gm
    // before the name is compared.
    TakeMarkerFromName(entry);
    EXPECT_EQ(entry.level, c.level);
    EXPECT_EQ(entry.title, c.title);
    EXPECT_EQ(entry.name, c.name);
    EXPECT_EQ(entry.race, c.race);
    EXPECT_EQ(entry.guild, c.guild);
    EXPECT_EQ(entry.gm, c.gm);
    EXPECT_EQ(entry.anonymous, c.title == "ANONYMOUS");
    EXPECT_EQ(text.front(), '[');
}

INSTANTIATE_TEST_SUITE_P(WhoList, PlayerLine,
    ::testing::Values(EntryCase { "NormalWithGuild", "[65 Warlord] Bob (Human) <Knights of Dawn>", true, "65",
                          "Warlord", "Bob", "Human", "Knights of Dawn", "" },
        EntryCase {
            "NormalWithoutGuild", "[50 Cleric] Cal (Dwarf)", true, "50", "Cleric", "Cal", "Dwarf", " ", "" },
        EntryCase { "OneDigitLevel", "[5 Cleric] Cal (Dwarf)", true, "5", "Cleric", "Cal", "Dwarf", " ", "" },
        EntryCase { "TitleWithBlanks", "[65 High Priest] Eve (Erudite) <Order of the Sword>", true, "65",
            "High Priest", "Eve", "Erudite", "Order of the Sword", "" },
        EntryCase { "Afk", "AFK [50 Cleric] Cal (Dwarf)", true, "50", "Cleric", "Cal", "Dwarf", " ", "" },
        EntryCase { "LinkDeadLowerCase", "ld [50 Cleric] Cal (Dwarf)", true, "50", "Cleric", "Cal", "Dwarf",
            " ", "" },
        EntryCase { "Anonymous", "[ANONYMOUS] Ann", true, " ", "ANONYMOUS", "Ann", " ", " ", "" },
        EntryCase { "AnonymousWithGuild", "[ANONYMOUS] Ann <Knights of Dawn>", true, " ", "ANONYMOUS", "Ann",
            " ", "Knights of Dawn", "" },
        // "anonymous" in other letters is a class title like any other.
        EntryCase { "AnonymousIsExact", "[1 anonymous] Ann (Gnome)", true, "1", "anonymous", "Ann", "Gnome",
            " ", "" },
        EntryCase { "MarkerBeforeBracket", "* GM-Admin *[ANONYMOUS] Dee", true, " ", "ANONYMOUS", "Dee", " ",
            " ", "GM-Admin" },
        EntryCase { "MarkerBeforeBracketWithBlank", "* GM-Admin * [60 Warrior] Dee (Troll)", true, "60",
            "Warrior", "Dee", "Troll", " ", "GM-Admin" },
        EntryCase { "MarkerBeforeBracketUnclosed", "* Guide[60 Warrior] Dee (Troll)", true, "60", "Warrior",
            "Dee", "Troll", " ", "Guide" },
        EntryCase { "MarkerBehindBracket", "[ANONYMOUS] * GM-Guide * Dee <Staff>", true, " ", "ANONYMOUS",
            "Dee", " ", "Staff", "GM-Guide" },
        EntryCase { "MarkerBehindBracketNormal", "[60 Warrior] * GM * Dee (Troll)", true, "60", "Warrior",
            "Dee", "Troll", " ", "GM" },
        EntryCase { "MarkerBehindBracketWithoutBlank", "[ANONYMOUS] * GM-Guide*Dee", true, " ", "ANONYMOUS",
            "Dee", " ", " ", "GM-Guide" },
        EntryCase { "MarkerBehindBracketNeverClosed", "[ANONYMOUS] * GM-Guide", true, " ", "ANONYMOUS", "",
            " ", " ", "GM-Guide" },
        EntryCase { "MissingCloseParenthesis", "[50 Cleric] Cal (Dwarf <Knights>", true, "50", "Cleric",
            "Cal", "", "Knights", "" },
        EntryCase { "MissingCloseAngle", "[50 Cleric] Cal (Dwarf) <Knights of", true, "50", "Cleric", "Cal",
            "Dwarf", "", "" },
        EntryCase { "MissingOpenParenthesis", "[50 Cleric] Cal", true, "50", "Cleric", "", "", " ", "" },
        EntryCase { "ClosingLine", "There are 2 players in Qeynos Hills.", false, "", "", "", "", "", "" },
        EntryCase { "OtherLine", "You have entered Qeynos Hills.", false, "", "", "", "", "", "" },
        EntryCase { "MarkerWithoutAnyEnd", "* GM-Admin", false, "", "", "", "", "", "" }),
    [](const ::testing::TestParamInfo<EntryCase> &test) { return std::string(test.param.label); });

// Only TakeMarkerFromName is called: the name alone holds the marker, and no line is read.
TEST(WhoList, AMarkerWhoseBlankOpensQuotedSpeechIsNone)
{
    // The marker's blank and an apostrophe open quoted speech, where "* " is not searched.
    WhoEntry entry;
    entry.name = "* 'Bob";
    TakeMarkerFromName(entry);
    EXPECT_EQ(entry.name, "* 'Bob");
    EXPECT_EQ(entry.gm, "");
}

// Text may follow the colon, but a leading blank, a missing colon or a header inside quoted speech
// is not a header.
TEST(WhoList, HeadersOpenAListInAnyLetterCase)
{
    for (const char *header :
        { "Players on EverQuest:", "Players in EverQuest:", "Friends currently on EverQuest:",
            "PLAYERS ON EVERQUEST:", "friends currently on everquest: 3" })
        EXPECT_TRUE(IsWhoHeader(header)) << header;
    for (const char *other : { "", "Players on EverQuest", "Fippy Darkpaw hits YOU for 3 points of damage.",
             " Players on EverQuest:", "Bob says, 'Players on EverQuest:'" })
        EXPECT_FALSE(IsWhoHeader(other)) << other;
}

// The zone is the text after "players in", without a final period or a "that match" tail. The
// singular "There is 1 player" form gives no zone.
TEST(WhoList, ClosingLineNamesItsZone)
{
    struct Case
    {
        const char *text;
        std::optional<std::string> zone;
    };
    const Case cases[] = {
        { "There are 2 players in Qeynos Hills.", "Qeynos Hills" },
        { "There are 5 players in Qeynos Hills that match those who filters.", "Qeynos Hills" },
        { "there are 3 players in EverQuest.", "EverQuest" },
        { "There are 2 players in Qeynos Hills", "Qeynos Hills" },
        { "There is 1 player in Qeynos Hills.", std::nullopt },
        { "You have entered Qeynos Hills.", std::nullopt },
        { "[ANONYMOUS] Ann", std::nullopt },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClosingLineZone(c.text), c.zone) << c.text;
}

// Every garbled line that ReadWhoEntry accepts and record takes must leave the file consistent:
// exactly one PlayerInfo section for each known name, and each recorded name findable in letter
// case ignored, with its date.
TEST(WhoList, GarbledPlayerLinesNeverCorruptThePlayerList)
{
    testing_support::TempFolder folder;
    // A temporary folder, so each run starts without a list file.
    const std::string path = folder.file("Fenmark_tunare.lst");
    PlayerList list(path, "Bob");
    std::mt19937 random(10);
    std::vector<std::string> recorded;
    for (const std::string line : { "[65 Warlord] Bob (Human) <Knights of Dawn>", "[ANONYMOUS] Ann <A=B>",
             "AFK [50 High Priest] Cal (Dwarf)", "LD [5 Cleric] Dee", "* GM-Admin *[ANONYMOUS] Eve",
             "[ANONYMOUS] * GM-Guide * Fay <[Staff]>", "[60 Warrior] ;Gus (Troll)" }) {
        for (const std::string &garbled : MutatedLines(line, random)) {
            std::string text = garbled;
            WhoEntry entry;
            if (!ReadWhoEntry(text, entry))
                continue;
            TakeMarkerFromName(entry);
            if (list.record(entry, "01-Mar-2004 (09:06)"))
                recorded.push_back(entry.name);
        }
    }
    list.commit();
    ASSERT_FALSE(recorded.empty());

    const platform::IniFile file(path);
    const std::vector<std::string> known = file.readSection("PlayersKnownTo.Bob");
    std::size_t infoSections = 0;
    for (const std::string &section : file.readSections())
        infoSections += section.rfind("PlayerInfo.", 0) == 0;
    EXPECT_EQ(infoSections, known.size()) << "one section for each player, nothing else";
    for (const std::string &name : recorded) {
        // Names ignore letter case in the file; the first spelling stays.
        EXPECT_NE(std::find_if(known.begin(), known.end(),
                      [&](const std::string &key) { return platform::sameText(key, name); }),
            known.end())
            << name;
        EXPECT_EQ(file.readString("PlayerInfo." + name, "LogDate", "?"), "01-Mar-2004 (09:06)") << name;
    }
}

// Sightings gathered until the list is written give the file that writing each at once gives:
// lines added in the order of first sightings, names in their first spelling (names ignore letter
// case), the values of the last sighting.
TEST(WhoList, GatheredSightingsGiveTheFileOfSightingsWrittenAtOnce)
{
    // The same sightings go through PlayerList once and straight through IniFile once. The bytes
    // must match, so gathering changes nothing in the result.
    testing_support::TempFolder folder;
    const auto sighting = [](const char *name, const char *level) {
        WhoEntry entry;
        entry.name = name;
        entry.level = level;
        entry.title = "Cleric";
        entry.race = "Dwarf";
        entry.guild = " ";
        return entry;
    };
    // CAL is Cal in other letters, so it must update Cal's section and not add a third player.
    const WhoEntry sightings[] = { sighting("Cal", "10"), sighting("Ann", "5"), sighting("CAL", "20"),
        sighting("Dee", "7"), sighting("Cal", "30"), sighting("Ann", "6") };
    const std::string gathered = folder.file("gathered.lst");
    PlayerList list(gathered, "Bob");
    for (const WhoEntry &entry : sightings)
        ASSERT_TRUE(list.record(entry, "01-Mar-2004 (09:06)"));
    list.commit();

    const std::string single = folder.file("single.lst");
    platform::IniFile file(single);
    for (const WhoEntry &entry : sightings) {
        file.writeString("PlayersKnownTo.Bob", entry.name, "");
        for (const auto &[key, value] : { std::pair { "Class", entry.title }, { "Level", entry.level },
                 { "Race", entry.race }, { "Guild", entry.guild }, { "GM", entry.gm },
                 { "LogDate", std::string("01-Mar-2004 (09:06)") } })
            file.writeString("PlayerInfo." + entry.name, key, value);
    }
    EXPECT_EQ(testing_support::readFile(gathered), testing_support::readFile(single));
    // Cal's last sighting, level 30, wins over the 10 and 20 before it.
    EXPECT_EQ(platform::IniFile(gathered).readString("PlayerInfo.Cal", "Level", ""), "30");

    // Many players, each seen again in other letters, over two writes: the same.
    const std::string many = folder.file("many.lst");
    PlayerList manyList(many, "Bob");
    platform::IniDocument expected = platform::IniDocument::parse("");
    for (int round = 0; round < 2; ++round) {
        for (int pass = 0; pass < 3; ++pass) {
            for (int i = 0; i < 700; i += 1 + round) {
                // i * 37 % 700 runs through every number from 0 to 699 once, as 37 and 700 share
                // no factor, so first sightings are not in name order. In round 1 only every
                // second i is seen.
                std::string name = "Pl" + std::to_string(i * 37 % 700);
                // The second pass spells each name "PL...", a second spelling that must not
                // replace the first.
                if (pass == 1)
                    name[1] = 'L';
                // Each pass gives a new level, so the file must end with the last pass's value: 12
                // for names seen in round 1, 2 for the rest.
                const std::string level = std::to_string(round * 10 + pass);
                ASSERT_TRUE(manyList.record(sighting(name.c_str(), level.c_str()), "01-Mar-2004 (09:06)"));
                expected.setValue("PlayersKnownTo.Bob", name, "");
                for (const auto &[key, value] : { std::pair { "Class", std::string("Cleric") },
                         { "Level", level }, { "Race", std::string("Dwarf") }, { "Guild", std::string(" ") },
                         { "GM", std::string() }, { "LogDate", std::string("01-Mar-2004 (09:06)") } })
                    expected.setValue("PlayerInfo." + name, key, value);
            }
        }
        // Committing twice checks that sightings gathered after a write merge into what is already
        // there.
        manyList.commit();
    }
    EXPECT_EQ(testing_support::readFile(many), expected.bytes());
}

// ---- the block in a run ----

std::vector<std::string> reached; // the line texts that got past the who block

// Stands in for the record reader (End of File) and for the zone rule of line rules I, which
// come before and after the who block.
bool recordsAndZones(RunState &run)
{
    // The log's own end marker is taken here so that it never reaches the who block or the
    // recorder.
    if (run.LineText == "{Dravik} End of File") {
        run.EndOfFileSeen = true;
        return true;
    }
    const std::string entered = "You have entered ";
    if (run.LineText.rfind(entered, 0) != 0)
        return false;
    // The zone is what follows "You have entered " less the final character, the period.
    run.facts.CurrentZone = run.LineText.substr(entered.size(), run.LineText.size() - entered.size() - 1);
    // FindRow returns 0, the header row, when no row has the zone, and only then is a row added,
    // with an empty alias.
    if (FindRow(run.tables[TableId::gZones], run.facts.CurrentZone) == 0)
        AppendRow(run.tables[TableId::gZones], { run.facts.CurrentZone, "", "1" });
    return true;
}

bool recordReached(RunState &run)
{
    // A line that simulates a write failure partway through a run.
    if (run.LineText == "disk full")
        throw platform::IoError("Disk full");
    reached.emplace_back(run.LineText);
    return true;
}

const RuleBlockTable WhoBlocks = { {
    { "records", &recordsAndZones },
    { "who", &WhoListBlock },
    { "rest", &recordReached },
    { "none", &takeNothing },
} };

// The end phase without the character block of the records, so that the kept lines stand alone.
EndPhaseSteps withoutCharacterRecords()
{
    // Only the character records step is replaced with one that does nothing. Every other end step
    // stays as the default gives it.
    EndPhaseSteps steps = DefaultEndPhaseSteps();
    steps.writeCharacterRecords = [](RunState &) {};
    return steps;
}

class WhoListRun : public ProcessRunTest
{
protected:
    WhoListRun() { reached.clear(); }

    std::string listPath() const { return m_game.file("Fenmark_tunare.lst"); }
    std::string listBytes() const { return testing_support::readFile(listPath()); }
    // Column 1 of the zone's row is its alias. A zone with no row reads from row 0.
    std::string alias(const std::string &zone)
    {
        const StatTable &zones = tables[TableId::gZones];
        return zones.cell(FindRow(zones, zone), 1);
    }
    // crlf joins the lines with CRLF endings, as a game log has them.
    RunOutcome run(std::initializer_list<std::string> lines) { return runText(crlf(lines)); }
    RunOutcome runText(const std::string &log)
    {
        writeLog("eqlog_Bob_tunare.txt", log);
        return process(&WhoBlocks);
    }
    // Two lists a minute apart, Cal in the first and Eve in the second, as a log's text: the
    // second is not due to be written when it ends.
    static std::string calThenEve()
    {
        return crlf({ "[Mon Mar 01 09:06:00 2004] Players on EverQuest:", "[Mon Mar 01 09:06:00 2004] ---",
            "[Mon Mar 01 09:06:00 2004] [50 Cleric] Cal (Dwarf)",
            "[Mon Mar 01 09:06:00 2004] There are 1 players in EverQuest.",
            "[Mon Mar 01 09:07:00 2004] Players on EverQuest:", "[Mon Mar 01 09:07:00 2004] ---",
            "[Mon Mar 01 09:07:00 2004] [50 Cleric] Eve (Dwarf)",
            "[Mon Mar 01 09:07:00 2004] There are 1 players in EverQuest." });
    }
};

TEST_F(WhoListRun, ListIsKeptRecordedAndCountedAndNamesTheZoneAlias)
{
    // Compatible mode also appends every raw line read to the OLDLOG file.
    options.mode = ProcessMode::Compatible;
    writeLog("OLDLOG_eqlog_Bob_tunare.txt", crlf({ "old raw line" }));
    const std::vector<std::string> raw = {
        "[Mon Mar 01 09:05:34 2004] You have entered Qeynos Aqueduct System.",
        "[Mon Mar 01 09:06:00 2004] Players on EverQuest:",
        "[Mon Mar 01 09:06:01 2004] --------------------",
        "[Mon Mar 01 09:06:02 2004] [65 Warlord] Bob (Human) <Knights of Dawn>",
        "[Mon Mar 01 09:07:03 2004] [ANONYMOUS] Ann",
        "[Mon Mar 01 09:07:03 2004] There are 2 players in Qeynos Hills.",
        "[Mon Mar 01 09:08:00 2004] You hit a gnoll for 12 points of damage.",
    };
    // The log opens with the marker a previous run left. In the rewritten log, that line becomes
    // the Start of File line.
    writeLog("eqlog_Bob_tunare.txt",
        crlf({ "[Mon Mar 01 09:00:00 2004] {Dravik} End of File", raw[0], raw[1], raw[2], raw[3], raw[4],
            raw[5], raw[6] }));

    const EndPhaseSteps steps = withoutCharacterRecords();
    const RunOutcome outcome = process(&WhoBlocks, &steps);

    // Eight lines read, of which only the gnoll line gets past every rule. The zone line and the
    // End of File line are not kept in the rewritten log, and a new End of File takes the last
    // line's stamp.
    ASSERT_FALSE(outcome.stopped);
    EXPECT_EQ(linesRead, 8);
    EXPECT_EQ(reached, std::vector<std::string> { "You hit a gnoll for 12 points of damage." });
    // The game's line of dashes gives way to one of 27 with the header's time stamp.
    EXPECT_EQ(readLog("eqlog_Bob_tunare.txt"),
        crlf({ "[Mon Mar 01 09:00:00 2004] {Dravik} Start of File", raw[1],
            "[Mon Mar 01 09:06:00 2004] ---------------------------", raw[3], raw[4], raw[5],
            "[Mon Mar 01 09:08:00 2004] {Dravik} End of File" }));
    // OLDLOG keeps its earlier line and gains every line of this run except the End of File
    // marker.
    EXPECT_EQ(readLog("OLDLOG_eqlog_Bob_tunare.txt"),
        crlf({ "old raw line", raw[0], raw[1], raw[2], raw[3], raw[4], raw[5], raw[6] }));

    // The character's own line, Bob's, fills the character facts.
    EXPECT_EQ(facts.eClass, "Warlord");
    EXPECT_EQ(facts.eLevel, "65");
    EXPECT_EQ(facts.eRace, "Human");
    EXPECT_EQ(facts.eGuild, "Knights of Dawn");
    // The closing line names another zone than the one entered, so that name becomes the entered
    // zone's alias.
    EXPECT_EQ(alias("Qeynos Aqueduct System"), "Qeynos Hills");

    // Ann's date comes from her own line's stamp, 09:07, not from the header's.
    EXPECT_EQ(listBytes(),
        crlf({ "[PlayersKnownTo.Bob]", "Bob=", "Ann=", "[PlayerInfo.Bob]", "Class=Warlord", "Level=65",
            "Race=Human", "Guild=Knights of Dawn", "GM=", "LogDate=01-Mar-2004 (09:06)", "[PlayerInfo.Ann]",
            "Class=ANONYMOUS", "Level= ", "Race= ", "Guild= ", "GM=", "LogDate=01-Mar-2004 (09:07)" }));
    const platform::IniFile list(listPath());
    // The section is found with another letter case, and a value of one blank reads back as empty.
    EXPECT_EQ(list.readSection("PlayersKnownTo.bob"), (std::vector<std::string> { "Bob", "Ann" }));
    EXPECT_EQ(list.readString("PlayerInfo.Bob", "Guild", "?"), "Knights of Dawn");
    EXPECT_EQ(list.readString("PlayerInfo.Ann", "Class", "?"), "ANONYMOUS");
    EXPECT_EQ(list.readString("PlayerInfo.Ann", "Level", "?"), "");
}

TEST_F(WhoListRun, EveryModeWritesThePlayerListAndSmallestKeepsNothingOfTheList)
{
    // Both modes write the list, and Smallest keeps nothing of it in the rewritten log.
    for (const ProcessMode mode : { ProcessMode::ReadOnly, ProcessMode::Smallest }) {
        SCOPED_TRACE(static_cast<int>(mode));
        std::filesystem::remove(listPath());
        options.mode = mode;
        run({ "[Mon Mar 01 09:06:00 2004] Friends currently on EverQuest:", "[Mon Mar 01 09:06:00 2004] ---",
            "[Mon Mar 01 09:06:00 2004] LD [50 Cleric] Cal (Dwarf)" });
        const platform::IniFile list(listPath());
        EXPECT_EQ(list.readString("PlayerInfo.Cal", "Race", "?"), "Dwarf");
        if (mode == ProcessMode::Smallest) {
            // Cal appears only in the list, so his name must be absent from the kept log.
            EXPECT_EQ(readLog("eqlog_Bob_tunare.txt").find("Cal"), std::string::npos);
        }
    }
}

TEST_F(WhoListRun, LaterSightingRewritesTheSameLinesAndKeepsEverythingElse)
{
    // A list another run left, with a comment, another player's section, a lower-case "cal"
    // section and key, and an extra Note key, none of which a new sighting may remove.
    testing_support::writeFile(listPath(),
        crlf({ "; players seen on Tunare", "[PlayersKnownTo.Ann]", "Cal=", "[PlayerInfo.cal]", "class=Cleric",
            "Level=49", "Race=Dwarf", "Guild= ", "GM=", "LogDate=29-Feb-2004 (08:00)", "Note=kept",
            "[PlayersKnownTo.Bob]", "Dee=" }));

    run({ "[Mon Mar 01 09:06:00 2004] Players on EverQuest:", "[Mon Mar 01 09:06:00 2004] ---",
        "[Mon Mar 01 09:06:00 2004] AFK [50 Cleric] Cal (Dwarf) <Knights of Dawn>",
        "[Mon Mar 01 09:06:00 2004] * GM-Admin *[ANONYMOUS] Dee",
        "[Mon Mar 01 09:06:00 2004] There are 2 players in EverQuest." });

    // Cal's values are rewritten in place under the existing spellings of the section and key,
    // Note stays, Cal joins Bob's players, and Dee's new section is appended with the GM marker
    // taken from her line.
    EXPECT_EQ(listBytes(),
        crlf({ "; players seen on Tunare", "[PlayersKnownTo.Ann]", "Cal=", "[PlayerInfo.cal]", "class=Cleric",
            "Level=50", "Race=Dwarf", "Guild=Knights of Dawn", "GM=", "LogDate=01-Mar-2004 (09:06)",
            "Note=kept", "[PlayersKnownTo.Bob]", "Dee=", "Cal=", "[PlayerInfo.Dee]", "Class=ANONYMOUS",
            "Level= ", "Race= ", "Guild= ", "GM=GM-Admin", "LogDate=01-Mar-2004 (09:06)" }));
}

// An anonymous own line has no class, level or race, so only the guild, once it shows, reaches the
// character facts.
TEST_F(WhoListRun, OwnAnonymousLineTakesOnlyAGuild)
{
    run({ "[Mon Mar 01 09:06:00 2004] Players on EverQuest:", "[Mon Mar 01 09:06:00 2004] ---",
        "[Mon Mar 01 09:06:00 2004] [ANONYMOUS] Bob",
        "[Mon Mar 01 09:06:00 2004] There are 1 players in EverQuest.",
        "[Mon Mar 01 09:07:00 2004] Players on EverQuest:", "[Mon Mar 01 09:07:00 2004] ---",
        "[Mon Mar 01 09:07:00 2004] [ANONYMOUS] Bob <Knights of Dawn>",
        "[Mon Mar 01 09:07:00 2004] There are 1 players in EverQuest." });
    EXPECT_EQ(facts.eClass, "unknown");
    EXPECT_EQ(facts.eLevel, "unknown");
    EXPECT_EQ(facts.eRace, "unknown");
    EXPECT_EQ(facts.eGuild, "Knights of Dawn");

    // A known race stays; a line without a guild clears it; another letter case is someone else.
    facts = CharacterFacts();
    run({ "[Mon Mar 01 09:06:00 2004] Players on EverQuest:", "[Mon Mar 01 09:06:00 2004] ---",
        "[Mon Mar 01 09:06:00 2004] [65 Warlord] Bob (Human) <Knights of Dawn>",
        "[Mon Mar 01 09:06:00 2004] [12 Warlord] Bob (Troll)",
        "[Mon Mar 01 09:06:00 2004] [30 Rogue] BOB (Gnome)" });
    // The second line sets level 12 but keeps the known race Human and clears the guild to a
    // blank. BOB is another player and changes nothing.
    EXPECT_EQ(facts.eClass, "Warlord");
    EXPECT_EQ(facts.eLevel, "12");
    EXPECT_EQ(facts.eRace, "Human");
    EXPECT_EQ(facts.eGuild, " ");
}

// The alias is set only when the closing line's zone differs from the current one, letter case
// ignored, and a zone of "EverQuest" sets none.
TEST_F(WhoListRun, ClosingLineSetsTheAliasOnlyForAnotherName)
{
    run({ "[Mon Mar 01 09:05:00 2004] You have entered Qeynos Hills.",
        "[Mon Mar 01 09:06:00 2004] Players on EverQuest:", "[Mon Mar 01 09:06:00 2004] ---",
        "[Mon Mar 01 09:06:00 2004] There are 2 players in qeynos hills.",
        "[Mon Mar 01 09:07:00 2004] You have entered West Karana.",
        "[Mon Mar 01 09:08:00 2004] Players in EverQuest:", "[Mon Mar 01 09:08:00 2004] ---",
        "[Mon Mar 01 09:08:00 2004] There are 3 players in EverQuest.",
        "[Mon Mar 01 09:09:00 2004] You have entered Crushbone.",
        "[Mon Mar 01 09:10:00 2004] Players on EverQuest:", "[Mon Mar 01 09:10:00 2004] ---",
        "[Mon Mar 01 09:10:00 2004] There are 5 players in Clan Crushbone that match those who filters." });
    EXPECT_EQ(alias("Qeynos Hills"), "");
    EXPECT_EQ(alias("West Karana"), "");
    EXPECT_EQ(alias("Crushbone"), "Clan Crushbone");
}

// Without a closing line, the zone line right after Cal ends the list and is swallowed, while the
// next zone line is read. In the second list, Eve's line takes the place of the dashes, so only
// Cal and Fay are recorded.
TEST_F(WhoListRun, ListsCutShortBehaveAsTheGameLogReads)
{
    // Without a closing line the next line ends the list, and no other rule sees it; without its
    // line of dashes the first player stands in for it.
    run({ "[Mon Mar 01 09:06:00 2004] Players on EverQuest:", "[Mon Mar 01 09:06:00 2004] ---",
        "[Mon Mar 01 09:06:00 2004] [50 Cleric] Cal (Dwarf)",
        "[Mon Mar 01 09:06:30 2004] You have entered Qeynos Hills.",
        "[Mon Mar 01 09:06:40 2004] You have entered West Karana.",
        "[Mon Mar 01 09:07:00 2004] Players on EverQuest:",
        "[Mon Mar 01 09:07:00 2004] [50 Cleric] Eve (Dwarf)",
        "[Mon Mar 01 09:07:00 2004] [51 Cleric] Fay (Gnome)",
        "[Mon Mar 01 09:07:00 2004] There are 2 players in West Karana." });
    // No line got past the rules, and the zone that ends the list stays unseen by the zone rule.
    EXPECT_TRUE(reached.empty());
    EXPECT_EQ(facts.CurrentZone, "West Karana");
    const platform::IniFile list(listPath());
    EXPECT_EQ(list.readSection("PlayersKnownTo.Bob"), (std::vector<std::string> { "Cal", "Fay" }));
}

// At the log's end, the kept log still gets a 27-dash line, and its End of File line takes the
// stamp, the first 26 characters, of the last kept line.
TEST_F(WhoListRun, ListAtTheEndOfTheLogEndsTheRunCleanly)
{
    options.mode = ProcessMode::Compatible;
    struct Case
    {
        std::vector<std::string> lines;
        std::vector<std::string> kept;
    };
    const std::string header = "[Mon Mar 01 09:06:00 2004] Players on EverQuest:";
    const std::string dashes = "[Mon Mar 01 09:06:00 2004] ---------------------------";
    const std::string cal = "[Mon Mar 01 09:06:05 2004] [50 Cleric] Cal (Dwarf)";
    const Case cases[] = {
        { { header }, { header, dashes } },
        { { header, "[Mon Mar 01 09:06:00 2004] ---" }, { header, dashes } },
        { { header, "[Mon Mar 01 09:06:00 2004] ---", cal }, { header, dashes, cal } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines.size());
        std::string log;
        for (const std::string &line : c.lines)
            log += line + "\r\n";
        writeLog("eqlog_Bob_tunare.txt", log);
        const EndPhaseSteps steps = withoutCharacterRecords();
        const RunOutcome outcome = process(&WhoBlocks, &steps);
        EXPECT_FALSE(outcome.stopped);
        EXPECT_TRUE(outcome.ioError.empty());
        EXPECT_EQ(linesRead, static_cast<std::int64_t>(c.lines.size()));
        std::string expected = "[Mon Mar 01 09:06:00 2004] {Dravik} Start of File\r\n";
        for (const std::string &line : c.kept)
            expected += line + "\r\n";
        expected += c.kept.back().substr(0, 26) + " {Dravik} End of File\r\n";
        EXPECT_EQ(readLog("eqlog_Bob_tunare.txt"), expected);
    }
}

TEST_F(WhoListRun, StopInsideAListKeepsThePlayersReadSoFar)
{
    // With events before and after each line of the loop and before each line of the list, event
    // 2 comes before the line of dashes and event 4 before the second player.
    struct Case
    {
        int stopAtEvent;
        std::int64_t linesRead;
        bool listWritten;
    };
    // Stopping at event 2 comes after one line read and writes no list. Stopping at event 4 comes
    // after three lines and must still write Cal.
    for (const Case c : { Case { 2, 1, false }, Case { 4, 3, true } }) {
        SCOPED_TRACE(c.stopAtEvent);
        std::filesystem::remove(listPath());
        // The fake host's counters are reset, as it is shared across the loop.
        host.events = 0;
        host.stop = false;
        host.stopAtEvent = c.stopAtEvent;
        const RunOutcome outcome
            = run({ "[Mon Mar 01 09:06:00 2004] Players on EverQuest:", "[Mon Mar 01 09:06:00 2004] ---",
                "[Mon Mar 01 09:06:00 2004] [50 Cleric] Cal (Dwarf)",
                "[Mon Mar 01 09:06:00 2004] [51 Cleric] Eve (Dwarf)",
                "[Mon Mar 01 09:06:00 2004] There are 2 players in EverQuest." });
        EXPECT_TRUE(outcome.stopped);
        EXPECT_EQ(linesRead, c.linesRead);
        EXPECT_TRUE(hasStatus(StopLine));
        EXPECT_EQ(std::filesystem::exists(listPath()), c.listWritten);
        if (c.listWritten) {
            EXPECT_EQ(platform::IniFile(listPath()).readSection("PlayersKnownTo.Bob"),
                std::vector<std::string> { "Cal" });
        }
    }
}

// calThenEve's second list is not written at its end, so only the writing window during the 3000
// lines that follow can write Eve before the run ends.
TEST_F(WhoListRun, ListIsWrittenSoonAfterItHoweverManyLinesFollow)
{
    // A second list right after the first is not due yet at its end; the lines after it are
    // all that is left to write it, with the window working at every line or on a time budget.
    // The fake clock moves 100 ms at every reading.
    std::string log = calThenEve();
    for (int i = 0; i < 3000; ++i)
        log += "[Mon Mar 01 09:08:00 2004] You hit a gnoll for 12 points of damage.\r\n";
    // 0 ms has the window work at every line. 20 ms has it work on a time budget, against the
    // clock's 100 ms per reading.
    for (const auto interval : { std::chrono::milliseconds(0), std::chrono::milliseconds(20) }) {
        SCOPED_TRACE(interval.count());
        std::filesystem::remove(listPath());
        writeLog("eqlog_Bob_tunare.txt", log);
        host.interval = interval;
        host.tick = std::chrono::milliseconds(100);
        int eventsBeforeEve = 0;
        bool eveWritten = false; // while the run still read lines
        // Counts events until Eve first appears in the file. More than one event proves she was
        // written while lines were still being read, not at the end.
        host.onEvents = [&] {
            if (eveWritten)
                return;
            ++eventsBeforeEve;
            eveWritten = std::filesystem::exists(listPath())
                && listBytes().find("[PlayerInfo.Eve]") != std::string::npos;
        };
        process(&WhoBlocks);
        EXPECT_TRUE(eveWritten);
        EXPECT_GT(eventsBeforeEve, 1);
        EXPECT_EQ(platform::IniFile(listPath()).readSection("PlayersKnownTo.Bob"),
            (std::vector<std::string> { "Cal", "Eve" }));
    }
}

// The failure ends the run before Eve's list is due, yet the players read so far must still be
// written.
TEST_F(WhoListRun, RunThatFailsStillWritesThePlayersItRead)
{
    // Two lists in quick succession: the second waits to be written with the next one, which the
    // failure replaces.
    const RunOutcome outcome = runText(calThenEve() + crlf({ "[Mon Mar 01 09:08:00 2004] disk full" }));
    EXPECT_EQ(outcome.ioError, "Disk full");
    EXPECT_EQ(platform::IniFile(listPath()).readSection("PlayersKnownTo.Bob"),
        (std::vector<std::string> { "Cal", "Eve" }));
}

TEST_F(WhoListRun, NamesTheFileCannotHoldAreLeftOut)
{
    // Names with '=', ']' or '[', a leading ';', or blanks around them cannot be keys in the file,
    // so only Cal is recorded.
    run({ "[Mon Mar 01 09:06:00 2004] Players on EverQuest:", "[Mon Mar 01 09:06:00 2004] ---",
        "[Mon Mar 01 09:06:00 2004] [50 Cleric] Bo=b (Dwarf)",
        "[Mon Mar 01 09:06:00 2004] [50 Cleric] Bo]b (Dwarf)",
        "[Mon Mar 01 09:06:00 2004] [50 Cleric] ;Bob (Dwarf)",
        "[Mon Mar 01 09:06:00 2004] [50 Cleric]Bo[b (Dwarf)",
        "[Mon Mar 01 09:06:00 2004] [ANONYMOUS] * GM *  Bob ",
        "[Mon Mar 01 09:06:00 2004] [50 Cleric] Cal (Dwarf)",
        "[Mon Mar 01 09:06:00 2004] There are 6 players in EverQuest." });
    const platform::IniFile list(listPath());
    // No section is made for a refused name either.
    EXPECT_EQ(list.readSections(), (std::vector<std::string> { "PlayersKnownTo.Bob", "PlayerInfo.Cal" }));
    EXPECT_EQ(list.readSection("PlayersKnownTo.Bob"), std::vector<std::string> { "Cal" });
    // An inner blank, an apostrophe and a ';' after the start are allowed. An empty name, a
    // leading tab, a trailing blank or a carriage return are not.
    const std::pair<const char *, bool> names[] = { { "Cal", true }, { "Bo b", true }, { "O'Dee", true },
        { "", false }, { "Bob ", false }, { "\tBob", false }, { "a\rb", false }, { "x;", true } };
    for (const auto &[name, holds] : names)
        EXPECT_EQ(PlayerListCanHoldName(name), holds) << name;
}

// A list that cannot be written, or that another program keeps rewriting (found empty, truncated
// by a program that still has it open for writing), costs the run its player list and nothing
// else: one error line.
TEST_F(WhoListRun, PlayerListThatCannotBeWrittenCostsOnlyThePlayerList)
{
    // The settle times are saved so they can be restored after the cases.
    const auto quiet = platform::iniQuietTime();
    const auto limit = platform::iniSettleLimit();
    // Short times keep the wait for a file that keeps changing brief.
    platform::setIniSettleTimes(std::chrono::milliseconds(20), std::chrono::milliseconds(300));
    int writer = -1;
    struct Case
    {
        const char *name;
        std::function<void(const std::string &)> prepare;
        std::string error;
    };
    const Case cases[] = {
        // A folder in the file's place refuses every write, also to root.
        { "folder", [](const std::string &path) { std::filesystem::create_directory(path); },
            "ERROR: Unable to write to " + listPath() },
        { "heldOpenForWriting",
            [&writer](const std::string &path) {
                // Left open and truncated, so the file looks like one another program is still
                // writing.
                writer = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            },
            "ERROR: Unable to read " + listPath()
                + ": another program, perhaps the game, is writing it and still has it open. Nothing was"
                  " read from it or saved to it: try again when the game is not running." },
    };
    options.mode = ProcessMode::Compatible;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all, as the folder case leaves a directory in the file's place.
        std::filesystem::remove_all(listPath());
        status.clear();
        status.resetCounts();
        reached.clear();
        c.prepare(listPath());
        // Each case runs calThenEve and a gnoll line, so the list is written while lines remain.
        const RunOutcome outcome = runText(
            calThenEve() + crlf({ "[Mon Mar 01 09:08:00 2004] You hit a gnoll for 12 points of damage." }));

        EXPECT_FALSE(outcome.stopped);
        EXPECT_TRUE(outcome.ioError.empty());
        EXPECT_EQ(reached, std::vector<std::string> { "You hit a gnoll for 12 points of damage." });
        std::vector<std::string> errors;
        for (const std::string &line : status.lines()) {
            if (line.rfind("ERROR: ", 0) == 0)
                errors.push_back(line);
        }
        // Exactly one error line, and the run goes on with its other output unharmed.
        EXPECT_EQ(errors, std::vector<std::string> { c.error });
        EXPECT_EQ(status.ErrorCount(), 1);
        // The analysis still went through: the log was rewritten with both lists.
        EXPECT_NE(readLog("eqlog_Bob_tunare.txt").find("[50 Cleric] Eve (Dwarf)"), std::string::npos);
        // Closes the descriptor the held-open case opened, so the next case starts from a free
        // path.
        if (writer >= 0)
            ::close(writer);
        writer = -1;
    }
    // Restores the settle times, since they are process-wide and other tests rely on them.
    platform::setIniSettleTimes(quiet, limit);
}

} // namespace
} // namespace dravik::testing
