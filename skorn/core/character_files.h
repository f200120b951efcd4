#pragma once

// The characters of a game folder, found from the game's per-character option files, and the files
// of the game folder that belong to one character.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class FolderHandle;
class IniFile;
}

namespace skorn {

// Lets the window handle its events now and then while long work runs on its thread: called for
// each piece of the work, it calls pump once interval has passed since it last did.
class EventPump
{
public:
    EventPump() = default;
    EventPump(std::function<void()> pump, std::chrono::nanoseconds interval);
    void operator()();
    // The same as a plain function, for work that takes one.
    std::function<void()> pace();

private:
    std::function<void()> m_pump;
    std::chrono::nanoseconds m_interval {};
    std::chrono::steady_clock::time_point m_last;
};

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

// The characters of the game folder, reading the tables of ini ("Kestrum.ini"). Of keys that
// differ in letter case only, the first option file's wins. pace is called now and then while the
// folder is read and its names sorted.
CharacterList ListCharacters(const platform::FolderHandle &folder, const platform::IniFile &ini,
    const std::function<void()> &pace = {});
// The same for the folder at gameFolder (with a trailing "/") and the "Kestrum.ini" at iniPath.
CharacterList ListCharacters(const std::string &gameFolder, const std::string &iniPath);

// True when fileName holds server + "_" + name or name + "_" + server for one of the spellings of
// the character's server in servers (ServerSpellings), ignoring letter case, as whole parts of the
// name: the joined text starts the name or follows "_" or a blank, and ends it or is followed by
// "_", "." or a blank. So "Jimbob_tarew.ini", "Bob_tarewx.ini" and "Bobby_tarew.ini" are not Bob's
// on tarew. Every character of server, name and spellings is literal.
bool BelongsTo(
    const std::string &fileName, const Character &character, const std::vector<std::string> &servers);
// The same with the character's server key and, when not empty, its alias.
bool BelongsTo(const std::string &fileName, const Character &character, const std::string &alias);

// True when key (as CharacterKey or OwnCharacterKey give it) is the character's, its server
// spelt one of the ways of servers; letter case ignored.
bool NamesCharacter(
    const std::string &key, const Character &character, const std::vector<std::string> &servers);

// The character key that a file's own name gives, by the forms the game and Dravik name a
// character's files with: its option files ("<name>_<server>.ini" and ".opt" as CharacterKey reads
// them, "UI_" and "BZR_" ones), its logs ("eqlog_<name>_<server>.txt", "bzrlog_<server>_<name>.txt"),
// Dravik's report and working copies of a log ("eqlog_<name>_<server>.html", "CHAT_eqlog_...").
// Empty for any other name.
std::string OwnCharacterKey(const platform::IniFile &ini, const std::string &fileName);

// The names of the regular, non-hidden files of the folder that belong to character, its server
// spelt any of the ways of servers, each once, sorted in the suite's order of names. A file whose
// own key (OwnCharacterKey) is not the character's but another character's of characters is that
// one's, and not listed. pace is called now and then while the folder is read and the names
// sorted. Nothing when the folder cannot be read.
std::optional<std::vector<std::string>> ListCharacterFiles(const platform::FolderHandle &folder,
    const Character &character, const std::vector<std::string> &servers, const platform::IniFile &ini,
    const std::vector<Character> &characters, const std::function<void()> &pace = {});
// The same for the folder at gameFolder, with the character's server key and alias, without other
// characters; empty when it cannot be read.
std::vector<std::string> ListCharacterFiles(
    const std::string &gameFolder, const Character &character, const std::string &alias);

// True when the files hold a log in an older naming form with a numeric part
// ("eqlog_<x>_<y>..." with x, or y up to its first ".", an integer text), which Mendrel merges.
// Never for a character whose own server key is a number.
bool HasOldLogs(const std::string &serverKey, const std::vector<std::string> &files);

} // namespace skorn
