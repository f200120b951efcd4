#include "skorn/core/deletion.h"

#include "skorn/core/display_name.h"
#include "skorn/core/failure_box.h"

#include "platform/files.h"
#include "platform/text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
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
            const std::optional<std::vector<std::string>> now = relist([&] {
                if (progress.onBudget())
                    reported(done);
            });
            if (!now) {
                report.relistFailed = true;
            } else {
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
        if (going() && !report.relistFailed && report.appearedCount == 0 && folderStays()) {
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
    if (report.failed > 0 || !(report.folderChanged || report.appearedCount > 0 || report.relistFailed))
        result.status += "; " + std::to_string(report.failed) + " could not be deleted";
    if (report.folderChanged)
        result.status += "; the game folder has changed since it was listed";
    if (report.appearedCount > 0)
        result.status += "; " + appeared;
    if (report.relistFailed)
        result.status += "; the game folder could not be listed again";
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
