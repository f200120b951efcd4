#pragma once

// One player line of a who list taken apart. After its time stamp the game writes a player as
// "[65 Warlord] Bob (Human) <Knights of Dawn>" or "[ANONYMOUS] Ann <Knights of Dawn>" (the guild is
// optional), either form possibly behind "AFK ", "LD " or a GM marker "* GM-Admin *". Positions are
// found ignoring letter case and blind to quoted speech, as the line rules find theirs.

#include <string>
#include <string_view>

namespace dravik {

struct WhoEntry
{
    bool anonymous = false;
    std::string level; // one blank for an anonymous player
    std::string title; // the class title, "ANONYMOUS" for an anonymous player
    std::string name;
    std::string race; // one blank for an anonymous player
    std::string guild; // one blank when the line shows none
    std::string gm; // the GM marker's text, empty when there is none
};

// True when text (a line's text after its time stamp) opens a who list: "Players in EverQuest:",
// "Players on EverQuest:" or "Friends currently on EverQuest:" at its start, letter case ignored.
bool IsWhoHeader(std::string_view text);

// Reads a player line's text into entry. text is cut to start at its first "[" (at most 255
// characters), which drops "AFK ", "LD " and a marker before the bracket. False, with text and
// entry as they were, when the line is no player line and so closes the list.
bool ReadWhoEntry(std::string &text, WhoEntry &entry);

// A GM marker written behind the bracket ("[ANONYMOUS] * GM-Admin * Dee") is part of the name as
// ReadWhoEntry cuts it: moves it from the name into gm. A marker not closed by " *" ends at the next
// "*"; one without any closing star leaves an empty name.
void TakeMarkerFromName(WhoEntry &entry);

} // namespace dravik
