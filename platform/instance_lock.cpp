#include "platform/instance_lock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::mutex heldMutex;

// Names whose lock this process holds. Their descriptors stay open until the process ends, which
// is what releases the locks, so neither the set nor the descriptors are ever cleaned up.
std::set<std::string> &heldNames()
{
    static auto *names = new std::set<std::string>;
    return *names;
}

std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

std::string runtimeFolder()
{
    return environment("XDG_RUNTIME_DIR");
}

// The user's own cache folder: a name under the shared temporary folder could be taken first by
// another user (as a folder or a symbolic link), and then our programs would never start.
std::string privateFolder()
{
    // The XDG rules ignore a relative $XDG_CACHE_HOME.
    if (std::string cache = environment("XDG_CACHE_HOME"); !cache.empty() && cache.front() == '/')
        return cache + "/kestrum";
    std::string home = environment("HOME");
    if (home.empty()) {
        if (const passwd *entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
            home = entry->pw_dir;
    }
    return home + "/.cache/kestrum";
}

// mkdir -p; the folders it creates are private.
bool makeFolders(const std::string &folder)
{
    for (std::size_t end = 1; end <= folder.size(); ++end) {
        if (end != folder.size() && folder[end] != '/')
            continue;
        if (::mkdir(folder.substr(0, end).c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// The lock files' folder must be a folder of ours that nobody else can write into, or another
// user could hold or fake our lock. $XDG_RUNTIME_DIR is one only where it is set up as the XDG
// rules ask; one that is missing or someone else's (inherited through su, say) is passed over
// for the private folder rather than keeping the program from ever starting.
bool usableRuntimeFolder(const std::string &folder)
{
    struct stat info;
    return !folder.empty() && folder.front() == '/' && ::stat(folder.c_str(), &info) == 0
        && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 022) == 0;
}

std::string lockFolder()
{
    const std::string runtime = runtimeFolder();
    return usableRuntimeFolder(runtime) ? runtime : privateFolder();
}

// Descriptor of the folder for the lock files, -1 on failure.
int openLockFolder()
{
    const std::string runtime = runtimeFolder();
    if (usableRuntimeFolder(runtime))
        return ::open(runtime.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::string folder = privateFolder();
    if (!makeFolders(folder))
        return -1;
    // The folder may be reached through a symbolic link of the user's (a cache kept elsewhere); what
    // counts is that the folder itself is ours and closed to others.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()
        || ((info.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::string instanceLockFolder()
{
    const std::string folder = lockFolder();
    return folder.back() == '/' ? folder : folder + "/";
}

bool acquireInstanceLock(const std::string &name)
{
    if (name.empty() || name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        return false;
    const std::lock_guard guard(heldMutex);
    if (heldNames().count(name) > 0)
        return true;
    const int folder = openLockFolder();
    if (folder < 0)
        return false;
    const std::string fileName = name + ".lock";
    const int fd = ::openat(folder, fileName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    ::close(folder);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    heldNames().insert(name);
    return true; // fd stays open: closing it would release the lock
}

} // namespace platform
