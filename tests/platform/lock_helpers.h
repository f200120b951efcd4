#pragma once

// Locks held by another program, for the tests of the platform's bounded waits.

#include "platform/file_lock.h"
#include "platform/ini_file.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

// Another program that holds an exclusive flock on path (a file, created when missing, or a folder)
// for seconds, as a stopped or hung writer would, then lets go.
class LockHolder
{
public:
    LockHolder(const std::string &path, int seconds)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
            const char answer = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
            [[maybe_unused]] const ssize_t written = ::write(ready[1], &answer, 1);
            ::sleep(static_cast<unsigned>(seconds));
            ::_exit(0);
        }
        char answer = 0;
        m_held = m_pid > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~LockHolder() { release(); }
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;

    bool held() const { return m_held; }
    void release()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    bool m_held = false;
};

// Shortens the wait for a lock while the object lives.
class ScopedLockWait
{
public:
    explicit ScopedLockWait(std::chrono::milliseconds limit)
        : m_old(platform::lockWaitLimit())
    {
        platform::setLockWaitLimit(limit);
    }
    ~ScopedLockWait() { platform::setLockWaitLimit(m_old); }
    ScopedLockWait(const ScopedLockWait &) = delete;
    ScopedLockWait &operator=(const ScopedLockWait &) = delete;

private:
    std::chrono::milliseconds m_old;
};

// Shortens (or lengthens) the ini writes' wait for a file to settle while the object lives.
class ScopedSettleTimes
{
public:
    ScopedSettleTimes(std::chrono::milliseconds quiet, std::chrono::milliseconds limit)
        : m_quiet(platform::iniQuietTime())
        , m_limit(platform::iniSettleLimit())
    {
        platform::setIniSettleTimes(quiet, limit);
    }
    ~ScopedSettleTimes() { platform::setIniSettleTimes(m_quiet, m_limit); }
    ScopedSettleTimes(const ScopedSettleTimes &) = delete;
    ScopedSettleTimes &operator=(const ScopedSettleTimes &) = delete;

private:
    std::chrono::milliseconds m_quiet;
    std::chrono::milliseconds m_limit;
};
