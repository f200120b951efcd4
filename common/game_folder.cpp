#include "common/game_folder.h"

#include "common/command_line.h"
#include "common/folder_dialog_interface.h"
#include "common/text_helpers.h"
#include "platform/files.h"
#include "platform/registry.h"

namespace kst {

namespace {

constexpr char AppPathsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Everquest.exe";

bool isUsable(const std::string &candidate)
{
    return !candidate.empty() && !IsGameFolderInvalid(candidate);
}

} // namespace

bool IsGameFolderInvalid(const std::string &path)
{
    const std::string folder = EnsureTrailingBackslash(path);
    if (!platform::fileExistsNoCase(folder, "EverQuest.exe"))
        return true;
    return !platform::fileExistsNoCase(folder, "eqclient.ini");
}

void FindGameFolder(int &code, FolderDialogInterface *dialog, std::string &path)
{
    code = GameFolderFound;
    std::string candidate;

    // A usable "-p" folder is taken without looking at the store at all.
    if (CmdMode() == CmdModeFolder) {
        candidate = CmdArgument();
        if (isUsable(candidate)) {
            path = candidate;
            return;
        }
        code = GameFolderArgumentInvalid;
    }

    platform::Registry registry(platform::RootKey::LocalMachine);
    if (registry.openKey(SuiteKey, false)) {
        if (CmdMode() == CmdModeTestInstall)
            candidate = registry.readString("EverQuestTestPath");
        if (!isUsable(candidate)) {
            if (CmdMode() == CmdModeTestInstall)
                code = GameFolderTestInstallInvalid;
            candidate = registry.readString("EverQuestPath");
        }
        registry.closeKey();
    }

    if (!isUsable(candidate) && registry.openKey(AppPathsKey, false)) {
        candidate = registry.readString("Path");
        registry.closeKey();
    }

    if (!isUsable(candidate) && dialog) {
        dialog->Execute();
        const std::string chosen = dialog->Directory();
        if (!chosen.empty()) {
            candidate = chosen;
            // Remembered for the next start of any program of the suite; a store that cannot
            // be written is skipped, and the chosen folder is still returned.
            if (registry.openKey(SuiteKey, true)) {
                registry.writeString("EverQuestPath", candidate);
                registry.closeKey();
            }
        }
    }

    path = candidate;
}

} // namespace kst
