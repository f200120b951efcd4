/*
 * Tests TextReader, which splits a file into lines at CR, LF or CR LF, keeps every other byte, and
 * counts line ends in its byte position. The reader reads ahead in blocks of BufferSize, so many
 * cases put line ends at block edges and check reads against a plain byte-by-byte split of random
 * files. Open failures return false, while read and write failures throw IoError. TextWriter is
 * tested in its modes Rewrite, Append, Fresh, AppendOwn and Replace, each line ending in CR LF,
 * including how a FIFO, a link, a full disk or an early close is handled. readWholeFile and
 * writeFileAtomically are checked for exact bytes, kept mode and link, and an unchanged file when
 * writing fails.
 */
#include "platform/text_file.h"

#include "test_support.h"

#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <iostream>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace testing_support;
namespace fs = std::filesystem;
using platform::IoError;
using platform::TextReader;
using platform::TextWriter;

namespace {

// The reader's own block size, so that cases can put a line end exactly at a block edge.
constexpr std::size_t Buffer = TextReader::BufferSize;

struct LineCase
{
    const char *name;
    std::string bytes;
    std::vector<std::string> lines;
};

// gtest prints a parameter through this, so failures name the case instead of dumping its bytes.
void PrintTo(const LineCase &c, std::ostream *out)
{
    *out << c.name;
}

// Reads the way the processing run does: end-of-file test first, then one line per pass.
std::vector<std::string> readAll(TextReader &reader)
{
    std::vector<std::string> lines;
    std::string line;
    while (!reader.atEnd()) {
        // Every pass that atEnd allows must yield a line, and once the loop ends readLine must
        // fail, so atEnd and readLine never disagree.
        EXPECT_TRUE(reader.readLine(line)) << "atEnd() promised another line";
        lines.push_back(line);
    }
    EXPECT_FALSE(reader.readLine(line));
    return lines;
}

// Compares without printing megabytes when a long line differs.
void expectLines(const std::vector<std::string> &actual, const std::vector<std::string> &expected)
{
    // An assertion, so that a size mismatch stops before the loop indexes past either vector.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (actual[i].size() > 80 || expected[i].size() > 80)
            EXPECT_TRUE(actual[i] == expected[i])
                << "line " << i << ": length " << actual[i].size() << ", expected " << expected[i].size();
        else
            EXPECT_EQ(actual[i], expected[i]) << "line " << i;
    }
}

std::vector<std::string> names(std::initializer_list<std::string> list)
{
    return list;
}

class LineEnds : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(LineEnds, ReadsLinesAndCountsEveryByte)
{
    const LineCase &c = GetParam();
    TempFolder folder;
    const std::string path = folder.file("log.txt");
    writeFile(path, c.bytes);

    TextReader reader;
    ASSERT_TRUE(reader.open(path));
    // size() is the byte count on disk, and after the last line position() must reach it, so every
    // line end, even the final one, is counted.
    EXPECT_EQ(reader.size(), static_cast<std::int64_t>(c.bytes.size()));
    expectLines(readAll(reader), c.lines);
    EXPECT_EQ(reader.position(), reader.size());
}

