// A program outside the suite (the game) rewrites an ini file while a save or a load of ours runs:
// in place in pieces with pauses, keeping the file open or closing it between them, or by a rename.
// Each case has one outcome, the one the rule of trust gives: built on a version of the file that
// rule trusts (and the file then holds every value of it, with the save's own), or refused with a
// message that says why, nothing written.

#include "platform/ini_file.h"

#include "lock_helpers.h"
#include "outside_writer_helpers.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using platform::IniFile;
using platform::IniReplaceStage;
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

// What a single write gives on text: the one Dravik makes at its start.
std::string logged(const std::string &text)
{
    platform::IniDocument doc = platform::IniDocument::parse(text);
    doc.setValue("Defaults", "Log", "TRUE");
    return doc.bytes();
}

bool writeAll(int fd, std::string_view bytes)
{
    return ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
}

// How the other program writes its new version.
enum class Shape {
    KeepsDescriptor, // truncates, writes a piece, pauses, writes the rest, closes a moment later
    ClosesBetweenPieces, // truncates, writes a piece, closes; opens again to append the rest
    ReopensAtOwnOffset, // the same, but the rest is written where the piece ended
    ReplacesByRename, // writes a new file in pieces and renames it over the file
};
// Where it pauses: in the new version's bytes, or for longer than the settle limit (mid-line).
enum class Cut { Empty, AfterHeader, MidLine, AfterEveryKnownKey, BetweenCrAndLf, LongPause };
// Who reads or writes meanwhile: a single write of a process that knows no version of the file
// (Dravik at its start), Vantor's Save after its load, Vantor's load at its start.
enum class Saver { Single, Save, Load };
// What the saver's work is built on: the other program's whole new version; what the file held at
// the pause (a version the rule trusts: consistent with what was known, or left alone for the
// whole limit); the version before, which the rename then replaces; nothing (refused).
enum class Outcome { Whole, Partial, Before, Refused };

struct Row
{
    Shape shape;
    Cut cut;
    Outcome single;
    Outcome save;
    Outcome load;
};

std::size_t cutAt(Cut cut)
{
    switch (cut) {
    case Cut::Empty:
        return 0;
    case Cut::AfterHeader:
        return std::string("[Defaults]\r\n").size();
    case Cut::MidLine:
    case Cut::LongPause:
        return after.find("Key20=") + 8;
    case Cut::AfterEveryKnownKey:
        return after.find("[Game]");
    case Cut::BetweenCrAndLf:
        return after.size() - 1;
    }
    return 0;
}

