#pragma once

// Shared by the suite's tests: private temporary folders, a private settings store and private
// single-instance locks, so that no test touches the user's files or the programs the user has
// open, and two test runs side by side never meet.

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <unistd.h>

namespace testing_support {

// Removes a folder and everything in it, undoing read-only modes that a test may have set.
inline void removeFolder(const std::string &path)
{
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        std::filesystem::permissions(
            it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::permissions(
        path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path, ec);
}

inline bool &processFoldersMade()
{
    static bool made = false;
    return made;
}

// Every test main makes one before anything else. It gives the process a private folder (mode 0700)
// and points there everything that a test, or a program a test starts, could otherwise share with
// the user's session or with another test run: the single-instance locks ($XDG_RUNTIME_DIR, and the
// cache folder they fall back to), the settings store ($KESTRUM_REGISTRY_DIR, $XDG_CONFIG_HOME), the
// home folder and the temporary folders ($TMPDIR). The folder goes when the process ends.
class ProcessFolders
{
public:
    ProcessFolders()
        : m_owner(::getpid())
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrum-tests-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create the test process's folder");
        m_path = pattern;
        const std::string home = m_path + "/home";
        const struct
        {
            const char *variable;
            std::string folder;
        } folders[] = {
            { "HOME", home },
            { "XDG_RUNTIME_DIR", m_path + "/runtime" },
            { "XDG_CACHE_HOME", home + "/.cache" },
            { "XDG_CONFIG_HOME", home + "/.config" },
            { "XDG_DATA_HOME", home + "/.local/share" },
            { "XDG_STATE_HOME", home + "/.local/state" },
            { "KESTRUM_REGISTRY_DIR", m_path + "/store" },
            { "TMPDIR", m_path + "/tmp" },
        };
        for (const auto &f : folders) {
            std::error_code ec;
            std::filesystem::create_directories(f.folder, ec);
            if (ec || ::chmod(f.folder.c_str(), 0700) != 0)
                throw std::runtime_error("cannot create " + f.folder);
            ::setenv(f.variable, f.folder.c_str(), 1);
        }
        processFoldersMade() = true;
    }
    ~ProcessFolders()
    {
        // A forked child that ends through exit() leaves the folder to its parent.
        if (::getpid() == m_owner)
            removeFolder(m_path);
    }
    ProcessFolders(const ProcessFolders &) = delete;
    ProcessFolders &operator=(const ProcessFolders &) = delete;

    const std::string &path() const { return m_path; }

private:
    pid_t m_owner;
    std::string m_path;
};

// Where a temporary folder is made.
enum class Reach {
    // Among the test process's own folders ($TMPDIR).
    Private,
    // Where an unprivileged user reaches it too, wherever the checkout and $TMPDIR lie: for the
    // checks that runUnprivileged runs as "nobody" under root.
    OtherUsers,
};

// The system's shared temporary folder (world-writable, sticky), open to every user.
inline std::string sharedTemporaryFolder()
{
    for (const char *folder : { "/tmp", "/var/tmp" }) {
        struct stat info;
        if (::stat(folder, &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX)
            && (info.st_mode & (S_IWOTH | S_IXOTH)) == (S_IWOTH | S_IXOTH))
            return folder;
    }
    throw std::runtime_error("no shared temporary folder (/tmp, /var/tmp)");
}

class TempFolder
{
public:
    explicit TempFolder(Reach reach = Reach::Private)
    {
        if (!processFoldersMade())
            throw std::logic_error("the test main makes testing_support::ProcessFolders first");
        // Only root drops to another user; anyone else keeps its folders private.
        const bool shared = reach == Reach::OtherUsers && ::geteuid() == 0;
        const std::string base
            = shared ? sharedTemporaryFolder() : std::filesystem::temp_directory_path().string();
        std::string pattern = base + "/kestrum-test-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        m_path = pattern;
        if (shared && ::chmod(m_path.c_str(), 0711) != 0)
            throw std::runtime_error("cannot open " + m_path + " to other users");
    }
    ~TempFolder() { removeFolder(m_path); }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::string &path() const { return m_path; }
    // path with a trailing "/"
    std::string folder() const { return m_path + "/"; }
    std::string file(const std::string &name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Sets an environment variable for the lifetime of the object.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const std::string &value) : m_name(name)
    {
        if (const char *old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    std::optional<std::string> m_old;
};

// A private store folder for the lifetime of the object.
class ScopedStore
{
public:
    ScopedStore() : m_env("KESTRUM_REGISTRY_DIR", m_folder.path()) {}
    const std::string &path() const { return m_folder.path(); }

private:
    TempFolder m_folder;
    ScopedEnv m_env;
};

inline void writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

inline std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Root ignores file modes, so under root body runs in a child as "nobody", the folder handed over
// to it; the folder must be one that user can reach (TempFolder(Reach::OtherUsers)). The child only
// forks, so the test program may lie where that user cannot go; what body needs from the checkout
// (test data) is read before. body reports its failures on stderr and returns false.
inline bool runUnprivileged(const TempFolder &folder, const std::function<bool()> &body)
{
    if (::geteuid() != 0)
        return body();
    const uid_t nobody = 65534;
    const pid_t child = ::fork();
    if (child == 0) {
        bool handedOver = ::lchown(folder.path().c_str(), nobody, nobody) == 0;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(folder.path()))
            handedOver = handedOver && ::lchown(entry.path().c_str(), nobody, nobody) == 0;
        if (!handedOver || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(2);
        if (::access(folder.path().c_str(), X_OK) != 0) {
            std::fprintf(stderr, "%s cannot be reached by an unprivileged user\n", folder.path().c_str());
            ::_exit(3);
        }
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)
        && WEXITSTATUS(status) == 0;
}

// Watches a FIFO while code that must never wait on it runs (the object's lifetime). Should that
// code still be waiting after ten seconds, a reader blocked in its open or read is freed (the FIFO is
// opened to write and closed again, so the reader sees its end) and rescued() says so; code that
// does not wait is never touched.
class FifoWatch
{
public:
    explicit FifoWatch(std::string path)
        : m_path(std::move(path))
        , m_thread([this] { watch(); })
    { }
    ~FifoWatch() { finish(); }
    FifoWatch(const FifoWatch &) = delete;
    FifoWatch &operator=(const FifoWatch &) = delete;

    // Stops watching; true when a waiting reader had to be freed.
    bool rescued()
    {
        finish();
        return m_rescued;
    }

private:
    void finish()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }
    void watch()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_wake.wait_for(lock, std::chrono::seconds(10), [this] { return m_done; }))
            return;
        while (!m_done) {
            // Succeeds only while a reader has the FIFO open.
            const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_rescued = true;
                ::close(fd);
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_done; });
        }
    }

    std::string m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    bool m_rescued = false;
    std::thread m_thread;
};

// A file-size limit for this process while the object lives: a write past it fails with "File too
// large", as a write to a full disk fails, and the signal it raises is ignored.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = { bytes, m_before.rlim_max };
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    struct rlimit m_before = {};
    void (*m_handler)(int) = SIG_DFL;
};

} // namespace testing_support
