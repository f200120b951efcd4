/*
 * Turns the logs folder's "eqlog_*_*" files into sorted "<server>_<name>" entries. examine sorts
 * each file name into skipped, old-format or listed. ListLogFiles gathers the entries, picks the
 * selection and reports through the status list. Only at the first activation, and only when an
 * old-format file was seen, does it ask the merge question and possibly start Mendrel.
 */
#include "dravik/core/log_list.h"

#include "common/file_and_shell.h"
#include "platform/display_name.h"
#include "platform/files.h"
#include "platform/text.h"

#include <algorithm>

namespace dravik {

namespace {

// Skipped files leave no trace; OldFormat only sets the result's flag.
enum class FileKind { Skipped, OldFormat, Listed };

// Examines one listed file name; for a listed log, entry := server + "_" + name.
FileKind examine(const std::string &fileName, std::string &entry)
{
    if (platform::pos("_prelogin.", fileName) > 0)
        return FileKind::Skipped;
    // The calls count positions from 1, with 0 for not found, so position 7 starts just after
    // "eqlog_". Example: "eqlog_Kaelin_tarew.txt" gives rest "Kaelin_tarew.txt", underscore 7,
    // name "Kaelin", afterName "tarew.txt", point 6, server "tarew", entry "tarew_Kaelin".
    const std::string rest = platform::copyFrom(fileName, 7);
    const auto underscore = platform::pos("_", rest);
    if (underscore == 0)
        return FileKind::Skipped;
    const std::string name = platform::copy(rest, 1, underscore - 1);
    const std::string afterName = platform::copyFrom(rest, underscore + 1);
    // Only one underscore may follow the start of the name, so "eqlog_a_b_c.txt" is skipped.
    if (platform::pos("_", afterName) > 0)
        return FileKind::Skipped;
    const auto point = platform::pos(".", afterName);
    // Without a dot, the whole remainder is the server.
    const std::string server = point > 0 ? platform::copy(afterName, 1, point - 1) : afterName;
    if (server.empty())
        return FileKind::Skipped;
    // A number in either part marks the older naming form; such a file is counted, not listed.
    if (IsWholeNumber(server) || IsWholeNumber(name))
        return FileKind::OldFormat;
    entry = server + "_" + name;
    return FileKind::Listed;
}

} // namespace

std::string LogListResult::selectedEntry() const
{
    // Any index outside the list, including the -1 of an empty list, gives an empty string.
    return selectedIndex >= 0 && std::size_t(selectedIndex) < entries.size()
        ? entries[std::size_t(selectedIndex)]
        : std::string();
}

bool IsWholeNumber(std::string_view text)
{
    // Two different defaults: only a number gives the same answer to both.
    return platform::strToIntDef(text, 0) == platform::strToIntDef(text, 1);
}

LogListResult ListLogFiles(const LogListInput &input, MergeQuestion &question, StatusList &status)
{
    LogListResult result;
    result.hint = input.LogsFolder;

    // Without a game folder the logs folder would be a folder of the file system's root.
    const std::vector<std::string> files = input.GameFolder.empty()
        ? std::vector<std::string>()
        : platform::listFiles(input.LogsFolder, "eqlog_*_*" + input.LogExtension);
    for (const std::string &fileName : files) {
        std::string entry;
        switch (examine(fileName, entry)) {
        case FileKind::Skipped:
            break;
        case FileKind::OldFormat:
            result.oldFormatFound = true;
            break;
        case FileKind::Listed:
            result.entries.push_back(entry);
            break;
        }
    }
    // A stable sort keeps duplicate entries in the order the folder listing gave them.
    std::stable_sort(result.entries.begin(), result.entries.end(), platform::NameLess());

    if (result.entries.empty()) {
        result.procDisabled = true;
        status.error("ERROR: No log files in " + input.folderLabel + " directory!");
    } else {
        // The saved entry is matched ignoring case; when it is absent, the first entry is
        // selected.
        const auto found = std::find_if(result.entries.begin(), result.entries.end(),
            [&](const std::string &e) { return platform::sameText(e, input.entryToSelect); });
        result.selectedIndex = found == result.entries.end() ? 0 : int(found - result.entries.begin());
    }

    if (input.FirstActivate && result.oldFormatFound) {
        result.mergeAsked = true;
        const std::string message = input.folderLabel
            + " folder contains both old format and new format logs." + "\n" + "Do you want to run Mendrel?";
        if (question.askRunMendrel(message)) {
            const std::string mendrel = input.ProgramFolder + "Mendrel.exe";
            // A return above 32 counts as started, and only then is closing requested; otherwise
            // the error names the program.
            if (kst::ShellExec(nullptr, "open", mendrel, input.mergeParameters, input.GameFolder, 0) > 32)
                result.closeRequested = true;
            else
                status.error("ERROR: Unable to run Mendrel (" + platform::displayName(mendrel) + ").");
        } else {
            status.warning(
                "WARNING: Log file may contain some older logged data! Run Mendrel to merge logs.");
        }
    }
    return result;
}

} // namespace dravik