// CR LF is one line end, but LF CR is two, giving an empty line between. "\r\n\r\n\n\r" is four
// ends, so four empty lines. A last line without an end is still returned. NUL, tab, high bytes
// and trailing spaces are kept. With Buffer - 1 bytes before it, the CR is the last byte of the
// first block and what follows it comes from the next block, so the reader must decide across the
// edge whether that CR ends one line or two.
INSTANTIATE_TEST_SUITE_P(
    TextReader, LineEnds,
    ::testing::Values(
        LineCase{"Empty", "", {}},
        LineCase{"Cr", "a\rb\r", names({"a", "b"})},
        LineCase{"Lf", "a\nb\n", names({"a", "b"})},
        LineCase{"CrLf", "a\r\nb\r\n", names({"a", "b"})},
        LineCase{"Mixed", "a\r\nb\nc\rd", names({"a", "b", "c", "d"})},
        LineCase{"LfCrIsTwoEnds", "a\n\rb", names({"a", "", "b"})},
        LineCase{"CrCrLf", "a\r\r\nb", names({"a", "", "b"})},
        LineCase{"EmptyLines", "\r\n\r\n\n\r", names({"", "", "", ""})},
        LineCase{"NoFinalLineEnd", "a\r\nlast", names({"a", "last"})},
        LineCase{"OnlyLineEnd", "\r\n", names({""})},
        LineCase{"BytesKept", std::string("\xe9t\xe9\0x\t ", 7) + "\r\n", names({std::string("\xe9t\xe9\0x\t ", 7)})},
        LineCase{"CrLfAcrossBuffers", std::string(Buffer - 1, 'a') + "\r\nb",
                 names({std::string(Buffer - 1, 'a'), "b"})},
        LineCase{"CrAtBufferEndThenText", std::string(Buffer - 1, 'a') + "\rb",
                 names({std::string(Buffer - 1, 'a'), "b"})},
        LineCase{"CrLfAtBufferEndIsLast", std::string(Buffer - 1, 'a') + "\r\n",
                 names({std::string(Buffer - 1, 'a')})},
        LineCase{"CrAtBufferEndThenCr", std::string(Buffer - 1, 'a') + "\r\r",
                 names({std::string(Buffer - 1, 'a'), ""})},
        // The last buffer is short; what the buffer held before, an LF within the same few bytes,
        // is no line end.
        LineCase{"ShortLastBuffer", std::string(10, 'a') + "\n" + std::string(Buffer - 12, 'b') + "\nab\nxyz",
                 names({std::string(10, 'a'), std::string(Buffer - 12, 'b'), "ab", "xyz"})},
        LineCase{"LineLongerThanBuffer", std::string(3 * Buffer + 5, 'x') + "\ny",
                 names({std::string(3 * Buffer + 5, 'x'), "y"})},
        LineCase{"ManyShortCrLines", [] {
                     // 300000 lines of "line\r" make 1.5 million bytes, so many blocks and CR-only
                     // ends.
                     std::string bytes;
                     for (int i = 0; i < 300000; ++i)
                         bytes += "line\r";
                     return bytes;
                 }(),
                 std::vector<std::string>(300000, "line")}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(TextReader, PositionCountsLineEnds)
{
    TempFolder folder;
    writeFile(folder.file("log.txt"), "ab\r\ncde\nf");
    TextReader reader;
    ASSERT_TRUE(reader.open(folder.file("log.txt")));
    std::string line;
    std::vector<std::int64_t> positions;
    while (reader.readLine(line))
        positions.push_back(reader.position());
    // Position points just past each line end: "ab\r\n" gives 4, "cde\n" 4 + 4 = 8, and the
    // unended "f" 9.
    EXPECT_EQ(positions, (std::vector<std::int64_t> { 4, 8, 9 }));
}

TEST(TextReader, OpenFailsWithoutThrowing)
{
    TempFolder folder;
    TextReader reader;
    EXPECT_FALSE(reader.open(folder.file("missing.txt")));
    // After a failed open the reader is left closed, and readLine and atEnd behave as at end of
    // file.
    EXPECT_FALSE(reader.open(folder.path())); // a folder is no text file
    EXPECT_FALSE(reader.isOpen());
    std::string line = "old";
    EXPECT_FALSE(reader.readLine(line));
    EXPECT_TRUE(reader.atEnd());
}

TEST(TextReader, ReadErrorThrowsIoError)
{
    // Reading our own memory from address 0 fails with an input/output error, each time again.
    TextReader reader;
    ASSERT_TRUE(reader.open("/proc/self/mem"));
    std::string line;
    // Two attempts show that the error is raised again, not reported once and then taken as end of
    // file.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            reader.readLine(line);
            FAIL() << "no IoError";
        } catch (const IoError &error) {
            // The message must name the file that failed.
            EXPECT_NE(std::string(error.what()).find("/proc/self/mem"), std::string::npos) << error.what();
        }
    }
}

