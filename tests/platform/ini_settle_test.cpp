// A program outside the suite (the game) rewrites an ini file while a save or a load of ours runs:
// in place in pieces with pauses, by a rename, or through a descriptor it keeps open. Whatever the
// timing, the file ends up holding every line of that program's last whole version (with the
// save's keys), or nothing was written and the message says why.

#include "platform/ini_file.h"

#include "lock_helpers.h"
#include "outside_writer_helpers.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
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

const std::string before = clientIni("1024");
// The other program's new version: a value changed and a section added at the end.
const std::string after = clientIni("800", "[Game]\r\nExited=1\r\n");

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

enum class Kind { Single, Group, LoadThenSave };
enum class Cut { LineEnd, MidLine };

struct PieceCase
{
    Kind kind;
    Cut cut;
    std::chrono::milliseconds pause;
};

std::string caseName(const testing::TestParamInfo<PieceCase> &param)
{
    const PieceCase &c = param.param;
    const char *kinds[] = { "single", "group", "loadThenSave" };
    return std::string(kinds[int(c.kind)]) + (c.cut == Cut::LineEnd ? "CutAtLineEnd" : "CutMidLine")
        + std::to_string(c.pause.count()) + "ms";
}

class IniPieceWriterTest : public testing::TestWithParam<PieceCase>
{
};

// The other program truncates the file, writes the first part of its new version, pauses, writes
// the rest, and keeps the file open for a while after. A pause longer than the quiet time is no
// proof that the file is whole: the save builds only on the whole new version.
TEST_P(IniPieceWriterTest, SaveKeepsTheWholeNewVersion)
{
    const PieceCase &c = GetParam();
    TempFolder temp;
    const std::string path = temp.file("eqclient.ini");
    writeFile(path, before);
    const ScopedSettleTimes times(100ms, 1500ms);
    IniFile ini(path);
    if (c.kind == Kind::Group) {
        ini.beginUpdate();
        saveEdits(ini);
    }

    std::atomic<bool> started { false };
    std::thread game([&] {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const std::size_t line = after.find("Key20=");
        const std::size_t cut = c.cut == Cut::LineEnd ? line : line + 8;
        EXPECT_EQ(::ftruncate(fd, 0), 0);
        writeAt(fd, std::string_view(after).substr(0, cut), 0);
        started = true;
        std::this_thread::sleep_for(c.pause);
        writeAt(fd, std::string_view(after).substr(cut), cut);
        std::this_thread::sleep_for(200ms);
        ::close(fd);
    });
    while (!started)
        std::this_thread::sleep_for(1ms);
    bool wasSaved = true;
    try {
        if (c.kind == Kind::Group) {
            ini.commitUpdate();
        } else if (c.kind == Kind::LoadThenSave) {
            ini.beginUpdate();
            // What the load gives is the whole new version.
            EXPECT_EQ(ini.readString("VideoMode", "Width", ""), "800");
            EXPECT_EQ(ini.readString("Game", "Exited", ""), "1");
            saveEdits(ini);
            ini.commitUpdate();
        } else {
            saveEdits(ini);
        }
    } catch (const IniUnsettledError &error) {
        wasSaved = false;
        EXPECT_TRUE(contains(error.what(), path) && contains(error.what(), "Nothing was saved"))
            << error.what();
    }
    game.join();

    const std::string end = readFile(path);
    if (wasSaved)
        EXPECT_EQ(end, saved(temp, after));
    else
        EXPECT_EQ(end, after);
}

std::vector<PieceCase> pieceCases()
{
    std::vector<PieceCase> cases;
    for (Kind kind : { Kind::Single, Kind::Group, Kind::LoadThenSave })
        for (Cut cut : { Cut::LineEnd, Cut::MidLine })
            for (auto pause : { 50ms, 150ms, 500ms })
                cases.push_back({ kind, cut, pause });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, IniPieceWriterTest, testing::ValuesIn(pieceCases()), caseName);

enum class Moment { Rename, InPlaceBeforeOurRename };

struct ReplaceCase
{
    const char *name;
    Kind kind;
    Moment moment;
};

class IniReplacedWhileSavingTest : public testing::TestWithParam<ReplaceCase>
{
};

// The other program writes its whole new version at the last moment of a save: between the save's
// last check of the file and its rename. By a rename, the save sees a new file; in place, into the
// file the save renames over: the save sees that after the rename and makes its writes again on
// that version.
TEST_P(IniReplacedWhileSavingTest, SaveIsMadeAgainOnTheNewVersion)
{
    const ReplaceCase &c = GetParam();
    TempFolder temp;
    const std::string path = temp.file("eqclient.ini");
    writeFile(path, before);
    const ScopedSettleTimes times(50ms, 1000ms);
    IniFile ini(path);
    if (c.kind != Kind::Single) {
        ini.beginUpdate();
        saveEdits(ini);
    }
    int calls = 0;
    platform::setIniReplaceHook([&](const std::string &) {
        if (calls++ > 0)
            return;
        if (c.moment == Moment::Rename) {
            const std::string other = temp.file("other.tmp");
            writeFile(other, after);
            ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
        } else {
            const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            writeAt(fd, after, 0);
            ::close(fd);
        }
    });
    try {
        if (c.kind == Kind::Single)
            saveEdits(ini);
        else
            ini.commitUpdate();
    } catch (const IniUnsettledError &error) {
        ADD_FAILURE() << error.what();
    }
    platform::setIniReplaceHook(nullptr);
    EXPECT_GE(calls, 2);
    EXPECT_EQ(readFile(path), saved(temp, after));
}

