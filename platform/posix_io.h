#pragma once

// File-descriptor helpers. Failures leave the reason in errno.

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>

namespace platform {

// Owns a descriptor and closes it on destruction; -1 owns nothing.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    { }
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return m_fd; }
    // Hands the descriptor over, e.g. to close it and see the result.
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// Writes all of bytes, retrying short and interrupted writes.
bool writeAll(int fd, std::string_view bytes);

// Opens path with flags (and mode for a file it creates) without waiting: O_NONBLOCK keeps a FIFO in
// a file's place from holding the open until another program comes. The file is kept only when
// refusal(its st_mode) gives 0, else the open fails with that errno; O_NONBLOCK is then cleared.
// -1 on failure, the reason in errno.
int openWithoutWaiting(const std::string &path, int flags, mode_t mode, int (*refusal)(mode_t));

// Opens a file to be read: a regular file, or a character device (/dev/null) when deviceAllowed.
// Anything else is refused at once, without waiting on it: a FIFO (EINVAL), a socket (the open
// fails), a folder (EISDIR). -1 on failure, the reason in errno.
int openToRead(const std::string &path, bool deviceAllowed = true);

// Opens a file to be read once from start to end, as openToRead does, and tells the system the
// file will be read in order. regular: whether it is a regular file (a device is read as it
// comes); size: its bytes then, else 0. -1 on failure, the reason in errno.
int openToReadThrough(const std::string &path, bool &regular, std::int64_t &size);

// Appends everything up to the end of the file to bytes, retrying interrupted reads.
bool readAll(int fd, std::string &bytes);

} // namespace platform
