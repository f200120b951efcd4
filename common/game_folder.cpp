/*
 * Locates the game folder by trying a "-p" command-line folder, then the suite's store entry (the
 * test path first under "-t"), then the system's App Paths entry, then a folder dialog. The search
 * stops at the first candidate holding both EverQuest.exe and eqclient.ini. FindGameFolder records
 * in a code whether a command-line or test-install candidate was rejected, and SearchGameFolder
 * turns that code and the final folder into warning and error texts. A store failure is reported
 * at most once per search through the optional callback; without a callback it propagates. A
 * folder chosen in the dialog is written back to the store.
 */
#include "common/game_folder.h"

#include "common/command_line.h"
#include "common/folder_dialog_interface.h"
#include "common/text_helpers.h"
#include "platform/display_name.h"
#include "platform/files.h"
#include "platform/registry.h"

namespace kst {

namespace {

constexpr char AppPathsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Everquest.exe";

// An empty candidate is unusable without touching the disk.
bool isUsable(const std::string &candidate)
{
    return !candidate.empty() && !IsGameFolderInvalid(candidate);
}

} // namespace

bool IsGameFolderInvalid(const std::string &path)
{
    // The folder is invalid when either EverQuest.exe or eqclient.ini is missing from it.
    const std::string folder = EnsureTrailingBackslash(path);
    if (!platform::fileExistsNoCase(folder, "EverQuest.exe"))
        return true;
    return !platform::fileExistsNoCase(folder, "eqclient.ini");
}

void FindGameFolder(
    int &code, FolderDialogInterface *dialog, std::string &path, const StoreErrorReport &storeError)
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
        // The rejected folder stays in candidate while the search goes on, so it can still come
        // back as the result when nothing later replaces it.
        code = GameFolderArgumentInvalid;
    }

    // Runs one access to the store; false when it failed and the failure was reported.
    bool reported = false;
    // With no callback, the step runs unguarded and a store error propagates to the caller. With a
    // callback, only RegistryError is caught: the first one is reported, later ones are swallowed,
    // and the step counts as failed.
    const auto access = [&](const std::function<void()> &step) {
        if (!storeError) {
            step();
            return true;
        }
        try {
            step();
            return true;
        } catch (const platform::RegistryError &error) {
            if (!reported)
                storeError(error.what());
            reported = true;
            return false;
        }
    };

    platform::Registry registry(platform::RootKey::LocalMachine);
    bool opened = false;
    // When opening throws, opened stays false, so the store's values are skipped.
    access([&] { opened = registry.openKey(SuiteKey, false); });
    if (opened) {
        if (CmdMode() == CmdModeTestInstall)
            access([&] { candidate = registry.readString("EverQuestTestPath"); });
        // In test mode, an unusable test path sets the warning code and falls back to the ordinary
        // game path.
        if (!isUsable(candidate)) {
            if (CmdMode() == CmdModeTestInstall)
                code = GameFolderTestInstallInvalid;
            access([&] { candidate = registry.readString("EverQuestPath"); });
        }
        registry.closeKey();
    }

    // The flag is reset so that a successful store open above does not make the App Paths key
    // count as opened.
    opened = false;
    if (!isUsable(candidate))
        access([&] { opened = registry.openKey(AppPathsKey, false); });
    if (opened) {
        access([&] { candidate = registry.readString("Path"); });
        registry.closeKey();
    }

    // The dialog comes last and is skipped when no dialog is passed; an empty choice leaves the
    // previous candidate in place.
    if (!isUsable(candidate) && dialog) {
        dialog->Execute();
        const std::string chosen = dialog->Directory();
        if (!chosen.empty()) {
            candidate = chosen;
            // Remembered for the next start of any program of the suite; a store that cannot
            // be written is skipped, and the chosen folder is still returned.
            access([&] {
                if (registry.openKey(SuiteKey, true)) {
                    registry.writeString("EverQuestPath", candidate);
                    registry.closeKey();
                }
            });
        }
    }

    // The result may still be unusable, for example a rejected "-p" folder or a store value
    // without the game files, so callers must check it again, as SearchGameFolder does.
    path = candidate;
}

std::string GameFolderSearch::statusText() const
{
    // The error takes precedence over the warning. A non-empty text gets one leading blank ("X"
    // becomes " X"); an empty one is returned as it is.
    const std::string &text = error.empty() ? warning : error;
    return text.empty() ? text : " " + text;
}

GameFolderSearch SearchGameFolder(FolderDialogInterface *dialog, const StoreErrorReport &storeError)
{
    GameFolderSearch search;
    int code = GameFolderFound;
    FindGameFolder(code, dialog, search.folder, storeError);
    if (code == GameFolderArgumentInvalid)
        search.warning
            = "WARNING: Specified directory (" + platform::displayName(CmdArgument()) + ") not found!";
    else if (code == GameFolderTestInstallInvalid)
        search.warning = "WARNING: EverQuest Test directory not found!";
    // An empty folder means no candidate was found at all. A non-empty folder is checked again,
    // because FindGameFolder can return one without the game files.
    if (search.folder.empty()) {
        search.error = GameFolderNotFoundError;
    } else {
        search.folder = EnsureTrailingBackslash(search.folder);
        if (IsGameFolderInvalid(search.folder))
            search.error = GameFolderNotValidError;
    }
    return search;
}

} // namespace kst
