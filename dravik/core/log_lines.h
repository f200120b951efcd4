#pragma once

// The log's lines for the processing run, read in blocks and prepared ahead of the rules: the work
// that reads a line alone (its end, where its text starts, the lower-cased copy, the quote cut,
// the phrases of rules 101-125, whether it may be a language line) is done for a whole block at a
// time, by worker threads when the run has more than one. The lines are taken in order, one at a
// time, by whoever reads the next line (the line loop or a block that reads lines itself), so the
// run sees one ordered stream whatever the number of threads, and the same lines: a block is cut
// only at a line's end. A line ends at CR, at LF, or at CR LF; lines up to LongestLine are read.
//
// The log is a regular file: anything else fails to open. An open reports failure as a result; a
// read that fails once open throws platform::IoError with the system's message, when the lines
// before the failure were taken. A line too long to be read and a want of memory fail the same
// way, with the same message whatever the number of threads.
//
// The memory of the blocks in flight (their bytes and the lowered copy, line ends, prepared lines,
// and the bytes read past the last whole line) is taken from the system in pages and counted
// against a budget in bytes: a block grows past it only when the run waits for that block next,
// and the room one block gave back is kept spare beside it, so a run holds at most the budget
// and one block's room beside what one thread alone would hold, whatever its lines.

#include "dravik/core/rule_text.h"

#include "platform/page_memory.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace dravik {

class RunState;

// What a line's preparation found, positions 0-based within the line's text (after its stamp).
// A cache line each: the run reads a line's preparation, written on another core, in one fetch.
struct alignas(64) PreparedLine
{
    static constexpr std::uint32_t None = 0xffffffffu;

    std::uint32_t begin = 0; // the line's first byte in its block
    std::uint32_t size = 0; // without its line end
    std::uint32_t next = 0; // the byte after its line end
    std::uint32_t textStart = 0; // where its text starts, within the line
    std::uint32_t unquoted = 0; // the text's characters before its first blank-apostrophe pair
    std::uint32_t apostrophe = None; // the text's first apostrophe
    std::uint32_t sought = 0; // rules2::SoughtSet of the text, when soughtKnown
    bool mayBeLanguage = false; // MayBeLanguageLine of the text
    // With workers only: the work that a line may not need is done ahead only where it is
    // done beside the run.
    bool soughtKnown = false;
    bool aheadKnown = false; // ahead holds the candidates of line rules I and II
    RuleSet ahead {}; // RuleDispatch::candidatesAhead of line rules I and II as one table
};

class LogLines
{
public:
    // The bytes a block is read in, and the threads of a run (0: one for each core).
    static constexpr std::size_t DefaultBlockSize = std::size_t(512) << 10;
    // At most this many threads are used, whatever is asked: more gain nothing while the rules
    // run on one thread.
    static constexpr unsigned MaxThreads = 16;
    // The bytes the blocks in flight may hold beside the block the run waits for and the spare
    // room (34 MB at most, for the lines of a block of the default size of bare CRs): under 64 MB
    // beside one thread.
    static constexpr std::size_t DefaultMemoryBudget = std::size_t(28) << 20;
    // The longest line that can be read (13.5 MB): its bytes and their lowered copy fill the
    // budget but for a block's. A longer line, or one that never ends (a file of zeros), fails
    // with "A line is too long to be read" once that many bytes of it were read.
    static constexpr std::size_t LongestLine = DefaultMemoryBudget / 2 - DefaultBlockSize;

    LogLines();
    ~LogLines();
    LogLines(const LogLines &) = delete;
    LogLines &operator=(const LogLines &) = delete;

    // For the next open: threads in all, the run's own included (0: one for each core), and the
    // bytes a block is read in (0: DefaultBlockSize).
    // rulesRun: when given, the candidates of line rules I and II are found ahead too (the tests
    // that read the line alone are tried on the workers, with this run, which they never read).
    void configure(unsigned threads, std::size_t blockSize, const RunState *rulesRun = nullptr);
    // Called now and then on the run's thread while it waits for the log (a block that workers
    // still read or prepare, or a long line it reads itself): lets the window work and returns
    // true when Stop was asked; the log then reads as ended.
    void setWaitPoll(std::function<bool()> poll) { m_poll = std::move(poll); }