TEST(TextReader, FifoIsRefusedWithoutWaitingAndADeviceIsRead)
{
    TempFolder folder;
    const std::string path = folder.file("pipe");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    TextReader reader;
    {
        // No writer: an open that waited for one would wait for ever.
        FifoWatch watch(path);
        EXPECT_FALSE(reader.open(path));
        // The message tells what a rescued watch would mean: that the open waited for a writer.
        EXPECT_FALSE(watch.rescued()) << "the open waited for a writer";
    }
    // With a writer on the other end it is refused all the same: a read could wait as long.
    const int writer = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    EXPECT_FALSE(reader.open(path));
    ::close(writer);
    EXPECT_FALSE(reader.isOpen());

    // A character device is accepted, unlike a FIFO; /dev/null gives no line.
    ASSERT_TRUE(reader.open("/dev/null"));
    std::string line;
    EXPECT_FALSE(reader.readLine(line));
}

TEST(TextReader, ClosesAndReopensWhileReadingAhead)
{
    TempFolder folder;
    writeFile(folder.file("big.txt"), std::string(3 * Buffer, 'x') + "\r\nlast");
    writeFile(folder.file("small.txt"), "one\r\ntwo");
    TextReader reader;
    ASSERT_TRUE(reader.open(folder.file("big.txt")));
    std::string_view view;
    // The line of 3 * Buffer bytes fills whole blocks, so the reader is already reading the block
    // after it.
    ASSERT_TRUE(reader.readLine(view));
    EXPECT_EQ(view.size(), 3 * Buffer);
    // The buffer after the line's is being read now; a new open waits for that read, no longer.
    ASSERT_TRUE(reader.open(folder.file("small.txt")));
    std::string line;
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line, "one");
    // Reopening starts from the first byte again: first the long line, then "last".
    ASSERT_TRUE(reader.open(folder.file("big.txt")));
    ASSERT_TRUE(reader.readLine(line));
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line, "last");
    EXPECT_EQ(reader.position(), reader.size());
}

namespace {

struct ExpectedLine
{
    std::string text;
    // Compared with position() before the line is read.
    std::int64_t start; // offset of its first byte
};

// The lines of bytes split the plain way, one byte at a time.
std::vector<ExpectedLine> splitLines(const std::string &bytes)
{
    std::vector<ExpectedLine> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = at;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        lines.push_back({ bytes.substr(at, end - at), static_cast<std::int64_t>(at) });
        if (end < bytes.size())
            end += bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1;
        at = end;
    }
    return lines;
}

// Lines of random lengths, bytes and line ends (CR, LF, CR LF, LF CR), with now and then one
// longer than the reader's buffer; the same seed gives the same bytes.
std::string randomLines(std::uint64_t seed, std::size_t size, const std::vector<std::string> &ends)
{
    std::uint64_t state = seed;
    // xorshift64 with shifts 13, 7 and 17; a zero seed would stay zero for ever, which is why the
    // seeds used are 1, 2 and 3. below must not be zero.
    const auto next = [&state](std::uint64_t below) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state % below;
    };
    std::string bytes;
    while (bytes.size() < size) {
        const std::uint64_t kind = next(1000);
        // One line in 1000 is from Buffer to 2 * Buffer - 1 bytes long, nine in 1000 are shorter
        // than 40000, and the rest shorter than 160.
        const std::size_t length = kind == 0 ? Buffer + next(Buffer) : kind < 10 ? next(40000) : next(160);
        for (std::size_t i = 0; i < length; ++i) {
            char c = static_cast<char>(next(256));
            // CR and LF bytes in the text become 'x', so only the chosen ends split lines.
            if (c == '\r' || c == '\n')
                c = 'x';
            bytes += c;
        }
        // An empty entry in ends joins this line to the next one; size is a lower bound, since the
        // last line may run past it.
        bytes += ends[next(ends.size())];
    }
    return bytes;
}

} // namespace

