#pragma once

// The character facts that a run gathers and the texts of the Info page that show them. The facts
// are filled while lines are read; most edits get their texts from the facts at the end of a run,
// eName, eClass, eRace and eGuild directly from the rules. eFrom, eTo and eAsOf also take the
// user's typing, which the next run overwrites.

#include <string>

namespace dravik {

struct CharacterFacts
{
    std::string CharacterName = "unknown";
    std::string Surname;
    std::string CharacterLevel = "unknown";
    std::string BoundZone = "unknown";
    std::string CurrentZone = "unknown";
    std::string TimePlayed = "unknown";
    std::string PlayedAsOf = "unknown";

    std::string eName = "unknown";
    std::string eClass = "unknown";
    std::string eLevel = "unknown";
    std::string eRace = "unknown";
    std::string eGuild = "unknown";
    std::string eBound = "unknown";
    std::string eZone = "unknown";
    std::string ePlayed = "unknown";
    std::string eAsOf = "unknown";
    std::string eFrom = "unknown";
    std::string eTo = "unknown";
};

} // namespace dravik
