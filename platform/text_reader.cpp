#include "platform/text_reader.h"

#include "platform/display_name.h"
#include "platform/posix_io.h"
#include "platform/read_ahead.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

IoError systemError(const std::string &path, int error)
{
    return IoError(displayName(path) + ": " + std::strerror(error));
}

// A buffer and room for its line ends, every byte one at most. Left uninitialised, the pages of
// the list that a file's lines never reach take no memory.
void allocate(std::unique_ptr<char[]> &bytes, std::unique_ptr<std::uint32_t[]> &ends)
{
    if (bytes == nullptr)
        bytes.reset(new char[TextReader::BufferSize]);
    if (ends == nullptr)
        ends.reset(new std::uint32_t[TextReader::BufferSize + 1]); // and the spare write of the last block
}

} // namespace

TextReader::TextReader() = default;

TextReader::~TextReader()
{
    close();
}

bool TextReader::open(const std::string &path)
{
    close();
    bool regular;
    std::int64_t size;
    const int fd = openToReadThrough(path, regular, size);
    if (fd < 0)
        return false;
    m_fd = fd;
    m_path = path;
    m_size = size;
    allocate(m_chunk.bytes, m_chunk.ends);
    // A pipe or a device is read as it comes: a read ahead could wait on it for ever. So is a file
    // when no thread can be had.
    if (regular) {
        allocate(m_nextChunk.bytes, m_nextChunk.ends);
        try {
            m_readAhead = std::make_unique<ReadAhead>(fd);
        } catch (const std::system_error &) {
            m_readAhead.reset();
        }
    }
    return true;
}

void TextReader::close()
{
    m_readAhead.reset(); // before its file is closed
    m_readingAhead = false;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_begin = m_end = 0;
    m_nextEnd = m_endCount = 0;
    m_eof = false;
    m_skipLf = false;
    m_carry.clear();
    m_carry.shrink_to_fit(); // a long line read once does not hold its memory
    m_size = 0;
    m_bufferAt = 0;
}

bool TextReader::fill()
{
    if (m_eof)
        return false;
    ssize_t count;
    int error = 0;
    if (m_readAhead != nullptr) {
        if (!m_readingAhead) // the first read, or one after a failure
            m_readAhead->start(m_nextChunk);
        const ReadAhead::Result result = m_readAhead->finish();
        m_readingAhead = false;
        count = result.count;
        error = result.error;
        if (count > 0) {
            std::swap(m_chunk, m_nextChunk);
            m_endCount = result.endCount;
            m_readAhead->start(m_nextChunk);
            m_readingAhead = true;
        }
    } else {
        count = readBuffer(m_fd, m_chunk.bytes.get());
        error = errno;
        if (count > 0)
            m_endCount
                = listLineEnds(m_chunk.bytes.get(), static_cast<std::size_t>(count), m_chunk.ends.get());
    }
    if (count < 0)
        throw systemError(m_path, error);
    m_bufferAt += static_cast<std::int64_t>(m_end);
    m_begin = 0;
    m_end = static_cast<std::size_t>(count);
    m_nextEnd = 0;
    if (count == 0) {
        m_endCount = 0;
        m_eof = true;
    }
    return count > 0;
}

std::size_t TextReader::lineEnd(std::size_t from)
{
    while (m_nextEnd < m_endCount) {
        const std::size_t at = m_chunk.ends[m_nextEnd++];
        if (at >= from) // ends before from were taken with their lines (the LF of a CR LF)
            return at;
    }
    return m_end;
}

bool TextReader::fillPastLf()
{
    for (;;) {
        if (m_begin == m_end && !fill())
            return false;
        if (!m_skipLf)
            return true;
        m_skipLf = false;
        if (m_chunk.bytes[m_begin] != '\n')
            return true;
        ++m_begin;
    }
}

bool TextReader::readLineOnward(std::string_view &line)
{
    line = std::string_view();
    if (m_fd < 0 || ((m_begin == m_end || m_skipLf) && !fillPastLf()))
        return false;
    std::size_t stop = lineEnd(m_begin);
    if (stop < m_end) {
        line = std::string_view(m_chunk.bytes.get() + m_begin, stop - m_begin);
        takeLineEnd(stop);
        return true;
    }
    // The line goes on in the next buffer, or ends the file.
    m_carry.assign(m_chunk.bytes.get() + m_begin, m_end - m_begin);
    m_begin = m_end;
    while (fill()) {
        stop = lineEnd(m_begin);
        m_carry.append(m_chunk.bytes.get() + m_begin, stop - m_begin);
        if (stop < m_end) {
            takeLineEnd(stop);
            break;
        }
        m_begin = m_end;
    }
    line = m_carry;
    return true;
}

bool TextReader::readLine(std::string &line)
{
    std::string_view view;
    const bool read = readLine(view);
    line.assign(view);
    return read;
}

bool TextReader::atEndOfFile()
{
    return m_fd < 0 || !fillPastLf();
}

} // namespace platform
