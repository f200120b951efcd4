/*
 * Finds a game folder's characters and the files belonging to each, working from file names.
 * ListCharacters lists the "*_*" names that pass IsOptionFileName, turns each into a key through
 * CharacterKey, and keeps the first file met for each key, ignoring case. ListCharacterFiles lists
 * names containing a character's name and keeps those where BelongsTo finds the name and server as
 * whole parts. It drops any that OwnCharacterKey assigns to another listed character. EventPump
 * limits a callback to at most one call per interval, and its pace() is what gets passed into the
 * folder listings.
 */
#include "skorn/core/character_files.h"

#include "skorn/core/character_key.h"

#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/text.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace skorn {

namespace {

// Limits how much of a log name after "eqlog_" HasOldLogs examines; substr clamps the limit to the
// name's actual length.
constexpr std::size_t MaxRestLength = 255;

// A part begins at the start of the name or after "_" or a blank. It ends at the end of the name
// or before "_", "." or a blank. So "bob_x" is found whole in "ui_bob_x.ini" but not in
// "ui_bob_xy.ini".
bool startsPart(const std::string &fileName, std::size_t at)
{
    return at == 0 || fileName[at - 1] == '_' || fileName[at - 1] == ' ';
}

bool endsPart(const std::string &fileName, std::size_t end)
{
    return end == fileName.size() || fileName[end] == '_' || fileName[end] == '.' || fileName[end] == ' ';
}

// True when joined occurs in fileName, ignoring letter case, as whole parts.
bool holdsWhole(const std::string &fileName, const std::string &lowerName, const std::string &joined)
{
    const std::string lowerJoined = platform::lowerCase(joined);
    // Each occurrence is tried in turn, starting one past the previous one. This way a first hit
    // that fails the boundary test cannot hide a later whole match.
    for (std::size_t at = lowerName.find(lowerJoined); at != std::string::npos;
         at = lowerName.find(lowerJoined, at + 1)) {
        if (startsPart(fileName, at) && endsPart(fileName, at + joined.size()))
            return true;
    }
    return false;
}

// A whole-name form of a character's file: prefix, "<name>_<server>" (or "<server>_<name>"),
// extension, compared ignoring letter case.
struct OwnForm
{
    std::string_view prefix;
    std::string_view extension;
    // Set for the form that puts the server before the name; OwnCharacterKey swaps the two parts
    // back.
    bool serverFirst;
};

// The game's option files and logs, and the report and working copies Dravik makes of a log.
constexpr OwnForm OwnForms[] = {
    { "ui_", ".ini", false },
    { "bzr_", ".ini", false },
    { "eqlog_", ".txt", false },
    { "bzrlog_", ".txt", true },
    { "eqlog_", ".html", false },
    { "chat_eqlog_", ".txt", false },
    { "newchat_eqlog_", ".txt", false },
    { "newlog_eqlog_", ".txt", false },
    { "oldlog_eqlog_", ".txt", false },
    { "tempbackup_eqlog_", ".txt", false },
    { "oldbackup_eqlog_", ".txt", false },
};

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

} // namespace

// m_last starts at construction, so the first pump runs only once a full interval has passed.
EventPump::EventPump(std::function<void()> pump, std::chrono::nanoseconds interval)
    : m_pump(std::move(pump))
    , m_interval(interval)
    , m_last(std::chrono::steady_clock::now())
{ }

void EventPump::operator()()
{
    if (!m_pump)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_last < m_interval)
        return;
    m_pump();
    // The time is taken after the pump returns, so a slow pump is never called again straight
    // away.
    m_last = std::chrono::steady_clock::now();
}

// Returns an empty function when there is no pump, so callers can skip pacing altogether.
// Otherwise it returns a lambda that holds this, which is valid only while the EventPump exists.
std::function<void()> EventPump::pace()
{
    if (!m_pump)
        return {};
    return [this] { (*this)(); };
}

