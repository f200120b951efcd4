#pragma once

// The files of a run in the logs folder: the log, the chat file and the backup, the working copies
// that a shrink run writes, and how they are prepared and put in place. A copy that fails never
// leaves an original (log, chat file, backup) replaced by less than it held: the run lists an
// "ERROR: " line and leaves the originals as they were.

#include <string>

namespace dravik {

class RunState;

struct RunFiles
{
    std::string log; // LogName
    std::string newLog; // "NEWLOG_" + LogNameTxt
    std::string chat; // "CHAT_" + LogNameTxt
    std::string newChat; // "NEWCHAT_" + LogNameTxt
    std::string backup; // "OLDLOG_" + LogNameTxt
    std::string workingBackup; // "TEMPBACKUP_" + LogNameTxt
    std::string fallbackBackup; // "OLDBACKUP_" + LogNameTxt
    std::string report; // StripExtension(LogName) + ".html"

    // Full paths in logsFolder (with its trailing "/"); a file that exists in another letter case
    // is named as it exists.
    static RunFiles inFolder(
        const std::string &logsFolder, const std::string &logName, const std::string &logNameTxt);

    // Deletes the new log, the new chat file and the working backup, whether or not they exist.
    void deleteWorkingFiles() const;
};

// Set-up of a shrink run: the new chat file starts as a copy of the chat file (empty when there is
// none), the working backup as a copy of the backup or, when there is none, of the log
// (BackupAppend false). A copy of an existing chat file, backup or log that fails lists an
// "ERROR: " line and sets StopRequested.
void PrepareWorkingFiles(RunState &run);

// End of a completed shrink run: the working backup becomes the backup (or, failing that, the log
// is copied to the fallback backup), the new chat file the chat file, the new log the log. When a
// copy fails the replacement stops there with an "ERROR: " line, and the working files that were
// not put in place are deleted; the originals stay as they were.
void ReplaceFiles(RunState &run);

} // namespace dravik
