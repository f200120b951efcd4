#pragma once

// The log's lines for the processing run, read in blocks and prepared ahead of the rules: the work
// that reads a line alone (its end, where its text starts, the lower-cased copy, the quote cut,
// the phrases of rules 101-125, whether it may be a language line) is done for a whole block at a
// time, by worker threads when the run has more than one. The lines are taken in order, one at a
// time, by whoever reads the next line (the line loop or a block that reads lines itself), so the
// run sees one ordered stream whatever the number of threads, and the same lines: a block is cut
// only at a line's end. A line ends at CR, at LF, or at CR LF; lines may be of any length.
//
// An open reports failure as a result; a read that fails once open throws platform::IoError with
// the system's message, when the lines before the failure were taken.

#include "dravik/core/rule_text.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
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
    // At most this many threads are used, whatever is asked: the blocks in flight stay within
    // about 30 MB.
    static constexpr unsigned MaxThreads = 16;

    LogLines();
    ~LogLines();
    LogLines(const LogLines &) = delete;
    LogLines &operator=(const LogLines &) = delete;

    // For the next open: threads in all, the run's own included (0: one for each core), and the
    // bytes a block is read in (0: DefaultBlockSize).
    // rulesRun: when given, the candidates of line rules I and II are found ahead too (the tests
    // that read the line alone are tried on the workers, with this run, which they never read).
    void configure(unsigned threads, std::size_t blockSize, const RunState *rulesRun = nullptr);

    bool open(const std::string &path); // false when the file cannot be opened
    bool isOpen() const { return m_fd >= 0; }
    // The open file's state (fstat); false when none is open.
    bool fileState(struct stat &info) const;
    // Ends the workers, after the block each is preparing, and closes the file.
    void close();

    // Takes the next line; line shows the block's own bytes and stays valid until the next read,
    // atEnd() or close(). False at end of file.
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

    std::int64_t size() const { return m_size; } // bytes, taken at open
    std::int64_t position() const { return m_position; } // bytes taken by the lines read so far
    const std::string &path() const { return m_path; }

private:
    struct Block;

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

    // Moves to the next block with lines; false at end of file. Throws at a failed read.
    bool nextBlock();
    // Reads the next block of the file in order into block, cut at its last whole line.
    void readInOrder(Block &block);
    // readInOrder, a line too long for a block made a failed read.
    void readBlock(Block &block);
    void prepare(Block &block) const;
    void work();
    void startWorkers(unsigned count);
    void stopWorkers();

    unsigned m_threadsWanted = 0;
    std::size_t m_blockSize = DefaultBlockSize;
    const RunState *m_rulesRun = nullptr;

    int m_fd = -1;
    std::string m_path;
    std::int64_t m_size = 0;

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
    bool m_stop = false;

    // The reading in order, by one worker at a time: the file and the part of a line after the
    // last whole line of the block read last.
    std::mutex m_readMutex;
    std::string m_carry;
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