bool IsOptionFileName(const std::string &fileName)
{
    // The extension first: most names of a large folder are passed over at once.
    const std::string_view extension
        = fileName.size() >= 4 ? std::string_view(fileName).substr(fileName.size() - 4) : "";
    if (!platform::sameText(extension, ".opt") && !platform::sameText(extension, ".ini"))
        return false;
    // A name such as "x.ini" passes the extension test but fails here because it has no
    // underscore.
    return platform::matchesMask(fileName, "*_*.opt") || platform::matchesMask(fileName, "*_*.ini");
}

CharacterList ListCharacters(
    const platform::FolderHandle &folder, const platform::IniFile &ini, const std::function<void()> &pace)
{
    CharacterList list;
    // One listing of the folder, the option-file patterns applied to each name: the folder's path
    // is never joined into a list of masks, which would split it at a ";".
    folder.list("*_*", list.optionFiles, pace, IsOptionFileName);
    std::unordered_set<std::string> known; // the keys met, lower-cased
    for (const std::string &fileName : list.optionFiles) {
        const std::string key = CharacterKey(ini, fileName);
        // Keys are compared lower-cased, so option files for one character in different letter
        // case add that character once, in the spelling of the first file met.
        if (key.empty() || !known.insert(platform::lowerCase(key)).second)
            continue;
        // The key splits at its first underscore: "srv_bob" gives "srv" and "bob".
        const std::size_t underscore = key.find('_');
        list.characters.push_back({ key.substr(0, underscore), key.substr(underscore + 1) });
    }
    // stable_sort keeps the listing order among keys that compareNames ranks as equal.
    std::stable_sort(list.characters.begin(), list.characters.end(),
        [](const Character &a, const Character &b) { return platform::compareNames(a.key(), b.key()) < 0; });
    return list;
}

CharacterList ListCharacters(const std::string &gameFolder, const std::string &iniPath)
{
    const platform::IniFile ini(iniPath);
    return ListCharacters(platform::FolderHandle(gameFolder), ini);
}

bool BelongsTo(
    const std::string &fileName, const Character &character, const std::vector<std::string> &servers)
{
    // A character missing its server or its name owns no file.
    if (character.server.empty() || character.name.empty())
        return false;
    const std::string lowerName = platform::lowerCase(fileName);
    for (const std::string &server : servers) {
        // Both orders are tried for each spelling of the server. For character "bob" on "srv",
        // "eqlog_bob_srv.txt" matches: "bob_srv" starts after "_" and ends before ".". An empty
        // spelling is skipped.
        if (!server.empty()
            && (holdsWhole(fileName, lowerName, server + "_" + character.name)
                || holdsWhole(fileName, lowerName, character.name + "_" + server)))
            return true;
    }
    return false;
}

bool BelongsTo(const std::string &fileName, const Character &character, const std::string &alias)
{
    // The spellings tried are the character's own server and the alias; an empty alias is skipped
    // by the test above.
    return BelongsTo(fileName, character, std::vector<std::string> { character.server, alias });
}

bool NamesCharacter(
    const std::string &key, const Character &character, const std::vector<std::string> &servers)
{
    // The key is read as "<server>_<name>". Key "Srv_Bob" names character "bob" when "srv" is one
    // of the spellings, since case is ignored.
    const std::size_t underscore = key.find('_');
    if (underscore == std::string::npos
        || !platform::sameText(std::string_view(key).substr(underscore + 1), character.name))
        return false;
    const std::string_view server = std::string_view(key).substr(0, underscore);
    return std::any_of(servers.begin(), servers.end(),
        [&](const std::string &spelling) { return platform::sameText(server, spelling); });
}

