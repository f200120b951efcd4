#include "dravik/core/run_files.h"

#include "dravik/core/log_lines.h"
#include "dravik/core/run_state.h"
#include "dravik/core/text_helpers.h"

#include "platform/files.h"
#include "platform/posix_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The log at its name, open to read, when it still is the file the run read; -1 otherwise.
int openLogAsRead(const RunFiles &files)
{
    platform::FileDescriptor fd(::open(files.log.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info;
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || info.st_dev != files.logRead.st_dev
        || info.st_ino != files.logRead.st_ino)
        return -1;
    return fd.release();
}

// Appends to the log at its name (the new log, just put in place) what the old log, open as oldLog,
// holds beyond what the run read: lines the game added while the new log was copied. True when
// there were none or all were carried over.
bool carryUnreadTail(const RunFiles &files, int oldLog)
{
    std::string tail;
    char buffer[65536];
    for (off_t at = files.logBytesRead;;) {
        const ssize_t got = ::pread(oldLog, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        tail.append(buffer, std::size_t(got));
        at += got;
    }
    if (tail.empty())
        return true;
    platform::FileDescriptor out(::open(files.log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK));
    struct stat info;
    return out.get() >= 0 && ::fstat(out.get(), &info) == 0 && S_ISREG(info.st_mode)
        && platform::writeAll(out.get(), tail) && ::close(out.release()) == 0;
}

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
    // The log as read stays open while the new log is copied into place, so that lines the game
    // adds to it meanwhile can still be carried over.
    const platform::FileDescriptor oldLog(openLogAsRead(files));
    if (oldLog.get() < 0 || !files.logUnchanged()) {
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
    if (!carryUnreadTail(files, oldLog.get()))
        run.status.error("ERROR: Unable to copy the lines added to the log while it was replaced!");
    return replaced;
}

} // namespace dravik