TEST(TextReader, ViewsAndCopiesGiveTheLinesOfThePlainSplit)
{
    // "\r\n" is listed twice in the mixed set to weigh it double.
    std::vector<std::pair<std::string, std::string>> files = {
        { "mixed", randomLines(1, 3 * Buffer, { "\r\n", "\r\n", "\r", "\n", "\n\r", "" }) },
        { "crOnly", randomLines(2, 2 * Buffer + 77, { "\r" }) },
        { "crLf", randomLines(3, 2 * Buffer + 5, { "\r\n" }) },
    };
    // A CR LF split, or just not split, at the edges of blocks of any power of two the reader may
    // scan by.
    for (std::size_t edge = 64; edge <= Buffer; edge *= 4) {
        // With edge 64, before runs 62, 63, 64, 65, so the end's first byte lands two before, one
        // before, on and one after the block edge; edge grows by four up to Buffer.
        for (std::size_t before = edge - 2; before <= edge + 1; ++before) {
            for (const std::string end : { "\r\n", "\n\r", "\r\r\n" })
                files.push_back({ "edge" + std::to_string(before) + (end[0] == '\n' ? "LfCr" : "CrLf"),
                    std::string(before, 'a') + end + "b\r\nc" });
        }
    }
    TempFolder folder;
    const std::string path = folder.file("log.txt");
    for (const auto &[name, bytes] : files) {
        SCOPED_TRACE(name);
        writeFile(path, bytes);
        const std::vector<ExpectedLine> expected = splitLines(bytes);
        TextReader reader;
        ASSERT_TRUE(reader.open(path));
        std::string copy = "old";
        std::string_view view;
        std::size_t count = 0;
        // As the run reads: the end-of-file test first, then the line, by turns into a view and
        // into a copy.
        while (!reader.atEnd()) {
            ASSERT_LT(count, expected.size());
            const ExpectedLine &line = expected[count];
            // Before each read the position must be the expected line's first byte, so every line
            // end has been counted in full.
            ASSERT_EQ(reader.position(), line.start) << "line " << count;
            // Even lines go into a view and odd ones into a copy, showing that mixing the two
            // overloads keeps the reader's state right.
            if (count % 2 == 0) {
                ASSERT_TRUE(reader.readLine(view));
                ASSERT_TRUE(view == line.text) << "line " << count << ": length " << view.size();
            } else {
                ASSERT_TRUE(reader.readLine(copy));
                ASSERT_TRUE(copy == line.text) << "line " << count << ": length " << copy.size();
            }
            ++count;
        }
        EXPECT_EQ(count, expected.size());
        EXPECT_FALSE(reader.readLine(view));
        // At end of file readLine also empties the view.
        EXPECT_TRUE(view.empty());
        EXPECT_EQ(reader.position(), static_cast<std::int64_t>(bytes.size()));
    }
}

TEST(TextWriter, RewriteAppendAndLineEnds)
{
    TempFolder folder;
    const std::string path = folder.file("new.txt");
    writeFile(path, "old contents\r\n");
    {
        TextWriter writer;
        // Rewrite drops the old contents; write adds no line end, so "tw", "o" and an empty
        // writeLine give "two\r\n".
        ASSERT_TRUE(writer.open(path, TextWriter::Mode::Rewrite));
        writer.writeLine("one");
        writer.write("tw");
        writer.write("o");
        writer.writeLine("");
        writer.close();
    }
    EXPECT_EQ(readFile(path), "one\r\ntwo\r\n");
    {
        TextWriter writer;
        // Append keeps what is there and adds after it.
        ASSERT_TRUE(writer.open(path, TextWriter::Mode::Append));
        writer.writeLine("three");
    } // the destructor flushes
    EXPECT_EQ(readFile(path), "one\r\ntwo\r\nthree\r\n");

    const std::string created = folder.file("created.txt");
    TextWriter writer;
    // Append creates the file if it is missing.
    ASSERT_TRUE(writer.open(created, TextWriter::Mode::Append));
    writer.writeLine(std::string(3 * 1024 * 1024, 'x')); // more than one buffer at once
    writer.writeLine("end");
    writer.close();
    EXPECT_EQ(readFile(created), std::string(3 * 1024 * 1024, 'x') + "\r\nend\r\n");
}

