#pragma once

// Shared by the suite's tests: private temporary folders and a private settings store, so that no
// test touches the user's files.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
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

// Where a temporary folder is made.
enum class Reach {
    // Under $TMPDIR.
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

} // namespace testing_support
