#include "dravik/core/run_files.h"

#include "dravik/core/log_lines.h"
#include "dravik/core/run_state.h"
#include "dravik/core/text_helpers.h"

#include "platform/files.h"

#include <sys/stat.h>

namespace dravik {

namespace {

// True when something, of whatever kind, is at path (a link that leads nowhere included).
bool nameTaken(const std::string &path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

bool regularOrMissing(const std::string &path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode);
}

// A working file made afresh as a copy of source: what was at its name goes first, so that a link
// planted there is not written through.
bool copyToWorkingFile(RunState &run, const std::string &source, const std::string &workingFile)
{
    platform::deleteFile(workingFile);
    return run.copyFile(source, workingFile, true);
}

const char *const LogChanged = "ERROR: Log file changed while it was processed; it was not replaced!";

} // namespace

RunFiles RunFiles::inFolder(
    const std::string &logsFolder, const std::string &logName, const std::string &logNameTxt)
{
    const auto named
        = [&logsFolder](const std::string &name) { return platform::resolveNoCase(logsFolder, name); };
    RunFiles files;
    files.log = named(logName);
    files.newLog = named("NEWLOG_" + logNameTxt);
    files.chat = named("CHAT_" + logNameTxt);
    files.newChat = named("NEWCHAT_" + logNameTxt);
    files.backup = named("OLDLOG_" + logNameTxt);
    files.workingBackup = named("TEMPBACKUP_" + logNameTxt);
    files.fallbackBackup = named("OLDBACKUP_" + logNameTxt);
    files.report = named(StripExtension(logName) + ".html");
    return files;
}

void RunFiles::deleteWorkingFiles() const
{
    platform::deleteFile(newLog);
    platform::deleteFile(newChat);
    platform::deleteFile(workingBackup);
}

void RunFiles::noteLogRead(const LogLines &lines)
{
    logReadKnown = lines.fileState(logRead);
    logBytesRead = lines.position();
}

bool RunFiles::logUnchanged() const
{
    if (!logReadKnown || logRead.st_size != logBytesRead)
        return false; // it grew after the last read, or was cut while it was read
    struct stat now;
    return ::stat(log.c_str(), &now) == 0 && now.st_dev == logRead.st_dev && now.st_ino == logRead.st_ino
        && now.st_size == logRead.st_size && now.st_mtim.tv_sec == logRead.st_mtim.tv_sec
        && now.st_mtim.tv_nsec == logRead.st_mtim.tv_nsec;
}

void PrepareWorkingFiles(RunState &run)
{
    const RunFiles &files = run.Files;
    // A chat file or backup that does not exist yet is no failure: the working file starts empty
    // (chat) or as a copy of the log (backup).
    if (!copyToWorkingFile(run, files.chat, files.newChat)) {
        if (nameTaken(files.chat)) {
            run.status.error("ERROR: Unable to copy chat file!");
            run.StopRequested = true;
        } else {
            // Without a chat file the new one starts empty, not with what a broken-off run left,
            // whose chat lines are still in the log and would be saved twice.
            platform::deleteFile(files.newChat);
        }
    }
    if (!run.options.xBackup)
        return;
    if (copyToWorkingFile(run, files.backup, files.workingBackup))
        return;
    if (nameTaken(files.backup)) {
        run.status.error("ERROR: Unable to copy backup file!");
        run.StopRequested = true;
        return;
    }
    // A missing log is reported by its open.
    if (!copyToWorkingFile(run, files.log, files.workingBackup) && platform::fileExists(files.log)) {
        run.status.error("ERROR: Unable to copy log file to backup file!");
        run.StopRequested = true;
    }
    run.BackupAppend = false;
}

Replaced ReplaceFiles(RunState &run)
{
    const RunFiles &files = run.Files;
    Replaced replaced;
    if (run.beforeReplace)
        run.beforeReplace();
    // Everything the run wrote was taken from the log as it was read; a log that has changed since
    // keeps what the game wrote only when it is left alone.
    if (!files.logUnchanged()) {
        run.status.error(LogChanged);
        files.deleteWorkingFiles();
        return replaced;
    }
    if (run.options.xBackup) {
        if (run.copyFile(files.workingBackup, files.backup, false)) {
            platform::deleteFile(files.workingBackup);
        } else {
            run.status.error("ERROR: Unable to copy backup file!");
            // The working backup stays; the log as it was is kept beside it instead. The fallback is
            // the run's own file: an earlier one is replaced whole, and anything else at its name (a
            // link, a FIFO) is removed, never written through.
            if (!regularOrMissing(files.fallbackBackup))
                platform::deleteFile(files.fallbackBackup);
            if (!run.copyFile(files.log, files.fallbackBackup, false)) {
                run.status.error("ERROR: Unable to copy log file to fallback backup file!");
                platform::deleteFile(files.newLog);
                platform::deleteFile(files.newChat);
                return replaced;
            }
        }
    }
    // The chat file goes first: when the log cannot be replaced afterwards, it still holds this
    // run's chat lines, and nothing is lost.
    if (!run.copyFile(files.newChat, files.chat, false)) {
        run.status.error("ERROR: Unable to copy chat file!");
        platform::deleteFile(files.newChat);
        platform::deleteFile(files.newLog);
        return replaced;
    }
    replaced.chat = true;
    platform::deleteFile(files.newChat);
    if (!files.logUnchanged()) {
        run.status.error(LogChanged);
        platform::deleteFile(files.newLog);
        return replaced;
    }
    if (!run.copyFile(files.newLog, files.log, false)) {
        run.status.error("ERROR: Unable to copy new log file!");
        platform::deleteFile(files.newLog);
        return replaced;
    }
    replaced.log = true;
    platform::deleteFile(files.newLog);
    return replaced;
}

} // namespace dravik