const ReplaceCase replaceCases[] = {
    { "singleRename", Kind::Single, Moment::Rename },
    { "groupRename", Kind::Group, Moment::Rename },
    { "singleInPlace", Kind::Single, Moment::InPlaceBeforeOurRename },
    { "groupInPlace", Kind::Group, Moment::InPlaceBeforeOurRename },
};

INSTANTIATE_TEST_SUITE_P(Cases, IniReplacedWhileSavingTest, testing::ValuesIn(replaceCases),
    [](const testing::TestParamInfo<ReplaceCase> &param) { return std::string(param.param.name); });

// A file that changed once, shortly before a save, and then was left alone, is written: emptied,
// created empty, or rewritten whole. A group whose file was replaced by a version without a key
// the group read is refused with a message that says the file changed, not that it keeps changing.
TEST(IniChangedOnceTest, FileThatChangedOnceIsWrittenOrRefusedWithTheRightMessage)
{
    TempFolder temp;
    const ScopedSettleTimes times(50ms, 2000ms);
    {
        const std::string path = temp.file("emptied.ini");
        writeFile(path, before);
        writeFile(path, "");
        IniFile ini(path);
        ini.writeString("Defaults", "Log", "TRUE");
        EXPECT_EQ(readFile(path), "[Defaults]\r\nLog=TRUE\r\n");
    }
    {
        const std::string path = temp.file("created.ini");
        writeFile(path, "");
        IniFile ini(path);
        ini.beginUpdate();
        ini.writeString("Defaults", "Log", "TRUE");
        ini.commitUpdate();
        EXPECT_EQ(readFile(path), "[Defaults]\r\nLog=TRUE\r\n");
    }
    {
        const std::string path = temp.file("rewritten.ini");
        writeFile(path, before);
        IniFile ini(path);
        ini.beginUpdate();
        saveEdits(ini);
        writeFile(path, after);
        ini.commitUpdate();
        EXPECT_EQ(readFile(path), saved(temp, after));
    }
    {
        const std::string path = temp.file("lost.ini");
        writeFile(path, before);
        IniFile ini(path);
        ini.beginUpdate();
        saveEdits(ini);
        std::string without = before;
        without.erase(without.find("Key30="), std::string("Key30=value30\r\n").size());
        const std::string other = temp.file("other.tmp");
        writeFile(other, without);
        ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
        try {
            ini.commitUpdate();
            ADD_FAILURE() << "saved on a file without a key the save read";
        } catch (const IniUnsettledError &error) {
            const std::string text = error.what();
            EXPECT_TRUE(contains(text, path) && contains(text, "changed it while it was being saved")
                && contains(text, "Nothing was saved") && !contains(text, "keeps changing"))
                << text;
        }
        EXPECT_EQ(readFile(path), without);
    }
}

// A load waits for a file that a program is writing in place to be whole; one that keeps changing
// for longer than the limit is not loaded, and the message says why.
TEST(IniSettledLoadTest, LoadWaitsForAWholeVersionOrSaysWhy)
{
    TempFolder temp;
    const std::string path = temp.file("eqclient.ini");
    writeFile(path, before);
    const ScopedSettleTimes times(50ms, 600ms);
    std::atomic<bool> stop { false };
    std::atomic<bool> started { false };
    std::thread game([&] {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        for (int round = 0; !stop; ++round) {
            const std::string text = clientIni(std::to_string(round));
            EXPECT_EQ(::ftruncate(fd, 0), 0);
            writeAt(fd, std::string_view(text).substr(0, text.size() / 2), 0);
            started = true;
            std::this_thread::sleep_for(120ms);
            writeAt(fd, std::string_view(text).substr(text.size() / 2), text.size() / 2);
            std::this_thread::sleep_for(20ms);
        }
        ::close(fd);
    });
    while (!started)
        std::this_thread::sleep_for(1ms);
    IniFile ini(path);
    try {
        ini.beginUpdate();
        // Loaded: a whole version.
        EXPECT_EQ(ini.readSection("Defaults").size(), 40u);
        EXPECT_FALSE(ini.readString("VideoMode", "Width", "").empty());
        ini.cancelUpdate();
    } catch (const IniUnsettledError &error) {
        const std::string text = error.what();
        EXPECT_TRUE(contains(text, "Unable to read " + path) && contains(text, "keeps changing")
            && contains(text, "Nothing was read from it or saved to it"))
            << text;
        EXPECT_FALSE(ini.inUpdate());
    }
    stop = true;
    game.join();
}

} // namespace

namespace {

// The other program truncates the file in place at the last moment of a save and goes on holding
// it open, its new content still to come: the save, which replaced that file, cannot be made again
// on a whole version within the wait, so it is taken back (the other program's file, as it is, put
// in its place) and refused.
TEST(IniReplacedWhileSavingTest, SaveOverAFileStillBeingWrittenIsTakenBack)
{
    TempFolder temp;
    const std::string path = temp.file("eqclient.ini");
    writeFile(path, before);
    const ScopedSettleTimes times(20ms, 300ms);
    int game = -1;
    platform::setIniReplaceHook([&](const std::string &) {
        if (game < 0)
            game = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    });
    IniFile ini(path);
    try {
        ini.writeString("Defaults", "Log", "TRUE");
        ADD_FAILURE() << "saved over a file still being written";
    } catch (const IniUnsettledError &error) {
        EXPECT_TRUE(contains(error.what(), path) && contains(error.what(), "Nothing was saved"))
            << error.what();
    }
    platform::setIniReplaceHook(nullptr);
    ASSERT_GE(game, 0);
    ::close(game);
    EXPECT_EQ(readFile(path), "");
}

} // namespace
