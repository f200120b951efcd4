/*
 * Reads a whole file into a string, and replaces a file through a temporary file beside it.
 * Failures throw IoError with the path's display name and the system's message.
 */
#include "platform/text_file.h"

#include "platform/display_name.h"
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
    return IoError(displayName(path) + ": " + std::strerror(error));
}

} // namespace

std::string readWholeFile(const std::string &path)
{
    const FileDescriptor fd(openToRead(path));
    if (fd.get() < 0)
        throw systemError(path, errno);
    std::string contents;
    struct stat info;
    // The reserve is only a size hint; a failing fstat, an empty file or a non-regular file simply
    // skips it.
    if (::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        contents.reserve(static_cast<std::size_t>(info.st_size));
    if (!readAll(fd.get(), contents))
        throw systemError(path, errno);
    return contents;
}

void writeFileAtomically(const std::string &path, std::string_view contents)
{
    // Through a symbolic link the file it names is replaced, and the link stays.
    ReplacedFile replaced;
    if (!findReplacedFile(path, replaced))
        throw systemError(path, errno);
    TempFile temp(replaced.target);
    if (!temp.create())
        throw systemError(path, errno);
    // The new file takes the replaced file's owner and mode before any data goes in; a new target
    // keeps the mode create gave it.
    if (replaced.exists && !temp.keepAttributes(replaced.info))
        throw systemError(path, errno);
    // A throw from here on leaves the target as it was, and the uncommitted temporary file is
    // removed with temp.
    if (!temp.writeAll(contents.data(), contents.size()) || !temp.commit(true))
        throw systemError(path, errno);
}

} // namespace platform
