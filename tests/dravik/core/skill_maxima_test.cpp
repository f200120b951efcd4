/*
 * Checks how skill maxima are worked out from comma-separated ini values and written into the
 * fourth column of the skills table. SkillMaximum is tested directly on field strings and levels.
 * SetSkillMaxima and BaseClass run against a small ini that the fixture writes: it maps class
 * titles to base classes and has class sections and an AllClasses section. The last test reads the
 * shipped Dravik.ini and requires every title to resolve and every value to give a positive
 * maximum.
 */
#include "dravik/core/skill_maxima.h"

#include "dravik/core/stat_tables.h"
#include "dravik/core/status_list.h"

#include "platform/ini_file.h"
#include "platform/text.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace dravik {
namespace {

// The expected numbers follow the second field plus the third times the levels past the seventh,
// held to the fourth field up to level 50 and to the fifth above it. For "x,10,5,200,250,0,1" at
// 30 that is 10 + 5 × 29 = 155. With the last three fields left out the start level counts as 0,
// so 10 + 5 × 30 = 160. A nonzero sixth field below the result is shown before " / ".
TEST(SkillMaximum, FieldsGiveTheMaximumHeldToTheCapOfTheLevel)
{
    const struct
    {
        const char *name;
        const char *value;
        std::int64_t level;
        const char *text;
        std::int64_t maximum;
    } cases[] = {
        { "within the cap", "x,10,5,200,250,0,1", 30, "155", 155 },
        { "above the cap above level 50", "x,10,5,200,250,0,1", 60, "250", 250 },
        { "level 50 takes the lower cap", "x,10,5,200,250,0,1", 50, "200", 200 },
        { "second limit shown beside it", "x,10,5,200,250,100,1", 30, "100 / 155", 155 },
        { "second limit not reached", "x,10,5,200,250,200,1", 30, "155", 155 },
        { "zero becomes the cap", "x,0,5,200,250,0,7", 7, "200", 200 },
        { "below the start level", "x,10,5,200,250,0,20", 10, "-40", -40 },
        { "fields 5 to 7 left out", "x,10,5,200,", 30, "160", 160 },
        { "four commas above 50 keep the cap up to 50", "x,10,5,200,", 60, "200", 200 },
        { "a cap above 50 of 0 is no cap of 0", "x,10,5,200,0,0,0", 60, "200", 200 },
        { "fields that are no number count 0", "x,ten,5,200,250,none,0", 30, "150", 150 },
        { "more than seven fields", "1,5,5,200,250,0,0,99", 12, "65", 65 },
        { "huge fields do not overflow", "x,2000000000,2000000000,2147483647,2147483647,0,0", 60,
            "2147483647", 2147483647 },
    };
    // Each case must give a known result, and both the text and the number must match, so a shown
    // second limit never changes the maximum itself.
    for (const auto &c : cases) {
        const SkillMaximumResult result = SkillMaximum(c.value, c.level);
        EXPECT_TRUE(result.known) << c.name;
        EXPECT_EQ(result.text, c.text) << c.name;
        EXPECT_EQ(result.maximum, c.maximum) << c.name;
    }
    // Three commas or fewer, even with every field empty, leave the maximum unknown and the text
    // "?".
    for (const char *tooFew : { "x,10,5,200", "", "150", "x,,," }) {
        const SkillMaximumResult result = SkillMaximum(tooFew, 30);
        EXPECT_FALSE(result.known) << tooFew;
        EXPECT_EQ(result.text, "?") << tooFew;
    }
}

class SkillMaximaTest : public ::testing::Test
{
protected:
    // Wanderer is listed with an empty value. Ranger's section spells SWIMMING in capitals and
    // gives Sense Traps only three fields. The skill values are chosen to sit above or below the
    // maxima at level 12.
    SkillMaximaTest()
    {
        testing_support::writeFile(ini(),
            "[Classes]\r\n"
            "Pathfinder=Ranger\r\n"
            "Wanderer=\r\n"
            "[Class.Ranger]\r\n"
            "Archery=1,5,5,200,240,0,0\r\n"
            "SWIMMING=1,100,0,100,100,0,0\r\n"
            "Tracking=1,5,5,200,200,50,0\r\n"
            "Sense Traps=1,5,5\r\n"
            "[Class.Wanderer]\r\n"
            "Archery=1,1,1,20,20,0,0\r\n"
            "[AllClasses]\r\n"
            "Swimming=1,200,0,200,200,0,0\r\n"
            "Language : Elvish=1,100,0,100,100,0,0\r\n");
        skills.appendRow({ "Archery", "60", "Good", "" });
        skills.appendRow({ "Swimming", "150", "Good", "" });
        skills.appendRow({ "Tracking", "64", "Good", "" });
        skills.appendRow({ "Language : Elvish", "101", "Master", "" });
        skills.appendRow({ "Sense Traps", "300", "Master", "" });
        skills.appendRow({ "Fishing", "300", "Master", "" });
    }

    std::string ini() const { return m_program.file("Dravik.ini"); }
    // Each data row becomes "name=fourth cell", taken from rows 1 to dataRowCount, so the header
    // row is left out.
    std::vector<std::string> maxima() const
    {
        std::vector<std::string> result;
        for (int row = 1; row <= skills.dataRowCount(); ++row)
            result.push_back(skills.cell(row, 0) + "=" + skills.cell(row, 3));
        return result;
    }

