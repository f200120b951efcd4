#include "skorn/core/character_key.h"

#include "platform/ini_file.h"
#include "platform/text.h"

#include <unordered_set>

namespace skorn {

namespace {

constexpr std::size_t MaxRestLength = 255;

// A value of one of the two tables: the part before the first ","; "*" at the start means none.
std::string tableValue(const platform::IniFile &ini, const char *section, const std::string &key)
{
    std::string value = ini.readString(section, key, "");
    value = value.substr(0, value.find(','));
    if (!value.empty() && value.front() == '*')
        return {};
    return value;
}

// The server key that an old numeric id stands for, when it could stand as the server part of a
// key; else empty.
std::string translatedServer(const platform::IniFile &ini, const std::string &id)
{
    std::string server = ServerNumberName(ini, id);
    if (server.find('_') != std::string::npos || server.find(':') != std::string::npos)
        return {};
    return server;
}

} // namespace

bool IsIntegerText(const std::string &text)
{
    // Two different defaults: only a text that converts gives the same result twice.
    return platform::strToIntDef(text, 0) == platform::strToIntDef(text, 1);
}

std::string ServerNumberName(const platform::IniFile &ini, const std::string &id)
{
    return tableValue(ini, "ServerNumbers", id);
}

std::string ServerFilesAlias(const platform::IniFile &ini, const std::string &serverKey)
{
    return tableValue(ini, "ServerFiles", serverKey);
}

std::vector<std::string> ServerSpellings(const platform::IniFile &ini, const std::string &serverKey)
{
    std::vector<std::string> spellings;
    std::unordered_set<std::string> known; // lower-cased
    const auto add = [&](std::string spelling) {
        if (!spelling.empty() && known.insert(platform::lowerCase(spelling)).second)
            spellings.push_back(std::move(spelling));
    };
    add(serverKey);
    add(ServerFilesAlias(ini, serverKey));
    for (const std::string &id : ini.readSection("ServerNumbers")) {
        if (IsIntegerText(id) && platform::sameText(translatedServer(ini, id), serverKey))
            add(id);
    }
    return spellings;
}

std::string OptionsFileKey(const std::string &name, const std::string &ext)
{
    std::string p = name;
    std::string r = name;
    const std::size_t underscore = name.find('_');
    if (underscore != std::string::npos) {
        p = name.substr(0, underscore);
        r = name.substr(underscore + 1, MaxRestLength);
    }
    std::string q;
    const std::size_t at = r.find(ext);
    if (at != std::string::npos)
        q = r.substr(0, at);
    if (p == "eqclient" || q == "eqclient")
        return {};
    return q + "_" + p;
}

std::string CharacterKey(const platform::IniFile &ini, const std::string &name)
{
    std::string key;
    if (name.find(".opt") != std::string::npos)
        key = OptionsFileKey(name, ".opt");
    else if (name.find(".ini") != std::string::npos)
        key = OptionsFileKey(name, ".ini");
    if (key.empty() || key.find(':') != std::string::npos)
        return {};

    const std::size_t underscore = key.find('_');
    std::string a = key.substr(0, underscore);
    const std::string b = key.substr(underscore + 1, MaxRestLength);
    if (IsIntegerText(a)) {
        std::string server = translatedServer(ini, a);
        if (!server.empty())
            a = std::move(server);
    }
    // A numeric name (whatever the server part) is not a character's name; nor is an empty one.
    if (a.empty() || b.empty() || IsIntegerText(b) || b.find('_') != std::string::npos)
        return {};
    return a + "_" + b;
}

} // namespace skorn
