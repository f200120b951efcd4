#pragma once

// Advisory locks between the programs of the suite, with a bounded wait: a stopped or hung program
// that holds a lock must not freeze the others, who give up with a "busy" error instead.

#include <chrono>
#include <string>

namespace platform {

// How long a writer waits for a lock that another program holds: 5 seconds unless changed.
std::chrono::milliseconds lockWaitLimit();
// Changes the wait for the whole process (tests shorten it).
void setLockWaitLimit(std::chrono::milliseconds limit);

// Takes an exclusive flock on fd, waiting up to lockWaitLimit() (or until deadline) for another
// holder to let go. False when it failed: errno is EWOULDBLOCK when the wait ran out.
bool lockExclusive(int fd);
bool lockExclusive(int fd, std::chrono::steady_clock::time_point deadline);

// The write lock of a file that is only ever replaced by a rename (an ini file): an exclusive flock
// on the file itself, taken again when the file was replaced while we waited, so that every writer
// re-reads and replaces the file in turn. While the file does not exist, its folder is locked, so
// that two writers creating it take turns too. Readers need no lock. Released on destruction.
class ReplaceLock
{
public:
    enum class Result { Locked, Busy, Failed };

    ReplaceLock() = default;
    ~ReplaceLock();
    ReplaceLock(const ReplaceLock &) = delete;
    ReplaceLock &operator=(const ReplaceLock &) = delete;

    // file: the file itself, symbolic links already followed. Busy when another program kept it
    // locked for longer than lockWaitLimit(); Failed (errno set) when neither the file nor its
    // folder can be opened. Where the file system offers no locks, Locked without a lock.
    Result lock(const std::string &file);

private:
    int m_fd = -1;
};

} // namespace platform
