#include "dravik/core/log_lines.h"

#include "dravik/core/line_rules_2_scan.h"
#include "dravik/core/rule_blocks.h"
#include "dravik/core/rule_dispatch.h"
#include "dravik/core/rule_text.h"

#include "platform/io_error.h"
#include "platform/page_memory.h"
#include "platform/posix_io.h"
#include "platform/read_ahead.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <system_error>
#include <type_traits>
#include <unistd.h>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dravik {

namespace {

constexpr std::size_t TimeStampLength = 26;
// The line-end scan reads and clears bytes up to the end of its 64-byte block.
constexpr std::size_t ScanSlack = 64;
// Positions within a block are kept in 32 bits.
constexpr std::size_t MaxBlockBytes = std::size_t(0xffffffffu) - ScanSlack;
static_assert(LogLines::LongestLine + 2 <= MaxBlockBytes);
// The most bytes one read takes (a block's size, when that is more): a long line is read in steps
// that can be stopped, and a block holds at most one read past its long line's end, whose lines it
// prepares with it. How often the run's thread asks its poll while it waits for the log.
constexpr std::size_t ReadStep = LogLines::DefaultBlockSize;
constexpr auto PollEvery = std::chrono::milliseconds(10);
// Bytes a block is lowered in at a time, so that a long line can be stopped between.
constexpr std::size_t LowerStep = std::size_t(8) << 20;

// The reasons a block's work ends early, thrown inside and kept in the block.
struct Interrupted
{
};
struct LineTooLong
{
};

// Where the text after the time stamp and its blank begins (0-based; the line's size when it is
// empty): a line that starts with a blank has no stamp.
std::size_t lineTextStart(std::string_view line)
{
    if (!line.empty() && line.front() == ' ')
        return 1;
    return line.size() > TimeStampLength + 1 ? TimeStampLength + 1 : line.size();
}

// The end of the last whole line among the first size bytes: after its LF, or after a CR that is
// not the last byte (whether an LF follows the last one is not known yet); 0 when there is none.
// Only the bytes from from on are looked at: the caller knows that those before hold no line end.
std::size_t lastLineEnd(const char *bytes, std::size_t size, std::size_t from = 0)
{
    for (std::size_t i = size; i-- > from;) {
        if (bytes[i] == '\n' || (bytes[i] == '\r' && i + 1 < size))
            return i + 1;
    }
    return 0;
}

// The 0-based index of the first ", in" among size bytes of lower-cased text from from on, size
// when there is none: commas are looked for sixteen places at a time (a log has about one in two
// hundred bytes), and only at those the rest is compared.
std::size_t findCommaIn(const char *lower, std::size_t from, std::size_t size)
{
    const auto commaInAt = [&](std::size_t p) {
        return p + 4 <= size && lower[p + 1] == ' ' && lower[p + 2] == 'i' && lower[p + 3] == 'n';
    };
    std::size_t at = from;
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(',');
    for (; at + 16 <= size; at += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(lower + at));
        for (auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, comma))); found != 0;
             found &= found - 1) {
            const std::size_t p = at + static_cast<std::size_t>(__builtin_ctz(found));
            if (commaInAt(p))
                return p;
        }
    }
#endif
    for (; at < size; ++at) {
        if (lower[at] == ',' && commaInAt(at))
            return at;
    }
    return size;
}

// The CR and LF bytes among size bytes: at least the line ends that the scan lists there.
std::size_t countLineEndBytes(const char *bytes, std::size_t size)
{
    std::size_t count = 0;
    std::size_t at = 0;
#if defined(__SSE2__)
    const __m128i crs = _mm_set1_epi8('\r');
    const __m128i lfs = _mm_set1_epi8('\n');
    for (; at + 16 <= size; at += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + at));
        const auto found = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, crs), _mm_cmpeq_epi8(x, lfs))));
        count += static_cast<std::size_t>(__builtin_popcount(found));
    }
#endif
    for (; at < size; ++at)
        count += bytes[at] == '\r' || bytes[at] == '\n';
    return count;
}

