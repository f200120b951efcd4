#pragma once

// File-descriptor helpers for the platform's own sources. Failures leave the reason in errno.

#include <string>
#include <string_view>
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

// Appends everything up to the end of the file to bytes, retrying interrupted reads.
bool readAll(int fd, std::string &bytes);

} // namespace platform
