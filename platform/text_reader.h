#pragma once

// Reads line-oriented text files of any size. A line ends at CR, at LF, or at CR LF; lines may be
// of any length. An open reports failure as a result; a read that fails once open throws IoError
// with the system's message.

#include "platform/io_error.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class TextReader
{
public:
    static constexpr std::size_t BufferSize = std::size_t(1) << 20; // bytes read at a time

    TextReader();
    ~TextReader();
    TextReader(const TextReader &) = delete;
    TextReader &operator=(const TextReader &) = delete;

    bool open(const std::string &path); // false when the file cannot be opened
    bool isOpen() const { return m_fd >= 0; }
    void close();

    // Reads the next line without its line end into line. False at end of file.
    bool readLine(std::string &line);
    // The same without a copy: line shows the reader's own bytes and stays valid until the next
    // read, atEnd() or close().
    bool readLine(std::string_view &line)
    {
        // Most lines end in the buffer, whose line ends are listed as it is read.
        if (m_begin < m_end && !m_skipLf) {
            while (m_nextEnd < m_endCount) {
                const std::size_t stop = m_chunk.ends[m_nextEnd++];
                if (stop >= m_begin) { // the ends before were taken with their lines
                    line = std::string_view(m_chunk.bytes.get() + m_begin, stop - m_begin);
                    takeLineEnd(stop);
                    return true;
                }
            }
        }
        return readLineOnward(line);
    }
    bool atEnd()
    {
        // A line waiting in the buffer needs nothing of the file.
        return m_begin < m_end && !m_skipLf ? false : atEndOfFile();
    }

    std::int64_t size() const { return m_size; } // bytes, taken at open
    // Bytes taken by the lines read so far.
    std::int64_t position() const { return m_bufferAt + static_cast<std::int64_t>(m_begin); }
    const std::string &path() const { return m_path; }

private:
    // A buffer of the file, and the offsets of the line ends in it.
    struct Chunk
    {
        std::unique_ptr<char[]> bytes;
        std::unique_ptr<std::uint32_t[]> ends;
    };
    class ReadAhead; // in read_ahead.h, private to the platform

    // Reads the next buffer and lists its line ends.
    bool fill();
    // Fills the buffer when it is used up and first drops an LF that belongs to the CR ending the
    // last line. False at end of file.
    bool fillPastLf();
    bool atEndOfFile();
    // Index of the first line end in the buffer at or after from, the start of a line; m_end
    // when there is none.
    std::size_t lineEnd(std::size_t from);
    // Takes the line end at stop, with the LF of a CR LF pair.
    void takeLineEnd(std::size_t stop)
    {
        m_begin = stop + 1;
        if (m_chunk.bytes[stop] != '\r')
            return;
        if (m_begin == m_end)
            m_skipLf = true; // the LF, if any, is in the next buffer
        else if (m_chunk.bytes[m_begin] == '\n')
            ++m_begin;
    }
    // readLine where the line's end is not in the buffer: it reads on.
    bool readLineOnward(std::string_view &line);

    int m_fd = -1;
    std::string m_path;
    Chunk m_chunk; // the buffer whose lines are taken
    // A regular file is read one buffer ahead, into m_nextChunk, by a thread of its own, so that
    // copying the file from the system's cache overlaps the work on the lines.
    Chunk m_nextChunk;
    std::unique_ptr<ReadAhead> m_readAhead;
    bool m_readingAhead = false; // a read into m_nextChunk was started and not yet taken
    std::string m_carry; // a line that runs over the end of the buffer
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    std::size_t m_nextEnd = 0; // m_chunk.ends[m_nextEnd, m_endCount) are the ends not yet taken
    std::size_t m_endCount = 0;
    bool m_eof = false;
    bool m_skipLf = false; // a CR ended the last line; an LF right after it belongs to it
    std::int64_t m_size = 0;
    std::int64_t m_bufferAt = 0; // the file offset of the buffer's first byte
};

} // namespace platform
