#pragma once

// The player list of one server, "Fenmark_<server>.lst" in the game folder: an ini file in which
// section "PlayersKnownTo.<character>" lists every player that character has been shown, and
// section "PlayerInfo.<player>" holds the player's last sighting (Class, Level, Race, Guild, GM,
// LogDate), whichever character's log it came from. Sightings are gathered in memory, the last of
// each player standing for the ones before it, and written as one atomic replace, which leaves the
// file as writing each value at once would.

#include "dravik/core/who_entry.h"

#include "platform/ini_file.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dravik {

// The player list's file for a character key ("tarew_Kaelin"): its server's list in gameFolder (a
// folder with its trailing "/"), found ignoring letter case.
std::string PlayerListFileName(const std::string &gameFolder, const std::string &characterKey);

// True when name can be a key and part of a section name of the list as it stands: not empty, no
// "=", "[", "]" or line end, no ";" first, no blank at either end.
bool PlayerListCanHoldName(const std::string &name);

class PlayerList
{
public:
    // character: the selected character, whose "PlayersKnownTo." section gets every player.
    PlayerList(std::string fileName, const std::string &character);

    // Records a sighting seen at logDate (a display date). False, and nothing recorded, for a
    // player whose name or values the file could not hold, or for a character name it could not.
    bool record(const WhoEntry &entry, const std::string &logDate);

    // Writes what was recorded since the last write, once; no write when nothing was recorded.
    // A refused write throws platform::IniError "Unable to write to <file>" (IniUnsettledError,
    // with the reason after it, when another program keeps rewriting the file) and drops the
    // recorded sightings, leaving the file as it was.
    // now: the time of the write, as the run's clock tells it.
    void commit(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
    // commit, when something was recorded and the last write is at least WriteInterval before now.
    // Every write replaces the whole file and syncs it, which costs milliseconds however little
    // changed; a log with a who list every few hundred lines would spend nearly all its time on them.
    void commitWhenDue(std::chrono::steady_clock::time_point now);
    // Something was recorded since the last write.
    bool hasPending() const { return !m_sightings.empty(); }
    static constexpr std::chrono::milliseconds WriteInterval { 1000 };

    const std::string &fileName() const { return m_file.fileName(); }

private:
    // The values of a player's last sighting (Class, Level, Race, Guild, GM, LogDate), one after the
    // other in one string: a sighting is small, and a long run looks at many.
    struct Sighting
    {
        std::string name; // as first seen since the last write
        std::string values;
        std::array<std::size_t, 6> ends {}; // where each value ends in values
        std::size_t hash = 0; // of the name, A-Z and a-z taken as one
    };

    platform::IniFile m_file;
    std::string m_character;
    std::string m_knownToSection;
    // The players seen since the last write, in the order first seen, and where each stands (by
    // name, A-Z and a-z taken as one: the file's names ignore case): an open table of sighting
    // numbers plus one (0: free), at most half full, so that a sighting of a player seen before
    // costs one look at the table and one at the sighting.
    std::deque<Sighting> m_sightings; // grows without moving the sightings
    std::vector<std::size_t> m_sightingAt;
    std::optional<std::chrono::steady_clock::time_point> m_lastWrite;
};

} // namespace dravik
