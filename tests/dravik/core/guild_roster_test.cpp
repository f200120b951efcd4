/*
 * Tests the guild roster code. GuildDate turns M/D/YY text into "D Month, YYYY" and leaves text it
 * cannot read as it is. ParseGuildLine splits a roster line at tabs into one gGuild row and merges
 * lines whose names differ only in letter case. ImportGuildRoster finds the roster file for a
 * guild name in the game folder, without regard to letter case. It reads that file with any line
 * ends and adds a warning to the StatusList when the file is missing. RosterFileName returns an
 * empty name for guild names that would reach outside the game folder.
 */
#include "dravik/core/guild_roster.h"

#include "dravik/core/stat_tables.h"
#include "dravik/core/status_list.h"

#include "table_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace dravik {
namespace {

using table_fixture::dataRows;
using table_fixture::Rows;

// Two-digit years up to 90 go to 20xx and from 91 to 19xx. Leading zeros are dropped, and month 13
// keeps its number. A zero or non-digit part, or a missing year, returns the text unchanged.
TEST(GuildDate, MonthDayYearBecomesDayMonthNameYear)
{
    const struct
    {
        const char *text;
        const char *expected;
    } cases[] = {
        { "3/7/04", "7 March, 2004" },
        { "12/25/99", "25 December, 1999" },
        { "05/09/03", "9 May, 2003" },
        { "1/1/90", "1 January, 2090" },
        { "1/1/91", "1 January, 1991" },
        { "1/1/", "1 January, 20" }, // an empty year counts as 0
        { "13/5/04", "5 13, 2004" },
        { "10/14/2002", "14 October, 2002" }, // a four-digit year stays as it is
        { "0/5/04", "0/5/04" },
        { "5/0/04", "5/0/04" },
        { "5/x/04", "5/x/04" },
        { "5/7", "5/7" },
        { "", "" },
        { "yesterday", "yesterday" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(GuildDate(c.text), c.expected) << c.text;
}

// Rank letters of either case become words: L gives Leader, m gives Member, o gives Officer, and
// "Recruit" is kept. Lines with an empty name give no row, and fields after the fifth are ignored.
// The expected rows are in name order, not in input order.
TEST(ParseGuildLine, FieldsAtTabsRankLettersAndDates)
{
    StatTables tables;
    StatTable &guild = tables[TableId::gGuild];
    for (const char *line : {
             "Bob\t50\tWarrior\tL\t3/7/04",
             "Ann\t12\tCleric\tm\t12/25/99\tnote\tmore",
             "Cyr\t30\tWizard\tRecruit\t1/2/03",
             "Dee\t40\tMonk\to",
             "Eve",
             "",
             "\t60\tBard\tL\t1/1/04",
             "bob\t51\tChampion\tO\t3/8/04",
         })
        ParseGuildLine(guild, line);
    const Rows expected = {
        { "Ann", "12", "Cleric", "Member", "25 December, 1999" },
        { "Bob", "51", "Champion", "Officer", "8 March, 2004" }, // the later line, the first spelling
        { "Cyr", "30", "Wizard", "Recruit", "2 January, 2003" },
        { "Dee", "40", "Monk", "Officer", "" },
        { "Eve", "", "", "", "" },
    };
    EXPECT_EQ(dataRows(guild), expected);
}

// The rest after the first tab is 254 x's plus "\t50\tWarrior", 265 characters in all. Cut at 255,
// it keeps the x's and one tab, so the level cell holds the x's and the later fields are lost.
TEST(ParseGuildLine, EachRestAfterATabIsCutAt255Characters)
{
    StatTables tables;
    StatTable &guild = tables[TableId::gGuild];
    ParseGuildLine(guild, "Bob\t" + std::string(254, 'x') + "\t50\tWarrior");
    EXPECT_EQ(dataRows(guild), (Rows { { "Bob", std::string(254, 'x'), "", "", "" } }));
}

// Each test gets a temporary folder with a "game" subfolder. game() is that folder's path ending
// in a slash, and import reads the named guild's roster from it into guild, with warnings going to
// status.
class GuildRosterTest : public ::testing::Test
{
protected:
    GuildRosterTest() { std::filesystem::create_directory(m_outside.file("game")); }

    std::string game() const { return m_outside.file("game") + "/"; }
    void import(const std::string &guildName) { ImportGuildRoster(guild, status, game(), guildName); }

    testing_support::TempFolder m_outside;
    StatTables tables;
    // guild refers into tables, so tables must be declared before it to be built first.
    StatTable &guild = tables[TableId::gGuild];
    StatusList status;
};

TEST_F(GuildRosterTest, RosterNamedAfterTheGuildReadsWithAnyLineEnds)
{
    const Rows expected = {
        { "Ann", "12", "Cleric", "Member", "25 December, 1999" },
        { "Bob", "50", "Warrior", "Leader", "7 March, 2004" },
    };
    for (const char *end : { "\r\n", "\n", "\r" }) {
        SCOPED_TRACE(testing::PrintToString(end));
        // The tables are reset before each pass, so each kind of line end is checked on its own
        // rows.
        ResetTables(tables, true);
        // The game folder ignores letter case, as the game's own file system does.
        testing_support::writeFile(game() + "knights_of_DAWN.TXT",
            std::string("Bob\t50\tWarrior\tL\t3/7/04") + end + "Ann\t12\tCleric\tM\t12/25/99" + end);
        import("Knights of Dawn");
        EXPECT_EQ(dataRows(guild), expected);
        EXPECT_TRUE(status.lines().empty());
    }
}

// An empty name looks for no file and gives no warning. A missing roster gives one warning with
// the full path and leaves one blank row. A folder with the roster's name counts as missing.
TEST_F(GuildRosterTest, MissingRosterWarnsAndAnEmptyNameReadsNothing)
{
    import("");
    EXPECT_TRUE(status.lines().empty());

    import("unknown");
    EXPECT_EQ(status.lines(),
        (std::vector<std::string> {
            "WARNING: " + game() + "unknown.txt not found! Dump guild list in game to log guild info." }));
    EXPECT_EQ(status.WarningCount(), 1);
    EXPECT_EQ(dataRows(guild), (Rows { { "", "", "", "", "" } }));

    // A folder of the roster's name is no roster.
    std::filesystem::create_directory(game() + "Folder.txt");
    import("Folder");
    EXPECT_EQ(status.WarningCount(), 2);
}

TEST_F(GuildRosterTest, GuildNameCannotReachOutsideTheGameFolder)
{
    // Files that the hostile names would name, were they used as they stand.
    testing_support::writeFile(m_outside.file("x.txt"), "Outsider\t1\tBard\tL\t1/1/04\r\n");
    testing_support::writeFile(game() + ".hidden.txt", "Hidden\t1\tBard\tL\t1/1/04\r\n");
    std::filesystem::create_directory(game() + "sub");
    testing_support::writeFile(game() + "sub/x.txt", "Below\t1\tBard\tL\t1/1/04\r\n");

    // Names with "..", a slash, a leading dot or an embedded NUL (the 7-byte "x\0/../x") each give
    // an empty file name. Each import warns, so the six names make six warnings and read no rows.
    for (const std::string &name : std::vector<std::string> {
             "../x", "../../x", "sub/x", ".hidden", "..", std::string("x\0/../x", 7) }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(RosterFileName(game(), name), "");
        import(name);
    }
    EXPECT_EQ(dataRows(guild), (Rows { { "", "", "", "", "" } }));
    EXPECT_EQ(status.WarningCount(), 6);
    // Without a game folder nothing is read from the current folder.
    EXPECT_EQ(RosterFileName("", "x"), "");
}

TEST_F(GuildRosterTest, SampleGameFolderHoldsTheRosterOfTheSampleGuild)
{
    const std::string sample = std::string(KESTRUM_TEST_DATA) + "/../../sample/";
    ImportGuildRoster(guild, status, sample, "Emerald Wardens");
    EXPECT_TRUE(status.lines().empty());
    const int kaelin = guild.findRow("Kaelin");
    // findRow returns 0 when the name has no row.
    ASSERT_NE(kaelin, 0);
    EXPECT_EQ(guild.rowCells(kaelin),
        (std::vector<std::string> { "Kaelin", "12", "Ranger", "Member", "14 October, 2002" }));
}

} // namespace
} // namespace dravik
