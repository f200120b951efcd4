#pragma once

// Line-oriented text files for logs of any size. A line ends at CR, at LF, or at CR LF; lines may
// be of any length. Written lines end with CR LF. Opens report failure as a result; a read or write
// that fails once open throws IoError with the system's message.

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

class IoError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class TextReader
{
public:
    static constexpr std::size_t BufferSize = std::size_t(1) << 20; // bytes read at a time

    TextReader() = default;
    ~TextReader();
    TextReader(const TextReader &) = delete;
    TextReader &operator=(const TextReader &) = delete;

    bool open(const std::string &path); // false when the file cannot be opened
    bool isOpen() const { return m_fd >= 0; }
    void close();

    // Reads the next line without its line end into line. False at end of file.
    bool readLine(std::string &line);
    bool atEnd();

    std::int64_t size() const { return m_size; } // bytes, taken at open
    std::int64_t position() const { return m_consumed; } // bytes taken by the lines read so far
    const std::string &path() const { return m_path; }

private:
    bool fill();
    // Fills the buffer when it is used up and first drops an LF that belongs to the CR ending the
    // last line. False at end of file.
    bool fillPastLf();
    std::size_t nextOf(char c, std::size_t &cached);

    int m_fd = -1;
    std::string m_path;
    std::vector<char> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
    bool m_skipLf = false; // a CR ended the last line; an LF right after it belongs to it
    // Index of the next CR / LF at or after m_begin (m_end when the buffer holds none), so that a
    // buffer is scanned once for each however its lines end; npos when not yet searched.
    std::size_t m_nextCr = std::string::npos;
    std::size_t m_nextLf = std::string::npos;
    std::int64_t m_size = 0;
    std::int64_t m_consumed = 0;
};

class TextWriter
{
public:
    enum class Mode {
        Rewrite, // create or truncate
        Append, // append, creating the file when missing
    };

    TextWriter() = default;
    ~TextWriter(); // closes without throwing; call close() to see a failed flush
    TextWriter(const TextWriter &) = delete;
    TextWriter &operator=(const TextWriter &) = delete;

    bool open(const std::string &path, Mode mode); // false when the file cannot be opened
    bool isOpen() const { return m_fd >= 0; }
    void writeLine(std::string_view line); // line + CR LF
    void write(std::string_view text);
    void flush();
    void close(); // throws IoError when the last bytes cannot be written
    const std::string &path() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
    std::string m_buffer;
};

// Reads or writes a whole file (used for small files). readWholeFile throws IoError on failure.
std::string readWholeFile(const std::string &path);
// Writes through a temporary file in the same folder and renames it over path; throws IoError.
void writeFileAtomically(const std::string &path, std::string_view contents);

} // namespace platform
