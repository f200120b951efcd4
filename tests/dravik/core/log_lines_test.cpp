// The log's lines as the run takes them: the same lines, in order, as the platform's text reader
// reads, whatever the threads and however the blocks cut the file.

#include "dravik/core/language_memory.h"
#include "dravik/core/line_rules_2_scan.h"
#include "dravik/core/log_lines.h"
#include "dravik/core/rule_text.h"

#include "platform/io_error.h"
#include "platform/text_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace dravik::testing {
namespace {

// A sanitizer keeps memory of its own beside each byte and each thread.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

std::vector<std::string> readerLines(const std::string &path)
{
    platform::TextReader reader;
    EXPECT_TRUE(reader.open(path));
    std::vector<std::string> lines;
    std::string line;
    while (reader.readLine(line))
        lines.push_back(line);
    return lines;
}

// Bytes full of line ends of every kind, long lines, stamps and apostrophes.
std::string randomText(unsigned seed, std::size_t size)
{
    std::mt19937 random(seed);
    const std::string pieces[] = { "\r", "\n", "\r\n", "[Mon Mar 01 09:05:33 2004] ", " ", "'", " '",
        "Ann tells you, 'hi'", "You hit a gnoll for 3 points of damage.", "X", "{Dravik} ", ", in Elvish",
        ", IN", ", i", "n", ",", "I" };
    std::string text;
    while (text.size() < size) {
        if (random() % 50 == 0)
            text += std::string(random() % 3000, 'a');
        else
            text += pieces[random() % std::size(pieces)];
    }
    return text;
}

TEST(LogLines, GivesTheReadersLinesAndTheirPreparationForAnyThreadsAndBlocks)
{
    testing_support::TempFolder folder;
    const std::string path = folder.file("log.txt");
    for (unsigned seed = 1; seed <= 6; ++seed) {
        const std::string text = seed == 6 ? std::string("\n\r\r\n\r") : randomText(seed, 20000 * seed);
        testing_support::writeFile(path, text);
        const std::vector<std::string> expected = readerLines(path);
        for (const unsigned threads : { 1u, 2u, 5u }) {
            for (const std::size_t blockSize :
                { std::size_t(1), std::size_t(2), std::size_t(100), std::size_t(0) }) {
                SCOPED_TRACE(std::to_string(seed) + ": " + std::to_string(threads) + " threads, blocks of "
                    + std::to_string(blockSize));
                LogLines log;
                log.configure(threads, blockSize);
                ASSERT_TRUE(log.open(path));
                EXPECT_EQ(log.size(), static_cast<std::int64_t>(text.size()));
                std::vector<std::string> lines;
                std::string_view line;
                while (!log.atEnd() && log.readLine(line)) {
                    lines.emplace_back(line);
                    // The preparation is the one RuleLine makes of the line's text.
                    const PreparedLine &prepared = log.prepared();
                    const std::string_view lineText = line.substr(prepared.textStart);
                    RuleLine own;
                    own.prepare(lineText, "Bob");
                    ASSERT_EQ(std::string_view(log.lowerOfPrepared() + prepared.textStart, lineText.size()),
                        own.lower());
                    ASSERT_EQ(prepared.unquoted, own.unquotedLength());
                    ASSERT_EQ(prepared.apostrophe == PreparedLine::None ? std::string_view::npos
                                                                        : prepared.apostrophe,
                        own.firstApostrophe());
                    if (prepared.soughtKnown) {
                        ASSERT_EQ(prepared.sought, rules2::SoughtIn(own));
                    }
                    ASSERT_EQ(prepared.soughtKnown, threads > 1);
                    ASSERT_EQ(prepared.mayBeLanguage, MayBeLanguageLine(lineText));
                    ASSERT_LE(log.position(), log.size());
                }
                EXPECT_EQ(lines, expected);
                EXPECT_EQ(log.position(), log.size());
                EXPECT_FALSE(log.readLine(line));
            }
        }
    }
}

TEST(LogLines, CloseInTheMiddleEndsTheWorkers)
{
    testing_support::TempFolder folder;
    const std::string path = folder.file("log.txt");
    testing_support::writeFile(path, randomText(9, 200000));
    for (int round = 0; round < 20; ++round) {
        LogLines log;
        log.configure(4, 64);
        ASSERT_TRUE(log.open(path));
        std::string_view line;
        for (int i = 0; i < round * 10 && log.readLine(line); ++i) { }
        log.close();
        EXPECT_FALSE(log.isOpen());
        EXPECT_FALSE(log.readLine(line));
    }
}

TEST(LogLines, AFailedReadIsReportedInItsPlaceWhateverTheThreads)
{
    // Reading this process's memory file from its start fails (nothing is mapped at address 0).
    for (const unsigned threads : { 1u, 4u }) {
        SCOPED_TRACE(threads);
        LogLines log;
        log.configure(threads, 64);
        ASSERT_TRUE(log.open("/proc/self/mem"));
        std::string_view line;
        try {
            log.readLine(line);
            ADD_FAILURE() << "no failure";
        } catch (const platform::IoError &failure) {
            EXPECT_EQ(std::string(failure.what()), "/proc/self/mem: " + std::string(std::strerror(EIO)));
        }
        log.close();
    }
}

TEST(LogLines, ShortLinesKeepTheBlocksInFlightWithinTheBudgetForAnyThreads)
{
    // Each line's preparation takes far more room than its bytes: a block of empty lines holds
    // more than the whole budget, so every block beside the one the run waits for must wait.
    testing_support::TempFolder folder;
    const std::string path = folder.file("log.txt");
    std::string text(std::size_t(1) << 18, '\n');
    text += std::string(std::size_t(1) << 17, '\r') + randomText(3, 50000) + std::string(50000, '\n');
    testing_support::writeFile(path, text);
    constexpr std::size_t Budget = 256 << 10;
    std::vector<std::string> oneThread;
    std::size_t oneThreadPeak = 0;
    for (const unsigned threads : { 1u, 8u, 16u }) {
        SCOPED_TRACE(threads);
        LogLines log;
        log.configure(threads, 4096);
        log.setLimits(Budget, 0);
        ASSERT_TRUE(log.open(path));
        std::vector<std::string> lines;
        std::string_view line;
        while (!log.atEnd() && log.readLine(line))
            lines.emplace_back(line);
        const std::size_t peak = log.peakBytesHeld();
        if (threads == 1) {
            oneThread = lines;
            oneThreadPeak = peak;
            // A block of 4096 empty lines holds their 4097 prepared lines.
            EXPECT_GE(peak, 4097 * sizeof(PreparedLine));
        } else {
            EXPECT_EQ(lines, oneThread);
            // Beside the budget: the block the run waits for and one block's spare room.
            EXPECT_LE(peak, 2 * oneThreadPeak + Budget);
        }
    }
}

// A value of /proc/self/status in bytes ("VmHWM:", "VmRSS:"), or -1.
long long statusBytes(const char *key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::strtoll(line.c_str() + std::strlen(key), nullptr, 10) * 1024;
    }
    return -1;
}

