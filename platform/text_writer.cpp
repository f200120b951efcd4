#include "platform/text_writer.h"

#include "platform/display_name.h"
#include "platform/posix_io.h"
#include "platform/temp_file.h"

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
int refusedTarget(mode_t mode)
{
    return S_ISREG(mode) || S_ISCHR(mode) ? 0 : EINVAL;
}

int refusedOwn(mode_t mode)
{
    return S_ISREG(mode) ? 0 : EINVAL;
}

// Opens a file of the writer's own: created afresh (Fresh) or appended to (AppendOwn), never
// through a link, never anything but a regular file.
int openOwn(const std::string &path, TextWriter::Mode mode)
{
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
    if (mode == TextWriter::Mode::Fresh) {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return -1;
        flags |= O_EXCL;
    } else {
        flags |= O_APPEND;
    }
    return openWithoutWaiting(path, flags, 0666, refusedOwn);
}

} // namespace

class TextWriter::Replacement
{
public:
    explicit Replacement(const std::string &path)
        : temp(path)
    { }

    TempFile temp;
};

TextWriter::TextWriter() = default;

TextWriter::~TextWriter()
{
    if (m_replacement) {
        discard();
        return;
    }
    try {
        close();
    } catch (const IoError &) {
        // Reported only to callers of close().
    }
}

bool TextWriter::open(const std::string &path, Mode mode)
{
    discard();
    int fd = -1;
    if (mode == Mode::Replace) {
        struct stat earlier;
        const bool exists = ::lstat(path.c_str(), &earlier) == 0;
        if (!exists && errno != ENOENT)
            return false;
        if (exists && !S_ISREG(earlier.st_mode) && !S_ISLNK(earlier.st_mode)) {
            errno = S_ISDIR(earlier.st_mode) ? EISDIR : EINVAL;
            return false;
        }
        auto replacement = std::make_unique<Replacement>(path);
        if (!replacement->temp.create())
            return false;
        if (exists && S_ISREG(earlier.st_mode) && !replacement->temp.keepAttributes(earlier))
            return false;
        m_replacement = std::move(replacement);
        fd = m_replacement->temp.fd();
    } else if (mode == Mode::Fresh || mode == Mode::AppendOwn) {
        fd = openOwn(path, mode);
    } else {
        // Opened without blocking: a FIFO in the file's place would otherwise hold the open (and
        // later every write) until some other program reads it, and the run would never end.
        fd = openWithoutWaiting(path,
            O_WRONLY | O_CREAT | O_CLOEXEC | (mode == Mode::Append ? O_APPEND : O_TRUNC), 0666,
            refusedTarget);
    }
    if (fd < 0)
        return false;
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

void TextWriter::sync()
{
    if (m_fd < 0)
        return;
    flush();
    // A device (/dev/null) has nothing to put on a disk.
    if (!(m_replacement ? m_replacement->temp.sync() : ::fsync(m_fd) == 0) && errno != EINVAL)
        throw systemError(m_path, errno);
}

void TextWriter::close()
{
    if (m_fd < 0)
        return;
    if (m_replacement) {
        // The file beside the name goes away unless it is put in place whole.
        try {
            flush();
        } catch (const IoError &) {
            discard();
            throw;
        }
        const std::unique_ptr<Replacement> replacement = std::move(m_replacement);
        m_fd = -1;
        if (!replacement->temp.commit(true))
            throw systemError(m_path, errno);
        return;
    }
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

void TextWriter::discard()
{
    m_buffer.clear();
    if (m_replacement) {
        m_replacement.reset(); // removes the file beside the name and closes it
        m_fd = -1;
        return;
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace platform
