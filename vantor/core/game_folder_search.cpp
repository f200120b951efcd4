/*
 * Runs the common game-folder search and turns its result code and folder into status-bar text. A
 * command-line or test folder that could not be used gives a warning, which an error replaces when
 * no folder was found or the found folder fails the validity check.
 */
#include "vantor/core/game_folder_search.h"

#include "common/command_line.h"
#include "common/game_folder.h"
#include "common/text_helpers.h"
#include "platform/display_name.h"

namespace vantor {

GameFolderResult FindGameFolder(kst::FolderDialogInterface *dialog, const kst::StoreErrorReport &storeError)
{
    GameFolderResult result;
    int code = kst::GameFolderFound;
    kst::FindGameFolder(code, dialog, result.folder, storeError);
    // Only these two codes give a warning; any other code leaves the status empty unless an error
    // follows.
    if (code == kst::GameFolderArgumentInvalid)
        result.status
            = " WARNING: Specified directory (" + platform::displayName(kst::CmdArgument()) + ") not found!";
    else if (code == kst::GameFolderTestInstallInvalid)
        result.status = " WARNING: EverQuest Test directory not found!";
    if (result.folder.empty()) {
        result.status = " ERROR: EverQuest directory not found!";
    } else {
        result.folder = kst::EnsureTrailingBackslash(result.folder);
        if (kst::IsGameFolderInvalid(result.folder))
            result.status = " ERROR: EverQuest directory is not valid!";
    }
    return result;
}

} // namespace vantor