ssize_t readSome(int fd, char *into, std::size_t count)
{
    ssize_t read;
    do
        read = ::read(fd, into, count);
    while (read < 0 && errno == EINTR);
    return read;
}

// Prepared lines are written straight into whole pages: they need no destruction.
static_assert(std::is_trivially_destructible_v<PreparedLine>);
static_assert(alignof(PreparedLine) <= 4096);

// The prepared lines room holds.
std::size_t linesIn(const platform::PageMemory &room)
{
    return room.size() / sizeof(PreparedLine);
}

// The prepared lines that the room for count of them holds, its pages being whole.
std::size_t roomFor(std::size_t count)
{
    return platform::PageMemory::pagesFor(count * sizeof(PreparedLine)) / sizeof(PreparedLine);
}

std::size_t readStep(std::size_t blockSize)
{
    return std::max(ReadStep, blockSize);
}

} // namespace

struct LogLines::Block
{
    enum class State { Free, Busy, Ready };
    // Why a block holds the last lines the run takes, beside the end of the file.
    enum class Failure { None, Read, TooLong, NoMemory, Stopped };

    State state = State::Free;
    std::uint64_t index = 0; // the block's number in the file
    std::int64_t fileAt = 0; // file offset of the first byte
    std::size_t size = 0;
    std::size_t capacity = 0;
    bool last = false; // holds the end of the file or a failure
    Failure failure = Failure::None;
    int error = 0; // errno of the failed read
    // Grown in place (a long line is not copied at each step).
    platform::PageMemory bytes;
    platform::PageMemory lower;
    // Room for a line end at every byte; the pages a block's lines never reach take no memory.
    // endsTouched: the most entries written since it was made.
    platform::PageMemory ends;
    std::size_t endsTouched = 0;
    platform::PageMemory lineRoom; // its prepared lines
    std::size_t lineCount = 0;
    std::size_t charged = 0; // the bytes counted against the budget for it

    PreparedLine *lines() const { return reinterpret_cast<PreparedLine *>(lineRoom.data()); }
    std::uint32_t *lineEnds() const { return reinterpret_cast<std::uint32_t *>(ends.data()); }
    // What the block holds with its bytes and their lowered copy, touched line ends and room for
    // lines.
    std::size_t heldWith(std::size_t touched, std::size_t room) const
    {
        return bytes.size() + lower.size() + platform::PageMemory::pagesFor(touched * sizeof(std::uint32_t))
            + room * sizeof(PreparedLine);
    }
    std::size_t held() const { return heldWith(endsTouched, linesIn(lineRoom)); }
};

LogLines::LogLines() = default;

LogLines::~LogLines()
{
    close();
}

void LogLines::configure(unsigned threads, std::size_t blockSize, const RunState *rulesRun)
{
    m_rulesRun = rulesRun;
    m_threadsWanted = threads;
    m_blockSize = blockSize > 0 ? std::min(blockSize, MaxBlockBytes) : DefaultBlockSize;
}

void LogLines::setLimits(std::size_t memoryBudget, std::size_t longestLine)
{
    m_budget = memoryBudget > 0 ? memoryBudget : DefaultMemoryBudget;
    m_longestLine = longestLine > 0 ? std::min(longestLine, LongestLine) : LongestLine;
}

std::size_t LogLines::peakBytesHeld()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_peakHeld;
}

