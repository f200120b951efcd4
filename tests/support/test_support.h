#pragma once

// Shared by the suite's tests: private temporary folders and a private settings store, so that no
// test touches the user's files.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrum-test-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        m_path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        // Undo read-only modes that a test may have set, so the folder can go.
        for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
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
// to it. body reports its failures on stderr and returns false.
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
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)
        && WEXITSTATUS(status) == 0;
}

} // namespace testing_support
