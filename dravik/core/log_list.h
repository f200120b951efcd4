#pragma once

// The log list (cLogs): one entry "<server>_<name>" per log "eqlog_<name>_<server>" + extension in the
// logs folder, sorted; the entry to select; and, at the first activation, the offer to run Mendrel
// when logs of the older naming form (a numeric server or name) lie there too.

#include "dravik/core/status_list.h"

#include <string>
#include <string_view>
#include <vector>

namespace dravik {

// The window asks the merge question (a warning box with Yes and No); true for Yes.
class MergeQuestion
{
public:
    virtual ~MergeQuestion() = default;
    virtual bool askRunMendrel(const std::string &message) = 0;
};

struct LogListInput
{
    std::string LogsFolder; // with its trailing "/"
    std::string GameFolder; // with its trailing "/", or empty when none was found
    std::string ProgramFolder; // with its trailing "/": where "Mendrel.exe" is expected
    std::string LogExtension = ".txt"; // ".txt" or ".log"
    std::string folderLabel; // "specified", "EverQuest Test" or "EverQuest"
    std::string entryToSelect; // a character key, or empty
    std::string mergeParameters; // "-p " + folder, "-t" or empty
    bool FirstActivate = false; // only then is the merge question asked
};

struct LogListResult
{
    std::vector<std::string> entries; // in the suite's order of names, duplicates kept
    int selectedIndex = -1; // 0-based; -1 when the list is empty
    std::string hint; // the list's hint: the logs folder
    bool procDisabled = false; // bProc is to be disabled (no entry); nothing here enables it
    bool oldFormatFound = false;
    bool mergeAsked = false;
    // Mendrel was started: CloseWhenDone := true and the window is to close once its first activation
    // has finished.
    bool closeRequested = false;

    // The selected entry (the cLogs text), empty when none.
    std::string selectedEntry() const;
};

// True when text is a whole number as the game's platform reads numbers: leading blanks, one optional
// sign, decimal digits, or "$" and hexadecimal digits, within 32 bits.
bool IsWholeNumber(std::string_view text);

// Lists the logs and lists "ERROR: No log files in <label> directory!" when there are none. Without a
// game folder nothing is listed. At the first activation, old-format logs bring the merge question;
// Yes starts ProgramFolder + "Mendrel.exe" with the merge parameters in the game folder.
LogListResult ListLogFiles(const LogListInput &input, MergeQuestion &question, StatusList &status);

} // namespace dravik
