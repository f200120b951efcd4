#include "platform/text_file.h"

#include "test_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/stat.h>

using namespace testing_support;
namespace fs = std::filesystem;
using platform::IoError;
using platform::TextReader;
using platform::TextWriter;

namespace {

constexpr std::size_t Buffer = TextReader::BufferSize;

struct LineCase
{
    const char *name;
    std::string bytes;
    std::vector<std::string> lines;
};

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
        EXPECT_TRUE(reader.readLine(line)) << "atEnd() promised another line";
        lines.push_back(line);
    }
    EXPECT_FALSE(reader.readLine(line));
    return lines;
}

// Compares without printing megabytes when a long line differs.
void expectLines(const std::vector<std::string> &actual, const std::vector<std::string> &expected)
{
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
    EXPECT_EQ(reader.size(), static_cast<std::int64_t>(c.bytes.size()));
    expectLines(readAll(reader), c.lines);
    EXPECT_EQ(reader.position(), reader.size());
}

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
        LineCase{"LineLongerThanBuffer", std::string(3 * Buffer + 5, 'x') + "\ny",
                 names({std::string(3 * Buffer + 5, 'x'), "y"})},
        LineCase{"ManyShortCrLines", [] {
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
    EXPECT_EQ(positions, (std::vector<std::int64_t> { 4, 8, 9 }));
}

TEST(TextReader, OpenFailsWithoutThrowing)
{
    TempFolder folder;
    TextReader reader;
    EXPECT_FALSE(reader.open(folder.file("missing.txt")));
    EXPECT_FALSE(reader.open(folder.path())); // a folder is no text file
    EXPECT_FALSE(reader.isOpen());
    std::string line = "old";
    EXPECT_FALSE(reader.readLine(line));
    EXPECT_TRUE(reader.atEnd());
}

TEST(TextReader, ReadErrorThrowsIoError)
{
    // Reading our own memory from address 0 fails with an input/output error.
    TextReader reader;
    ASSERT_TRUE(reader.open("/proc/self/mem"));
    std::string line;
    try {
        reader.readLine(line);
        FAIL() << "no IoError";
    } catch (const IoError &error) {
        EXPECT_NE(std::string(error.what()).find("/proc/self/mem"), std::string::npos) << error.what();
    }
}

TEST(TextWriter, RewriteAppendAndLineEnds)
{
    TempFolder folder;
    const std::string path = folder.file("new.txt");
    writeFile(path, "old contents\r\n");
    {
        TextWriter writer;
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
        ASSERT_TRUE(writer.open(path, TextWriter::Mode::Append));
        writer.writeLine("three");
    } // the destructor flushes
    EXPECT_EQ(readFile(path), "one\r\ntwo\r\nthree\r\n");

    const std::string created = folder.file("created.txt");
    TextWriter writer;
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
    EXPECT_FALSE(writer.open(folder.file("no/such/folder.txt"), TextWriter::Mode::Rewrite));
    EXPECT_FALSE(writer.open(folder.file("no/such/folder.txt"), TextWriter::Mode::Append));
    EXPECT_FALSE(writer.open(folder.path(), TextWriter::Mode::Append));
    EXPECT_THROW(writer.writeLine("x"), IoError);
}

TEST(TextWriter, FullDiskThrowsOnFlushAndClose)
{
    {
        TextWriter writer;
        ASSERT_TRUE(writer.open("/dev/full", TextWriter::Mode::Rewrite));
        writer.writeLine("buffered");
        EXPECT_THROW(writer.close(), IoError);
        EXPECT_FALSE(writer.isOpen());
    }
    {
        TextWriter writer;
        ASSERT_TRUE(writer.open("/dev/full", TextWriter::Mode::Append));
        writer.writeLine("buffered");
        EXPECT_THROW(writer.flush(), IoError);
        EXPECT_NO_THROW(writer.close()); // reported once
    }
    {
        TextWriter writer;
        ASSERT_TRUE(writer.open("/dev/full", TextWriter::Mode::Rewrite));
        EXPECT_THROW(writer.writeLine(std::string(2 * 1024 * 1024, 'x')), IoError);
    }
    TextWriter writer;
    ASSERT_TRUE(writer.open("/dev/full", TextWriter::Mode::Rewrite));
    writer.writeLine("lost, silently: only close() reports");
} // the destructor must not throw

TEST(WholeFiles, ReadAndWriteKeepEveryByte)
{
    TempFolder folder;
    const std::string path = folder.file("data.ini");
    const std::string bytes("a\r\n\0\xff\rb", 7);
    platform::writeFileAtomically(path, bytes);
    EXPECT_EQ(platform::readWholeFile(path), bytes);
    platform::writeFileAtomically(path, "");
    EXPECT_EQ(platform::readWholeFile(path), "");
    EXPECT_THROW(platform::readWholeFile(folder.file("missing.ini")), IoError);
    EXPECT_THROW(platform::readWholeFile(folder.path()), IoError);
}

TEST(WholeFiles, AtomicWriteKeepsModeAndLinkAndLeavesNoTemporary)
{
    TempFolder folder;
    const std::string path = folder.file("eqclient.ini");
    writeFile(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    fs::create_symlink("eqclient.ini", folder.file("link.ini"));

    platform::writeFileAtomically(folder.file("link.ini"), "new");

    EXPECT_TRUE(fs::is_symlink(folder.file("link.ini")));
    EXPECT_EQ(readFile(path), "new");
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0604u);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto &entry : fs::directory_iterator(folder.path()))
        ++entries;
    EXPECT_EQ(entries, 2u);
}

TEST(WholeFiles, FailedAtomicWriteThrowsAndKeepsTheOldFile)
{
    TempFolder folder;
    EXPECT_THROW(platform::writeFileAtomically(folder.file("missing/x.ini"), "x"), IoError);
    EXPECT_FALSE(fs::exists(folder.file("missing")));
    const std::string path = folder.file("x.ini");
    writeFile(path, "old");
    ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
    EXPECT_TRUE(runUnprivileged(folder, [&] {
        try {
            platform::writeFileAtomically(path, "new");
            std::cerr << "no IoError\n";
            return false;
        } catch (const IoError &) { }
        return readFile(path) == "old";
    }));
}

} // namespace
