#include "platform/text_file.h"

#include "platform/posix_io.h"
#include "platform/temp_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

IoError systemError(const std::string &path, int error)
{
    return IoError(path + ": " + std::strerror(error));
}

} // namespace

std::string readWholeFile(const std::string &path)
{
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        throw systemError(path, errno);
    std::string contents;
    struct stat info;
    if (::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        contents.reserve(static_cast<std::size_t>(info.st_size));
    if (!readAll(fd.get(), contents))
        throw systemError(path, errno);
    return contents;
}

void writeFileAtomically(const std::string &path, std::string_view contents)
{
    // Through a symbolic link the file it names is replaced, and the link stays.
    std::string target = path;
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char *real = ::realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    const bool exists = ::stat(target.c_str(), &info) == 0;
    // A rename into a writable folder would otherwise replace a read-only file.
    if (exists && ::access(target.c_str(), W_OK) != 0)
        throw systemError(path, errno);
    TempFile temp(target);
    if (!temp.create())
        throw systemError(path, errno);
    if (exists && !temp.setMode(info.st_mode))
        throw systemError(path, errno);
    if (!temp.writeAll(contents.data(), contents.size()) || !temp.commit(true))
        throw systemError(path, errno);
}

} // namespace platform
