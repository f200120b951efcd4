#pragma once

// Writes line-oriented text files; written lines end with CR LF. An open reports failure as a
// result; a write that fails once open throws IoError with the system's message.

#include "platform/io_error.h"

#include <string>
#include <string_view>

namespace platform {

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

    // False when the file cannot be opened or is no regular file or character device (a FIFO, say).
    bool open(const std::string &path, Mode mode);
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

} // namespace platform
