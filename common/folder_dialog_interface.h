#pragma once

#include <string>

namespace kst {

// What the game-folder search needs of a folder dialog, so that the search itself stays free of
// widgets. TBrowseForFolderDialog is the real one; tests pass a fake.
class FolderDialogInterface
{
public:
    virtual ~FolderDialogInterface() = default;

    // Shows the dialog modally; afterwards Directory holds the chosen folder, empty when none.
    virtual void Execute() = 0;
    virtual std::string Directory() const = 0;
};

} // namespace kst
