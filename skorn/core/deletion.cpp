#include "skorn/core/deletion.h"

#include "skorn/core/display_name.h"
#include "skorn/core/failure_box.h"

#include "platform/files.h"
#include "platform/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>

namespace skorn {

namespace {

using Clock = std::chrono::steady_clock;

std::string systemReason(int error)
{
    if (error == ENOENT)
        return "the file no longer exists";
    if (error == EACCES || error == EPERM)
        return "permission denied (the folder may be read-only)";
    return std::strerror(error);
}

// Calls the host before the first file, on its time budget, and after the last.
class ProgressReporter
{
public:
    ProgressReporter(DeleteHost *host, int total)
        : m_host(host)
        , m_total(total)
    {
        if (m_host)
            m_interval = m_host->eventInterval();
    }
    // False when the host asks to stop.
    bool report(int done, bool now = false)
    {
        m_called = false;
        if (!m_host)
            return true;
        if (!now && m_interval > std::chrono::nanoseconds::zero()) {
            const Clock::time_point time = Clock::now();
            if (time - m_last < m_interval)
                return true;
            m_last = time;
        } else {
            m_last = Clock::now();
        }
        m_called = true;
        m_host->progress(done, m_total);
        return !m_host->stopRequested();
    }
    // True when the last report reached the host, which may have let anything happen meanwhile.
    bool hostCalled() const { return m_called; }
    // True when the host is called on a time budget, so also while other work than a file's runs.
    bool onBudget() const { return m_host && m_interval > std::chrono::nanoseconds::zero(); }

private:
    bool m_called = false;
    DeleteHost *m_host;
    int m_total;
    std::chrono::nanoseconds m_interval = std::chrono::nanoseconds::zero();
    Clock::time_point m_last;
};

// How many times the folder is listed before the held-back names, while it changes under the
// listing.
constexpr int MostListings = 3;

std::int64_t nanoseconds(const timespec &time)
{
    return std::int64_t(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// What adding, removing or renaming an entry of a folder changes.
struct FolderStamp
{
    std::int64_t changed = 0;
    std::int64_t modified = 0;
    std::int64_t size = 0;
    bool operator==(const FolderStamp &) const = default;
};

bool stampOf(const platform::FolderHandle &folder, FolderStamp &stamp)
{
    struct stat info;
    if (::fstat(folder.fd(), &info) != 0)
        return false;
    stamp = { nanoseconds(info.st_ctim), nanoseconds(info.st_mtim), std::int64_t(info.st_size) };
    return true;
}

// The file system stamps a change with the last tick of its clock, cut to the steps it counts in,
// so a change within the step of the last one may leave the stamp as it was. Waits (letting the
// window work) until the clock has left the stamp's step, so that any change from now on gives
// another stamp. A stamp of whole seconds is taken to count in two seconds (as FAT does), one of
// hundredths in hundredths.
void waitPastStamp(const FolderStamp &stamp, const std::function<void()> &pace)
{
    const auto stepEnd = [](std::int64_t time) {
        const std::int64_t step = time % 1000000000 == 0 ? 2000000000 : time % 10000000 == 0 ? 10000000 : 1;
        return time + step;
    };
    const std::int64_t settled = std::max(stepEnd(stamp.changed), stepEnd(stamp.modified));
    constexpr std::int64_t Longest = 3000000000;
    const Clock::time_point giveUp = Clock::now() + std::chrono::nanoseconds(Longest);
    for (;;) {
        timespec now;
        // A stamp far ahead of the clock (a file server whose clock runs ahead) is none that a
        // change now could give.
        if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0 || nanoseconds(now) >= settled
            || settled - nanoseconds(now) > Longest || Clock::now() >= giveUp)
            return;
        if (pace)
            pace();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

Question DeleteFileQuestion(int adviceLevel, const std::string &path)
{
    const std::string shown = ElideShownPath(path);
    switch (adviceLevel) {
    case 2:
        return { QuestionKind::Confirmation, "Are you sure you want to delete the file " + shown + "?" };
    case 1:
        return { QuestionKind::Warning,
            "The file " + shown + " may contain important character information.\n\n"
                + "Are you sure you want to delete it?" };
    default:
        return { QuestionKind::Error,
            "WARNING: The file " + shown + " contains important character data.\n\n"
                + "This file should NOT be deleted if this is an active character!\n\n"
                + "Are you sure you want to delete it?" };
    }
}

std::string DeleteAllQuestion(const std::string &name, const std::string &server)
{
    return "WARNING: This will delete ALL files associated with character "
        + ElideShownName(DisplayName(name)) + " on " + ElideShownName(DisplayName(server)) + "!!\n\n"
        + "These files should NOT be deleted if this is an active character!\n\n"
        + "Are you sure you want to delete ALL files for this character?";
}

DeleteOutcome DeleteGameFile(const platform::FolderHandle &folder, const std::string &name)
{
    // Only an entry of the folder itself: the names are relative to it.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos
        || name.find('\0') != std::string::npos)
        return { false, "it is not a file of the game folder" };
    const int at = folder.fd();
    struct stat info;
    // The entry itself: removing a link never touches what it leads to, so that one's mode does
    // not matter.
    if (::fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        // Already gone, which is what was asked.
        if (errno == ENOENT)
            return { true, {} };
        return { false, systemReason(errno) };
    }
    if (S_ISREG(info.st_mode)) {
        // The mode, not access(): the administrator may write anything, yet a read-only mark
        // still holds.
        if ((info.st_mode & S_IWUSR) == 0)
            return { false, "the file is read-only" };
        if (::faccessat(at, name.c_str(), W_OK, AT_SYMLINK_NOFOLLOW) != 0)
            return { false,
                errno == EROFS ? "the file system is read-only" : "you may not change this file" };
    } else if (!S_ISLNK(info.st_mode)) {
        return { false, "it is not a file" };
    }
    // Never a folder, and never through a link.
    if (::unlinkat(at, name.c_str(), 0) != 0) {
        if (errno == ENOENT)
            return { true, {} };
        return { false, errno == EROFS ? "the file system is read-only" : systemReason(errno) };
    }
    return { true, {} };
}

DeleteOutcome DeleteGameFile(const std::string &path)
{
    const platform::FolderHandle folder(platform::extractFilePath(path));
    if (!folder.isOpen())
        return { errno == ENOENT, errno == ENOENT ? std::string() : systemReason(errno) };
    return DeleteGameFile(folder, platform::extractFileName(path));
}

DeleteReport DeleteListedFiles(const platform::FolderHandle &folder, const std::string &gameFolder,
    const std::vector<std::string> &names, const std::function<bool(const std::string &)> &heldBack,
    DeleteHost *host, const Relist &relist)
{
    DeleteReport report;
    std::vector<const std::string *> first;
    std::vector<const std::string *> last;
    {
        // A folder's listing is sorted, so each name once: one look at each pair tells.
        bool once = true;
        for (std::size_t i = 1; once && i < names.size(); ++i)
            once = platform::compareNames(names[i - 1], names[i]) < 0;
        std::unordered_set<std::string_view> seen;
        if (!once)
            seen.reserve(names.size());
        for (const std::string &name : names) {
            if (once || seen.insert(name).second)
                (heldBack && heldBack(name) ? last : first).push_back(&name);
        }
    }
    report.listed = int(first.size() + last.size());
    ProgressReporter progress(host, report.listed);
    int done = 0;
    bool stopped = false;
    // Whether the path still leads to the folder listed: asked before the first file, whenever
    // the window has worked, now and then in between, and before the held-back names.
    const auto folderStays = [&] {
        report.folderChanged = report.folderChanged || !folder.isAt(gameFolder);
        return !report.folderChanged;
    };
    const auto going = [&] { return !stopped && !report.folderChanged; };
    const auto reported = [&](int count) {
        stopped = !progress.report(count);
        if (!stopped && (progress.hostCalled() || count % 1024 == 0))
            folderStays();
    };
    const auto deleteOne = [&](const std::string &name) {
        const DeleteOutcome outcome = DeleteGameFile(folder, name);
        if (outcome.deleted) {
            ++report.deleted;
        } else {
            if (report.failed < ShownFailures)
                report.failures.push_back(DeleteFailure(gameFolder + name, outcome.reason));
            ++report.failed;
        }
        reported(++done);
    };
    stopped = !progress.report(0, true);
    if (!stopped)
        folderStays();
    for (std::size_t i = 0; going() && i < first.size(); ++i)
        deleteOne(*first[i]);
    // The held-back files go only when nothing else of the character is left: none stayed, and
    // none came meanwhile (once they went, no character would list it).
    std::size_t next = 0;
    if (going() && report.failed == 0 && !last.empty() && folderStays()) {
        if (relist) {
            const auto pace = [&] {
                if (progress.onBudget())
                    reported(done);
            };
            // A file that comes while the folder is read may or may not be read: the listing
            // counts only when the folder stood still meanwhile.
            std::optional<std::vector<std::string>> now;
            for (int listing = 1; going(); ++listing) {
                FolderStamp before;
                FolderStamp after;
                const bool stamped = stampOf(folder, before);
                if (stamped)
                    waitPastStamp(before, pace);
                now = relist(pace);
                if (!now) {
                    report.relistFailed = true;
                    break;
                }
                if (stamped && stampOf(folder, after) && after == before)
                    break;
                now.reset();
                if (listing == MostListings) {
                    report.folderKeptChanging = true;
                    break;
                }
            }
            if (now) {
                std::unordered_set<std::string_view> held;
                for (const std::string *name : last)
                    held.insert(*name);
                for (const std::string &name : *now) {
                    if (held.count(name) != 0)
                        continue;
                    if (report.appearedCount < ShownFailures)
                        report.appeared.push_back(name);
                    ++report.appearedCount;
                }
            }
        }
        if (going() && !report.relistFailed && !report.folderKeptChanging && report.appearedCount == 0
            && folderStays()) {
            for (; going() && next < last.size(); ++next)
                deleteOne(*last[next]);
        }
    }
    for (; next < last.size(); ++next)
        report.kept.push_back(*last[next]);
    report.stopped = stopped;
    if (going())
        progress.report(report.listed, true);
    return report;
}

DeleteReport DeleteListedFiles(const std::string &gameFolder, const std::vector<std::string> &names,
    const std::function<bool(const std::string &)> &heldBack, DeleteHost *host)
{
    return DeleteListedFiles(platform::FolderHandle(gameFolder), gameFolder, names, heldBack, host);
}

std::string DeleteFailure(const std::string &path, const std::string &reason)
{
    return "Unable to delete " + DisplayName(path) + ": " + reason + ".";
}

DeleteAllResult DeleteAllMessages(const DeleteReport &report)
{
    if (report.gameFolderInvalid)
        return { InvalidGameFolderError, InvalidGameFolderError };
    const std::string count = std::to_string(report.deleted) + " of " + std::to_string(report.listed);
    if (report.failed == 0 && report.kept.empty() && !report.folderChanged)
        return { " " + count + " files deleted.", {} };
    const std::string appeared = std::to_string(report.appearedCount)
        + (report.appearedCount == 1 ? " new file appeared" : " new files appeared") + " while deleting";
    DeleteAllResult result;
    result.status = " ERROR: " + count + " files deleted";
    if (report.failed > 0
        || !(report.folderChanged || report.appearedCount > 0 || report.relistFailed
            || report.folderKeptChanging))
        result.status += "; " + std::to_string(report.failed) + " could not be deleted";
    if (report.folderChanged)
        result.status += "; the game folder has changed since it was listed";
    if (report.appearedCount > 0)
        result.status += "; " + appeared;
    if (report.relistFailed)
        result.status += "; the game folder could not be listed again";
    if (report.folderKeptChanging)
        result.status += "; the game folder kept changing while it was listed again";
    result.status += ".";
    result.error = count + " files deleted.";
    if (report.failed > 0) {
        result.error += "\n\n" + std::to_string(report.failed) + " could not be deleted:";
        for (const std::string &failure : report.failures)
            result.error += "\n" + failure;
        if (report.failed > int(report.failures.size()))
            result.error += "\nand " + std::to_string(report.failed - int(report.failures.size())) + " more.";
    }
    if (report.folderChanged) {
        // The files kept were not tried: nothing more was deleted anywhere.
        result.error += "\n\nThe game folder has changed since it was listed (it was moved or replaced), so "
                        "nothing more was deleted.";
        return result;
    }
    if (report.appearedCount > 0) {
        result.error += "\n\n" + appeared + ":";
        for (const std::string &name : report.appeared)
            result.error += "\n" + DisplayName(name);
        if (report.appearedCount > int(report.appeared.size()))
            result.error
                += "\nand " + std::to_string(report.appearedCount - int(report.appeared.size())) + " more.";
    }
    if (report.relistFailed)
        result.error
            += "\n\nThe game folder could not be listed again to look for files that came meanwhile.";
    if (report.folderKeptChanging)
        result.error
            += "\n\nThe game folder kept changing while it was listed again to look for files that came "
               "meanwhile.";
    if (!report.kept.empty()) {
        std::string kept;
        for (const std::string &name : report.kept)
            kept += (kept.empty() ? "" : ", ") + DisplayName(name);
        result.error += "\n\n" + kept + (report.kept.size() == 1 ? " was" : " were")
            + " kept, so that the character and its remaining files stay listed.";
    }
    return result;
}

} // namespace skorn
