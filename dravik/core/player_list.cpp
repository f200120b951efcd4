#include "dravik/core/player_list.h"

#include "common/text_helpers.h"
#include "platform/files.h"
#include "platform/text.h"

#include <utility>

namespace dravik {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool holdsLineEnd(const std::string &text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

} // namespace

std::string PlayerListFileName(const std::string &gameFolder, const std::string &characterKey)
{
    return platform::resolveNoCase(gameFolder, "Fenmark_" + kst::KeyPart(characterKey) + ".lst");
}

bool PlayerListCanHoldName(const std::string &name)
{
    return !name.empty() && name.find_first_of("=[]\r\n") == std::string::npos && name.front() != ';'
        && !isBlank(name.front()) && !isBlank(name.back());
}

PlayerList::PlayerList(std::string fileName, const std::string &character)
    : m_file(std::move(fileName))
    , m_character(character)
    , m_knownToSection("PlayersKnownTo." + character)
{
    // A run commits list after list to the same file, which nothing else writes meanwhile.
    m_file.setKeepCommitted(true);
}

bool PlayerList::record(const WhoEntry &entry, const std::string &logDate)
{
    if (!PlayerListCanHoldName(entry.name) || !PlayerListCanHoldName(m_character))
        return false;
    for (const std::string *value :
        { &entry.title, &entry.level, &entry.race, &entry.guild, &entry.gm, &logDate }) {
        if (holdsLineEnd(*value))
            return false;
    }
    // Written at the next commit; a later sighting of the player only changes the values. The
    // file then gets what writing each sighting at once gives: the lines of a player are added at
    // its first sighting, in the order of first sightings, and hold the values of its last one.
    const auto [at, added] = m_sightingAt.try_emplace(platform::lowerCase(entry.name), m_sightings.size());
    if (added)
        m_sightings.push_back(Sighting { entry.name, {}, {}, {}, {}, {}, {} });
    Sighting &sighting = m_sightings[at->second];
    sighting.title = entry.title;
    sighting.level = entry.level;
    sighting.race = entry.race;
    sighting.guild = entry.guild;
    sighting.gm = entry.gm;
    sighting.logDate = logDate;
    return true;
}

void PlayerList::commit(std::chrono::steady_clock::time_point now)
{
    if (m_sightings.empty())
        return;
    m_lastWrite = now;
    // A refused write drops what was recorded.
    const std::vector<Sighting> sightings = std::move(m_sightings);
    m_sightings.clear();
    m_sightingAt.clear();
    // No file is read for a run without players.
    m_file.beginUpdate();
    for (const Sighting &sighting : sightings) {
        m_file.writeString(m_knownToSection, sighting.name, std::string());
        const std::string section = "PlayerInfo." + sighting.name;
        m_file.writeString(section, "Class", sighting.title);
        m_file.writeString(section, "Level", sighting.level);
        m_file.writeString(section, "Race", sighting.race);
        m_file.writeString(section, "Guild", sighting.guild);
        m_file.writeString(section, "GM", sighting.gm);
        m_file.writeString(section, "LogDate", sighting.logDate);
    }
    m_file.commitUpdate();
}

void PlayerList::commitWhenDue(std::chrono::steady_clock::time_point now)
{
    if (hasPending() && (!m_lastWrite || now - *m_lastWrite >= WriteInterval))
        commit(now);
}

} // namespace dravik
