/*
 * Writes each program's machine-hive records through a Registry that opens one key, creating it if
 * needed, writes string values and closes it; a key that cannot be opened ends the call with
 * nothing written.
 */
#include "common/program_keys.h"

#include "platform/registry.h"

namespace kst {

void WriteProgramIdentity(const std::string &programKey, const std::string &title, const std::string &version,
    const std::string &build)
{
    platform::Registry identity(platform::RootKey::LocalMachine);
    if (!identity.openKey(programKey, true))
        return;
    // The empty value name addresses the key's default value.
    identity.writeString("", title);
    identity.writeString("Version", version);
    identity.writeString("Build", build);
    identity.closeKey();
}

void RegisterAppPath(
    const std::string &exeName, const std::string &programFile, const std::string &programFolder)
{
    platform::Registry key(platform::RootKey::LocalMachine);
    if (!key.openKey("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + exeName, true))
        return;
    key.writeString("", programFile);
    key.writeString("Path", programFolder);
    key.closeKey();
}

} // namespace kst
