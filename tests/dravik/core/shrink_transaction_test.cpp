#include "process_run_fixture.h"

#include "platform/files.h"

#include <csignal>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace dravik::testing {
namespace {

// The lines of the game's session number n (1 to 9): no line is in two sessions, and each session
// has lines that the rules keep, drop and save as chat.
std::vector<std::string> sessionLines(int n)
{
    const std::string stamp = "[Mon Mar 0" + std::to_string(n) + " 09:05:";
    const std::string number = std::to_string(n);
    return {
        stamp + "33 2004] Welcome to EverQuest!",
        stamp + "34 2004] You have entered Qeynos Hills.",
        stamp + "40 2004] You hit a gnoll for 1" + number + " points of damage.",
        stamp + "41 2004] Ann tells you, 'session " + number + "'",
        stamp + "50 2004] You have slain a gnoll!",
        stamp + "55 2004] You say, 'goodbye " + number + "'",
    };
}

std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    return lines;
}

struct Step
{
    FileStep step;
    std::string file;
};

const char *stepName(FileStep step)
{
    static const char *const names[] = { "copy", "write", "sync", "swap", "rename", "remove" };
    return names[int(step)];
}

class ShrinkAcrossRuns : public ProcessRunTest
{
protected:
    ShrinkAcrossRuns()
    {
        threads = 1;
        options.xReports = false;
    }

    // The game adds session n to the log, as it appends to the file it has open by name.
    void playSession(int n)
    {
        std::string text;
        for (const std::string &line : sessionLines(n))
            text += line + "\r\n";
        const int fd = ::open(logPath().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, text.data(), text.size()), ssize_t(text.size()));
        ::close(fd);
    }

    void startAgain()
    {
        for (const auto &entry : std::filesystem::directory_iterator(logs()))
            std::filesystem::remove(entry.path());
        fileSteps = nullptr;
    }

    // A shrink run that dies, as by kill -9, when it comes to step stepAt (1-based); withoutSwap: on
    // a file system that cannot swap two names.
    void processKilledAt(std::size_t stepAt, bool withoutSwap)
    {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::size_t count = 0;
            fileSteps = [&count, stepAt, withoutSwap](FileStep step, const std::string &) {
                if (++count == stepAt)
                    ::kill(::getpid(), SIGKILL);
                return withoutSwap && step == FileStep::Exchange ? EINVAL : 0;
            };
            process();
            ::_exit(0);
        }
        int childStatus = 0;
        ASSERT_EQ(::waitpid(child, &childStatus, 0), child);
    }

    // Every line of sessions 1 to last is in the log, the chat file, the backup or the fallback
    // backup; none is twice in the backup; no working file is left.
    void expectEveryLineKept(int last)
    {
        std::set<std::string> kept;
        std::map<std::string, int> inBackup;
        for (const char *name : { "eqlog_Bob_tunare.txt", "CHAT_eqlog_Bob_tunare.txt",
                 "OLDLOG_eqlog_Bob_tunare.txt", "OLDBACKUP_eqlog_Bob_tunare.txt" }) {
            for (const std::string &line : splitLines(readLog(name))) {
                kept.insert(line);
                if (std::string(name) == "OLDLOG_eqlog_Bob_tunare.txt")
                    ++inBackup[line];
            }
        }
        for (int n = 1; n <= last; ++n) {
            for (const std::string &line : sessionLines(n)) {
                EXPECT_TRUE(kept.count(line)) << "lost: " << line;
                EXPECT_LE(inBackup[line], 1) << "twice in the backup: " << line;
            }
        }
        for (const auto &entry : std::filesystem::directory_iterator(logs())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "eqlog_Bob_tunare.txt" || name == "eqlog_Bob_tunare.html"
                || name.rfind("CHAT_", 0) == 0 || name.rfind("OLDLOG_", 0) == 0
                || name.rfind("OLDBACKUP_", 0) == 0)
                << "left: " << name;
        }
    }
};