std::string OwnCharacterKey(const platform::IniFile &ini, const std::string &fileName)
{
    // An option file gives its key as the character list reads it.
    std::string key = CharacterKey(ini, fileName);
    if (!key.empty())
        return key;
    // Otherwise the lower-cased name is tried against each whole-name form. The first form whose
    // prefix and extension fit decides the result; a name fitting no form gives an empty key.
    const std::string lower = platform::lowerCase(fileName);
    for (const OwnForm &form : OwnForms) {
        // The strict comparison requires at least one character between the prefix and the
        // extension.
        if (lower.size() <= form.prefix.size() + form.extension.size()
            || std::string_view(lower).substr(0, form.prefix.size()) != form.prefix
            || !endsWith(lower, form.extension))
            continue;
        // The middle is cut from the original name, so CharacterKey sees its letter case.
        std::string parts
            = fileName.substr(form.prefix.size(), lower.size() - form.prefix.size() - form.extension.size());
        const std::size_t underscore = parts.find('_');
        // A middle without an underscore, or with a dot in it, gives an empty key rather than
        // being tried against later forms.
        if (underscore == std::string::npos || parts.find('.') != std::string::npos)
            return {};
        // Example: "bzrlog_srv_bob.txt" has the middle "srv_bob", which becomes "bob_srv".
        if (form.serverFirst)
            parts = parts.substr(underscore + 1) + "_" + parts.substr(0, underscore);
        // "<name>_<server>" read as an option file's name: the same checks and translations.
        return CharacterKey(ini, parts + ".ini");
    }
    return {};
}

std::optional<std::vector<std::string>> ListCharacterFiles(const platform::FolderHandle &folder,
    const Character &character, const std::vector<std::string> &servers, const platform::IniFile &ini,
    const std::vector<Character> &characters, const std::function<void()> &pace)
{
    // The other characters of the list, to tell whose a file that holds two of them is.
    std::unordered_set<std::string> others;
    // Holds the keys of every other listed character, lower-cased. The character itself is left
    // out, so its own key is never treated as another's.
    const std::string ownKey = platform::lowerCase(character.key());
    for (const Character &other : characters) {
        std::string key = platform::lowerCase(other.key());
        if (key != ownKey)
            others.insert(std::move(key));
    }
    const auto othersFile = [&](const std::string &fileName) {
        const std::string key = OwnCharacterKey(ini, fileName);
        // A file counts as another's only when it has a key, that key names this character under
        // none of the spellings, and it is some other listed character's key.
        return !key.empty() && !NamesCharacter(key, character, servers)
            && others.count(platform::lowerCase(key)) != 0;
    };
    // Every file of the character holds its name, so the folder is listed by that first; a "*" or
    // "?" of the name matches itself there too, and the exact test follows.
    const auto ofCharacter = [&](const std::string &fileName) {
        // othersFile is asked only when there are other characters, since it works out a key for
        // each name.
        return BelongsTo(fileName, character, servers) && (others.empty() || !othersFile(fileName));
    };
    std::vector<std::string> files;
    if (!folder.list("*" + character.name + "*", files, pace, ofCharacter))
        return std::nullopt;
    return files;
}

std::vector<std::string> ListCharacterFiles(
    const std::string &gameFolder, const Character &character, const std::string &alias)
{
    // No other characters are passed, so no file is excluded as another's; a failed listing comes
    // back as an empty list.
    const platform::IniFile ini(std::string {});
    return ListCharacterFiles(
        platform::FolderHandle(gameFolder), character, { character.server, alias }, ini, {})
        .value_or(std::vector<std::string> {});
}

bool HasOldLogs(const std::string &serverKey, const std::vector<std::string> &files)
{
    // A server key that IsIntegerText accepts answers false at once.
    if (IsIntegerText(serverKey))
        return false;
    for (const std::string &fileName : files) {
        // The "eqlog_" prefix is compared ignoring letter case.
        if (fileName.size() < 6 || !platform::sameText(std::string_view(fileName).substr(0, 6), "eqlog_"))
            continue;
        const std::string_view rest = std::string_view(fileName).substr(6, MaxRestLength);
        const std::size_t underscore = rest.find('_');
        if (underscore == std::string_view::npos)
            continue;
        // For "eqlog_bob_123.txt", the rest is "bob_123.txt", x is "bob" and y is "123.txt". After
        // the cut below y is "123", so the file counts if IsIntegerText accepts it.
        const std::string x(rest.substr(0, underscore));
        std::string_view y = rest.substr(underscore + 1, MaxRestLength);
        // The cut at the first dot drops the extension; a y without a dot stays whole, because
        // find returns npos.
        y = y.substr(0, y.find('.'));
        if (IsIntegerText(x) || IsIntegerText(std::string(y)))
            return true;
    }
    return false;
}

} // namespace skorn
