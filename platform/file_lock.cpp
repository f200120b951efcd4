#include "platform/file_lock.h"

#include <atomic>
#include <cerrno>
#include <sys/file.h>
#include <thread>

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
    // flock cannot wait for a limited time: ask without waiting, and ask again now and then, more
    // rarely the longer the wait lasts.
    const auto deadline = std::chrono::steady_clock::now() + lockWaitLimit();
    auto pause = std::chrono::milliseconds(1);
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
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

} // namespace platform