TEST(TextWriter, OpenFailsWithoutThrowing)
{
    TempFolder folder;
    TextWriter writer;
    // Neither mode creates missing folders; a folder name is refused too.
    EXPECT_FALSE(writer.open(folder.file("no/such/folder.txt"), TextWriter::Mode::Rewrite));
    EXPECT_FALSE(writer.open(folder.file("no/such/folder.txt"), TextWriter::Mode::Append));
    EXPECT_FALSE(writer.open(folder.path(), TextWriter::Mode::Append));
    // A writer left unopened throws on a write instead of dropping it.
    EXPECT_THROW(writer.writeLine("x"), IoError);
}

TEST(TextWriter, FifoIsRefusedAtOnce)
{
    TempFolder folder;
    const std::string path = folder.file("fifo");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    TextWriter writer;
    for (const auto mode : { TextWriter::Mode::Rewrite, TextWriter::Mode::Append })
        EXPECT_FALSE(writer.open(path, mode));
    // With a reader on the other end, a full pipe would hold every write just the same.
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_FALSE(writer.open(path, TextWriter::Mode::Rewrite));
    ::close(reader);
    EXPECT_FALSE(writer.isOpen());
}

std::vector<std::string> entriesOf(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// What a test puts at a name before a writer opens it.
enum class AtName { Nothing, File, LinkToOutside, DanglingLink, Fifo };

struct AtNameCase
{
    const char *name;
    AtName at;
};

const AtNameCase AtNameCases[] = {
    { "nothing", AtName::Nothing },
    { "an earlier file", AtName::File },
    { "a link to a file outside", AtName::LinkToOutside },
    { "a link to a file not there yet", AtName::DanglingLink },
    { "a FIFO", AtName::Fifo },
};

// LinkToOutside creates the target in the other folder and links to it; DanglingLink links to that
// name without creating it. The ASSERT in the Fifo case returns from put only.
void put(AtName at, const std::string &path, const std::string &outside)
{
    switch (at) {
    case AtName::Nothing:
        break;
    case AtName::File:
        writeFile(path, "earlier\r\n");
        break;
    case AtName::LinkToOutside:
        writeFile(outside, "outside\r\n");
        fs::create_symlink(outside, path);
        break;
    case AtName::DanglingLink:
        fs::create_symlink(outside, path);
        break;
    case AtName::Fifo:
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        break;
    }
}

TEST(TextWriter, FreshFileTakesTheNameWhateverIsThereAndNeverWritesThroughALink)
{
    for (const AtNameCase &c : AtNameCases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        TempFolder away;
        const std::string path = folder.file("NEWLOG_x.txt");
        const std::string outside = away.file("outside.txt");
        put(c.at, path, outside);
        const bool outsideBefore = fs::exists(outside);

        TextWriter writer;
        {
            FifoWatch watch(path);
            // Fresh must succeed whatever is at the name, without waiting on a FIFO.
            ASSERT_TRUE(writer.open(path, TextWriter::Mode::Fresh));
            EXPECT_FALSE(watch.rescued());
        }
        writer.writeLine("new");
        writer.close();

        // symlink_status looks at the name itself, so a link left there would fail this.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        EXPECT_EQ(readFile(path), "new\r\n");
        // The link's target is neither written nor created.
        EXPECT_EQ(fs::exists(outside), outsideBefore);
        if (outsideBefore) {
            EXPECT_EQ(readFile(outside), "outside\r\n");
        }
    }
}

TEST(TextWriter, OwnFileIsAppendedToButALinkOrFifoIsRefused)
{
    for (const AtNameCase &c : AtNameCases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        TempFolder away;
        const std::string path = folder.file("NEWCHAT_x.txt");
        const std::string outside = away.file("outside.txt");
        put(c.at, path, outside);
        const bool outsideBefore = fs::exists(outside);
        // Only a missing name or a regular file may be appended to; a link, even a dangling one,
        // and a FIFO are refused.
        const bool ownFile = c.at == AtName::Nothing || c.at == AtName::File;

        TextWriter writer;
        {
            FifoWatch watch(path);
            EXPECT_EQ(writer.open(path, TextWriter::Mode::AppendOwn), ownFile);
            EXPECT_FALSE(watch.rescued());
        }
        if (ownFile) {
            writer.writeLine("new");
            writer.close();
            EXPECT_EQ(readFile(path), std::string(c.at == AtName::File ? "earlier\r\n" : "") + "new\r\n");
        }
        EXPECT_EQ(fs::exists(outside), outsideBefore);
        if (outsideBefore) {
            EXPECT_EQ(readFile(outside), "outside\r\n");
        }
    }
}

TEST(TextWriter, ReplaceIsWholeOrLeavesTheEarlierFile)
{
    for (const AtNameCase &c : AtNameCases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        TempFolder away;
        const std::string path = folder.file("report.html");
        const std::string outside = away.file("outside.txt");
        put(c.at, path, outside);
        // The mode 0640 must carry over to the replacing file, as checked further down.
        if (c.at == AtName::File) {
            ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        }
        const bool outsideBefore = fs::exists(outside);
        const std::string big(64 * 1024, 'x');

        TextWriter writer;
        if (c.at == AtName::Fifo) {
            FifoWatch watch(path);
            EXPECT_FALSE(writer.open(path, TextWriter::Mode::Replace));
            EXPECT_FALSE(watch.rescued());
            continue;
        }
        // What the name must still hold after a Replace that did not complete: the old file,
        // nothing, or the link. The folder must hold no more than that one entry, so no temporary
        // is left.
        const auto earlier = [&] {
            switch (c.at) {
            case AtName::File:
                EXPECT_EQ(readFile(path), "earlier\r\n");
                break;
            case AtName::Nothing:
                EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
                break;
            default:
                EXPECT_TRUE(fs::is_symlink(path));
            }
            EXPECT_EQ(entriesOf(folder.path()).size(), c.at == AtName::Nothing ? 0u : 1u) << "a stub was left";
        };

        // Cut off by a full disk: nothing changes.
        ASSERT_TRUE(writer.open(path, TextWriter::Mode::Replace));
        {
            // The 64 KiB line goes past the 4096-byte limit, so the write or the close throws.
            const FileSizeLimit limit(4096);
            EXPECT_THROW(
                {
                    writer.writeLine(big);
                    writer.close();
                },
                IoError);
        }
        earlier();
        // Given up: nothing changes.
        ASSERT_TRUE(writer.open(path, TextWriter::Mode::Replace));
        writer.writeLine("dropped");
        writer.discard();
        earlier();
        {
            // A writer destroyed without close acts like discard and leaves the name unchanged.
            TextWriter dropped;
            ASSERT_TRUE(dropped.open(path, TextWriter::Mode::Replace));
            dropped.writeLine("dropped");
        }
        earlier();

        // Whole: the name leads to the new file, a link replaced, not followed.
        ASSERT_TRUE(writer.open(path, TextWriter::Mode::Replace));
        writer.writeLine(big);
        writer.close();
        // The name is now a regular file: a link was replaced, not followed, and the single folder
        // entry shows no temporary remains.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        EXPECT_EQ(readFile(path), big + "\r\n");
        EXPECT_EQ(entriesOf(folder.path()).size(), 1u);
        if (c.at == AtName::File) {
            struct stat info;
            ASSERT_EQ(::stat(path.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, 0640u);
        }
        EXPECT_EQ(fs::exists(outside), outsideBefore);
        if (outsideBefore) {
            EXPECT_EQ(readFile(outside), "outside\r\n");
        }
    }
}

TEST(TextWriter, FullDiskThrowsOnFlushAndClose)
{
    {
        TextWriter writer;
        // Every write to /dev/full fails with no space left.
        ASSERT_TRUE(writer.open("/dev/full", TextWriter::Mode::Rewrite));
        writer.writeLine("buffered");
        EXPECT_THROW(writer.close(), IoError);
        // A failed close still leaves the writer closed.
        EXPECT_FALSE(writer.isOpen());
    }
    {
        TextWriter writer;
        ASSERT_TRUE(writer.open("/dev/full", TextWriter::Mode::Append));
        writer.writeLine("buffered");
        EXPECT_THROW(writer.flush(), IoError);
        // The failure was already thrown by flush, so close does not throw it again.
        EXPECT_NO_THROW(writer.close()); // reported once
    }
    {
        TextWriter writer;
        ASSERT_TRUE(writer.open("/dev/full", TextWriter::Mode::Rewrite));
        // A line bigger than the buffer is written at once, so the error comes from writeLine
        // itself.
        EXPECT_THROW(writer.writeLine(std::string(2 * 1024 * 1024, 'x')), IoError);
    }
    // Unflushed data at destruction is lost without an exception.
    TextWriter writer;
    ASSERT_TRUE(writer.open("/dev/full", TextWriter::Mode::Rewrite));
    writer.writeLine("lost, silently: only close() reports");
} // the destructor must not throw

namespace {

// Run without privileges: writing "new" must throw IoError and leave "old" in the file.
bool refusedWriteKeepsOld(const std::string &path)
{
    try {
        platform::writeFileAtomically(path, "new");
        std::cerr << "no IoError\n";
        return false;
    } catch (const IoError &) { }
    // The old contents must survive the failed write unchanged.
    return readFile(path) == "old";
}

} // namespace

TEST(WholeFiles, ReadAndWriteKeepEveryByte)
{
    TempFolder folder;
    const std::string path = folder.file("data.ini");
    // CR, LF, NUL and 0xff bytes all pass through unchanged.
    const std::string bytes("a\r\n\0\xff\rb", 7);
    platform::writeFileAtomically(path, bytes);
    EXPECT_EQ(platform::readWholeFile(path), bytes);
    platform::writeFileAtomically(path, "");
    EXPECT_EQ(platform::readWholeFile(path), "");
    EXPECT_THROW(platform::readWholeFile(folder.file("missing.ini")), IoError);
    // A missing file and a folder both throw.
    EXPECT_THROW(platform::readWholeFile(folder.path()), IoError);
}

TEST(WholeFiles, AtomicWriteKeepsModeAndLinkAndLeavesNoTemporary)
{
    TempFolder folder;
    const std::string path = folder.file("eqclient.ini");
    writeFile(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    fs::create_symlink("eqclient.ini", folder.file("link.ini"));

    // Writing through the link changes its target and keeps the link, and the target keeps mode
    // 0604.
    platform::writeFileAtomically(folder.file("link.ini"), "new");

    EXPECT_TRUE(fs::is_symlink(folder.file("link.ini")));
    EXPECT_EQ(readFile(path), "new");
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0604u);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto &entry : fs::directory_iterator(folder.path()))
        ++entries;
    // Two entries, the file and the link, show that no temporary was left behind.
    EXPECT_EQ(entries, 2u);
}

TEST(WholeFiles, FailedAtomicWriteThrowsAndKeepsTheOldFile)
{
    TempFolder folder(Reach::OtherUsers);
    EXPECT_THROW(platform::writeFileAtomically(folder.file("missing/x.ini"), "x"), IoError);
    // A missing parent folder is not created.
    EXPECT_FALSE(fs::exists(folder.file("missing")));
    const std::string path = folder.file("x.ini");
    writeFile(path, "old");
    // A folder at 0555 lets no entry be created in it; the write runs unprivileged because a
    // privileged user is not held back by permission bits.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
    EXPECT_TRUE(runUnprivileged(folder, [&] { return refusedWriteKeepsOld(path); }));
}

TEST(WholeFiles, AtomicWriteRefusesAReadOnlyFile)
{
    TempFolder folder(Reach::OtherUsers);
    const std::string path = folder.file("x.ini");
    writeFile(path, "old");
    // The folder stays writable, so only the file's own read-only mode refuses the write.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_TRUE(runUnprivileged(folder, [&] { return refusedWriteKeepsOld(path); }));
}

} // namespace
