#pragma once

// Writes line-oriented text files; written lines end with CR LF. An open reports failure as a
// result; a write that fails once open throws IoError with the system's message.

#include "platform/io_error.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform {

class TextWriter
{
public:
    enum class Mode {
        Rewrite, // create or truncate
        Append, // append, creating the file when missing
        // A file of the writer's own: whatever is at the name is removed, and a new regular file
        // is created there, never through a link.
        Fresh,
        // Appends to a regular file of the writer's own, creating it when missing; a link at the
        // name is refused, not followed.
        AppendOwn,
        // A new file beside the name, renamed over it by close(): the name then leads to the whole
        // new file, or (after a failure, discard() or destruction) still to what it led to before.
        // A link at the name is replaced, not followed; an earlier regular file's mode is kept.
        // Only a regular file, a link or nothing may be at the name.
        Replace,
    };

    TextWriter();
    ~TextWriter(); // closes (discards a Replace) without throwing; call close() to see a failed flush
    TextWriter(const TextWriter &) = delete;
    TextWriter &operator=(const TextWriter &) = delete;

    // False when the file cannot be opened or is no regular file or character device (a FIFO, say).
    bool open(const std::string &path, Mode mode);
    bool isOpen() const { return m_fd >= 0; }
    void writeLine(std::string_view line); // line + CR LF
    void write(std::string_view text);
    void flush();
    // Flushes and puts the file's data on the disk; throws IoError when that fails. A Replace stays
    // beside its name until close().
    void sync();
    void close(); // throws IoError when the last bytes cannot be written (or a Replace put in place)
    // Closes without writing what is buffered and without throwing; a Replace leaves the name as
    // it was.
    void discard();
    const std::string &path() const { return m_path; }

private:
    class Replacement;

    int m_fd = -1;
    std::unique_ptr<Replacement> m_replacement; // in Replace mode: the file beside the name
    std::string m_path;
    std::string m_buffer;
};

} // namespace platform
