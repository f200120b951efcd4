#include "dravik/core/run_files.h"

#include "dravik/core/log_lines.h"
#include "dravik/core/run_state.h"
#include "dravik/core/text_helpers.h"

#include "platform/files.h"
#include "platform/posix_io.h"
#include "platform/temp_file.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <initializer_list>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace dravik {

namespace {

const char *const LogChanged = "ERROR: Log file changed while it was processed; it was not replaced!";
const char *const ChatNotCopied = "ERROR: Unable to copy chat file!";
const char *const BackupNotCopied = "ERROR: Unable to copy backup file!";
const char *const FallbackNotCopied = "ERROR: Unable to copy log file to fallback backup file!";
const char *const LogNotCopied = "ERROR: Unable to copy new log file!";
const char *const TailNotCopied = "ERROR: Unable to copy the lines added to the log while it was replaced!";

// True when something, of whatever kind, is at path (a link that leads nowhere included).
bool nameTaken(const std::string &path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

bool sameTime(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The same file with the same size and times: nothing was written to it, nor its times put back.
bool sameState(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && sameTime(a.st_mtim, b.st_mtim) && sameTime(a.st_ctim, b.st_ctim);
}

// Read-only as the folder cleaner sees it: without its owner's write permission (for every user,
// root included), or not writable by us.
bool readOnly(const std::string &path, const struct stat &info)
{
    return (info.st_mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0;
}

// Nothing is at path, or a regular file that may be written.
bool renewable(const std::string &path)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    return S_ISREG(info.st_mode) && !readOnly(path, info);
}

bool copyStep(RunState &run, const std::string &source, const std::string &destination)
{
    return FileStepAllowed(run.fileStep, FileStep::Copy, destination)
        && run.copyFile(source, destination, true);
}

// A working file made afresh as a copy of source: what was at its name goes first, so that a link
// planted there is not written through. Its owner may write it, whatever source's mode: a working
// backup made from a read-only log does not make the backup read-only.
bool copyToWorkingFile(RunState &run, const std::string &source, const std::string &workingFile)
{
    platform::deleteFile(workingFile);
    if (!copyStep(run, source, workingFile))
        return false;
    const platform::FileDescriptor fd(
        ::open(workingFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat info;
    return fd.get() >= 0 && ::fstat(fd.get(), &info) == 0
        && ((info.st_mode & S_IWUSR) != 0 || ::fchmod(fd.get(), (info.st_mode | S_IWUSR) & 07777) == 0);
}

// Readies the new version at working to replace file: the owner (where allowed) and mode of the
// file it replaces, its data on the disk.
bool readyNewVersion(RunState &run, const std::string &working, const std::string &file)
{
    const platform::FileDescriptor fd(
        ::open(working.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat info;
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    struct stat replaced;
    if (::lstat(file.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode)) {
        platform::keepOwner(fd.get(), replaced.st_uid, replaced.st_gid);
        if (::fchmod(fd.get(), replaced.st_mode & 07777) != 0)
            return false;
    }
    return FileStepAllowed(run.fileStep, FileStep::Sync, working) && ::fsync(fd.get()) == 0;
}

// Appends length bytes of from, from start on, to to at its offset.
bool appendRange(int from, off_t start, std::int64_t length, int to)
{
    std::vector<char> buffer(std::size_t(1) << 20);
    while (length > 0) {
        const ssize_t got = ::pread(from, buffer.data(),
            std::size_t(std::min<std::int64_t>(length, std::int64_t(buffer.size()))), start);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false; // a failure, or the file is shorter than it was read
        if (!platform::writeAll(to, std::string_view(buffer.data(), std::size_t(got))))
            return false;
        start += got;
        length -= got;
    }
    return true;
}

// The fallback backup's new version, at the working backup's name: what the fallback backup held
// (when it is a regular file; a link or anything else at its name is replaced, never followed),
// then the log as it was read. False when it cannot be made whole (no room for both, say): the run
// then replaces nothing.
bool prepareFallback(RunState &run)
{
    const RunFiles &files = run.Files;
    struct stat earlier;
    const bool exists = ::lstat(files.fallbackBackup.c_str(), &earlier) == 0;
    if (!exists && errno != ENOENT)
        return false;
    const bool regular = exists && S_ISREG(earlier.st_mode);
    if ((exists && S_ISDIR(earlier.st_mode)) || (regular && readOnly(files.fallbackBackup, earlier)))
        return false;
    platform::deleteFile(files.workingBackup);
    if (!FileStepAllowed(run.fileStep, FileStep::Copy, files.workingBackup))
        return false;
    const platform::FileDescriptor out(::open(files.workingBackup.c_str(),
        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666));
    const platform::FileDescriptor log(::open(files.log.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat logInfo;
    if (out.get() < 0 || log.get() < 0 || ::fstat(log.get(), &logInfo) != 0
        || FileId::of(logInfo) != FileId::of(files.logRead))
        return false;
    if (regular) {
        const platform::FileDescriptor old(
            ::open(files.fallbackBackup.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        struct stat oldInfo;
        if (old.get() < 0 || ::fstat(old.get(), &oldInfo) != 0
            || !appendRange(old.get(), 0, oldInfo.st_size, out.get()))
            return false;
        // The log's first line starts a line of its own.
        char last = '\n';
        if (oldInfo.st_size > 0 && ::pread(old.get(), &last, 1, oldInfo.st_size - 1) != 1)
            return false;
        if (last != '\n' && last != '\r' && !platform::writeAll(out.get(), "\r\n"))
            return false;
    }
    if (!appendRange(log.get(), 0, files.logBytesRead, out.get()))
        return false;
    const struct stat &mode = regular ? earlier : logInfo;
    if (::fchmod(out.get(), (mode.st_mode | S_IWUSR) & 07777) != 0)
        return false;
    if (regular)
        platform::keepOwner(out.get(), earlier.st_uid, earlier.st_gid);
    return FileStepAllowed(run.fileStep, FileStep::Sync, files.workingBackup) && ::fsync(out.get()) == 0;
}

ShrinkTransaction::Pair pairOf(
    const RunFiles &files, const std::string &file, const std::string &working, const std::string &name)
{
    ShrinkTransaction::Pair pair;
    pair.file = file;
    pair.working = working;
    pair.kept = files.keptName(name);
    struct stat info;
    if (::lstat(working.c_str(), &info) == 0)
        pair.next = FileId::of(info);
    if (::lstat(file.c_str(), &info) == 0)
        pair.replaced = FileId::of(info);
    return pair;
}

enum class Outcome { Done, NotBegun, BackupFailed, ChatFailed, LogFailed, LogMoved, TailFailed };

// The transaction over backup (when given: the backup's or the fallback's pair), the chat file and
// the log; on any failure everything is put back.
Outcome putInPlace(RunState &run, const ShrinkTransaction::Pair *backup, const ShrinkTransaction::Pair &chat,
    const ShrinkTransaction::Pair &log)
{
    const RunFiles &files = run.Files;
    ShrinkTransaction transaction(files.journal, run.fileStep);
    if (backup)
        transaction.add(*backup);
    transaction.add(chat);
    transaction.add(log);
    struct stat newLog;
    if (::lstat(files.newLog.c_str(), &newLog) != 0)
        return Outcome::NotBegun;
    transaction.setTail(files.logBytesRead, newLog.st_size);
    if (!transaction.begin())
        return Outcome::NotBegun;
    const auto failed = [&transaction](Outcome outcome) {
        transaction.rollBack();
        return outcome;
    };
    std::size_t index = 0;
    if (backup && transaction.put(index++) != ShrinkTransaction::Put::Done)
        return failed(Outcome::BackupFailed);
    if (transaction.put(index++) != ShrinkTransaction::Put::Done)
        return failed(Outcome::ChatFailed);
    if (!files.logUnchanged())
        return failed(Outcome::LogMoved);
    // What the swap takes out must be the log as read, or as the game made it since by adding to it
    // (carried over next); a cut or a rewrite of the same size shows.
    const auto asRead = [&files](const struct stat &info) {
        return S_ISREG(info.st_mode) && info.st_size >= files.logBytesRead
            && (info.st_size > files.logBytesRead || sameTime(info.st_mtim, files.logRead.st_mtim));
    };
    switch (transaction.put(index, asRead)) {
    case ShrinkTransaction::Put::Done:
        break;
    case ShrinkTransaction::Put::Changed:
        return failed(Outcome::LogMoved);
    case ShrinkTransaction::Put::Failed:
        return failed(Outcome::LogFailed);
    }
    // The old log is kept, and put back should this fail, until its unread tail is in the new one.
    if (!transaction.carryTail())
        return failed(Outcome::TailFailed);
    transaction.commit();
    return Outcome::Done;
}

void listFailure(RunState &run, Outcome outcome)
{
    switch (outcome) {
    case Outcome::Done:
        return;
    case Outcome::BackupFailed:
        run.status.error(BackupNotCopied);
        return;
    case Outcome::ChatFailed:
        run.status.error(ChatNotCopied);
        return;
    case Outcome::NotBegun:
    case Outcome::LogFailed:
        run.status.error(LogNotCopied);
        return;
    case Outcome::LogMoved:
        run.status.error(LogChanged);
        return;
    case Outcome::TailFailed:
        run.status.error(TailNotCopied);
        return;
    }
}

// A change within the tick of the clock that stamped the last one may leave the change time as it
// was (file systems stamp with a clock that moves in ticks of a few milliseconds): so the run waits
// until the clock is past the log's last change, at most a moment (a change time ahead of the clock
// is not waited for).
void waitPastChange(const struct timespec &changed)
{
    for (int wait = 0; wait < 100; ++wait) {
        struct timespec now;
        if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0 || now.tv_sec > changed.tv_sec
            || (now.tv_sec == changed.tv_sec && now.tv_nsec > changed.tv_nsec))
            return;
        const struct timespec pause = { 0, 1000000 };
        ::nanosleep(&pause, nullptr);
    }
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
    files.journal = logsFolder + ".SHRINK_" + logNameTxt;
    return files;
}

std::string RunFiles::keptName(const std::string &path) const
{
    return platform::extractFilePath(journal) + ".KEPT_" + platform::extractFileName(path);
}

void RunFiles::deleteWorkingFiles() const
{
    if (nameTaken(journal))
        return;
    for (const std::string *file : { &newLog, &newChat, &workingBackup })
        platform::deleteFile(*file);
    for (const std::string *file : { &log, &chat, &backup, &fallbackBackup })
        platform::deleteFile(keptName(*file));
}

void RunFiles::settleLog()
{
    logSettledKnown = ::stat(log.c_str(), &logSettled) == 0;
    if (logSettledKnown)
        waitPastChange(logSettled.st_ctim);
}

void RunFiles::noteLogRead(const LogLines &lines)
{
    struct stat opened;
    logReadKnown = logSettledKnown && lines.openState(opened) && lines.fileState(logRead)
        && sameState(logSettled, opened) && sameState(opened, logRead);
    logBytesRead = lines.position();
}

bool RunFiles::logUnchanged() const
{
    if (!logReadKnown || logRead.st_size != logBytesRead)
        return false; // it grew after the last read, or was cut while it was read
    struct stat now;
    return ::stat(log.c_str(), &now) == 0 && S_ISREG(now.st_mode) && sameState(now, logRead);
}

void FinishEarlierRun(RunState &run)
{
    if (ShrinkTransaction::finish(run.Files.journal, run.fileStep))
        return;
    run.status.error("ERROR: Unable to finish replacing the files of an earlier run!");
    run.StopRequested = true;
    run.Files.unfinished = true;
}

void PrepareWorkingFiles(RunState &run)
{
    const RunFiles &files = run.Files;
    struct stat log;
    if (::stat(files.log.c_str(), &log) == 0) {
        // Anything but a regular file is refused by the log's open, with its own error: nothing is
        // prepared for it.
        if (!S_ISREG(log.st_mode))
            return;
        if (readOnly(files.log, log)) {
            run.status.error("ERROR: Unable to write to log file!");
            run.StopRequested = true;
            return;
        }
    }
    for (const std::string *file : { &files.log, &files.chat, &files.backup, &files.fallbackBackup })
        platform::deleteFile(files.keptName(*file));
    // A chat file or backup that does not exist yet is no failure: the working file starts empty
    // (chat) or as a copy of the log (backup).
    if (!copyToWorkingFile(run, files.chat, files.newChat)) {
        if (nameTaken(files.chat)) {
            run.status.error(ChatNotCopied);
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
        run.status.error(BackupNotCopied);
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
    // Through a link at its name, a file's new version replaces the file the link leads to.
    const std::string logFile = platform::linkTarget(files.log);
    const std::string chatFile = platform::linkTarget(files.chat);
    ShrinkTransaction::Pair log = pairOf(files, logFile, files.newLog, files.log);
    log.replaced = FileId::of(files.logRead);
    const ShrinkTransaction::Pair chat = pairOf(files, chatFile, files.newChat, files.chat);
    if (!renewable(chatFile) || !readyNewVersion(run, files.newChat, chatFile)) {
        run.status.error(ChatNotCopied);
        files.deleteWorkingFiles();
        return replaced;
    }
    if (!readyNewVersion(run, files.newLog, logFile)) {
        run.status.error(LogNotCopied);
        files.deleteWorkingFiles();
        return replaced;
    }
    Outcome outcome = Outcome::Done;
    if (!run.options.xBackup) {
        outcome = putInPlace(run, nullptr, chat, log);
    } else {
        const std::string backupFile = platform::linkTarget(files.backup);
        outcome = Outcome::BackupFailed;
        if (renewable(backupFile) && readyNewVersion(run, files.workingBackup, backupFile)) {
            const ShrinkTransaction::Pair backup
                = pairOf(files, backupFile, files.workingBackup, files.backup);
            outcome = putInPlace(run, &backup, chat, log);
        }
        if (outcome == Outcome::BackupFailed) {
            // The log as it was read is kept after the earlier fallback's lines instead.
            run.status.error(BackupNotCopied);
            if (prepareFallback(run)) {
                const ShrinkTransaction::Pair fallback
                    = pairOf(files, files.fallbackBackup, files.workingBackup, files.fallbackBackup);
                outcome = putInPlace(run, &fallback, chat, log);
            }
            if (outcome == Outcome::BackupFailed) {
                run.status.error(FallbackNotCopied);
                files.deleteWorkingFiles();
                return replaced;
            }
        }
    }
    listFailure(run, outcome);
    files.deleteWorkingFiles();
    replaced.chat = replaced.log = outcome == Outcome::Done;
    return replaced;
}

} // namespace dravik
