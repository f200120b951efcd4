#include "skorn/core/deletion.h"

#include "skorn/core/display_name.h"

#include "platform/files.h"

#include <cerrno>
#include <cstring>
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
        m_host->progress(done, m_total);
        return !m_host->stopRequested();
    }

private:
    DeleteHost *m_host;
    int m_total;
    std::chrono::nanoseconds m_interval = std::chrono::nanoseconds::zero();
    Clock::time_point m_last;
};

} // namespace

Question DeleteFileQuestion(int adviceLevel, const std::string &path)
{
    const std::string shown = DisplayName(path);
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
    return "WARNING: This will delete ALL files associated with character " + DisplayName(name) + " on "
        + DisplayName(server) + "!!\n\n"
        + "These files should NOT be deleted if this is an active character!\n\n"
        + "Are you sure you want to delete ALL files for this character?";
}

DeleteOutcome DeleteGameFile(const std::string &path)
{
    struct stat info;
    // The entry itself: removing a link never touches what it leads to, so that one's mode does
    // not matter.
    if (::lstat(path.c_str(), &info) != 0)
        return { false, systemReason(errno) };
    if (S_ISREG(info.st_mode)) {
        // The mode, not access(): the administrator may write anything, yet a read-only mark
        // still holds.
        if ((info.st_mode & S_IWUSR) == 0)
            return { false, "the file is read-only" };
        if (::access(path.c_str(), W_OK) != 0)
            return { false,
                errno == EROFS ? "the file system is read-only" : "you may not change this file" };
    } else if (!S_ISLNK(info.st_mode)) {
        return { false, "it is not a file" };
    }
    if (!platform::deleteFile(path))
        return { false, errno == EROFS ? "the file system is read-only" : systemReason(errno) };
    return { true, {} };
}

DeleteReport DeleteListedFiles(const std::string &gameFolder, const std::vector<std::string> &names,
    const std::function<bool(const std::string &)> &heldBack, DeleteHost *host)
{
    DeleteReport report;
    std::vector<const std::string *> first;
    std::vector<const std::string *> last;
    {
        std::unordered_set<std::string_view> seen;
        seen.reserve(names.size());
        for (const std::string &name : names) {
            if (seen.insert(name).second)
                (heldBack && heldBack(name) ? last : first).push_back(&name);
        }
    }
    report.listed = int(first.size() + last.size());
    ProgressReporter progress(host, report.listed);
    int done = 0;
    const auto deleteOne = [&](const std::string &name) {
        const std::string path = gameFolder + name;
        const DeleteOutcome outcome = DeleteGameFile(path);
        if (outcome.deleted) {
            ++report.deleted;
        } else {
            if (report.failed < ShownFailures)
                report.failures.push_back(DeleteFailure(path, outcome.reason));
            ++report.failed;
        }
        return progress.report(++done);
    };
    bool going = progress.report(0, true);
    for (std::size_t i = 0; going && i < first.size(); ++i)
        going = deleteOne(*first[i]);
    // The held-back files go only when nothing else is left.
    std::size_t next = 0;
    if (going && report.failed == 0) {
        for (; going && next < last.size(); ++next)
            going = deleteOne(*last[next]);
    }
    for (; next < last.size(); ++next)
        report.kept.push_back(*last[next]);
    report.stopped = !going;
    if (going)
        progress.report(report.listed, true);
    return report;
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
    if (report.failed == 0 && report.kept.empty())
        return { " " + count + " files deleted.", {} };
    DeleteAllResult result;
    result.status
        = " ERROR: " + count + " files deleted; " + std::to_string(report.failed) + " could not be deleted.";
    result.error = count + " files deleted.";
    if (report.failed > 0) {
        result.error += "\n\n" + std::to_string(report.failed) + " could not be deleted:";
        for (const std::string &failure : report.failures)
            result.error += "\n" + failure;
        if (report.failed > int(report.failures.size()))
            result.error += "\nand " + std::to_string(report.failed - int(report.failures.size())) + " more.";
    }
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