    testing_support::TempFolder m_program;
    StatTables tables;
    // Refers into tables, so it must stay declared after tables.
    StatTable &skills = tables[TableId::gSkills];
    StatusList status;
};

TEST_F(SkillMaximaTest, ClassSectionWinsOverAllClassesAndWarnsAgainstTheNumber)
{
    // At level 12, Archery's "1,5,5,200,240,0,0" gives 5 + 5 × 12 = 65. Swimming takes the class
    // section's 100 over the AllClasses 200 although the key differs in case. Sense Traps has too
    // few fields and Fishing is in no section, so both get "?".
    SetSkillMaxima(skills, status, ini(), "Pathfinder", "12");

    // Rows stand in name order: Archery, Fishing, Language : Elvish, Sense Traps, Swimming, Tracking.
    const std::vector<std::string> expected = { "Archery=65", "Fishing=?", "Language : Elvish=100",
        "Sense Traps=?", "Swimming=100", "Tracking=50 / 65" };
    EXPECT_EQ(maxima(), expected);
    // Tracking 64 is above the shown 50 but not above the maximum 65; "?" never warns.
    const std::vector<std::string> warnings
        = { "WARNING: Language : Elvish skill exceeds maximum. Value defined in Dravik.ini may be incorrect.",
              "WARNING: Swimming skill exceeds maximum. Value defined in Dravik.ini may be incorrect." };
    EXPECT_EQ(status.lines(), warnings);
    EXPECT_EQ(status.WarningCount(), 2);
}

TEST_F(SkillMaximaTest, ClassTitles)
{
    platform::IniFile file(ini());
    EXPECT_EQ(BaseClass(file, "Pathfinder"), "Ranger");
    // Title lookup folds letter case.
    EXPECT_EQ(BaseClass(file, "pathFINDER"), "Ranger");
    // Listed without a value, or not listed: the title is its own class.
    EXPECT_EQ(BaseClass(file, "Wanderer"), "Wanderer");
    EXPECT_EQ(BaseClass(file, "Ranger"), "Ranger");

    // Wanderer's own section gives Archery 1 + 1 × 12 = 13. It has no Swimming, so the AllClasses
    // value of 200 applies.
    SetSkillMaxima(skills, status, ini(), "Wanderer", "12");
    EXPECT_EQ(skills.cell(skills.findRow("Archery"), 3), "13");
    EXPECT_EQ(skills.cell(skills.findRow("Swimming"), 3), "200");
}

TEST_F(SkillMaximaTest, UnknownClassOrLevelLeavesTheCellsAndNoFileGivesQuestionMarks)
{
    skills.setCell(1, 3, "kept");
    // An unknown class title or a level that is no number leaves every cell as it was, shown by
    // "kept" surviving in row 1.
    SetSkillMaxima(skills, status, ini(), "unknown", "12");
    SetSkillMaxima(skills, status, ini(), "Ranger", "unknown");
    EXPECT_EQ(skills.cell(1, 3), "kept");

    // With no ini file every fourth cell becomes "?", and no warning is written.
    SetSkillMaxima(skills, status, m_program.file("missing.ini"), "Ranger", "12");
    for (const std::string &cell : maxima())
        EXPECT_EQ(cell.substr(cell.find('=')), "=?");
    EXPECT_TRUE(status.lines().empty());

    // A table cut to three columns gets no fourth.
    ResetTables(tables, false);
    // After ResetTables with false the skills table has three columns, and SetSkillMaxima must not
    // add a fourth.
    skills.appendRow({ "Archery", "60", "Good" });
    SetSkillMaxima(skills, status, ini(), "Ranger", "12");
    EXPECT_EQ(skills.rowCells(1), (std::vector<std::string> { "Archery", "60", "Good" }));
}

// The shipped data: every title names a class that has a section, and every skill value of every
// section has all seven fields.
TEST(SkillMaximaData, EveryTitleHasItsClassAndEverySkillItsSevenFields)
{
    // The data file is found relative to KESTRUM_TEST_DATA.
    const platform::IniFile ini(std::string(KESTRUM_TEST_DATA) + "/../../data/Dravik.ini");
    const std::vector<std::string> classes
        = { "Warrior", "Cleric", "Paladin", "Ranger", "Shadow Knight", "Druid", "Monk", "Bard", "Rogue",
              "Shaman", "Necromancer", "Wizard", "Magician", "Enchanter", "Beastlord" };
    for (const std::string &title : ini.readSection("Classes")) {
        const std::string base = BaseClass(ini, title);
        EXPECT_NE(std::find(classes.begin(), classes.end(), base), classes.end()) << title << "=" << base;
    }
    std::vector<std::string> sections = { "AllClasses" };
    for (const std::string &base : classes)
        sections.push_back("Class." + base);
    for (const std::string &section : sections) {
        const std::vector<std::string> values = ini.readSectionValues(section);
        EXPECT_FALSE(values.empty()) << section;
        for (const std::string &line : values) {
            const std::string value = line.substr(line.find('=') + 1);
            // Six commas means exactly seven fields.
            EXPECT_EQ(std::count(value.begin(), value.end(), ','), 6) << section << ": " << line;
            // Levels on both sides of 50 exercise both caps of each value.
            for (const std::int64_t level : { 1, 50, 51, 65 }) {
                const SkillMaximumResult maximum = SkillMaximum(value, level);
                EXPECT_GT(maximum.maximum, 0) << section << ": " << line << " at " << level;
            }
        }
    }
}

} // namespace
} // namespace dravik