// The other program's steps; the first one writes up to the cut. fd lives in its process.
std::vector<std::function<bool()>> stepsOf(Shape shape, const std::string &path, std::size_t cut, int &fd)
{
    const std::string first = after.substr(0, cut);
    const std::string rest = after.substr(cut);
    const std::string other = path + ".new";
    const auto truncate = [path, first, &fd] {
        fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        return fd >= 0 && writeAll(fd, first);
    };
    switch (shape) {
    case Shape::KeepsDescriptor:
        return { truncate, [rest, &fd] { return writeAll(fd, rest); }, [&fd] { return ::close(fd) == 0; } };
    case Shape::ClosesBetweenPieces:
        return { [truncate, &fd] { return truncate() && ::close(fd) == 0; },
            [path, rest, &fd] {
                fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
                return fd >= 0 && writeAll(fd, rest) && ::close(fd) == 0;
            } };
    case Shape::ReopensAtOwnOffset:
        return { [truncate, &fd] { return truncate() && ::close(fd) == 0; },
            [path, rest, cut, &fd] {
                fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
                return fd >= 0 && ::pwrite(fd, rest.data(), rest.size(), off_t(cut)) == ssize_t(rest.size())
                    && ::close(fd) == 0;
            } };
    case Shape::ReplacesByRename:
        return { [other, first, &fd] {
                    fd = ::open(other.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                    return fd >= 0 && writeAll(fd, first);
                },
            [path, other, rest, &fd] {
                return writeAll(fd, rest) && ::close(fd) == 0
                    && std::rename(other.c_str(), path.c_str()) == 0;
            } };
    }
    return {};
}

constexpr Outcome W = Outcome::Whole;
constexpr Outcome P = Outcome::Partial;
constexpr Outcome B = Outcome::Before;
constexpr Outcome R = Outcome::Refused;

// Single, Save, Load. A file the other program holds open is never built on until it is closed;
// a closed one is built on when it holds what Vantor loaded (a save after the load), else when it
// was left alone for the whole limit; a rename never shows a piece.
const Row rows[] = {
    { Shape::KeepsDescriptor, Cut::Empty, W, W, W },
    { Shape::KeepsDescriptor, Cut::AfterHeader, W, W, W },
    { Shape::KeepsDescriptor, Cut::MidLine, W, W, W },
    { Shape::KeepsDescriptor, Cut::AfterEveryKnownKey, W, W, W },
    { Shape::KeepsDescriptor, Cut::BetweenCrAndLf, W, W, W },
    { Shape::KeepsDescriptor, Cut::LongPause, R, R, R },
    { Shape::ClosesBetweenPieces, Cut::Empty, W, W, W },
    { Shape::ClosesBetweenPieces, Cut::AfterHeader, W, W, W },
    { Shape::ClosesBetweenPieces, Cut::MidLine, W, W, W },
    { Shape::ClosesBetweenPieces, Cut::AfterEveryKnownKey, W, P, W },
    { Shape::ClosesBetweenPieces, Cut::BetweenCrAndLf, W, W, W },
    { Shape::ClosesBetweenPieces, Cut::LongPause, P, P, P },
    { Shape::ReopensAtOwnOffset, Cut::Empty, W, W, W },
    { Shape::ReopensAtOwnOffset, Cut::AfterHeader, W, W, W },
    { Shape::ReopensAtOwnOffset, Cut::MidLine, W, W, W },
    { Shape::ReopensAtOwnOffset, Cut::AfterEveryKnownKey, W, P, W },
    { Shape::ReopensAtOwnOffset, Cut::BetweenCrAndLf, W, W, W },
    { Shape::ReopensAtOwnOffset, Cut::LongPause, P, P, P },
    { Shape::ReplacesByRename, Cut::Empty, W, B, W },
    { Shape::ReplacesByRename, Cut::AfterHeader, W, B, W },
    { Shape::ReplacesByRename, Cut::MidLine, W, B, W },
    { Shape::ReplacesByRename, Cut::AfterEveryKnownKey, W, B, W },
    { Shape::ReplacesByRename, Cut::BetweenCrAndLf, W, B, W },
    { Shape::ReplacesByRename, Cut::LongPause, B, B, B },
};

using ShapeCase = std::pair<Row, Saver>;

std::string caseName(const testing::TestParamInfo<ShapeCase> &param)
{
    const char *shapes[]
        = { "keepsDescriptor", "closesBetweenPieces", "reopensAtOwnOffset", "replacesByRename" };
    const char *cuts[]
        = { "Empty", "AfterHeader", "MidLine", "AfterEveryKnownKey", "BetweenCrAndLf", "LongPause" };
    const char *savers[] = { "Single", "Save", "Load" };
    const auto &[row, saver] = param.param;
    return std::string(shapes[int(row.shape)]) + cuts[int(row.cut)] + savers[int(saver)];
}

class IniWriterShapeTest : public testing::TestWithParam<ShapeCase>
{
};

TEST_P(IniWriterShapeTest, OneOutcomeByTheRule)
{
    const Row row = GetParam().first;
    const Saver saver = GetParam().second;
    const Outcome expected = saver == Saver::Single ? row.single : saver == Saver::Save ? row.save : row.load;
    TempFolder temp;
    const std::string path = temp.file("eqclient.ini");
    writeFile(path, before);
    const ScopedSettleTimes times(100ms, 3000ms);
    TestClock clock;
    IniFile ini(path);
    if (saver == Saver::Save) {
        ini.beginUpdate();
        ini.cancelUpdate();
    }
    const std::size_t cut = cutAt(row.cut);
    const std::string partial = row.shape == Shape::ReplacesByRename ? before : after.substr(0, cut);
    int fd = -1;
    const std::vector<std::function<bool()>> steps = stepsOf(row.shape, path, cut, fd);
    OtherProgram game(steps);
    ASSERT_TRUE(game.step());
    // The rest comes a second later, well within the limit; after a long pause, only once the
    // saver is done.
    if (row.cut != Cut::LongPause) {
        for (std::size_t step = 1; step < steps.size(); ++step)
            clock.at(1000ms + 50ms * (step - 1), [&] { EXPECT_TRUE(game.step()); });
    }

    std::string refusal;
    Outcome loaded = R;
    try {
        switch (saver) {
        case Saver::Single:
            ini.writeString("Defaults", "Log", "TRUE");
            break;
        case Saver::Save:
            ini.beginUpdate();
            saveEdits(ini);
            ini.commitUpdate();
            break;
        case Saver::Load:
            ini.beginUpdate();
            loaded = readsAs(ini, after) ? W : readsAs(ini, before) ? B : readsAs(ini, partial) ? P : R;
            ini.cancelUpdate();
            break;
        }
    } catch (const IniUnsettledError &error) {
        refusal = error.what();
    }
    const std::string atReturn = readFile(path);
    clock.runAll();
    EXPECT_TRUE(game.finish());
    const std::string end = readFile(path);

    if (expected == R) {
        const std::string start = saver == Saver::Single ? "Unable to write to " : "Unable to read ";
        EXPECT_EQ(refusal.rfind(start + path + ": another program, perhaps the game, is writing it", 0), 0u)
            << refusal;
        EXPECT_EQ(atReturn, partial) << "nothing written";
        EXPECT_EQ(end, after);
        return;
    }
    ASSERT_EQ(refusal, "");
    if (saver == Saver::Load) {
        EXPECT_EQ(loaded, expected);
        return;
    }
    const auto edited
        = [&](const std::string &text) { return saver == Saver::Single ? logged(text) : saved(text); };
    switch (expected) {
    case W:
        EXPECT_EQ(end, edited(after));
        break;
    case P:
        // What the other program writes after a pause the rule takes for the end of its writing, or
        // into a file that is no longer its own, is beyond what any reader can see.
        EXPECT_EQ(atReturn, edited(partial));
        break;
    case B:
        EXPECT_EQ(atReturn, edited(before));
        EXPECT_EQ(end, after) << "the rename replaces the save";
        break;
    case R:
        break;
    }
}

std::vector<ShapeCase> shapeCases()
{
    std::vector<ShapeCase> cases;
    for (const Row &row : rows)
        for (Saver saver : { Saver::Single, Saver::Save, Saver::Load })
            cases.emplace_back(row, saver);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, IniWriterShapeTest, testing::ValuesIn(shapeCases()), caseName);

// A version that changed since this process knew the file is trusted after the quiet time when it
// holds what was known, and only after the whole limit when it does not (a writer that dropped a
// key on purpose, one that emptied the file, one that left it without its last line end); a
// process that knows no version waits the whole limit, unless the file was left alone that long
// before it looked.
TEST(IniTrustTest, ConsistentVersionsAreTrustedSoonerThanOthers)
{
    std::string withoutKey = after;
    withoutKey.erase(withoutKey.find("Key30="), std::string("Key30=value30\r\n").size());
    std::string lineFeeds = after;
    for (std::size_t at = lineFeeds.find("\r\n"); at != std::string::npos; at = lineFeeds.find("\r\n", at))
        lineFeeds.erase(at, 1);
    const struct
    {
        const char *name;
        std::string changed; // written in place of the version known
        bool known; // the process loaded before
        bool soon; // trusted before the whole limit
    } cases[] = {
        { "consistent", after, true, true },
        { "withoutAKey", withoutKey, true, false },
        { "emptied", "", true, false },
        { "loneCrAtTheEnd", after.substr(0, after.size() - 1), true, false },
        { "lineFeedsForCrLf", lineFeeds, true, false },
        { "nothingKnown", after, false, false },
        { "emptiedNothingKnown", "", false, false },
    };
    TempFolder temp;
    const ScopedSettleTimes times(100ms, 3000ms);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = temp.file(std::string(c.name) + ".ini");
        TestClock clock;
        writeFile(path, before);
        IniFile ini(path);
        if (c.known) {
            ini.beginUpdate();
            ini.cancelUpdate();
        }
        writeFile(path, c.changed);
        const auto start = clock.elapsed();
        ini.beginUpdate();
        ini.writeString("Defaults", "Log", "TRUE");
        ini.commitUpdate();
        const auto waited = clock.elapsed() - start;
        EXPECT_EQ(waited < 3000ms, c.soon) << waited.count();
        EXPECT_GE(waited, 100ms);
        EXPECT_EQ(readFile(path), logged(c.changed));
    }
    // Left alone for the limit before the first look: taken at once.
    const std::string path = temp.file("old.ini");
    writeFile(path, before);
    std::this_thread::sleep_for(1ms);
    const ScopedSettleTimes shortLimit(1ms, 1ms);
    TestClock clock;
    IniFile(path).writeString("Defaults", "Log", "TRUE");
    EXPECT_EQ(clock.elapsed(), 0ns);
    EXPECT_EQ(readFile(path), logged(before));
}

