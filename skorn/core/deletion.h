#pragma once

// Deleting a character's files, and the questions asked before.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace skorn {

enum class QuestionKind { Confirmation, Warning, Error };

struct Question
{
    QuestionKind kind;
    std::string text;
};

// The question before deleting the file at path, by the advice level of its explanation: 2 a
// confirmation, 1 a warning, anything else the strong warning of an error box. The path is shown
// by DisplayName.
Question DeleteFileQuestion(int adviceLevel, const std::string &path);

// The question before deleting all files of a character (asked in an error box); name and server
// are shown by DisplayName.
std::string DeleteAllQuestion(const std::string &name, const std::string &server);

struct DeleteOutcome
{
    bool deleted = false;
    std::string reason; // why not, when not deleted
};

// Deletes the file at path. A file marked read-only (no write permission for its owner) or one this
// user may not change is left alone, as the game's own file system would refuse it; so is anything
// that is neither a regular file nor a symbolic link. A symbolic link is removed as the link,
// whatever it leads to: what it leads to is neither looked at nor touched.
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
};

// Deletes gameFolder + each name once however often it is listed, in list order. The names for
// which heldBack holds (the character's own option files, which keep it in the character list) go
// after all the others, and only when all the others went, so that a character whose files
// could not all be deleted stays listed with what is left of them. One pass over the names.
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
inline constexpr char InvalidGameFolderError[] = " ERROR: EverQuest directory is not valid!";

} // namespace skorn
