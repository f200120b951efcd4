#pragma once

// Deleting a character's files, and the questions asked before.

#include "common/game_folder.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class FolderHandle;
}

namespace skorn {

enum class QuestionKind { Confirmation, Warning, Error };

struct Question
{
    QuestionKind kind;
    std::string text;
};

// The question before deleting the file at path, by the advice level of its explanation: 2 a
// confirmation, 1 a warning, anything else the strong warning of an error box. The path is shown
// by ElideShownPath.
Question DeleteFileQuestion(int adviceLevel, const std::string &path);

// The question before deleting all files of a character (asked in an error box); name and server
// are shown by DisplayName, each cut in its middle by ElideShownName.
std::string DeleteAllQuestion(const std::string &name, const std::string &server);

struct DeleteOutcome
{
    bool deleted = false; // also when the file was already gone
    std::string reason; // why not, when not deleted
    bool folderChanged = false; // the game folder's path no longer leads to the folder listed
    bool folderInvalid = false; // the game folder is no longer a valid one
};

// The reason given when the game folder's path leads elsewhere than when it was listed.
inline constexpr char FolderChangedReason[]
    = "the game folder has changed since it was listed (it was moved or replaced)";

// Deletes the file name (a plain name, no "/") of the open folder. A file marked read-only (no
// write permission for its owner) or one this user may not change is left alone, as the game's own
// file system would refuse it; so is anything that is neither a regular file nor a symbolic link.
// A symbolic link is removed as the link, whatever it leads to: what it leads to is neither looked
// at nor touched. A file that is already gone counts as deleted.
DeleteOutcome DeleteGameFile(const platform::FolderHandle &folder, const std::string &name);
// The same for the file at path, through its folder.
DeleteOutcome DeleteGameFile(const std::string &path);

// What a long deletion needs from the window that runs it. The deletion works on the window's
// thread and lets the window show its progress and handle its events now and then.
class DeleteHost
{
public:
    virtual ~DeleteHost() = default;
    // done of total files handled: called before the first file, after a file once
    // eventInterval() has passed since the last call, and after the last file. The window shows
    // the progress and handles its pending events here.
    virtual void progress(int done, int total) = 0;
    // The least time between two calls of progress; zero means after every file.
    virtual std::chrono::nanoseconds eventInterval() const { return std::chrono::nanoseconds::zero(); }
    // True when the rest should be left as it is (the window is closing). Asked after progress.
    virtual bool stopRequested() const { return false; }
};

// How many failures a report keeps to show; the rest are only counted.
constexpr int ShownFailures = 10;

struct DeleteReport
{
    int listed = 0; // the different names listed
    int deleted = 0;
    int failed = 0;
    // "Unable to delete <path>: <reason>." of the first ShownFailures failures, in the order tried.
    std::vector<std::string> failures;
    // The names held back to the end that were not tried because other files stayed (or the
    // deletion stopped).
    std::vector<std::string> kept;
    bool stopped = false;
    bool gameFolderInvalid = false; // nothing was tried: the folder is no longer a game folder
    // The game folder's path led elsewhere than the folder listed: nothing more was tried.
    bool folderChanged = false;
    // Files of the character that were there when the held-back names were due, though not
    // listed (or listed and deleted) before: the first ShownFailures of them, and how many.
    std::vector<std::string> appeared;
    int appearedCount = 0;
    bool relistFailed = false; // the folder could not be listed again before the held-back names
    // The folder changed while each of its listings before the held-back names ran.
    bool folderKeptChanging = false;
};

// Lists the character's files once more: nothing when the folder cannot be read. pace is to be
// called now and then, to let the window work.
using Relist = std::function<std::optional<std::vector<std::string>>(const std::function<void()> &pace)>;

// Deletes each name of the open folder once however often it is listed, in list order, while
// gameFolder (with a trailing "/", naming the files in the report) still leads to that folder;
// once it leads elsewhere, nothing more is deleted. The names for which heldBack holds (the
// character's own option files, which keep it in the character list) go after all the others,
// and only when all the others went and relist finds no file of the character beside them, so
// that a character whose files could not all be deleted stays listed with what is left of them.
// A listing counts only when the folder did not change while it ran (a file that comes meanwhile
// may or may not be read): the folder is listed up to three times, then the held-back names stay.
// One pass over the names.
DeleteReport DeleteListedFiles(const platform::FolderHandle &folder, const std::string &gameFolder,
    const std::vector<std::string> &names, const std::function<bool(const std::string &)> &heldBack = {},
    DeleteHost *host = nullptr, const Relist &relist = {});
// The same for the folder at gameFolder, opened now, without a second listing.
DeleteReport DeleteListedFiles(const std::string &gameFolder, const std::vector<std::string> &names,
    const std::function<bool(const std::string &)> &heldBack = {}, DeleteHost *host = nullptr);

// The text that reports a failed deletion of the file at path.
std::string DeleteFailure(const std::string &path, const std::string &reason);

// The status-bar text and the error box's text after Delete All (the box's text is empty when
// there is nothing to show in one).
struct DeleteAllResult
{
    std::string status;
    std::string error;
};
DeleteAllResult DeleteAllMessages(const DeleteReport &report);

// The folder-cleaner's error for a game folder that is not (or no longer) valid.
inline const std::string InvalidGameFolderError = std::string(" ") + kst::GameFolderNotValidError;

} // namespace skorn
