#pragma once

#include <functional>
#include <string>

namespace kst {

class FolderDialogInterface;

// Result codes of FindGameFolder.
constexpr int GameFolderFound = 0; // also when nothing was found: the path is empty then
constexpr int GameFolderTestInstallInvalid = 2; // "-t": the stored test folder is missing or invalid
constexpr int GameFolderArgumentInvalid = 3; // "-p": the folder given is missing or invalid

inline constexpr char SuiteKey[] = "Software\\Quorvane\\Kestrum";

// True unless path (with or without a trailing "/") holds the files "EverQuest.exe" and
// "eqclient.ini", names looked up ignoring letter case. Folders of those names do not count.
bool IsGameFolderInvalid(const std::string &path);

// Reports a failure of the settings store by its message.
using StoreErrorReport = std::function<void(const std::string &message)>;

// Looks for the game folder in this order: the "-p" folder, the suite key's "EverQuestTestPath"
// (with "-t") and "EverQuestPath", the game's App Paths entry, and finally dialog (may be null).
// A folder chosen in the dialog is stored as "EverQuestPath" in the machine hive without a
// validity test. path is the first usable folder, else the last one a source supplied (possibly
// invalid, possibly empty), exactly as its source held it.
// A failure of the store on the way (a stored value that is not text, a hive that cannot be
// parsed) raises the store's error, which passes to the caller. With storeError given, the first
// such failure is reported through it instead, and the search goes on as if the source that failed
// held nothing; later failures of the same search are not reported again.
void FindGameFolder(int &code, FolderDialogInterface *dialog, std::string &path,
    const StoreErrorReport &storeError = nullptr);

// The errors of a search as a status list shows them; a status bar shows them after one blank.
inline constexpr char GameFolderNotFoundError[] = "ERROR: EverQuest directory not found!";
inline constexpr char GameFolderNotValidError[] = "ERROR: EverQuest directory is not valid!";

// A search and what the programs report of it.
struct GameFolderSearch
{
    std::string folder; // empty, or with a trailing "/"
    // "WARNING: Specified directory (<the "-p" folder>) not found!" or "WARNING: EverQuest Test
    // directory not found!" when the folder the command line asked for was not usable; else empty.
    std::string warning;
    // GameFolderNotFoundError or GameFolderNotValidError; empty for a valid folder.
    std::string error;

    // A status bar's text: the error, else the warning, after one blank; empty for neither.
    std::string statusText() const;
};

// FindGameFolder, then the folder with its trailing "/", and the texts of the outcome. A name in a
// text is shown in its displayName form.
GameFolderSearch SearchGameFolder(FolderDialogInterface *dialog, const StoreErrorReport &storeError);

} // namespace kst