bool LogLines::open(const std::string &path)
{
    close();
    bool regular;
    std::int64_t size;
    const int fd = platform::openToReadThrough(path, regular, size);
    if (fd < 0)
        return false;
    // The log is a regular file: a device in its place (a link to /dev/zero) would be read for
    // ever, and a pipe could keep a worker waiting that the run could not end.
    if (!regular) {
        ::close(fd);
        errno = EINVAL;
        return false;
    }
    m_fd = fd;
    m_path = path;
    m_size = size;
    m_openStateKnown = ::fstat(fd, &m_openState) == 0;
    // The carry's room, counted from the start: a block's bytes read past its last whole line.
    try {
        m_carry.resize(readStep(m_blockSize), false);
    } catch (const std::bad_alloc &) {
        close();
        errno = ENOMEM;
        return false;
    }
    m_held = m_carry.size();
    m_peakHeld = m_held;

    const unsigned threads
        = m_threadsWanted > 0 ? m_threadsWanted : std::max(1u, std::thread::hardware_concurrency());
    // More workers than this gain nothing while the rules run on one thread.
    const unsigned workers = std::min(threads, MaxThreads) - 1;
    // Each worker one block to prepare, the run's own, and two ready; what they hold is bounded
    // by the budget, not by their number.
    const std::size_t slots = workers == 0 ? 1 : std::size_t(workers) + 3;
    for (std::size_t i = 0; i < slots; ++i)
        m_slots.push_back(std::make_unique<Block>());
    startWorkers(workers);
    return true;
}

void LogLines::startWorkers(unsigned count)
{
    // Signals stay with the threads that were there: the workers start with all of them blocked.
    sigset_t all;
    sigset_t before;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    m_workAhead = count > 0; // before any worker reads it
    for (unsigned i = 0; i < count; ++i) {
        try {
            m_workers.emplace_back([this] { work(); });
        } catch (const std::exception &) {
            break; // no thread or no memory for one: fewer workers; with none, the run's thread
                   // prepares the blocks
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (m_workers.empty()) {
        m_slots.resize(1);
        m_workAhead = false;
    }
}

void LogLines::stopWorkers()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
    m_workers.clear();
    m_workAhead = false;
}

void LogLines::close()
{
    stopWorkers();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = 0;
    m_openStateKnown = false;
    m_slots.clear();
    m_nextToRead = 0;
    m_nextToTake = 0;
    m_readDone = false;
    m_stop = false;
    m_stopped = false;
    m_held = 0;
    m_peakHeld = 0;
    m_spare = SpareRoom();
    m_carry.release();
    m_carrySize = 0;
    m_readAt = 0;
    m_current = nullptr;
    m_bytes = nullptr;
    m_lower = nullptr;
    m_lines = nullptr;
    m_lineCount = 0;
    m_nextLine = 0;
    m_blockAt = 0;
    m_position = 0;
}

void LogLines::hold(Block &block, std::size_t held)
{
    if (held > block.charged) {
        const std::size_t more = held - block.charged;
        std::unique_lock<std::mutex> lock(m_mutex);
        waitForRoom(lock, block, more, [] { return false; });
        m_held += more;
        m_peakHeld = std::max(m_peakHeld, m_held);
        block.charged = held;
    } else if (held < block.charged) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_held -= block.charged - held;
            block.charged = held;
        }
        m_changed.notify_all();
    }
}

void LogLines::release(Block &block)
{
    // Without workers the one block keeps its room for the next, long lines or many: the run
    // holds no other.
    if (m_slots.size() == 1)
        return;
    // A block of a long line goes back to what a usual block holds. The room for many short
    // lines is kept for the next block of its slot (it stays counted against the budget) while
    // the blocks hold no more than the budget; beyond it, the block the run takes next may have
    // grown past it, and what the others keep would add up slot by slot. What is given back
    // becomes the spare when it is more than the spare holds (the spare is then given back): a
    // long line's bytes and their lowered copy, else the room for lines.
    const bool longLine = block.capacity > 2 * m_blockSize;
    SpareRoom dropped;
    bool givenBack = false;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (longLine || m_held > m_budget) {
            givenBack = true;
            const std::size_t endsRoom
                = platform::PageMemory::pagesFor(block.endsTouched * sizeof(std::uint32_t));
            const std::size_t room
                = longLine ? block.bytes.size() + block.lower.size() : block.lineRoom.size() + endsRoom;
            if (room > m_spare.charged) {
                dropped = std::exchange(m_spare, SpareRoom());
                if (longLine) {
                    m_spare.bytes = std::move(block.bytes);
                    m_spare.lower = std::move(block.lower);
                } else {
                    m_spare.lines = std::move(block.lineRoom);
                    m_spare.ends = std::move(block.ends);
                    m_spare.endsTouched = std::exchange(block.endsTouched, 0);
                }
                m_spare.charged = room; // its charge goes with it
                block.charged -= room;
            }
        }
    }
    dropSpare(dropped);
    if (givenBack) {
        block.lineRoom.release();
        block.lineCount = 0;
        block.ends.release();
        block.endsTouched = 0;
    }
    if (longLine) {
        block.bytes.release();
        block.lower.release();
        block.capacity = 0;
    }
    hold(block, block.held());
}