struct MemoryUse
{
    bool read = false; // every line was read
    long long counted = 0; // the most bytes the blocks held at once, as counted
    long long peakGrowth = 0; // how far the process's peak resident memory grew
};

// Reads the log in a child process, whose peak resident memory starts at what it holds when it is
// made, so that the peak tells what this reading alone took.
MemoryUse readInChild(const std::string &path, unsigned threads)
{
    MemoryUse use;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return use;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        const long long before = statusBytes("VmRSS:");
        try {
            LogLines log;
            log.configure(threads, 0);
            if (log.open(path)) {
                std::string_view line;
                while (log.readLine(line)) { }
                use.read = log.position() == log.size();
                use.counted = static_cast<long long>(log.peakBytesHeld());
            }
        } catch (const std::exception &) {
            use.read = false;
        }
        use.peakGrowth = statusBytes("VmHWM:") - before;
        const bool written = ::write(pipeEnds[1], &use, sizeof use) == sizeof use;
        ::_exit(written ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    if (child > 0 && ::read(pipeEnds[0], &use, sizeof use) != sizeof use)
        use = MemoryUse();
    ::close(pipeEnds[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    return use;
}

TEST(LogLines, MemoryInFlightStaysWithinReachOfOneThreadForEveryShapeOfLine)
{
    // Lines that make the most preparation for their bytes, and lines longer than a block: every
    // memory a block takes must be counted and given back to the system, so that the process's
    // peak stays at most 64 MB above one thread's whatever the threads.
    constexpr long long Reach = 64ll << 20;
    // What the process takes beside the blocks: the workers' stacks and small allocations.
    constexpr long long Beside = 4ll << 20;
    testing_support::TempFolder folder;
    struct Shape
    {
        const char *name;
        std::string line;
        std::size_t count;
    };
    const Shape shapes[] = {
        { "empty CR LF lines", "\r\n", std::size_t(3) << 20 },
        { "lines of 4 MB", std::string((std::size_t(4) << 20) - 2, 'a') + "\r\n", 6 },
    };
    for (const Shape &shape : shapes) {
        const std::string path = folder.file("log.txt");
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            for (std::size_t i = 0; i < shape.count; ++i)
                out << shape.line;
        }
        MemoryUse oneThread;
        for (const unsigned threads : { 1u, 3u, 8u, 16u }) {
            SCOPED_TRACE(std::string(shape.name) + ", " + std::to_string(threads) + " threads");
            const MemoryUse use = readInChild(path, threads);
            ASSERT_TRUE(use.read);
            if (threads == 1)
                oneThread = use;
            EXPECT_LE(use.counted, oneThread.counted + Reach);
            if (!Sanitized) {
                EXPECT_LE(use.peakGrowth, use.counted + Beside);
                EXPECT_LE(use.peakGrowth, oneThread.peakGrowth + Reach);
            }
        }
    }
}

TEST(LogLines, OnlyARegularFileIsOpened)
{
    // A device never ends (/dev/zero) and a FIFO may never come: neither is read as a log, even
    // through a link.
    testing_support::TempFolder folder;
    ASSERT_EQ(::symlink("/dev/zero", folder.file("zero.txt").c_str()), 0);
    ASSERT_EQ(::mkfifo(folder.file("fifo.txt").c_str(), 0600), 0);
    for (const std::string &path :
        { folder.folder(), folder.file("missing.txt"), std::string("/dev/zero"), std::string("/dev/full"),
            std::string("/dev/null"), folder.file("zero.txt"), folder.file("fifo.txt") }) {
        SCOPED_TRACE(path);
        LogLines log;
        EXPECT_FALSE(log.open(path));
        EXPECT_FALSE(log.isOpen());
    }
}

TEST(LogLines, ALineWithoutEndStopsTheReadingAtTheLongestLineWithinItsMemory)
{
    // A file of zeros after its first line, as a hole in a sparse file or an endless write leaves
    // it: the reading ends once the longest line was read, the line before it taken.
    testing_support::TempFolder folder;
    const std::string path = folder.file("log.txt");
    testing_support::writeFile(path, "[Mon Mar 01 09:05:33 2004] Welcome to EverQuest!\r\n");
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(2 * LogLines::LongestLine)), 0);
    for (const unsigned threads : { 1u, 4u }) {
        SCOPED_TRACE(threads);
        LogLines log;
        log.configure(threads, 0);
        ASSERT_TRUE(log.open(path));
        std::vector<std::string> lines;
        try {
            std::string_view line;
            while (log.readLine(line))
                lines.emplace_back(line);
            ADD_FAILURE() << "no failure";
        } catch (const platform::IoError &failure) {
            EXPECT_EQ(std::string(failure.what()), path + ": A line is too long to be read");
        }
        EXPECT_EQ(lines, std::vector<std::string> { "[Mon Mar 01 09:05:33 2004] Welcome to EverQuest!" });
        // The line's bytes and their lowered copy, and the room for a read past a line.
        EXPECT_LE(log.peakBytesHeld(), 2 * LogLines::LongestLine + (std::size_t(2) << 20));
    }
}

} // namespace
} // namespace dravik::testing
