#include "platform/read_ahead.h"

#include <cerrno>
#include <cstring>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

// Line ends are found in blocks of this many bytes, one bit for each.
constexpr std::size_t ScanBlock = 64;
static_assert(TextReader::BufferSize % ScanBlock == 0);
static_assert(TextReader::BufferSize < 0xffffffffu); // line ends are listed in 32 bits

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

} // namespace

ssize_t readBuffer(int fd, char *into)
{
    ssize_t count;
    do
        count = ::read(fd, into, TextReader::BufferSize);
    while (count < 0 && errno == EINTR);
    return count;
}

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

TextReader::ReadAhead::ReadAhead(int fd)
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

TextReader::ReadAhead::~ReadAhead()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join(); // after the read under way, if any
}

void TextReader::ReadAhead::start(const Chunk &chunk)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_bytes = chunk.bytes.get();
        m_ends = chunk.ends.get();
        m_done = false;
    }
    m_wake.notify_one();
}

TextReader::ReadAhead::Result TextReader::ReadAhead::finish()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_finished.wait(lock, [this] { return m_done; });
    return m_result;
}

void TextReader::ReadAhead::run()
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

} // namespace platform