// A group whose file changed meanwhile is made again on the new version: rewritten in place, or
// replaced by a version without a key the group read (then only once the limit has passed).
TEST(IniTrustTest, AGroupIsMadeAgainOnTheVersionThatReplacedItsRead)
{
    TempFolder temp;
    const ScopedSettleTimes times(50ms, 2000ms);
    TestClock clock;
    std::string without = before;
    without.erase(without.find("Key30="), std::string("Key30=value30\r\n").size());
    for (const std::string &changed : { after, without }) {
        const std::string path = temp.file(changed == after ? "rewritten.ini" : "withoutAKey.ini");
        writeFile(path, before);
        IniFile ini(path);
        ini.beginUpdate();
        saveEdits(ini);
        const std::string other = temp.file("other.tmp");
        writeFile(other, changed);
        ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
        const auto start = clock.elapsed();
        ini.commitUpdate();
        EXPECT_EQ(readFile(path), saved(changed));
        EXPECT_EQ(clock.elapsed() - start >= 2000ms, changed == without);
    }
}

// A write whose result is the file byte for byte leaves the file alone: a game that keeps it open
// goes on writing into the file at the name. Single writes and groups alike, also on a file that
// is read-only.
TEST(IniTrustTest, AWriteThatChangesNothingReplacesNothing)
{
    TempFolder temp;
    const ScopedSettleTimes times(100ms, 3000ms);
    TestClock clock;
    const std::string path = temp.file("eqclient.ini");
    writeFile(path, logged(before));
    struct stat was
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &was), 0);
    std::this_thread::sleep_for(10ms);
    const auto expectUntouched = [&](const char *what) {
        struct stat now
        {
        };
        ASSERT_EQ(::stat(path.c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, was.st_ino) << what;
        EXPECT_EQ(now.st_mtim.tv_nsec, was.st_mtim.tv_nsec) << what;
        EXPECT_EQ(now.st_mtim.tv_sec, was.st_mtim.tv_sec) << what;
        EXPECT_EQ(now.st_ctim.tv_nsec, was.st_ctim.tv_nsec) << what;
        EXPECT_EQ(now.st_ctim.tv_sec, was.st_ctim.tv_sec) << what;
        EXPECT_EQ(readFile(path), logged(before)) << what;
    };
    IniFile(path).writeString("Defaults", "Log", "TRUE");
    expectUntouched("single write");
    IniFile ini(path);
    ini.beginUpdate();
    ini.writeString("Defaults", "Log", "TRUE");
    ini.writeString("Defaults", "Key3", "value3");
    ini.commitUpdate();
    expectUntouched("group");
    ::chmod(path.c_str(), 0444);
    ASSERT_EQ(::stat(path.c_str(), &was), 0);
    EXPECT_NO_THROW(IniFile(path).writeString("Defaults", "Log", "TRUE"));
    expectUntouched("read-only file");
}

