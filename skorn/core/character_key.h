#pragma once

// Character keys from the names of the game's per-character option files, with the two
// translation tables of "Kestrum.ini": [ServerNumbers] (an old numeric server id to the server key
// it stands for) and [ServerFiles] (a server key to the older form of its part in file names).

#include <string>
#include <vector>

namespace platform {
class IniFile;
}

namespace skorn {

// True when the platform's integer conversion accepts text whole (leading blanks, a sign, decimal
// or "$" hexadecimal digits, within 32 bits). The empty text is not an integer text.
bool IsIntegerText(const std::string &text);

// The [ServerNumbers] value of id up to its first ","; empty when missing or starting with "*".
std::string ServerNumberName(const platform::IniFile &ini, const std::string &id);
// The [ServerFiles] value of a server key, likewise.
std::string ServerFilesAlias(const platform::IniFile &ini, const std::string &serverKey);

// The ways file names spell the server serverKey, each once ignoring letter case: the key itself,
// its [ServerFiles] alias, and each old numeric id that [ServerNumbers] turns into it (as
// CharacterKey does); the key first.
std::vector<std::string> ServerSpellings(const platform::IniFile &ini, const std::string &serverKey);

// "<name>_<server>" + ext gives "<server>_<name>"; a name or server part that is exactly "eqclient"
// gives empty.
std::string OptionsFileKey(const std::string &name, const std::string &ext);

// The character key (server key, "_", name) of a file name, or empty. Only names holding ".opt" or
// ".ini" (exact case) give a key; an old numeric server id becomes its server key. No key is formed
// with an empty server or name, a numeric name, a name holding "_", or a ":" anywhere (the game's
// file system has no such names, and the key could not be taken apart again).
std::string CharacterKey(const platform::IniFile &ini, const std::string &name);

} // namespace skorn