    // For tests: the memory budget (0: the default) and the longest line that can be read (0:
    // LongestLine), for the next open.
    void setLimits(std::size_t memoryBudget, std::size_t longestLine);
    // For tests: called with a block's number in the file before its memory may grow, in its
    // reading and in its preparation (a test may throw std::bad_alloc from it); and by the reader
    // each time it reads on for a line longer than the bytes it has room for.
    void setAllocationHook(std::function<void(std::uint64_t)> hook) { m_allocationHook = std::move(hook); }
    void setReadOnHook(std::function<void()> hook) { m_readOnHook = std::move(hook); }
    // The most bytes the blocks held at once since the open, as counted against the budget.
    std::size_t peakBytesHeld();

    bool open(const std::string &path); // false when the file cannot be opened
    bool isOpen() const { return m_fd >= 0; }
    // The open file's state (fstat); false when none is open.
    bool fileState(struct stat &info) const;
    // Its state when it was opened, before any of it was read; false when none is open.
    bool openState(struct stat &info) const;
    // Ends the workers, after the block each is preparing, and closes the file.
    void close();

    // Takes the next line; line shows the block's own bytes and stays valid until the next read,
    // atEnd() or close(). False at end of file, or when a stop was asked while the run waited.
    bool readLine(std::string_view &line)
    {
        if (m_current == nullptr || m_nextLine == m_lineCount) {
            if (!nextBlock())
                return false;
        }
        const PreparedLine &prepared = m_lines[m_nextLine++];
        line = std::string_view(m_bytes + prepared.begin, prepared.size);
        m_position = m_blockAt + prepared.next;
        prefetchAhead(prepared);
        return true;
    }
    bool atEnd() { return (m_current == nullptr || m_nextLine == m_lineCount) && !nextBlock(); }

    // The line taken last and its lower-cased bytes (the line's own positions).
    const PreparedLine &prepared() const { return m_lines[m_nextLine - 1]; }
    const char *lowerOfPrepared() const { return m_lower + prepared().begin; }
    // Whether the line taken last ended with a line end (only the log's last line may not).
    bool preparedEnded() const { return prepared().next != prepared().begin + prepared().size; }

    std::int64_t size() const { return m_size; } // bytes, taken at open
    std::int64_t position() const { return m_position; } // bytes taken by the lines read so far
    const std::string &path() const { return m_path; }

private:
    struct Block;
    // The room of one block, given back by it and kept for the next that needs it, whichever slot
    // it is in: room for many lines and their line ends (given back when the blocks held more
    // than the budget), or a long line's bytes and their lowered copy. Its bytes are counted in
    // m_held.
    struct SpareRoom
    {
        platform::PageMemory lines;
        platform::PageMemory ends;
        std::size_t endsTouched = 0;
        platform::PageMemory bytes;
        platform::PageMemory lower;
        std::size_t charged = 0;
    };

    // Asks for the bytes of the lines a few lines on while this one is taken: they were read and
    // prepared on other cores, and the first look at them otherwise waits for them on every line.
    // The addresses are only hints: past the block's end they fetch nothing of use and do no harm.
    void prefetchAhead(const PreparedLine &prepared) const
    {
        constexpr std::uintptr_t Ahead = 320; // bytes: four or five lines of a usual log
        constexpr std::uintptr_t LinesAhead = 12;
        const auto at = [](const void *from, std::uintptr_t offset) {
            return reinterpret_cast<const void *>(reinterpret_cast<std::uintptr_t>(from) + offset);
        };
        __builtin_prefetch(at(m_bytes, prepared.next + Ahead));
        __builtin_prefetch(at(m_lower, prepared.next + Ahead));
        __builtin_prefetch(at(&prepared, LinesAhead * sizeof(PreparedLine)));
    }