// The other program writes its whole new version at the last moment of a save: between the save's
// last check of the file and its rename. By a rename, the save swaps out a new file; in place, the
// file it renames over: it checks that file after the rename and makes its writes again on it.
TEST(IniReplacedWhileSavingTest, SaveIsMadeAgainOnTheNewVersion)
{
    for (const bool grouped : { false, true }) {
        for (const bool byRename : { false, true }) {
            SCOPED_TRACE(std::string(grouped ? "group" : "single") + (byRename ? " rename" : " in place"));
            TempFolder temp;
            const std::string path = temp.file("eqclient.ini");
            writeFile(path, before);
            const ScopedSettleTimes times(50ms, 1000ms);
            TestClock clock;
            IniFile ini(path);
            if (grouped) {
                ini.beginUpdate();
                saveEdits(ini);
            }
            int calls = 0;
            const ScopedReplaceHook hook([&](const std::string &, IniReplaceStage stage) {
                if (stage != IniReplaceStage::BeforeRename || calls++ > 0)
                    return;
                if (byRename) {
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
                if (grouped)
                    ini.commitUpdate();
                else
                    saveEdits(ini);
            } catch (const IniUnsettledError &error) {
                ADD_FAILURE() << error.what();
            }
            EXPECT_GE(calls, 2);
            EXPECT_EQ(readFile(path), saved(after));
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 1)
                << "the replaced files are gone";
        }
    }
}

// The other program truncates the file in place at the last moment of a save and goes on holding
// it open, its new content still to come: the save, which replaced that file, cannot be made again
// on a version it trusts, so that file is put back in its place (what the other program writes
// later lands at the name) and the save refused.
TEST(IniReplacedWhileSavingTest, SaveOverAFileStillBeingWrittenIsTakenBack)
{
    TempFolder temp;
    const std::string path = temp.file("eqclient.ini");
    writeFile(path, before);
    const ScopedSettleTimes times(20ms, 300ms);
    TestClock clock;
    int game = -1;
    const ScopedReplaceHook hook([&](const std::string &, IniReplaceStage stage) {
        if (game < 0 && stage == IniReplaceStage::BeforeRename)
            game = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    });
    IniFile ini(path);
    try {
        ini.writeString("Defaults", "Log", "TRUE");
        ADD_FAILURE() << "saved over a file still being written";
    } catch (const IniUnsettledError &error) {
        const std::string text = error.what();
        EXPECT_EQ(text.rfind(
                      "Unable to write to " + path + ": another program, perhaps the game, is writing it", 0),
            0u)
            << text;
        EXPECT_TRUE(contains(text, "Nothing was saved")) << text;
    }
    ASSERT_GE(game, 0);
    EXPECT_EQ(readFile(path), "");
    writeAt(game, after, 0);
    ::close(game);
    EXPECT_EQ(readFile(path), after);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 1);
}

