#include "platform/instance_lock.h"

#include "test_support.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Held names stay held by this process for good, so every test takes names of its own.
std::string uniqueName(const char *what)
{
    static int counter = 0;
    return std::string("kestrum-test-") + what + "-" + std::to_string(::getpid()) + "-"
        + std::to_string(++counter);
}

// A child process that takes the lock and, with execProgram, then replaces itself by a program
// that knows nothing of the lock.
class LockHolder
{
public:
    LockHolder(const std::string &name, bool execProgram)
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            const char answer = platform::acquireInstanceLock(name) ? 'y' : 'n';
            [[maybe_unused]] const ssize_t written = ::write(fds[1], &answer, 1);
            if (execProgram)
                ::execl("/bin/sleep", "sleep", "60", static_cast<char *>(nullptr));
            ::pause();
            ::_exit(0);
        }
        ::close(fds[1]);
        // The answer, then end of file once the child has exec'd (the pipe is close-on-exec).
        char answer = 0;
        m_held = ::read(fds[0], &answer, 1) == 1 && answer == 'y';
        while (execProgram && ::read(fds[0], &answer, 1) > 0) { }
        ::close(fds[0]);
    }
    ~LockHolder() { kill(); }
    bool held() const { return m_held; }
    void kill()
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

class InstanceLock : public ::testing::Test
{
protected:
    TempFolder m_runtime;
    ScopedEnv m_env { "XDG_RUNTIME_DIR", m_runtime.path() };
};

TEST_F(InstanceLock, RefusedWhileAnotherProcessHoldsIt)
{
    const std::string name = uniqueName("held");
    LockHolder holder(name, false);
    ASSERT_TRUE(holder.held());
    EXPECT_FALSE(platform::acquireInstanceLock(name));
    EXPECT_FALSE(platform::acquireInstanceLock(name));

    holder.kill();
    EXPECT_TRUE(platform::acquireInstanceLock(name));
    EXPECT_TRUE(platform::acquireInstanceLock(name)) << "this process holds it already";
    // Another opener of the file is refused now.
    const int fd = ::open(m_runtime.file(name + ".lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
}

TEST_F(InstanceLock, NamesAreIndependent)
{
    const std::string first = uniqueName("first");
    const std::string second = uniqueName("second");
    LockHolder holder(first, false);
    ASSERT_TRUE(holder.held());
    EXPECT_TRUE(platform::acquireInstanceLock(second));
    EXPECT_FALSE(platform::acquireInstanceLock(first));
}

TEST_F(InstanceLock, StartedProgramsDoNotKeepTheLock)
{
    const std::string name = uniqueName("exec");
    LockHolder holder(name, true);
    ASSERT_TRUE(holder.held());
    // The holder is now "sleep", still running; had it inherited the descriptor it would hold the lock.
    EXPECT_TRUE(platform::acquireInstanceLock(name));
}

TEST_F(InstanceLock, FailuresCountAsRunning)
{
    EXPECT_FALSE(platform::acquireInstanceLock(""));
    EXPECT_FALSE(platform::acquireInstanceLock("a/b"));
    // A folder where the lock file should be: no lock can be taken.
    const std::string name = uniqueName("blocked");
    fs::create_directory(m_runtime.file(name + ".lock"));
    EXPECT_FALSE(platform::acquireInstanceLock(name));
}

// A runtime folder that is missing, relative, or open to others (one inherited through su, say)
// would otherwise keep the program from ever starting, or let another user hold its lock.
TEST_F(InstanceLock, UnusableRuntimeFolderGivesWayToTheCacheFolder)
{
    TempFolder cache;
    const ScopedEnv cacheHome("XDG_CACHE_HOME", cache.path());
    const std::string privateFolder = cache.file("kestrum/");
    fs::create_directory(m_runtime.file("shared"));
    fs::permissions(m_runtime.file("shared"), fs::perms(0777));
    for (const std::string &runtime :
        { m_runtime.file("missing"), std::string("relative"), m_runtime.file("shared") }) {
        const ScopedEnv unusable("XDG_RUNTIME_DIR", runtime);
        EXPECT_EQ(platform::instanceLockFolder(), privateFolder) << runtime;
        const std::string name = uniqueName("fallback");
        EXPECT_TRUE(platform::acquireInstanceLock(name)) << runtime;
        EXPECT_TRUE(fs::exists(privateFolder + name + ".lock")) << runtime;
    }
    EXPECT_TRUE(fs::is_empty(m_runtime.file("shared")));
}

// Without a runtime folder the lock lives in the user's own cache folder, never under the shared
// temporary folder, where another user could create our folder's name first.
TEST_F(InstanceLock, TheCacheFolderWithoutRuntimeFolder)
{
    EXPECT_EQ(platform::instanceLockFolder(), m_runtime.folder());
    const ScopedEnv none("XDG_RUNTIME_DIR", "");
    TempFolder home;
    const ScopedEnv homeEnv("HOME", home.path());
    const struct
    {
        std::string cacheHome;
        std::string folder;
    } cases[] = {
        { "", home.file(".cache/kestrum/") },
        { "relative/cache", home.file(".cache/kestrum/") },
        { home.file("xdg-cache"), home.file("xdg-cache/kestrum/") },
    };
    for (const auto &c : cases) {
        const ScopedEnv cacheHome("XDG_CACHE_HOME", c.cacheHome);
        const std::string folder = platform::instanceLockFolder();
        EXPECT_EQ(folder, c.folder) << c.cacheHome;
        const std::string name = uniqueName("private");
        EXPECT_TRUE(platform::acquireInstanceLock(name)) << c.cacheHome;
        struct stat info;
        ASSERT_EQ(::lstat(folder.c_str(), &info), 0) << c.cacheHome;
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(info.st_uid, ::getuid());
        EXPECT_TRUE(fs::exists(folder + name + ".lock"));
    }
}

// Our cache folder opened to others is closed again; one that belongs to someone else is refused.
TEST_F(InstanceLock, TheCacheFolderMustBeOurs)
{
    const ScopedEnv none("XDG_RUNTIME_DIR", "");
    TempFolder cache;
    const ScopedEnv cacheHome("XDG_CACHE_HOME", cache.path());
    fs::create_directory(cache.file("kestrum"));
    fs::permissions(cache.file("kestrum"), fs::perms(0777));
    EXPECT_TRUE(platform::acquireInstanceLock(uniqueName("opened")));
    EXPECT_EQ(fs::status(cache.file("kestrum")).permissions(), fs::perms(0700));

    if (::geteuid() != 0)
        return; // only root can give a folder away
    ASSERT_EQ(::chown(cache.file("kestrum").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(platform::acquireInstanceLock(uniqueName("foreign")));
}

} // namespace