void LogLines::dropSpare(SpareRoom &dropped)
{
    const std::size_t charged = std::exchange(dropped.charged, 0);
    // Given back outside the lock.
    dropped = SpareRoom();
    if (charged > 0) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_held -= charged;
        }
        m_changed.notify_all();
    }
}

bool LogLines::waitForRoom(std::unique_lock<std::mutex> &lock, const Block &block, std::size_t more,
    const std::function<bool()> &serves)
{
    // The block the run takes next never waits: the blocks after it give their room back only
    // once the run took it.
    const auto mayTake = [&] { return (block.index == m_nextToTake || m_held <= m_budget) && serves(); };
    m_changed.wait(lock,
        [&] { return m_stop || block.index == m_nextToTake || m_held + more <= m_budget || mayTake(); });
    if (m_stop)
        throw Interrupted();
    return mayTake();
}

void LogLines::takeSpareEnds(Block &block, std::size_t entries)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_spare.ends.size() < (block.capacity + 1) * sizeof(std::uint32_t)
            || m_spare.endsTouched > entries)
            return;
        const std::size_t charged
            = platform::PageMemory::pagesFor(m_spare.endsTouched * sizeof(std::uint32_t));
        block.ends = std::move(m_spare.ends);
        block.endsTouched = std::max(block.endsTouched, std::exchange(m_spare.endsTouched, 0));
        m_spare.charged -= charged;
        m_held -= charged; // the block was charged for them
    }
    m_changed.notify_all();
}

bool LogLines::takeSpareBytes(Block &block, std::size_t wanted, std::size_t held)
{
    platform::PageMemory bytes;
    platform::PageMemory lower;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto serves
            = [&] { return m_spare.bytes.size() >= platform::PageMemory::pagesFor(wanted + ScanSlack); };
        if (held <= block.charged || !waitForRoom(lock, block, held - block.charged, serves))
            return false;
        bytes = std::move(m_spare.bytes);
        lower = std::move(m_spare.lower);
        const std::size_t taken = bytes.size() + lower.size();
        m_spare.charged -= taken; // its charge goes with it
        block.charged += taken;
    }
    if (block.size > 0)
        std::memcpy(bytes.data(), block.bytes.data(), block.size);
    block.bytes = std::move(bytes);
    block.lower = std::move(lower);
    block.capacity = std::max(wanted, std::min(block.bytes.size() - ScanSlack, m_longestLine + 2));
    hold(block, block.held()); // the bytes it held before are given back
    return true;
}

bool LogLines::interrupted()
{
    if (m_stop.load(std::memory_order_relaxed))
        return true;
    // Workers stop only when the log is closed; the run's own thread asks its poll.
    if (m_workAhead || !m_poll)
        return false;
    const auto now = std::chrono::steady_clock::now();
    if (now >= m_nextPoll) {
        m_nextPoll = now + PollEvery;
        if (m_poll())
            m_stopped = true;
    }
    return m_stopped;
}

