#include "platform/temp_file.h"

#include "platform/posix_io.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

std::string folderOf(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string uniqueSuffix()
{
    static std::atomic<unsigned> counter { 0 };
    const auto ticks
        = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char text[64];
    std::snprintf(
        text, sizeof text, ".%x-%x-%llx", static_cast<unsigned>(getpid()), counter++, ticks & 0xffffffULL);
    return text;
}

std::string baseName(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".<name>.tmp" beside the target; uniqueSuffix() completes it.
std::string temporaryPrefix(const std::string &target)
{
    return folderOf(target) + "." + baseName(target) + ".tmp";
}

// ".<name>.old" beside the target, for a replaced file kept by a swap; uniqueSuffix() completes it.
std::string keptPrefix(const std::string &target)
{
    return folderOf(target) + "." + baseName(target) + ".old";
}

// "<hex>-<hex>-<hex>", as uniqueSuffix() writes it after its ".".
bool isUniqueSuffix(std::string_view text)
{
    int groups = 0;
    std::size_t digits = 0;
    for (const char c : text) {
        if (c == '-') {
            if (digits == 0)
                return false;
            ++groups;
            digits = 0;
        } else if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) {
            ++digits;
        } else {
            return false;
        }
    }
    return groups == 2 && digits > 0;
}

void syncFolder(const std::string &folder)
{
    const FileDescriptor fd(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get()); // best effort: the rename itself has already happened
}

} // namespace

std::string linkTarget(const std::string &path)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char *real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return path;
    std::string target = real;
    std::free(real);
    return target;
}

void removeStaleTemporaries(const std::string &target)
{
    const std::string folder = folderOf(target);
    const std::string temporary = "." + baseName(target) + ".tmp.";
    const std::string kept = "." + baseName(target) + ".old.";
    DIR *dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    struct stat targetInfo;
    const bool targetFound = ::stat(target.c_str(), &targetInfo) == 0;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        const bool isKept = name.substr(0, kept.size()) == kept;
        const std::string &prefix = isKept ? kept : temporary;
        if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix
            || !isUniqueSuffix(name.substr(prefix.size())))
            continue;
        // Only a regular file of ours (no link is followed), and only when no writer holds it.
        const FileDescriptor fd(
            ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened;
        struct stat named;
        if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)
            || opened.st_uid != ::geteuid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // A replaced file that another program wrote into after the swap holds a version newer
        // than the target's: it stays.
        if (isKept) {
            const bool sameFile
                = targetFound && opened.st_dev == targetInfo.st_dev && opened.st_ino == targetInfo.st_ino;
            const bool older = targetFound
                && (opened.st_mtim.tv_sec < targetInfo.st_mtim.tv_sec
                    || (opened.st_mtim.tv_sec == targetInfo.st_mtim.tv_sec
                        && opened.st_mtim.tv_nsec < targetInfo.st_mtim.tv_nsec));
            if (!sameFile && !older)
                continue;
        }
        // Removed by name while its lock is held, and only when the name still leads to it.
        if (::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev
            && named.st_ino == opened.st_ino)
            ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

bool findReplacedFile(const std::string &path, ReplacedFile &replaced)
{
    replaced = ReplacedFile();
    replaced.target = path;
    struct stat linkInfo;
    if (::lstat(path.c_str(), &linkInfo) != 0)
        return errno == ENOENT;
    replaced.info = linkInfo;
    if (S_ISLNK(linkInfo.st_mode)) {
        char *real = ::realpath(path.c_str(), nullptr);
        if (!real)
            return false;
        replaced.target = real;
        std::free(real);
        if (::stat(replaced.target.c_str(), &replaced.info) != 0)
            return false;
    }
    if (!S_ISREG(replaced.info.st_mode)) {
        errno = S_ISDIR(replaced.info.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    if (::access(replaced.target.c_str(), W_OK) != 0)
        return false;
    replaced.exists = true;
    return true;
}

void keepOwner(int fd, uid_t owner, gid_t group)
{
    struct stat info;
    if (::fstat(fd, &info) == 0 && (info.st_uid != owner || info.st_gid != group)) {
        [[maybe_unused]] const int ignored = ::fchown(fd, owner, group);
    }
}

TempFile::TempFile(std::string target)
    : m_target(std::move(target))
{ }

TempFile::~TempFile()
{
    const int saved = errno;
    if (!m_path.empty())
        ::unlink(m_path.c_str());
    if (m_fd >= 0)
        ::close(m_fd);
    errno = saved;
}

bool TempFile::create(mode_t mode)
{
    removeStaleTemporaries(m_target);
    const std::string base = temporaryPrefix(m_target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = base + uniqueSuffix();
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno != EEXIST)
                return false;
            continue;
        }
        // Held until the file is renamed into place or removed: it tells other writers that the
        // file is in use. Another writer's clean-up may have taken it as stale between the open and
        // the lock; then it is gone, and another name is tried. Where the file system offers no
        // locks, the file stays unlocked, and no clean-up removes it either (that needs the lock).
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) { }
        struct stat info;
        if (::fstat(fd, &info) != 0 || info.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_path = candidate;
        return true;
    }
    return false;
}

