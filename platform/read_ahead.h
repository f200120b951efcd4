#pragma once

// The reading behind TextReader: its read-ahead thread, and the reads and line-end scanning that
// the thread shares with the reader's own reads; the engine's block reading (dravik/core/log_lines)
// shares the line-end scan.

#include "platform/text_reader.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <sys/types.h>
#include <thread>

namespace platform {

// read() of up to BufferSize bytes, tried again when a signal interrupts it; -1 and errno on failure.
ssize_t readBuffer(int fd, char *into);

// Lists the line ends of the first size bytes of bytes in ends, in order, and returns their number.
// An LF at the start after a CR at the end of the last buffer is listed; the CR's line took it.
// The bytes after size up to the end of their 64-byte block are cleared, so bytes must have room.
std::size_t listLineEnds(char *bytes, std::size_t size, std::uint32_t *ends);

// The thread that reads the next buffer of a file, and lists its line ends, while the lines of
// the last one are taken.
class TextReader::ReadAhead
{
public:
    struct Result
    {
        ssize_t count = 0; // bytes read, or -1
        int error = 0; // errno of a failed read
        std::size_t endCount = 0;
    };

    // Throws std::system_error when no thread can be started.
    explicit ReadAhead(int fd);
    ~ReadAhead();

    // Starts reading the next buffer into chunk, whose memory stays the thread's until finish().
    void start(const Chunk &chunk);
    // Waits for the read started last.
    Result finish();

private:
    void run();

    const int m_fd;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    char *m_bytes = nullptr; // where the next read goes; null when none was asked for
    std::uint32_t *m_ends = nullptr;
    bool m_done = false;
    bool m_stop = false;
    Result m_result;
    std::thread m_thread;
};

} // namespace platform
