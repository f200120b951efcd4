#pragma once

// The files of a run in the logs folder: the log, the chat file and the backup, the working copies
// that a shrink run writes, and how they are prepared and put in place. A copy that fails never
// leaves an original (log, chat file, backup) replaced by less than it held: the run lists an
// "ERROR: " line and leaves the originals as they were.

#include <cstdint>
#include <string>
#include <sys/stat.h>

namespace dravik {

class LogLines;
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

    // A working file was refused at set-up or open, so the run ended before it read the log.
    bool refused = false;
    // The log as the run read it to its end: the file (device, inode), its size and time then, and
    // the bytes read. Only that file, unchanged, may be replaced by the new log.
    bool logReadKnown = false;
    struct stat logRead = {};
    std::int64_t logBytesRead = 0;

    // Full paths in logsFolder (with its trailing "/"); a file that exists in another letter case
    // is named as it exists.
    static RunFiles inFolder(
        const std::string &logsFolder, const std::string &logName, const std::string &logNameTxt);

    // Deletes the new log, the new chat file and the working backup, whether or not they exist.
    void deleteWorkingFiles() const;

    // Notes the file log has open and the bytes it has read: called when the run has read the log
    // to its end, before it is closed.
    void noteLogRead(const LogLines &lines);
    // True when the log's name still leads to the file that was read, with the size and time it had
    // when it had been read whole: nothing was added, cut or put in its place since.
    bool logUnchanged() const;
};

// What the end of a shrink run put in place.
struct Replaced
{
    bool chat = false;
    bool log = false;
};

// Set-up of a shrink run: the new chat file starts as a copy of the chat file (empty when there is
// none), the working backup as a copy of the backup or, when there is none, of the log
// (BackupAppend false). Both are made afresh in place of whatever was at their names, never through
// a link. A copy that fails while something is at the chat file's or backup's name (a FIFO, a link
// that leads nowhere, a file that cannot be read), or of an existing log, lists an "ERROR: " line
// and sets StopRequested.
void PrepareWorkingFiles(RunState &run);

// End of a completed shrink run: the working backup becomes the backup (or, failing that, the log
// is copied to the fallback backup), the new chat file the chat file, the new log the log. When a
// copy fails the replacement stops there with an "ERROR: " line, and the working files that were
// not put in place are deleted; the originals stay as they were. A log that changed since it was
// read (see logUnchanged; checked first and again before the new log takes its place) is left as
// it is, with an "ERROR: " line.
Replaced ReplaceFiles(RunState &run);

} // namespace dravik
