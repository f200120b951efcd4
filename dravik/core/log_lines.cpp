#include "dravik/core/log_lines.h"

#include "dravik/core/line_rules_2_scan.h"
#include "dravik/core/rule_blocks.h"
#include "dravik/core/rule_dispatch.h"
#include "dravik/core/rule_text.h"

#include "platform/io_error.h"
#include "platform/posix_io.h"
#include "platform/read_ahead.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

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
std::size_t lastLineEnd(const char *bytes, std::size_t size)
{
    for (std::size_t i = size; i-- > 0;) {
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

ssize_t readSome(int fd, char *into, std::size_t count)
{
    ssize_t read;
    do
        read = ::read(fd, into, count);
    while (read < 0 && errno == EINTR);
    return read;
}

} // namespace

struct LogLines::Block
{
    enum class State { Free, Busy, Ready };

    State state = State::Free;
    std::int64_t fileAt = 0; // file offset of the first byte
    std::size_t size = 0;
    std::size_t capacity = 0;
    bool last = false; // holds the end of the file or a read that failed
    int error = 0; // errno of the failed read
    std::unique_ptr<char[]> bytes;
    std::unique_ptr<char[]> lower;
    // Room for a line end at every byte; left uninitialised, the pages a block's lines never
    // reach take no memory.
    std::unique_ptr<std::uint32_t[]> ends;
    std::vector<PreparedLine> lines;

    // Room for at least wanted bytes, keeping the first size.
    void reserve(std::size_t wanted)
    {
        if (wanted <= capacity)
            return;
        if (wanted > MaxBlockBytes)
            throw platform::IoError("A line of the log is too long to be read.");
        std::unique_ptr<char[]> grown(new char[wanted + ScanSlack]);
        if (size > 0)
            std::memcpy(grown.get(), bytes.get(), size);
        bytes = std::move(grown);
        lower.reset(new char[wanted + ScanSlack]);
        ends.reset(new std::uint32_t[wanted + 1]);
        capacity = wanted;
    }
    // Gives back the memory of a long line once it is taken.
    void shrinkTo(std::size_t blockSize)
    {
        if (capacity <= 2 * blockSize)
            return;
        bytes.reset();
        lower.reset();
        ends.reset();
        capacity = 0;
        lines = std::vector<PreparedLine>();
    }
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

bool LogLines::open(const std::string &path)
{
    close();
    bool regular;
    std::int64_t size;
    const int fd = platform::openToReadThrough(path, regular, size);
    if (fd < 0)
        return false;
    m_fd = fd;
    m_path = path;
    m_size = size;

    unsigned threads
        = m_threadsWanted > 0 ? m_threadsWanted : std::max(1u, std::thread::hardware_concurrency());
    // A pipe or a device is read on the run's thread, as it comes: a worker could wait on it for
    // ever, and the run could not end it.
    if (!regular)
        threads = 1;
    // More workers than this gain nothing while the rules run on one thread, and each holds two
    // blocks of memory.
    const unsigned workers = std::min(threads, MaxThreads) - 1;
    // Each worker one block to prepare, the run's own, and two ready.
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
        } catch (const std::system_error &) {
            break; // fewer workers; with none, the run's thread prepares the blocks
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
    m_slots.clear();
    m_nextToRead = 0;
    m_nextToTake = 0;
    m_readDone = false;
    m_stop = false;
    m_carry.clear();
    m_carry.shrink_to_fit(); // a long line read once does not hold its memory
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

void LogLines::readInOrder(Block &block)
{
    block.shrinkTo(m_blockSize);
    block.size = 0;
    block.last = false;
    block.error = 0;
    block.fileAt = m_readAt;
    block.reserve(std::max(m_blockSize, m_carry.size() + m_blockSize / 2));
    std::memcpy(block.bytes.get(), m_carry.data(), m_carry.size());
    block.size = m_carry.size();
    m_carry.clear();
    std::size_t cut = 0;
    for (;;) {
        if (block.size == block.capacity)
            block.reserve(2 * block.capacity);
        const ssize_t read = readSome(m_fd, block.bytes.get() + block.size, block.capacity - block.size);
        if (read <= 0) {
            // At the end the last line needs no line end; after a failure the whole lines read
            // are taken first.
            if (read < 0) {
                block.error = errno;
                block.size = lastLineEnd(block.bytes.get(), block.size);
            }
            block.last = true;
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_readDone = true;
            return;
        }
        block.size += static_cast<std::size_t>(read);
        cut = lastLineEnd(block.bytes.get(), block.size);
        if (cut > 0)
            break;
    }
    m_carry.assign(block.bytes.get() + cut, block.size - cut);
    block.size = cut;
    m_readAt = block.fileAt + static_cast<std::int64_t>(cut);
}

void LogLines::readBlock(Block &block)
{
    try {
        readInOrder(block);
    } catch (const std::exception &failure) {
        // A line too long for a block reads as a failed read of a file too large, no memory for
        // the block as one for want of memory.
        block.size = 0;
        block.last = true;
        block.error = dynamic_cast<const platform::IoError *>(&failure) ? EFBIG : ENOMEM;
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_readDone = true;
    }
}

void LogLines::prepare(Block &block) const
{
    block.lines.clear();
    const std::size_t size = block.size;
    if (size == 0)
        return;
    char *const bytes = block.bytes.get();
    const std::size_t endCount = platform::listLineEnds(bytes, size, block.ends.get());
    LowerCaseInto(block.lower.get(), bytes, size);

    const char *const lowerBytes = block.lower.get();
    // The block's next apostrophe and next ", in" from a line's text on, each found once for all
    // the lines before it: most lines hold neither, and then cost no search of their own.
    std::size_t apostropheAt = 0;
    std::size_t commaInAt = 0;
    bool searched = false;

    RuleLine ruleLine; // for the rules' tests that read the line alone
    const auto add = [&](std::size_t start, std::size_t end, std::size_t next) {
        PreparedLine &line = block.lines.emplace_back();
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
        line.sought = rules2::FindSought(
            std::string_view(block.lower.get() + start + textStart, text.size()), unquoted);
        line.soughtKnown = true;
        if (m_rulesRun != nullptr) {
            const std::string_view lower(block.lower.get() + start + textStart, text.size());
            ruleLine.adopt(text, lower, apostrophe, unquoted, &line.sought, nullptr, std::string_view());
            line.ahead = LineRulesDispatch().candidatesAhead(*m_rulesRun, ruleLine);
            line.aheadKnown = true;
        }
    };

    std::size_t start = 0;
    const std::uint32_t *ends = block.ends.get();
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
                ++m_nextToRead;
            }
            readBlock(*block);
        }
        try {
            prepare(*block);
        } catch (const std::exception &) {
            // No memory for the block's lines: the run sees a failed read there.
            block->lines.clear();
            block->last = true;
            block->error = ENOMEM;
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_readDone = true;
        }
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            block->state = Block::State::Ready;
        }
        m_changed.notify_all();
    }
}

bool LogLines::nextBlock()
{
    if (m_fd < 0)
        return false;
    for (;;) {
        if (m_current != nullptr) {
            if (m_current->last) {
                if (m_current->error != 0)
                    throw platform::IoError(m_path + ": " + std::strerror(m_current->error));
                return false;
            }
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_current->state = Block::State::Free;
                ++m_nextToTake;
            }
            m_changed.notify_all();
            m_current = nullptr;
        }
        Block &block = *m_slots[m_nextToTake % m_slots.size()];
        if (!m_workAhead) {
            readBlock(block);
            prepare(block);
        } else {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [&block] { return block.state == Block::State::Ready; });
        }
        m_current = &block;
        m_bytes = block.bytes.get();
        m_lower = block.lower.get();
        m_lines = block.lines.data();
        m_lineCount = block.lines.size();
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

} // namespace dravik
