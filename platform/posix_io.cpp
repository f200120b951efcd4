/*
 * Wraps POSIX descriptors: a descriptor closed with its owner, writes and reads carried through
 * short transfers and interrupts, and opens that refuse anything but a regular file (or a
 * character device where allowed). Each open goes through openWithoutWaiting. It opens without
 * blocking, so a FIFO cannot hang the open, then checks the type on the opened descriptor and only
 * then makes reads blocking again.
 */
#include "platform/posix_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileDescriptor::~FileDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A short write leaves the rest, which the loop writes from where it stopped.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

int openToReadThrough(const std::string &path, bool &regular, std::int64_t &size)
{
    regular = false;
    size = 0;
    const int fd = openToRead(path);
    if (fd < 0)
        return -1;
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        // close may change errno, so the fstat error is saved and restored for the caller.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    regular = S_ISREG(info.st_mode);
    // Only a regular file reports its size; anything else gives 0.
    size = regular ? static_cast<std::int64_t>(info.st_size) : 0;
    return fd;
}

int openWithoutWaiting(const std::string &path, int flags, mode_t mode, int (*refusal)(mode_t))
{
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK, mode);
    if (fd < 0)
        return -1;
    struct stat info;
    int error = 0;
    if (::fstat(fd, &info) != 0)
        error = errno;
    else
        error = refusal(info.st_mode);
    // The type is checked on the descriptor that was opened, not on the path, so the file checked
    // is the file read.
    if (error == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        error = errno;
    if (error != 0) {
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

int openToRead(const std::string &path, bool deviceAllowed)
{
    const auto regular = [](mode_t mode) { return S_ISREG(mode) ? 0 : S_ISDIR(mode) ? EISDIR : EINVAL; };
    const auto regularOrDevice = [](mode_t mode) {
        return S_ISREG(mode) || S_ISCHR(mode) ? 0 : S_ISDIR(mode) ? EISDIR : EINVAL;
    };
    // The unary plus turns each lambda, which captures nothing, into the function pointer that
    // openWithoutWaiting takes.
    return openWithoutWaiting(path, O_RDONLY | O_CLOEXEC, 0, deviceAllowed ? +regularOrDevice : +regular);
}

bool readAll(int fd, std::string &bytes)
{
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0)
            return true;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

} // namespace platform
