#include "platform/text_file.h"

#include "platform/posix_io.h"
#include "platform/temp_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t WriteBufferSize = std::size_t(1) << 20;

IoError systemError(const std::string &path, int error)
{
    return IoError(path + ": " + std::strerror(error));
}

} // namespace

TextReader::~TextReader()
{
    close();
}

bool TextReader::open(const std::string &path)
{
    close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return false;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    m_fd = fd;
    m_path = path;
    m_size = S_ISREG(info.st_mode) ? static_cast<std::int64_t>(info.st_size) : 0;
    if (m_buffer.size() != BufferSize)
        m_buffer.resize(BufferSize);
    return true;
}

void TextReader::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_begin = m_end = 0;
    m_eof = false;
    m_skipLf = false;
    m_nextCr = m_nextLf = std::string::npos;
    m_size = 0;
    m_consumed = 0;
}

bool TextReader::fill()
{
    if (m_eof)
        return false;
    ssize_t count;
    do
        count = ::read(m_fd, m_buffer.data(), m_buffer.size());
    while (count < 0 && errno == EINTR);
    if (count < 0)
        throw systemError(m_path, errno);
    m_begin = 0;
    m_end = static_cast<std::size_t>(count);
    m_nextCr = m_nextLf = std::string::npos;
    if (count == 0)
        m_eof = true;
    return count > 0;
}

std::size_t TextReader::nextOf(char c, std::size_t &cached)
{
    if (cached == std::string::npos || cached < m_begin) {
        const char *start = m_buffer.data() + m_begin;
        const void *found = std::memchr(start, c, m_end - m_begin);
        cached = found ? static_cast<std::size_t>(static_cast<const char *>(found) - m_buffer.data()) : m_end;
    }
    return cached;
}

bool TextReader::fillPastLf()
{
    for (;;) {
        if (m_begin == m_end && !fill())
            return false;
        if (!m_skipLf)
            return true;
        m_skipLf = false;
        if (m_buffer[m_begin] != '\n')
            return true;
        ++m_begin;
        ++m_consumed;
    }
}

bool TextReader::readLine(std::string &line)
{
    line.clear();
    if (m_fd < 0)
        return false;
    bool started = false;
    for (;;) {
        if (!fillPastLf())
            return started;
        const std::size_t stop = std::min(nextOf('\r', m_nextCr), nextOf('\n', m_nextLf));
        line.append(m_buffer.data() + m_begin, stop - m_begin);
        m_consumed += static_cast<std::int64_t>(stop - m_begin);
        started = true;
        if (stop == m_end) {
            m_begin = m_end;
            continue;
        }
        m_begin = stop + 1;
        ++m_consumed;
        if (m_buffer[stop] == '\r') {
            if (m_begin < m_end) {
                if (m_buffer[m_begin] == '\n') {
                    ++m_begin;
                    ++m_consumed;
                }
            } else {
                m_skipLf = true; // the LF, if any, is in the next buffer
            }
        }
        return true;
    }
}

bool TextReader::atEnd()
{
    return m_fd < 0 || !fillPastLf();
}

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
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == Mode::Append ? O_APPEND : O_TRUNC);
    const int fd = ::open(path.c_str(), flags, 0666);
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
        throw IoError((m_path.empty() ? std::string() : m_path + ": ") + "file not open");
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
    TempFile temp(target);
    if (!temp.create())
        throw systemError(path, errno);
    if (exists && !temp.setMode(info.st_mode))
        throw systemError(path, errno);
    if (!temp.writeAll(contents.data(), contents.size()) || !temp.commit(true))
        throw systemError(path, errno);
}

} // namespace platform
