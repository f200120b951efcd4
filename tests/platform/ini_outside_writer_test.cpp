// Programs outside the suite (the game) rewrite an ini file in place, without the suite's lock:
// truncate, then write. A write of ours never builds on such a file while it is torn.

#include "platform/ini_file.h"

#include "lock_helpers.h"
#include "outside_writer_helpers.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using platform::IniFile;
using platform::IniUnsettledError;
using testing_support::readFile;
using testing_support::TempFolder;
using testing_support::writeFile;
using namespace std::chrono_literals;
using namespace outside_writer;

namespace {

ino_t inodeOf(const std::string &path)
{
    struct stat info
    {
    };
    ::stat(path.c_str(), &info);
    return info.st_ino;
}

void expectNamesTheFileAndTheGame(const IniUnsettledError &error, const std::string &path)
{
    const std::string text = error.what();
    EXPECT_NE(text.find(path), std::string::npos) << text;
    EXPECT_NE(text.find("the game"), std::string::npos) << text;
    EXPECT_NE(text.find("Nothing was saved"), std::string::npos) << text;
}

// Saves the edits, committing the group begun on ini when grouped; false when the save refused
// because the file kept changing, after checking what the refusal says.
bool saveUnlessUnsettled(IniFile &ini, bool grouped, const std::string &path)
{
    try {
        if (grouped)
            ini.commitUpdate();
        else
            saveEdits(ini);
        return true;
    } catch (const IniUnsettledError &error) {
        expectNamesTheFileAndTheGame(error, path);
        return false;
    }
}

struct RewriteCase
{
    const char *name;
    bool grouped;
    bool cutMidLine; // the first part written ends in the middle of a line; else nothing is
    std::chrono::milliseconds pause; // between truncating and writing the rest
    bool inPieces; // the rest written a few lines at a time, 10 ms apart
    std::chrono::milliseconds limit;
    bool saved;
};

void PrintTo(const RewriteCase &c, std::ostream *out)
{
    *out << c.name;
}

class IniOutsideRewriteTest : public testing::TestWithParam<RewriteCase>
{
};

// The game truncates the file while a save runs, writes a part or nothing, and the rest a moment
// later: the save waits for the whole new version and makes its writes on it; when the rest comes
// too late, it writes nothing and says so.
TEST_P(IniOutsideRewriteTest, SaveWaitsForTheWholeVersion)
{
    const RewriteCase &c = GetParam();
    TempFolder temp;
    const std::string path = temp.file("eqclient.ini");
    const std::string before = clientIni("1024");
    // A value changed and a section added: a whole version of the game's own.
    const std::string rewritten = clientIni("800", "[Game]\r\nExited=1\r\n");
    writeFile(path, before);
    // Quiet for far longer than the pieces are apart, so that a busy machine does not make a pause.
    const ScopedSettleTimes times(250ms, c.limit);
    IniFile ini(path);
    if (c.grouped) {
        ini.beginUpdate();
        saveEdits(ini);
    }
    const ino_t inode = inodeOf(path);

    std::atomic<bool> truncated { false };
    std::thread game([&] {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const std::size_t cut = c.cutMidLine ? rewritten.find("Key20=") + 4 : 0;
        EXPECT_EQ(::ftruncate(fd, 0), 0);
        writeAt(fd, std::string_view(rewritten).substr(0, cut), 0);
        truncated = true;
        std::this_thread::sleep_for(c.pause);
        for (std::size_t at = cut; at < rewritten.size();) {
            const std::size_t piece
                = c.inPieces ? std::min<std::size_t>(40, rewritten.size() - at) : rewritten.size() - at;
            writeAt(fd, std::string_view(rewritten).substr(at, piece), at);
            at += piece;
            if (c.inPieces)
                std::this_thread::sleep_for(10ms);
        }
        ::close(fd);
    });
    while (!truncated)
        std::this_thread::sleep_for(1ms);
    const bool wasSaved = saveUnlessUnsettled(ini, c.grouped, path);
    game.join();

    EXPECT_EQ(wasSaved, c.saved);
    if (c.saved) {
        EXPECT_EQ(readFile(path), saved(rewritten));
    } else {
        EXPECT_EQ(readFile(path), rewritten) << "the game's version, untouched";
        EXPECT_EQ(inodeOf(path), inode);
    }
}

const RewriteCase rewriteCases[] = {
    { "groupOnTruncatedFile", true, false, 300ms, false, 3000ms, true },
    { "groupOnFileCutMidLine", true, true, 300ms, false, 3000ms, true },
    { "groupOnFileWrittenInPieces", true, true, 0ms, true, 3000ms, true },
    { "singleWritesOnTruncatedFile", false, false, 300ms, false, 3000ms, true },
    { "singleWritesOnFileWrittenInPieces", false, true, 0ms, true, 3000ms, true },
    { "groupGivesUpWhenTheRestComesLate", true, true, 2000ms, false, 400ms, false },
    { "singleWritesGiveUpWhenTheRestComesLate", false, false, 2000ms, false, 400ms, false },
};

INSTANTIATE_TEST_SUITE_P(Cases, IniOutsideRewriteTest, testing::ValuesIn(rewriteCases),
    [](const testing::TestParamInfo<RewriteCase> &param) { return std::string(param.param.name); });

class IniOutsideWriterTest : public testing::TestWithParam<bool>
{
};

// A program that keeps the file open and rewrites it in place again and again, each time stopping
// in the middle for a moment: a save started right after one of its truncations is never built on
// the file that program holds open, and gives up; the file stays that program's, a whole version
// once it is done.
TEST_P(IniOutsideWriterTest, FileHeldOpenForWritingIsNeverBuiltOn)
{
    const bool grouped = GetParam();
    TempFolder temp;
    const std::string path = temp.file("eqclient.ini");
    const std::string versions[] = { clientIni("1024"), clientIni("800") };
    writeFile(path, versions[0]);
    const ScopedSettleTimes times(200ms, 800ms);
    IniFile ini(path);
    if (grouped) {
        ini.beginUpdate();
        saveEdits(ini);
    }
    const ino_t inode = inodeOf(path);

    std::atomic<int> truncations { 0 };
    std::atomic<bool> stop { false };
    std::thread game([&] {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        for (int round = 1; !stop; ++round) {
            const std::string &text = versions[round % 2];
            const std::size_t cut = text.size() / 2;
            EXPECT_EQ(::ftruncate(fd, 0), 0);
            writeAt(fd, std::string_view(text).substr(0, cut), 0);
            ++truncations;
            std::this_thread::sleep_for(15ms);
            writeAt(fd, std::string_view(text).substr(cut), cut);
            std::this_thread::sleep_for(25ms);
        }
        ::close(fd);
    });
    // Right after a truncation, while the file holds half a version.
    const int seen = truncations;
    while (truncations == seen)
        std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(saveUnlessUnsettled(ini, grouped, path));
    stop = true;
    game.join();

    const std::string end = readFile(path);
    EXPECT_EQ(inodeOf(path), inode);
    EXPECT_TRUE(end == versions[0] || end == versions[1]) << end;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniOutsideWriterTest, testing::Values(true, false), [](const testing::TestParamInfo<bool> &param) {
        return std::string(param.param ? "group" : "singleWrites");
    });

} // namespace