void LogLines::readInOrder(Block &block)
{
    block.size = 0;
    block.last = false;
    block.failure = Block::Failure::None;
    block.error = 0;
    block.fileAt = m_readAt;
    const auto grow = [&](std::size_t wanted) {
        if (m_allocationHook)
            m_allocationHook(block.index);
        // The lowered bytes and the line ends are made anew, given back first; the bytes keep
        // what they hold, their pages moved without a copy (or copied into the spare room).
        block.lower.release();
        block.ends.release();
        block.endsTouched = 0;
        const std::size_t held
            = 2 * platform::PageMemory::pagesFor(wanted + ScanSlack) + block.lineRoom.size();
        if (!takeSpareBytes(block, wanted, held)) {
            hold(block, held);
            block.capacity = 0;
            block.bytes.resize(wanted + ScanSlack, true);
            block.lower.resize(wanted + ScanSlack, false);
            block.capacity = wanted;
        }
        block.ends.resize((block.capacity + 1) * sizeof(std::uint32_t), false);
    };
    const std::size_t wanted = std::max(m_blockSize, m_carrySize + m_blockSize / 2);
    if (wanted > block.capacity)
        grow(wanted);
    std::memcpy(block.bytes.data(), m_carry.data(), m_carrySize);
    block.size = m_carrySize;
    m_carrySize = 0;
    std::size_t cut = 0;
    for (bool first = true;; first = false) {
        if (block.size == block.capacity) {
            // One line fills the block: room for twice as much, up to the longest line and its
            // line end.
            if (block.capacity >= m_longestLine + 2)
                throw LineTooLong();
            if (m_readOnHook)
                m_readOnHook();
            grow(std::min(2 * block.capacity, m_longestLine + 2));
        }
        if (!first && interrupted())
            throw Interrupted();
        const std::size_t before = block.size;
        const ssize_t read = readSome(m_fd, block.bytes.data() + block.size,
            std::min(block.capacity - block.size, readStep(m_blockSize)));
        if (read <= 0) {
            // At the end the last line needs no line end; after a failure the whole lines read
            // are taken first.
            if (read < 0) {
                block.error = errno;
                block.failure = Block::Failure::Read;
                block.size = lastLineEnd(block.bytes.data(), block.size);
            }
            block.last = true;
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_readDone = true;
            return;
        }
        block.size += static_cast<std::size_t>(read);
        // The bytes read before hold no line end, but for a CR at their end.
        cut = lastLineEnd(block.bytes.data(), block.size, before > 0 ? before - 1 : 0);
        if (cut > 0)
            break;
    }
    // The bytes after the cut came with the last read, but for a CR before them.
    m_carrySize = block.size - cut;
    std::memcpy(m_carry.data(), block.bytes.data() + cut, m_carrySize);
    block.size = cut;
    m_readAt = block.fileAt + static_cast<std::int64_t>(cut);
}

bool LogLines::guarded(Block &block, const std::function<void()> &step)
{
    Block::Failure failure;
    try {
        step();
        return true;
    } catch (const Interrupted &) {
        failure = Block::Failure::Stopped;
    } catch (const LineTooLong &) {
        failure = Block::Failure::TooLong;
    } catch (const std::exception &) {
        failure = Block::Failure::NoMemory; // what the work may throw: std::bad_alloc
    }
    // The block's lines are not taken; the run sees the failure in their place.
    block.lineCount = 0;
    block.size = 0;
    block.last = true;
    block.failure = failure;
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_readDone = true;
    return false;
}