    // Moves to the next block with lines; false at end of file or at a stop. Throws at a failed
    // read.
    bool nextBlock();
    // Waits for block to be ready, asking the poll now and then; false when it asked to stop.
    bool waitForReady(Block &block);
    // Reads the next block of the file in order into block, cut at its last whole line.
    void readInOrder(Block &block);
    // Runs a step of a block's work (its reading or its preparation); a failure, or a stop, is
    // kept in the block for the run to see in its place, and ends the reading. False then.
    bool guarded(Block &block, const std::function<void()> &step);
    void prepare(Block &block);
    // Grows what block holds to held bytes, first waiting until the budget has room for them
    // unless block is the one the run takes next; a smaller held gives bytes back.
    void hold(Block &block, std::size_t held);
    // With m_mutex held by lock: waits until block may grow by more bytes, as hold() does, or until
    // it may take the part of the spare that serves() finds (the spare then counts as given back:
    // the blocks hold no more than the budget). True when it may take the part.
    bool waitForRoom(std::unique_lock<std::mutex> &lock, const Block &block, std::size_t more,
        const std::function<bool()> &serves);
    // Gives block the spare bytes of a long line, with the bytes it holds, when they have room for
    // wanted and it may take them, waiting as hold() does for held bytes; false when it may not.
    bool takeSpareBytes(Block &block, std::size_t wanted, std::size_t held);
    // Gives block, which holds no line ends and was charged for entries of them, the spare room
    // for them when it is large enough and no more of it was written; the spare's charge then
    // goes.
    void takeSpareEnds(Block &block, std::size_t entries);
    // Gives back the spare room, and takes its bytes off m_held once it is given back.
    void dropSpare(SpareRoom &dropped);
    // Gives back the memory a block of a long line took, once the run took its lines.
    void release(Block &block);
    // True when the work on a long block should end: close() was called, or (on the run's own
    // thread) the poll asked to stop.
    bool interrupted();
    void work();
    void startWorkers(unsigned count);
    void stopWorkers();

    unsigned m_threadsWanted = 0;
    std::size_t m_blockSize = DefaultBlockSize;
    std::size_t m_budget = DefaultMemoryBudget;
    std::size_t m_longestLine = LongestLine;
    const RunState *m_rulesRun = nullptr;
    std::function<bool()> m_poll;
    std::function<void(std::uint64_t)> m_allocationHook;
    std::function<void()> m_readOnHook;
    bool m_stopped = false; // the poll asked to stop
    std::chrono::steady_clock::time_point m_nextPoll {}; // on the run's own thread, reading itself

    int m_fd = -1;
    std::string m_path;
    std::int64_t m_size = 0;
    struct stat m_openState = {};
    bool m_openStateKnown = false;

    // The blocks in a ring: block k of the file goes to slot k % slots. A slot is free, taken by
    // a worker, or ready; the run takes the ready ones in order.
    std::vector<std::unique_ptr<Block>> m_slots;
    std::vector<std::thread> m_workers; // the run's thread alone touches it
    bool m_workAhead = false; // there are workers: they do the work a line may not need
    std::mutex m_mutex; // guards the slots' states and the counters below
    std::condition_variable m_changed;
    std::uint64_t m_nextToRead = 0; // the next block of the file
    std::uint64_t m_nextToTake = 0; // the next block the run takes
    bool m_readDone = false; // the end of the file or a failure was read
    std::atomic<bool> m_stop = false; // set under m_mutex; read without it by long work
    std::size_t m_held = 0; // the bytes the blocks hold, as counted against the budget
    std::size_t m_peakHeld = 0;
    SpareRoom m_spare;

    // The reading in order, by one worker at a time: the file and the part of a line after the
    // last whole line of the block read last (of one read at most, its room counted in m_held).
    std::mutex m_readMutex;
    platform::PageMemory m_carry;
    std::size_t m_carrySize = 0;
    std::int64_t m_readAt = 0; // file offset of the carry's first byte

    // The block being taken, on the run's thread.
    Block *m_current = nullptr;
    const char *m_bytes = nullptr;
    const char *m_lower = nullptr;
    const PreparedLine *m_lines = nullptr;
    std::size_t m_lineCount = 0;
    std::size_t m_nextLine = 0;
    std::int64_t m_blockAt = 0;
    std::int64_t m_position = 0;
};

} // namespace dravik
