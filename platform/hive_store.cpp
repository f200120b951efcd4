#include "platform/hive_store.h"

#include "platform/hive_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    { }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// mkdir -p with mode 0700 for every folder it creates.
bool makeFolders(const std::string &folder)
{
    struct stat info = {};
    if (::stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    for (std::size_t end = 1; end <= folder.size(); ++end) {
        if (end != folder.size() && folder[end] != '/')
            continue;
        const std::string part = folder.substr(0, end);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool writeAll(int fd, const std::string &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

std::string errorText(int error)
{
    return std::strerror(error);
}

} // namespace

HiveStore::HiveStore(RootKey root)
    : m_root(root)
    , m_folder(registryDir())
    , m_fileName(hiveFilePath(root))
{ }

Hive HiveStore::load() const
{
    FileDescriptor file(::open(m_fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return Hive();
        throw RegistryError(
            "The settings store file " + m_fileName + " cannot be opened: " + errorText(errno));
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw RegistryError(
                "The settings store file " + m_fileName + " cannot be read: " + errorText(errno));
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return parseHive(bytes, m_fileName);
}

bool HiveStore::commit(const std::function<bool(Hive &)> &change) const
{
    // A hive that cannot be parsed is reported as such, also when the store cannot be written.
    const auto refuse = [this] {
        load();
        return false;
    };
    if (!makeFolders(m_folder))
        return refuse();
    const std::string lockName = m_folder + "/." + hiveName(m_root) + ".lock";
    FileDescriptor lock(::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lock.get() < 0)
        return refuse();
    while (::flock(lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return refuse();
    }

    Hive hive = load();
    struct stat info = {};
    const bool existed = ::stat(m_fileName.c_str(), &info) == 0;
    if (existed && (!S_ISREG(info.st_mode) || ::access(m_fileName.c_str(), W_OK) != 0))
        return false;
    if (!change(hive))
        return ::access(m_folder.c_str(), W_OK | X_OK) == 0;
    return replaceFile(serializeHive(hive), existed ? info.st_mode & 07777 : 0600);
}

bool HiveStore::replaceFile(const std::string &bytes, unsigned mode) const
{
    std::string tempName = m_folder + "/." + hiveName(m_root) + ".reg.XXXXXX";
    FileDescriptor temp(::mkostemp(tempName.data(), O_CLOEXEC));
    if (temp.get() < 0)
        return false;
    const bool written = writeAll(temp.get(), bytes) && ::fchmod(temp.get(), mode) == 0
        && ::fsync(temp.get()) == 0 && ::close(temp.release()) == 0;
    if (!written || ::rename(tempName.c_str(), m_fileName.c_str()) != 0) {
        ::unlink(tempName.c_str());
        return false;
    }
    // Make the rename itself durable; the data is already safe if this fails.
    FileDescriptor folder(::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        ::fsync(folder.get());
    return true;
}

} // namespace platform