void LogLines::prepare(Block &block)
{
    block.lineCount = 0;
    const std::size_t size = block.size;
    if (size == 0)
        return;
    if (m_allocationHook)
        m_allocationHook(block.index);
    // The line ends listed are at most the CR and LF bytes (the scan writes one entry more); then
    // the lines take their room. Without workers the run's one block is never held back, and is
    // charged for its line ends once they are listed.
    if (m_workAhead) {
        const std::size_t entries
            = std::max(block.endsTouched, countLineEndBytes(block.bytes.data(), size) + 2);
        hold(block, block.heldWith(entries, linesIn(block.lineRoom)));
        if (block.ends.size() == 0)
            takeSpareEnds(block, entries);
    }
    if (block.ends.size() == 0)
        block.ends.resize((block.capacity + 1) * sizeof(std::uint32_t), false);
    char *const bytes = block.bytes.data();
    const std::size_t endCount = platform::listLineEnds(bytes, size, block.lineEnds());
    // The scan writes one entry past the ends it finds.
    block.endsTouched = std::max(block.endsTouched, endCount + 2);
    const std::size_t lineCount = endCount + 1; // the last line may have no line end
    SpareRoom dropped;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // A block that needs more room for lines waits as hold() does, or until the spare serves:
        // the room another block gives back while this one waits is then used again.
        const auto spareServes
            = [&] { return linesIn(block.lineRoom) < lineCount && linesIn(m_spare.lines) >= lineCount; };
        const std::size_t held
            = block.heldWith(block.endsTouched, std::max(linesIn(block.lineRoom), roomFor(lineCount)));
        if (held > block.charged && waitForRoom(lock, block, held - block.charged, spareServes)) {
            // The spare room of many lines serves in place of new memory, and takes the block's.
            const std::size_t room = block.lineRoom.size();
            const std::size_t taken = m_spare.lines.size();
            std::swap(block.lineRoom, m_spare.lines);
            block.charged += taken - room;
            m_spare.charged = m_spare.charged - taken + room;
        } else if (m_spare.charged > 0 && m_held > m_budget) {
            // Kept while the blocks hold more than the budget, a spare that the lines do not
            // need would keep the others waiting.
            dropped = std::exchange(m_spare, SpareRoom());
        }
    }
    dropSpare(dropped);
    hold(block, block.heldWith(block.endsTouched, std::max(linesIn(block.lineRoom), roomFor(lineCount))));
    if (linesIn(block.lineRoom) < lineCount)
        block.lineRoom.resize(lineCount * sizeof(PreparedLine), false); // the lines are written anew
    for (std::size_t at = 0; at < size; at += LowerStep) {
        if (at > 0 && interrupted())
            throw Interrupted();
        LowerCaseInto(block.lower.data() + at, bytes + at, std::min(LowerStep, size - at));
    }

    const char *const lowerBytes = block.lower.data();
    // The block's next apostrophe and next ", in" from a line's text on, each found once for all
    // the lines before it: most lines hold neither, and then cost no search of their own.
    std::size_t apostropheAt = 0;
    std::size_t commaInAt = 0;
    bool searched = false;

    RuleLine ruleLine; // for the rules' tests that read the line alone
    const auto add = [&](std::size_t start, std::size_t end, std::size_t next) {
        PreparedLine &line = *new (block.lines() + block.lineCount++) PreparedLine();
        line.begin = static_cast<std::uint32_t>(start);
        line.size = static_cast<std::uint32_t>(end - start);
        line.next = static_cast<std::uint32_t>(next);
        const std::string_view whole(bytes + start, end - start);
        const std::size_t textStart = lineTextStart(whole);
        line.textStart = static_cast<std::uint32_t>(textStart);
        const std::string_view text = whole.substr(textStart);
        const std::size_t textAt = start + textStart;
        if (!searched || apostropheAt < textAt) {
            const void *found = std::memchr(lowerBytes + textAt, '\'', size - textAt);
            apostropheAt
                = found ? static_cast<std::size_t>(static_cast<const char *>(found) - lowerBytes) : size;
        }
        if (!searched || commaInAt < textAt)
            commaInAt = findCommaIn(lowerBytes, textAt, size);
        searched = true;
        // Neither can reach past a line's end, which holds no apostrophe nor comma.
        std::size_t apostrophe = std::string_view::npos;
        std::size_t unquoted = text.size();
        if (apostropheAt < end)
            FindQuoteCut(text, apostropheAt - textAt, apostrophe, unquoted);
        line.apostrophe = apostrophe == std::string_view::npos ? PreparedLine::None
                                                               : static_cast<std::uint32_t>(apostrophe);
        line.unquoted = static_cast<std::uint32_t>(unquoted);
        line.mayBeLanguage = commaInAt < end; // as MayBeLanguageLine(text) tells
        // On the run's own thread the rest waits until a rule asks, since many lines are taken
        // before any does.
        if (!m_workAhead)
            return;
        line.sought
            = rules2::FindSought(std::string_view(lowerBytes + start + textStart, text.size()), unquoted);
        line.soughtKnown = true;
        if (m_rulesRun != nullptr) {
            const std::string_view lower(lowerBytes + start + textStart, text.size());
            ruleLine.adopt(text, lower, apostrophe, unquoted, &line.sought, nullptr, std::string_view());
            line.ahead = LineRulesDispatch().candidatesAhead(*m_rulesRun, ruleLine);
            line.aheadKnown = true;
        }
    };

    std::size_t start = 0;
    const std::uint32_t *ends = block.lineEnds();
    for (std::size_t k = 0; k < endCount; ++k) {
        const std::size_t end = ends[k];
        std::size_t next = end + 1;
        if (bytes[end] == '\r' && next < size && bytes[next] == '\n')
            ++next;
        add(start, end, next);
        start = next;
    }
    // Only the file's last line can end without a line end.
    if (start < size)
        add(start, size, size);
}

