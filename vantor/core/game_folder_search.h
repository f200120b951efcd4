#pragma once

// The editor's own game-folder search: the common search, then its outcome on the status bar.

#include <string>

namespace kst {
class FolderDialogInterface;
}

namespace vantor {

struct GameFolderResult
{
    std::string folder; // empty, or with a trailing "/"
    // The status bar text to show, each with its leading blank; empty when the bar keeps its text.
    std::string status;
};

// A warning for a "-p" folder or a "-t" folder that was not usable, replaced by an error when the
// folder found is empty or not a valid game folder.
GameFolderResult FindGameFolder(kst::FolderDialogInterface *dialog);

} // namespace vantor
