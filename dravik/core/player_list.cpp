#include "dravik/core/player_list.h"

#include "common/text_helpers.h"
#include "platform/files.h"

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
    // The group opens at the first sighting, so a list without players reads no file.
    m_file.beginUpdate();
    m_file.writeString(m_knownToSection, entry.name, std::string());
    const std::string section = "PlayerInfo." + entry.name;
    m_file.writeString(section, "Class", entry.title);
    m_file.writeString(section, "Level", entry.level);
    m_file.writeString(section, "Race", entry.race);
    m_file.writeString(section, "Guild", entry.guild);
    m_file.writeString(section, "GM", entry.gm);
    m_file.writeString(section, "LogDate", logDate);
    return true;
}

void PlayerList::commit(std::chrono::steady_clock::time_point now)
{
    if (!m_file.inUpdate())
        return;
    m_lastWrite = now;
    m_file.commitUpdate();
}

void PlayerList::commitWhenDue(std::chrono::steady_clock::time_point now)
{
    if (m_file.inUpdate() && (!m_lastWrite || now - *m_lastWrite >= WriteInterval))
        commit(now);
}

} // namespace dravik
