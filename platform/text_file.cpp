#include "platform/text_file.h"

#include "platform/posix_io.h"
#include "platform/temp_file.h"

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

constexpr std::size_t WriteBufferSize = std::size_t(1) << 20;
// Line ends are found in blocks of this many bytes, one bit for each.
constexpr std::size_t ScanBlock = 64;
static_assert(TextReader::BufferSize % ScanBlock == 0);
static_assert(TextReader::BufferSize < 0xffffffffu); // line ends are listed in 32 bits

IoError systemError(const std::string &path, int error)
{
    return IoError(path + ": " + std::strerror(error));
}

// read() of up to BufferSize bytes, tried again when a signal interrupts it; -1 and errno on failure.
ssize_t readBuffer(int fd, char *into)
{
    ssize_t count;
    do
        count = ::read(fd, into, TextReader::BufferSize);
    while (count < 0 && errno == EINTR);
    return count;
}

// The line ends of the ScanBlock bytes at block: bit i is set when byte i is a CR, or an LF that
// does not follow a CR (such an LF belongs to the CR's line end). crBefore: 1 when the byte
// before the block is a CR; it is set for the next block.
inline std::uint64_t lineEndsIn(const char *block, std::uint64_t &crBefore)
{
#if defined(__SSE2__)
    const __m128i crs = _mm_set1_epi8('\r');
    const __m128i lfs = _mm_set1_epi8('\n');
    const auto bytes = [&](std::size_t offset) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(block + offset));
    };
    const auto bits = [](__m128i found, int shift) {
        return std::uint64_t(static_cast<std::uint32_t>(_mm_movemask_epi8(found))) << shift;
    };
    static_assert(ScanBlock == 64);
    const __m128i b0 = bytes(0);
    const __m128i b1 = bytes(16);
    const __m128i b2 = bytes(32);
    const __m128i b3 = bytes(48);
    const std::uint64_t cr = bits(_mm_cmpeq_epi8(b0, crs), 0) | bits(_mm_cmpeq_epi8(b1, crs), 16)
        | bits(_mm_cmpeq_epi8(b2, crs), 32) | bits(_mm_cmpeq_epi8(b3, crs), 48);
    const std::uint64_t lf = bits(_mm_cmpeq_epi8(b0, lfs), 0) | bits(_mm_cmpeq_epi8(b1, lfs), 16)
        | bits(_mm_cmpeq_epi8(b2, lfs), 32) | bits(_mm_cmpeq_epi8(b3, lfs), 48);
#else
    std::uint64_t cr = 0;
    std::uint64_t lf = 0;
    for (std::size_t i = 0; i < ScanBlock; ++i) {
        cr |= std::uint64_t(block[i] == '\r') << i;
        lf |= std::uint64_t(block[i] == '\n') << i;
    }
#endif
    const std::uint64_t ends = cr | (lf & ~(cr << 1 | crBefore));
    crBefore = cr >> 63;
    return ends;
}

// Lists the line ends of the first size bytes of bytes in ends, in order, and returns their number.
// An LF at the start after a CR at the end of the last buffer is listed; the CR's line took it.
std::size_t listLineEnds(char *bytes, std::size_t size, std::uint32_t *ends)
{
    // Blocks start at multiples of ScanBlock, which divides BufferSize, so no block reaches past
    // the buffer; the bytes after a short read are cleared up to the end of their block, so that
    // none of an earlier read counts.
    if (size % ScanBlock != 0)
        std::memset(bytes + size, 0, ScanBlock - size % ScanBlock);
    // The first two ends of a block are written whether it has them or not, each over the last
    // when it has not, so that the common block, with a line end or two, costs no branch.
    std::size_t count = 0;
    std::uint64_t crBefore = 0;
    constexpr std::uint64_t top = std::uint64_t(1) << 63; // keeps the count of zeros defined
    for (std::size_t block = 0; block < size; block += ScanBlock) {
        std::uint64_t found = lineEndsIn(bytes + block, crBefore);
        const auto base = static_cast<std::uint32_t>(block);
        ends[count] = base + static_cast<std::uint32_t>(__builtin_ctzll(found | top));
        count += found != 0;
        found &= found - 1;
        ends[count] = base + static_cast<std::uint32_t>(__builtin_ctzll(found | top));
        count += found != 0;
        found &= found - 1;
        while (found != 0) {
            ends[count++] = base + static_cast<std::uint32_t>(__builtin_ctzll(found));
            found &= found - 1;
        }
    }
    return count;
}

} // namespace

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
    explicit ReadAhead(int fd)
        : m_fd(fd)
    {
        // Signals stay with the threads that were there: this one starts with all of them blocked.
        sigset_t all;
        sigset_t before;
        ::sigfillset(&all);
        ::pthread_sigmask(SIG_SETMASK, &all, &before);
        try {
            m_thread = std::thread([this] { run(); });
        } catch (...) {
            ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
            throw;
        }
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
    ~ReadAhead()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join(); // after the read under way, if any
    }

    // Starts reading the next buffer into chunk, whose memory stays the thread's until finish().
    void start(const Chunk &chunk)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_bytes = chunk.bytes.get();
            m_ends = chunk.ends.get();
            m_done = false;
        }
        m_wake.notify_one();
    }
    // Waits for the read started last.
    Result finish()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_finished.wait(lock, [this] { return m_done; });
        return m_result;
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_bytes != nullptr || m_stop; });
            if (m_stop)
                return;
            char *const bytes = std::exchange(m_bytes, nullptr);
            std::uint32_t *const ends = m_ends;
            lock.unlock();
            Result result;
            result.count = readBuffer(m_fd, bytes);
            if (result.count < 0)
                result.error = errno;
            else
                result.endCount = listLineEnds(bytes, static_cast<std::size_t>(result.count), ends);
            lock.lock();
            m_result = result;
            m_done = true;
            m_finished.notify_one();
        }
    }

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

namespace {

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
    allocate(m_chunk.bytes, m_chunk.ends);
    // A pipe or a device is read as it comes: a read ahead could wait on it for ever. So is a file
    // when no thread can be had.
    if (S_ISREG(info.st_mode)) {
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
    // A rename into a writable folder would otherwise replace a read-only file.
    if (exists && ::access(target.c_str(), W_OK) != 0)
        throw systemError(path, errno);
    TempFile temp(target);
    if (!temp.create())
        throw systemError(path, errno);
    if (exists && !temp.setMode(info.st_mode))
        throw systemError(path, errno);
    if (!temp.writeAll(contents.data(), contents.size()) || !temp.commit(true))
        throw systemError(path, errno);
}

} // namespace platform
