#include "skorn/core/character_files.h"

#include "skorn/core/character_key.h"

#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/text.h"

#include <algorithm>
#include <unordered_set>

namespace skorn {

namespace {

constexpr std::size_t MaxRestLength = 255;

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
    for (std::size_t at = lowerName.find(lowerJoined); at != std::string::npos;
         at = lowerName.find(lowerJoined, at + 1)) {
        if (startsPart(fileName, at) && endsPart(fileName, at + joined.size()))
            return true;
    }
    return false;
}

} // namespace

bool IsOptionFileName(const std::string &fileName)
{
    return platform::matchesMask(fileName, "*_*.opt") || platform::matchesMask(fileName, "*_*.ini");
}

CharacterList ListCharacters(const std::string &gameFolder, const std::string &iniPath)
{
    CharacterList list;
    // One listing of the folder by its path, the option-file patterns applied to each name: the
    // folder's path is never joined into a list of masks, which would split it at a ";".
    for (std::string &fileName : platform::listFiles(gameFolder, "*_*")) {
        if (IsOptionFileName(fileName))
            list.optionFiles.push_back(std::move(fileName));
    }
    const platform::IniFile ini(iniPath);
    std::unordered_set<std::string> known; // the keys met, lower-cased
    for (const std::string &fileName : list.optionFiles) {
        const std::string key = CharacterKey(ini, fileName);
        if (key.empty() || !known.insert(platform::lowerCase(key)).second)
            continue;
        const std::size_t underscore = key.find('_');
        list.characters.push_back({ key.substr(0, underscore), key.substr(underscore + 1) });
    }
    std::stable_sort(list.characters.begin(), list.characters.end(),
        [](const Character &a, const Character &b) { return platform::compareNames(a.key(), b.key()) < 0; });
    return list;
}

bool BelongsTo(const std::string &fileName, const Character &character, const std::string &alias)
{
    if (character.server.empty() || character.name.empty())
        return false;
    const std::string lowerName = platform::lowerCase(fileName);
    const auto holds = [&](const std::string &server) {
        return holdsWhole(fileName, lowerName, server + "_" + character.name)
            || holdsWhole(fileName, lowerName, character.name + "_" + server);
    };
    return holds(character.server) || (!alias.empty() && holds(alias));
}

std::vector<std::string> ListCharacterFiles(
    const std::string &gameFolder, const Character &character, const std::string &alias)
{
    std::vector<std::string> files;
    // Every file of the character holds its name, so the folder is listed by that first; a "*" or
    // "?" of the name matches itself there too, and the exact test follows.
    for (std::string &fileName : platform::listFiles(gameFolder, "*" + character.name + "*")) {
        if (BelongsTo(fileName, character, alias))
            files.push_back(std::move(fileName));
    }
    return files;
}

bool HasOldLogs(const std::string &serverKey, const std::vector<std::string> &files)
{
    if (IsIntegerText(serverKey))
        return false;
    for (const std::string &fileName : files) {
        if (platform::lowerCase(fileName.substr(0, 6)) != "eqlog_")
            continue;
        const std::string rest = fileName.substr(6, MaxRestLength);
        const std::size_t underscore = rest.find('_');
        if (underscore == std::string::npos)
            continue;
        const std::string x = rest.substr(0, underscore);
        std::string y = rest.substr(underscore + 1, MaxRestLength);
        y = y.substr(0, y.find('.'));
        if (IsIntegerText(x) || IsIntegerText(y))
            return true;
    }
    return false;
}

} // namespace skorn