// A first run (no backup or chat file yet) and a later one, each failing at one of its copies,
// syncs, swaps, renames and removals, or killed there; then the game adds a session and a run
// without a fault follows. Whatever the first of them left, the second finishes or undoes it, and
// no line of the game is lost or taken twice into the backup.
TEST_F(ShrinkAcrossRuns, AFailedOrKilledRunNeverLeavesAStateTheNextRunLosesLinesOn)
{
    for (const ProcessMode mode : { ProcessMode::Compatible, ProcessMode::Smallest }) {
        options.mode = mode;
        for (const bool later : { false, true }) {
            // The logs folder before the run: a log of one session, or (later) what a first run
            // left and a second session; made once, then written anew for each case.
            startAgain();
            playSession(1);
            if (later) {
                process();
                playSession(2);
            }
            const auto before = snapshot();
            const auto prepare = [&] {
                startAgain();
                for (const auto &[name, bytes] : before)
                    writeLog(name, bytes);
            };
            const int played = later ? 2 : 1;
            enum class Fault { Failing, Killed, KilledWithoutSwap };
            const char *const faultNames[] = { "failing at", "killed at", "killed without swaps at" };
            // A killed run is finished by the next one the same way in either mode.
            for (const Fault fault : { Fault::Failing, Fault::Killed, Fault::KilledWithoutSwap }) {
                if (fault != Fault::Failing && mode == ProcessMode::Smallest)
                    continue;
                const bool withoutSwap = fault == Fault::KilledWithoutSwap;
                // The steps of a run without a fault.
                prepare();
                std::vector<Step> steps;
                fileSteps = [&steps, withoutSwap](FileStep step, const std::string &path) {
                    steps.push_back({ step, platform::extractFileName(path) });
                    return withoutSwap && step == FileStep::Exchange ? EINVAL : 0;
                };
                process();
                ASSERT_EQ(status.ErrorCount(), 0);
                ASSERT_GT(steps.size(), 10u);

                for (std::size_t at = 1; at <= steps.size(); ++at) {
                    SCOPED_TRACE(std::string(mode == ProcessMode::Compatible ? "compatible" : "smallest")
                        + (later ? ", later run, " : ", first run, ") + faultNames[int(fault)] + " "
                        + stepName(steps[at - 1].step) + " " + steps[at - 1].file + " (step "
                        + std::to_string(at) + ")");
                    prepare();
                    if (fault == Fault::Failing) {
                        std::size_t count = 0;
                        fileSteps
                            = [&count, at](FileStep, const std::string &) { return ++count == at ? EIO : 0; };
                        process();
                        fileSteps = nullptr;
                    } else {
                        processKilledAt(at, withoutSwap);
                    }
                    playSession(played + 1);
                    process();
                    EXPECT_EQ(status.ErrorCount(), 0);
                    EXPECT_TRUE(hasStatusEnding(" lines written"));
                    expectEveryLineKept(played + 1);
                }
            }
        }
    }
}

// A backup that cannot be renewed (read-only) in two runs in a row: the fallback backup takes the log
// each time after what it held, so that the first fallback's lines stay. Without room for both, the
// log is not shrunk and the run says so.
TEST_F(ShrinkAcrossRuns, FallbackBackupNeverLosesTheLinesOfAnEarlierFallback)
{
    const std::string backupError = "ERROR: Unable to copy backup file!";
    options.mode = ProcessMode::Smallest;
    startAgain();
    playSession(1);
    process();
    ASSERT_EQ(status.ErrorCount(), 0);
    ASSERT_EQ(::chmod(inLogs("OLDLOG_eqlog_Bob_tunare.txt").c_str(), 0444), 0);
    std::string fallback;
    for (int n = 2; n <= 3; ++n) {
        SCOPED_TRACE(n);
        playSession(n);
        const std::string log = readLog("eqlog_Bob_tunare.txt");
        process();
        EXPECT_EQ(status.ErrorCount(), 1);
        EXPECT_TRUE(hasStatus(backupError));
        EXPECT_TRUE(hasStatusEnding(" lines written"));
        EXPECT_EQ(readLog("OLDBACKUP_eqlog_Bob_tunare.txt"), fallback + log);
        fallback = readLog("OLDBACKUP_eqlog_Bob_tunare.txt");
    }
    expectEveryLineKept(3);

    playSession(4);
    const auto before = snapshot();
    {
        // The fallback's new version, the old one and the log, does not fit.
        const testing_support::FileSizeLimit limit(rlim_t(fallback.size() + 10));
        process();
    }
    EXPECT_EQ(status.ErrorCount(), 2);
    EXPECT_TRUE(hasStatus(backupError));
    EXPECT_TRUE(hasStatus("ERROR: Unable to copy log file to fallback backup file!"));
    EXPECT_FALSE(hasStatusEnding(" lines written"));
    EXPECT_EQ(snapshot(), before);
    expectEveryLineKept(4);
}

// A journal that cannot be read (or files that are no longer where it says) is never guessed at: every
// run, a read-only one too, says so and stops, and no file of the replacement is touched.
TEST_F(ShrinkAcrossRuns, AReplacementThatCannotBeFinishedStopsEveryRunAndKeepsItsFiles)
{
    for (const ProcessMode mode : { ProcessMode::ReadOnly, ProcessMode::Compatible }) {
        SCOPED_TRACE(int(mode));
        options.mode = mode;
        startAgain();
        playSession(1);
        writeLog(".SHRINK_eqlog_Bob_tunare.txt", "Dravik shrink 1\r\nnot a journal\r\n");
        writeLog("NEWLOG_eqlog_Bob_tunare.txt", "the new log of a run that was killed\r\n");
        writeLog(".KEPT_CHAT_eqlog_Bob_tunare.txt", "a chat file it put aside\r\n");
        const auto before = snapshot();
        const RunOutcome outcome = process();
        EXPECT_TRUE(outcome.stopped);
        EXPECT_TRUE(hasStatus("ERROR: Unable to finish replacing the files of an earlier run!"));
        EXPECT_EQ(status.ErrorCount(), 1);
        EXPECT_EQ(snapshot(), before);
    }
}

} // namespace
} // namespace dravik::testing
