#pragma once

// The editor's own game-folder search: the common search, then its outcome on the status bar.

#include "common/game_folder.h"

#include <string>

namespace vantor {

struct GameFolderResult
{
    std::string folder; // empty, or with a trailing "/"
    // The status bar text to show, each with its leading blank; empty when the bar keeps its text.
    std::string status;
};

// A warning for a "-p" folder or a "-t" folder that was not usable, replaced by an error when the
// folder found is empty or not a valid game folder. A damaged store (a stored folder that is not
// text) is reported through storeError once, and the search goes on as if nothing were stored, so
// that the game's registration and the folder dialog still find the folder.
GameFolderResult FindGameFolder(kst::FolderDialogInterface *dialog, const kst::StoreErrorReport &storeError);

} // namespace vantor
