#include "platform/file_lock.h"

#include "platform/posix_io.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<long long> waitLimitMilliseconds { 5000 };

} // namespace

std::chrono::milliseconds lockWaitLimit()
{
    return std::chrono::milliseconds(waitLimitMilliseconds.load());
}

void setLockWaitLimit(std::chrono::milliseconds limit)
{
    waitLimitMilliseconds = limit.count();
}

bool lockExclusive(int fd)
{
    return lockExclusive(fd, std::chrono::steady_clock::now() + lockWaitLimit());
}

bool lockExclusive(int fd, std::chrono::steady_clock::time_point deadline)
{
    // flock cannot wait for a limited time: ask without waiting, and ask again every millisecond.
    // A writer that writes again and again frees the lock only for microseconds between two writes;
    // asking more rarely than that would let it keep the lock from us for good.
    const auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            errno = EWOULDBLOCK;
            return false;
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    }
}

ReplaceLock::~ReplaceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

ReplaceLock::Result ReplaceLock::lock(const std::string &file)
{
    const auto deadline = std::chrono::steady_clock::now() + lockWaitLimit();
    const auto slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : file.substr(0, slash));
    for (;;) {
        // O_NONBLOCK: a FIFO in place of the file must not block the open.
        int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const bool missing = fd < 0 && errno == ENOENT;
        if (missing)
            fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return Result::Failed;
        FileDescriptor held(fd);
        if (!lockExclusive(fd, deadline)) {
            if (errno == EWOULDBLOCK)
                return Result::Busy;
            // A file system that offers no locks here (some network file systems lock only files
            // open for writing): the write goes on as it would without the lock.
            if (errno == EBADF || errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL)
                return Result::Locked;
            return Result::Failed;
        }
        // Still the file we locked (or still missing)? A writer may have replaced or created it
        // while we waited; then its new file is the one to lock.
        struct stat locked = {};
        struct stat current = {};
        bool same = false;
        if (missing)
            same = ::stat(file.c_str(), &current) != 0 && errno == ENOENT;
        else
            same = ::fstat(fd, &locked) == 0 && ::stat(file.c_str(), &current) == 0
                && locked.st_dev == current.st_dev && locked.st_ino == current.st_ino;
        if (same) {
            m_fd = held.release();
            return Result::Locked;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return Result::Busy;
    }
}

} // namespace platform
