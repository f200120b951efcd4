/*
 * Keeps server display names in the machine hive: UpdateServerNames copies them from the program
 * folder's ini when the ini carries a newer version, and ServerDisplayName reads them back by
 * server key.
 */
#include "common/server_names.h"

#include "common/text_helpers.h"
#include "platform/ini_file.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace kst {

void UpdateServerNames(const std::string &programFolder)
{
    const platform::IniFile ini(programFolder + "Kestrum.ini");
    const std::string iniVersion = ini.readString("ServerData", "Version", "");

    platform::Registry registry(platform::RootKey::LocalMachine);
    if (!registry.openKey(ServerNamesKey, true))
        return;
    const std::string storedVersion = registry.readString("");
    // Versions compare as integers, a missing or non-numeric text counting as 0: stored "3"
    // against ini "12" copies, and equal numbers copy nothing.
    if (platform::strToIntDef(storedVersion, 0) < platform::strToIntDef(iniVersion, 0)) {
        for (const std::string &server : ini.readSection("ServerNames")) {
            if (server.empty())
                continue;
            const std::string name = ini.readString("ServerNames", server, "");
            if (!name.empty())
                registry.writeString(server, name);
        }
        // Stored after the entries, so a write that throws midway leaves the old version and a
        // later call copies again.
        registry.writeString("", iniVersion);
    }
    registry.closeKey();
}

std::string ServerDisplayName(const std::string &s)
{
    const std::string key = KeyPart(s);
    std::string result = "Server " + key;
    if (key.empty())
        return result;
    platform::Registry registry(platform::RootKey::LocalMachine);
    if (registry.openKey(ServerNamesKey, false)) {
        const std::string name = registry.readString(key);
        if (!name.empty())
            result = name;
        registry.closeKey();
    }
    return result;
}

} // namespace kst
