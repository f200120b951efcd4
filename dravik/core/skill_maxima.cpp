/*
 * Fills the skills table's Max column from Dravik.ini. BaseClass maps the shown class title to its
 * base class, and SkillSection reads that class's section and AllClasses into maps once.
 * SetSkillMaxima then looks up each skill row, in the class section first and AllClasses second.
 * SkillMaximum turns a found value and the level into the Max text and a number; a skill whose
 * column 1 value exceeds that number raises a warning. The RunState overload only passes the run's
 * skills table, status, ini path, class and level.
 */
#include "dravik/core/skill_maxima.h"

#include "dravik/core/run_state.h"
#include "dravik/core/stat_table.h"
#include "dravik/core/status_list.h"

#include "platform/ini_file.h"
#include "platform/text.h"

#include <array>
#include <string_view>
#include <unordered_map>

namespace dravik {

namespace {

// setCell ignores a column beyond the table's count, so a skills table without this column is left
// unchanged.
constexpr int MaxColumn = 3;

// The skills of one section by lower-cased name, the first of a name winning, read once: a log
// can raise thousands of skill names, and a lookup per name must not read the file again.
class SkillSection
{
public:
    SkillSection(const platform::IniFile &ini, const std::string &section)
    {
        for (const std::string &line : ini.readSectionValues(section)) {
            const std::size_t equals = line.find('=');
            if (equals == std::string::npos)
                continue;
            // emplace leaves an existing entry alone, so a later line with the same lower-cased
            // name is dropped; the name keeps any spaces around it.
            m_values.emplace(platform::lowerCase(line.substr(0, equals)), line.substr(equals + 1));
        }
    }

    // Empty when the skill is not listed.
    std::string value(std::string_view skill) const
    {
        // As the ini file's own lookup: the name asked for loses its spaces only.
        const auto found
            = m_values.find(platform::lowerCase(platform::trimmedView(skill, platform::Blanks::Space)));
        return found == m_values.end() ? std::string() : found->second;
    }

private:
    std::unordered_map<std::string, std::string> m_values;
};

} // namespace

std::string BaseClass(const platform::IniFile &ini, const std::string &classTitle)
{
    if (classTitle == "unknown")
        return classTitle;
    std::string base = ini.readString("Classes", classTitle, "");
    return base.empty() ? classTitle : base;
}

SkillMaximumResult SkillMaximum(const std::string &skillValue, std::int64_t level)
{
    SkillMaximumResult result;
    std::array<std::int64_t, 8> field {}; // 1-based; a missing field counts as 0
    int commas = 0;
    std::size_t start = 0;
    // At most seven fields are read; text after the seventh comma is ignored.
    for (int index = 1; index <= 7; ++index) {
        const std::size_t comma = skillValue.find(',', start);
        const std::string_view text = std::string_view(skillValue).substr(start, comma - start);
        // An unreadable field reads as 0.
        field[std::size_t(index)] = platform::strToIntDef(text, 0);
        if (comma == std::string::npos)
            break;
        ++commas;
        start = comma + 1;
    }
    if (commas < 4)
        return result;

    const std::int64_t capAbove50 = field[5] != 0 ? field[5] : field[4];
    const std::int64_t cap = level <= 50 ? field[4] : capAbove50;
    // Example "0,10,2,40,60,0,1" at level 20 gives 10 + (20 - 1) * 2 = 48, above the cap of 40 for
    // level 50 and below, so the maximum becomes 40.
    std::int64_t maximum = field[2] + (level - field[7]) * field[3];
    if (maximum == 0 || maximum > cap)
        maximum = cap;
    result.known = true;
    result.maximum = maximum;
    // With a sixth field of 30 and a maximum of 40, the cell shows "30 / 40".
    if (field[6] != 0 && maximum > field[6])
        result.text = platform::intToStr(field[6]) + " / " + platform::intToStr(maximum);
    else
        result.text = platform::intToStr(maximum);
    return result;
}

void SetSkillMaxima(StatTable &skills, StatusList &status, const std::string &iniPath,
    const std::string &classTitle, const std::string &levelText)
{
    if (classTitle == "unknown" || levelText == "unknown")
        return;
    const platform::IniFile ini(iniPath);
    const SkillSection classSkills(ini, "Class." + BaseClass(ini, classTitle));
    const SkillSection allClasses(ini, "AllClasses");
    // A level text that does not read as a number counts as level 0.
    const std::int64_t level = platform::strToIntDef(levelText, 0);

    for (int row = 1; row <= skills.dataRowCount(); ++row) {
        const std::string &skill = skills.cell(row, 0);
        std::string value = classSkills.value(skill);
        // A skill missing from the class section falls back to AllClasses.
        if (value.empty())
            value = allClasses.value(skill);
        if (value.empty()) {
            skills.setCell(row, MaxColumn, "?");
            continue;
        }
        const SkillMaximumResult maximum = SkillMaximum(value, level);
        skills.setCell(row, MaxColumn, maximum.text);
        // Only a known maximum is compared; a value in column 1 that is not a number counts as 0.
        if (maximum.known && platform::strToIntDef(skills.cell(row, 1), 0) > maximum.maximum)
            status.warning("WARNING: " + skill
                + " skill exceeds maximum. Value defined in Dravik.ini may be incorrect.");
    }
}

void SetSkillMaxima(RunState &run)
{
    SetSkillMaxima(run.tables[TableId::gSkills], run.status, run.ProgramFolder + "Dravik.ini",
        run.facts.eClass, run.facts.eLevel);
}

} // namespace dravik