// A save killed right after its rename, before it checked the file it renamed over: that file stays
// on disk under a name of its own. When the other program wrote into it at the last moment, it
// holds a version newer than ours, and the next save leaves it; otherwise the next save removes it.
TEST(IniReplacedWhileSavingTest, AKilledSaveLeavesTheReplacedFileWhileItIsNewer)
{
    for (const bool written : { true, false }) {
        SCOPED_TRACE(written ? "written into at the last moment" : "as read");
        TempFolder temp;
        const std::string path = temp.file("eqclient.ini");
        writeFile(path, before);
        // Times of files are told in steps of a few milliseconds: ours is later than that one.
        std::this_thread::sleep_for(20ms);
        const ScopedSettleTimes times(20ms, 300ms);
        TestClock clock;
        const pid_t child = ::fork();
        if (child == 0) {
            int game = -1;
            const ScopedReplaceHook hook([&](const std::string &, IniReplaceStage stage) {
                if (stage == IniReplaceStage::BeforeRename) {
                    // Later than the file written, as the time of files tells it.
                    std::this_thread::sleep_for(20ms);
                    game = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
                } else if (written) {
                    [[maybe_unused]] const ssize_t done = ::pwrite(game, "[Game]", 6, 0);
                    ::raise(SIGKILL);
                } else {
                    ::raise(SIGKILL);
                }
            });
            IniFile(path).writeString("Defaults", "Log", "TRUE");
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(readFile(path), logged(before));
        std::vector<std::string> kept;
        for (const auto &entry : std::filesystem::directory_iterator(temp.path())) {
            if (entry.path().filename().string().rfind(".eqclient.ini.old.", 0) == 0)
                kept.push_back(entry.path().string());
        }
        ASSERT_EQ(kept.size(), 1u);
        const std::string replaced = written ? "[Game]" + before.substr(6) : before;
        EXPECT_EQ(readFile(kept.front()), replaced);

        IniFile(path).writeString("Defaults", "Key3", "next");
        EXPECT_EQ(std::filesystem::exists(kept.front()), written);
        if (written) {
            EXPECT_EQ(readFile(kept.front()), replaced);
        }
    }
}

// A load waits for a file that a program is writing; one that a program keeps open and rewrites
// again and again is never trusted: the load gives up at the limit and says why.
TEST(IniSettledLoadTest, LoadOfAFileAProgramKeepsWritingSaysWhy)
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
        ADD_FAILURE() << "loaded a file that a program keeps writing";
    } catch (const IniUnsettledError &error) {
        const std::string text = error.what();
        EXPECT_EQ(text,
            "Unable to read " + path
                + ": another program, perhaps the game, is writing it and still has it open. Nothing was"
                  " read from it or saved to it: try again when the game is not running.");
    }
    EXPECT_FALSE(ini.inUpdate());
    stop = true;
    game.join();
}

} // namespace
