#pragma once

// The characters of a game folder, found from the game's per-character option files, and the files
// of the game folder that belong to one character.

#include <string>
#include <vector>

namespace skorn {

struct Character
{
    std::string server; // the server key, never empty
    std::string name; // never empty
    // The entry of the character list: server key, "_", name.
    std::string key() const { return server + "_" + name; }
};

struct CharacterList
{
    std::vector<std::string> optionFiles; // the candidate names ("*_*.opt", "*_*.ini"), sorted
    std::vector<Character> characters; // sorted by key ignoring case, each key once
};

// True when fileName is a candidate option file ("*_*.opt" or "*_*.ini", ignoring case), one that
// may name a character.
bool IsOptionFileName(const std::string &fileName);

// The characters of gameFolder (with a trailing "/"), reading the tables of iniPath
// ("Kestrum.ini"). Of keys that differ in letter case only, the first option file's wins.
CharacterList ListCharacters(const std::string &gameFolder, const std::string &iniPath);

// True when fileName holds server + "_" + name or name + "_" + server (and, with a non-empty
// alias, the same two forms with the alias for the server), ignoring letter case, as whole parts
// of the name: the joined text starts the name or follows "_" or a blank, and ends it or is
// followed by "_", "." or a blank. So "Jimbob_tarew.ini", "Bob_tarewx.ini" and "Bobby_tarew.ini"
// are not Bob's on tarew. Every character of server, name and alias is literal.
bool BelongsTo(const std::string &fileName, const Character &character, const std::string &alias);

// The names of the regular, non-hidden files of gameFolder that belong to character, each once,
// sorted in the suite's order of names.
std::vector<std::string> ListCharacterFiles(
    const std::string &gameFolder, const Character &character, const std::string &alias);

// True when the files hold a log in an older naming form with a numeric part
// ("eqlog_<x>_<y>..." with x, or y up to its first ".", an integer text), which Mendrel merges.
// Never for a character whose own server key is a number.
bool HasOldLogs(const std::string &serverKey, const std::vector<std::string> &files);

} // namespace skorn
