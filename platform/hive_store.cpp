#include "platform/hive_store.h"

#include "platform/display_name.h"
#include "platform/file_lock.h"
#include "platform/hive_file.h"
#include "platform/posix_io.h"
#include "platform/temp_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// mkdir -p with mode 0700 for every folder it creates. A folder made by an administrator in a
// user's folder is given to that user, as the store belongs to its user.
bool makeFolders(const std::string &folder)
{
    struct stat info = {};
    if (::stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    for (std::size_t end = 1; end <= folder.size(); ++end) {
        if (end != folder.size() && folder[end] != '/')
            continue;
        const std::string part = folder.substr(0, end);
        if (::mkdir(part.c_str(), 0700) != 0) {
            if (errno != EEXIST)
                return false;
            continue;
        }
        struct stat parent = {};
        const FileDescriptor made(::open(part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        const std::size_t slash = part.rfind('/');
        if (made.get() >= 0 && slash != std::string::npos
            && ::stat(slash == 0 ? "/" : part.substr(0, slash).c_str(), &parent) == 0)
            keepOwner(made.get(), parent.st_uid, parent.st_gid);
    }
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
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
    // Only a regular file: a FIFO in its place is refused at once, not waited on.
    FileDescriptor file(openToRead(m_fileName, false));
    if (file.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return Hive();
        throw RegistryError(
            "The settings store file " + displayName(m_fileName) + " cannot be opened: " + errorText(errno));
    }
    std::string bytes;
    if (struct stat info = {}; ::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode))
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    if (!readAll(file.get(), bytes))
        throw RegistryError(
            "The settings store file " + displayName(m_fileName) + " cannot be read: " + errorText(errno));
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
    struct stat folderInfo = {};
    if (::stat(m_folder.c_str(), &folderInfo) != 0)
        return refuse();
    const std::string lockName = m_folder + "/." + hiveName(m_root) + ".lock";
    FileDescriptor lock(::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lock.get() < 0)
        return refuse();
    // Files of the store that an administrator creates belong to the store's owner, who must be able
    // to open them afterwards.
    keepOwner(lock.get(), folderInfo.st_uid, folderInfo.st_gid);
    if (!lockExclusive(lock.get())) {
        if (errno == EWOULDBLOCK)
            throw RegistryError("The settings store file " + displayName(m_fileName)
                + " is busy: another program keeps it locked. Try again when that program has finished.");
        return refuse();
    }

    Hive hive = load();
    ReplacedFile replaced;
    if (!findReplacedFile(m_fileName, replaced))
        return false;
    if (!change(hive))
        return ::access(m_folder.c_str(), W_OK | X_OK) == 0;
    if (!replaced.exists) {
        replaced.info.st_uid = folderInfo.st_uid;
        replaced.info.st_gid = folderInfo.st_gid;
        replaced.info.st_mode = 0600;
    }
    return replaceFile(serializeHive(hive), replaced);
}

bool HiveStore::replaceFile(const std::string &bytes, const ReplacedFile &replaced) const
{
    // A hive kept elsewhere through a symbolic link stays there, and the link stays. The new file
    // keeps the owner and mode of the hive it replaces.
    TempFile temp(replaced.target);
    return temp.create(0600) && temp.writeAll(bytes.data(), bytes.size())
        && temp.keepAttributes(replaced.info) && temp.commit(true);
}

} // namespace platform
