#pragma once

// The Max column of the skills table: the highest value each skill can have for the character's
// class and level, as the program's own Dravik.ini defines it, and a warning for every skill whose
// value lies above it.
//
// Dravik.ini holds the section Classes (a class title as the game shows it = its base class), a
// section "Class." + base class per class and the section AllClasses, each with skill name = seven
// comma-separated numbers: not read, base value, rise per level, cap up to level 50, cap above
// level 50, a second limit shown beside a higher maximum (0: none) and the level the rise counts
// from.

#include <cstdint>
#include <string>

namespace platform {
class IniFile;
}

namespace dravik {

class RunState;
class StatTable;
class StatusList;

// The value of the title in section Classes when it is not empty, else the title itself;
// "unknown" is returned without a lookup.
std::string BaseClass(const platform::IniFile &ini, const std::string &classTitle);

struct SkillMaximumResult
{
    std::string text = "?"; // what the Max cell shows
    bool known = false; // false when the text is "?"
    std::int64_t maximum = 0; // the maximum compared with the skill's value, when known
};

// A value needs at least four commas; the fields after the fourth may be left out and count as 0,
// but a cap above level 50 that reads as 0 takes the cap up to level 50, since no skill is capped
// at 0.
SkillMaximumResult SkillMaximum(const std::string &skillValue, std::int64_t level);

// Fills the Max column of skills (when it has one) from the ini file iniPath; a missing file reads
// as empty. Nothing happens while the class title or the level text is "unknown".
void SetSkillMaxima(StatTable &skills, StatusList &status, const std::string &iniPath,
    const std::string &classTitle, const std::string &levelText);

// The end-phase step: the texts of eClass and eLevel, Dravik.ini in ProgramFolder.
void SetSkillMaxima(RunState &run);

} // namespace dravik
