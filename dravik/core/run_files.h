#pragma once

// The files of a run in the logs folder: the log, the chat file and the backup, the working copies
// that a shrink run writes, and how they are prepared and put in place. A shrink run renews the
// log, the chat file and the backup (or the fallback backup) as one transaction (see
// shrink_transaction.h): all take their new versions or none does, and a failed run lists an
// "ERROR: " line and leaves them as they were.

#include "dravik/core/shrink_transaction.h"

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
    // The journal of a shrink run's replacement: "." + "SHRINK_" + LogNameTxt.
    std::string journal;

    // A working file was refused at set-up or open, so the run ended before it read the log.
    bool refused = false;
    // An earlier run's replacement could not be finished: its files stay as they are.
    bool unfinished = false;
    // The log as the run found it before it opened it, once the clock had moved past its last
    // change; and as the run read it to its end: the file (device, inode), its size and times then,
    // and the bytes read. Only that file, unchanged since before the read, may be replaced by the
    // new log.
    bool logSettledKnown = false;
    struct stat logSettled = {};
    bool logReadKnown = false;
    struct stat logRead = {};
    std::int64_t logBytesRead = 0;

    // Full paths in logsFolder (with its trailing "/"); a file that exists in another letter case
    // is named as it exists.
    static RunFiles inFolder(
        const std::string &logsFolder, const std::string &logName, const std::string &logNameTxt);

    // The name a file replaced by a shrink run is kept under where the file system cannot swap.
    std::string keptName(const std::string &path) const;

    // Deletes the new log, the new chat file, the working backup and kept versions, whether or not
    // they exist; nothing while the journal of an unfinished replacement is there.
    void deleteWorkingFiles() const;

    // Notes the log's state before the run opens it, once the clock has moved past its last change:
    // a change within the same tick would leave its change time as it was.
    void settleLog();
    // Notes the file log has open and the bytes it has read: called when the run has read the log
    // to its end, before it is closed.
    void noteLogRead(const LogLines &lines);
    // True when the log's name still leads to the regular file that was read, as it was before the
    // read (size, modification and change time): nothing was added, cut, rewritten or put in its
    // place since.
    bool logUnchanged() const;
};

// What the end of a shrink run put in place: all of it or nothing.
struct Replaced
{
    bool chat = false;
    bool log = false;
};

// Set-up of every run: finishes the replacement that a killed shrink run left (see
// shrink_transaction.h). When that cannot be done, lists an "ERROR: " line, sets StopRequested and
// leaves the files as they are.
void FinishEarlierRun(RunState &run);

// Set-up of a shrink run: a log that cannot be replaced (read-only, a device) is refused before
// anything is written. The new chat file starts as a copy of the chat file (empty when there is
// none), the working backup as a copy of the backup or, when there is none, of the log
// (BackupAppend false); both may be written by their owner, whatever the mode of what they copy.
// Both are made afresh in place of whatever was at their names, never through a link. A copy that
// fails while something is at the chat file's or backup's name (a FIFO, a link that leads nowhere, a
// file that cannot be read), or of an existing log, lists an "ERROR: " line and sets StopRequested.
void PrepareWorkingFiles(RunState &run);

// End of a completed shrink run, one transaction: the working backup becomes the backup, the new
// chat file the chat file, the new log the log, each keeping the owner and mode of the file it
// replaces. When the backup cannot be renewed (it is read-only, or its new version cannot be put
// in place), the fallback backup takes the log instead, after what it held already, so that it
// never loses the lines of an earlier fallback. When any of them fails, or the log changed since it
// was read (checked first, and last before the new log takes its place by a swap that must swap out
// the file read), nothing is replaced and the run lists an "ERROR: " line.
Replaced ReplaceFiles(RunState &run);

} // namespace dravik
