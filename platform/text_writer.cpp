#include "platform/text_writer.h"

#include "platform/display_name.h"
#include "platform/posix_io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t WriteBufferSize = std::size_t(1) << 20;

IoError systemError(const std::string &path, int error)
{
    return IoError(displayName(path) + ": " + std::strerror(error));
}

// A regular file, or a character device (/dev/null, /dev/full) that a caller names on purpose; never
// a FIFO or socket, which can block, nor a block device, which would be overwritten.
bool writableTarget(mode_t mode)
{
    return S_ISREG(mode) || S_ISCHR(mode);
}

} // namespace

TextWriter::~TextWriter()
{
    try {
        close();
    } catch (const IoError &) {
        // Reported only to callers of close().
    }
}

bool TextWriter::open(const std::string &path, Mode mode)
{
    close();
    // Opened without blocking: a FIFO in the file's place would otherwise hold the open (and later
    // every write) until some other program reads it, and the run would never end.
    const int flags
        = O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | (mode == Mode::Append ? O_APPEND : O_TRUNC);
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0)
        return false;
    struct stat info;
    int error = 0;
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (!writableTarget(info.st_mode))
        error = EINVAL;
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        error = errno;
    if (error != 0) {
        ::close(fd);
        errno = error;
        return false;
    }
    m_fd = fd;
    m_path = path;
    m_buffer.clear();
    m_buffer.reserve(WriteBufferSize);
    return true;
}

void TextWriter::writeLine(std::string_view line)
{
    write(line);
    write("\r\n");
}

void TextWriter::write(std::string_view text)
{
    if (m_fd < 0)
        throw IoError((m_path.empty() ? std::string() : displayName(m_path) + ": ") + "file not open");
    if (m_buffer.size() + text.size() > WriteBufferSize) {
        flush();
        if (text.size() >= WriteBufferSize) {
            if (!writeAll(m_fd, text))
                throw systemError(m_path, errno);
            return;
        }
    }
    m_buffer.append(text);
}

void TextWriter::flush()
{
    if (m_fd < 0 || m_buffer.empty())
        return;
    const bool written = writeAll(m_fd, m_buffer);
    const int error = errno;
    // What could not be written is reported once, not again on every later flush.
    m_buffer.clear();
    if (!written)
        throw systemError(m_path, error);
}

void TextWriter::close()
{
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    try {
        flush();
    } catch (const IoError &) {
        ::close(fd);
        m_fd = -1;
        throw;
    }
    m_fd = -1;
    if (::close(fd) != 0)
        throw systemError(m_path, errno);
}

} // namespace platform
