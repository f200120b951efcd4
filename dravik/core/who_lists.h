#pragma once

// The who-list block of the line loop. A who header ("Players on EverQuest:" and its kin) opens a
// list that the block reads to its end itself: the game's line of dashes, one line per player, and
// usually a closing line "There are N players in <zone>." Every player goes into the player list of
// the server (see player_list.h); the own character's entry gives the Info page its class, level,
// race and guild; the closing line may name the current zone by another name, its alias.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace dravik {

class RunState;

// When the run's LineText is a who header, reads and takes the whole list and returns true.
bool TakeWhoList(RunState &run);

// Writes what the who lists of the run recorded and the player list does not hold yet. The block
// writes the list at the end of a who list at most once a second; the run calls this when it ends,
// also when it fails. A refused write lists one "ERROR: " line and the run goes on without the list.
void FinishPlayerList(RunState &run);

// Writes what the who lists recorded when the last write is long enough ago (PlayerList's
// WriteInterval): the run calls it wherever it lets the window work, so a list's players reach the
// file soon however many lines follow the list. A refused write is handled as by FinishPlayerList.
void CommitPlayerListWhenDue(RunState &run, std::chrono::steady_clock::time_point now);

// The zone text of a closing line ("There are 5 players in Qeynos Hills that match those who
// filters." gives "Qeynos Hills"); nothing when text is no closing line.
std::optional<std::string> ClosingLineZone(std::string_view text);

} // namespace dravik