void LogLines::work()
{
    for (;;) {
        Block *block = nullptr;
        bool read;
        {
            const std::lock_guard<std::mutex> reading(m_readMutex);
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [this] {
                    return m_stop || m_readDone
                        || m_slots[m_nextToRead % m_slots.size()]->state == Block::State::Free;
                });
                if (m_stop || m_readDone)
                    return;
                block = m_slots[m_nextToRead % m_slots.size()].get();
                block->state = Block::State::Busy;
                block->index = m_nextToRead++;
            }
            read = guarded(*block, [&] { readInOrder(*block); });
        }
        if (read)
            guarded(*block, [&] { prepare(*block); });
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            block->state = Block::State::Ready;
        }
        m_changed.notify_all();
    }
}

bool LogLines::waitForReady(Block &block)
{
    const auto ready = [&block] { return block.state == Block::State::Ready; };
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_poll) {
        m_changed.wait(lock, ready);
        return true;
    }
    while (!m_changed.wait_for(lock, PollEvery, ready)) {
        lock.unlock();
        const bool stop = m_poll();
        lock.lock();
        if (stop)
            return false;
    }
    return true;
}

bool LogLines::nextBlock()
{
    if (m_fd < 0 || m_stopped)
        return false;
    for (;;) {
        if (m_current != nullptr) {
            Block &done = *m_current;
            if (done.last) {
                switch (done.failure) {
                case Block::Failure::Read:
                    throw platform::IoError(m_path + ": " + std::strerror(done.error));
                case Block::Failure::TooLong:
                    throw platform::IoError(m_path + ": A line is too long to be read");
                case Block::Failure::NoMemory:
                    throw platform::IoError(m_path + ": " + std::strerror(ENOMEM));
                case Block::Failure::Stopped:
                case Block::Failure::None:
                    break;
                }
                return false;
            }
            release(done);
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                done.state = Block::State::Free;
                ++m_nextToTake;
            }
            m_changed.notify_all();
            m_current = nullptr;
        }
        Block &block = *m_slots[m_nextToTake % m_slots.size()];
        if (!m_workAhead) {
            block.index = m_nextToTake;
            if (guarded(block, [&] { readInOrder(block); }))
                guarded(block, [&] { prepare(block); });
            if (m_stopped)
                return false;
        } else if (!waitForReady(block)) {
            m_stopped = true;
            return false;
        }
        m_current = &block;
        m_bytes = block.bytes.data();
        m_lower = block.lower.data();
        m_lines = block.lines();
        m_lineCount = block.lineCount;
        m_nextLine = 0;
        m_blockAt = block.fileAt;
        if (m_lineCount > 0)
            return true;
    }
}

bool LogLines::fileState(struct stat &info) const
{
    return m_fd >= 0 && ::fstat(m_fd, &info) == 0;
}

bool LogLines::openState(struct stat &info) const
{
    if (m_fd < 0 || !m_openStateKnown)
        return false;
    info = m_openState;
    return true;
}

} // namespace dravik