bool TempFile::writeAll(const char *data, std::size_t size)
{
    m_synced = false;
    return platform::writeAll(m_fd, std::string_view(data, size));
}

bool TempFile::setMode(mode_t mode)
{
    return ::fchmod(m_fd, mode & 07777) == 0;
}

void TempFile::keepOwner(uid_t owner, gid_t group)
{
    platform::keepOwner(m_fd, owner, group);
}

bool TempFile::keepAttributes(const struct stat &replaced)
{
    // Owner first: a change of owner may clear the set-user-ID and set-group-ID bits.
    keepOwner(replaced.st_uid, replaced.st_gid);
    return setMode(replaced.st_mode);
}

bool TempFile::sync()
{
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    m_synced = ::fsync(m_fd) == 0;
    return m_synced;
}

bool TempFile::commit(bool replace)
{
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    if (!m_synced && ::fsync(m_fd) != 0)
        return false;
    // Renamed while still open, so that its lock keeps other writers' clean-up away until it is
    // the target.
    if (replace) {
        if (::rename(m_path.c_str(), m_target.c_str()) != 0)
            return false;
    } else if (::renameat2(AT_FDCWD, m_path.c_str(), AT_FDCWD, m_target.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        // A file system without the no-replace rename: a hard link refuses an existing name too.
        if (::link(m_path.c_str(), m_target.c_str()) != 0)
            return false;
        ::unlink(m_path.c_str());
    }
    m_path.clear();
    // The data was synced; a late error of close could tell nothing more.
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
    syncFolder(folderOf(m_target));
    return true;
}

std::string TempFile::keptPath() const
{
    return keptPrefix(m_target) + uniqueSuffix();
}

bool TempFile::exchange(int &replaced)
{
    replaced = -1;
    if (m_fd < 0 || m_exchanged) {
        errno = EBADF;
        return false;
    }
    if (!m_synced && ::fsync(m_fd) != 0)
        return false;
    // Named as a kept file before the swap, so that a crash right after it leaves the replaced file
    // under a name that the next writer does not take for a killed writer's temporary file.
    const std::string kept = keptPath();
    if (::rename(m_path.c_str(), kept.c_str()) != 0)
        return false;
    m_path = kept;
    if (::renameat2(AT_FDCWD, kept.c_str(), AT_FDCWD, m_target.c_str(), RENAME_EXCHANGE) == 0) {
        replaced = ::open(kept.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        m_exchanged = true;
        syncFolder(folderOf(m_target));
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    // No swap here: the target keeps a name by a link (where the file system has links) while this
    // file is renamed over it. A file renamed there in between is not seen.
    const std::string old = keptPath();
    const bool linked = ::link(m_target.c_str(), old.c_str()) == 0;
    replaced = ::open(linked ? old.c_str() : m_target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (::rename(kept.c_str(), m_target.c_str()) != 0) {
        const int saved = errno;
        if (linked)
            ::unlink(old.c_str());
        if (replaced >= 0)
            ::close(replaced);
        replaced = -1;
        errno = saved;
        return false;
    }
    m_path = linked ? old : std::string();
    m_exchanged = true;
    syncFolder(folderOf(m_target));
    return true;
}

bool TempFile::swapBack()
{
    if (!m_exchanged || m_path.empty()) {
        errno = EINVAL;
        return false;
    }
    if (::renameat2(AT_FDCWD, m_path.c_str(), AT_FDCWD, m_target.c_str(), RENAME_EXCHANGE) != 0) {
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return false;
        if (::rename(m_path.c_str(), m_target.c_str()) != 0)
            return false;
        m_path.clear();
    }
    syncFolder(folderOf(m_target));
    return true;
}

} // namespace platform
