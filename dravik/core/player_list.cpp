#include "dravik/core/player_list.h"

#include "common/text_helpers.h"
#include "platform/files.h"
#include "platform/text.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace dravik {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// Loops, not find_first_of, which calls memchr for every byte of the text: these run for every
// value of every player of every who list.
bool holdsLineEnd(std::string_view text)
{
    for (const char c : text) {
        if (c == '\r' || c == '\n')
            return true;
    }
    return false;
}

std::size_t foldedHash(std::string_view name)
{
    // FNV-1a over the folded bytes.
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(platform::lowerChar(c));
        hash *= 0x100000001B3ull;
    }
    return static_cast<std::size_t>(hash);
}

bool holdsNameBreak(std::string_view text)
{
    for (const char c : text) {
        if (c == '=' || c == '[' || c == ']' || c == '\r' || c == '\n')
            return true;
    }
    return false;
}

} // namespace

std::string PlayerListFileName(const std::string &gameFolder, const std::string &characterKey)
{
    return platform::resolveNoCase(gameFolder, "Fenmark_" + kst::KeyPart(characterKey) + ".lst");
}

bool PlayerListCanHoldName(const std::string &name)
{
    return !name.empty() && !holdsNameBreak(name) && name.front() != ';' && !isBlank(name.front())
        && !isBlank(name.back());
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
    const std::size_t hash = foldedHash(entry.name);
    if (m_sightingAt.size() < 2 * (m_sightings.size() + 1)) {
        std::vector<std::size_t> table(std::max<std::size_t>(64, 2 * m_sightingAt.size()), 0);
        for (std::size_t number = 0; number < m_sightings.size(); ++number) {
            std::size_t slot = m_sightings[number].hash & (table.size() - 1);
            while (table[slot] != 0)
                slot = (slot + 1) & (table.size() - 1);
            table[slot] = number + 1;
        }
        m_sightingAt = std::move(table);
    }
    std::size_t slot = hash & (m_sightingAt.size() - 1);
    while (m_sightingAt[slot] != 0) {
        const Sighting &seen = m_sightings[m_sightingAt[slot] - 1];
        if (seen.hash == hash && platform::sameText(seen.name, entry.name))
            break;
        slot = (slot + 1) & (m_sightingAt.size() - 1);
    }
    if (m_sightingAt[slot] == 0) {
        m_sightings.push_back(Sighting { entry.name, {}, {}, hash });
        m_sightingAt[slot] = m_sightings.size();
    }
    Sighting &sighting = m_sightings[m_sightingAt[slot] - 1];
    sighting.values.clear();
    std::size_t next = 0;
    for (const std::string *value :
        { &entry.title, &entry.level, &entry.race, &entry.guild, &entry.gm, &logDate }) {
        sighting.values += *value;
        sighting.ends[next++] = sighting.values.size();
    }
    return true;
}

void PlayerList::commit(std::chrono::steady_clock::time_point now)
{
    if (m_sightings.empty())
        return;
    m_lastWrite = now;
    // A refused write drops what was recorded.
    const std::deque<Sighting> sightings = std::move(m_sightings);
    m_sightings.clear();
    m_sightingAt.clear();
    // No file is read for a run without players.
    m_file.beginUpdate();
    for (const Sighting &sighting : sightings) {
        m_file.writeString(m_knownToSection, sighting.name, std::string());
        const std::string section = "PlayerInfo." + sighting.name;
        static const std::string valueKeys[] = { "Class", "Level", "Race", "Guild", "GM", "LogDate" };
        std::size_t start = 0;
        for (std::size_t i = 0; i < sighting.ends.size(); ++i) {
            m_file.writeString(
                section, valueKeys[i], sighting.values.substr(start, sighting.ends[i] - start));
            start = sighting.ends[i];
        }
    }
    m_file.commitUpdate();
}

void PlayerList::commitWhenDue(std::chrono::steady_clock::time_point now)
{
    if (hasPending() && (!m_lastWrite || now - *m_lastWrite >= WriteInterval))
        commit(now);
}

} // namespace dravik
