#include "process_run_fixture.h"

#include "common/file_and_shell.h"
#include "platform/files.h"

#include <algorithm>
#include <fcntl.h>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace dravik::testing {
namespace {

// Copies that fail from a file whose name starts with the first text to one whose name starts with
// the second; the rest copy as usual.
std::vector<std::pair<std::string, std::string>> failingCopies;

bool copyUnlessFailing(const std::string &source, const std::string &destination, bool failIfExists)
{
    for (const auto &[from, to] : failingCopies) {
        if (platform::extractFileName(source).rfind(from, 0) == 0
            && platform::extractFileName(destination).rfind(to, 0) == 0)
            return false;
    }
    return kst::FileCopy(source, destination, failIfExists);
}

const std::string OldChat = crlf({ "[Sun Feb 29 08:00:00 2004] Eve tells you, 'old'" });
const std::string OldBackup = crlf({ "[Sun Feb 29 08:00:00 2004] old raw line" });
const std::string NewChat = OldChat + crlf({ "[Mon Mar 01 09:05:41 2004] Ann tells you, 'hello there'" });

struct Case
{
    const char *name;
    std::vector<std::pair<std::string, std::string>> failing;
    bool withBackup;
    std::vector<std::string> errors; // the "ERROR: " lines, in order
    bool stopped;
    bool logReplaced;
    bool chatReplaced;
    bool fallbackWritten;
};

class FailedCopy : public ProcessRunTest
{
protected:
    ~FailedCopy() override { failingCopies.clear(); }
};

TEST_F(FailedCopy, NeverReplacesTheLogChatFileOrBackupWithLess)
{
    const Case cases[] = {
        { "chat file at set-up", { { "CHAT_", "NEWCHAT_" } }, true, { "ERROR: Unable to copy chat file!" },
            true, false, false, false },
        { "backup at set-up", { { "OLDLOG_", "TEMPBACKUP_" } }, true,
            { "ERROR: Unable to copy backup file!" }, true, false, false, false },
        { "log to a first backup at set-up", { { "eqlog_", "TEMPBACKUP_" } }, false,
            { "ERROR: Unable to copy log file to backup file!" }, true, false, false, false },
        { "backup at the end, log kept as fallback", { { "TEMPBACKUP_", "OLDLOG_" } }, true,
            { "ERROR: Unable to copy backup file!" }, false, true, true, true },
        { "backup and fallback at the end", { { "TEMPBACKUP_", "OLDLOG_" }, { "eqlog_", "OLDBACKUP_" } },
            true,
            { "ERROR: Unable to copy backup file!",
                "ERROR: Unable to copy log file to fallback backup file!" },
            false, false, false, false },
        { "chat file at the end", { { "NEWCHAT_", "CHAT_" } }, true, { "ERROR: Unable to copy chat file!" },
            false, false, false, false },
        { "log at the end", { { "NEWLOG_", "eqlog_" } }, true, { "ERROR: Unable to copy new log file!" },
            false, false, true, false },
    };
    const RuleBlockTable blocks = { {
        { "records", &takeNothing },
        { "who", &takeNothing },
        { "rules I", &takeNothing },
        { "rules II", &saveTell },
    } };
    options.mode = ProcessMode::Compatible;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto &entry : std::filesystem::directory_iterator(logs()))
            std::filesystem::remove(entry.path());
        writeLog("eqlog_Bob_tunare.txt", sampleLog());
        writeLog("CHAT_eqlog_Bob_tunare.txt", OldChat);
        if (c.withBackup)
            writeLog("OLDLOG_eqlog_Bob_tunare.txt", OldBackup);
        failingCopies = c.failing;

        const RunOutcome outcome = process(&blocks, nullptr, &copyUnlessFailing);

        std::vector<std::string> errors;
        for (const std::string &line : status.lines()) {
            if (line.rfind("ERROR: ", 0) == 0)
                errors.push_back(line);
        }
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(outcome.stopped, c.stopped);
        EXPECT_EQ(readLog("eqlog_Bob_tunare.txt") != sampleLog(), c.logReplaced);
        EXPECT_EQ(readLog("CHAT_eqlog_Bob_tunare.txt"), c.chatReplaced ? NewChat : OldChat);
        if (c.withBackup) {
            EXPECT_EQ(readLog("OLDLOG_eqlog_Bob_tunare.txt"), OldBackup);
        }
        EXPECT_EQ(inLogsExists("OLDBACKUP_eqlog_Bob_tunare.txt"), c.fallbackWritten);
        if (c.fallbackWritten) {
            EXPECT_EQ(readLog("OLDBACKUP_eqlog_Bob_tunare.txt"), sampleLog());
        }
        EXPECT_FALSE(inLogsExists("NEWLOG_eqlog_Bob_tunare.txt"));
        EXPECT_FALSE(inLogsExists("NEWCHAT_eqlog_Bob_tunare.txt"));
        // Lines are counted as written only where they were put in place.
        EXPECT_EQ(hasStatusEnding(" lines written"), c.logReplaced);
        EXPECT_EQ(hasStatusEnding(" chat lines appended"), c.chatReplaced);
    }
}

const RuleBlockTable TellBlocks = { {
    { "records", &takeNothing },
    { "who", &takeNothing },
    { "rules I", &takeNothing },
    { "rules II", &saveTell },
} };

// The status lines of a run, "ERROR: " and "WARNING: " lines only.
std::vector<std::string> problems(const StatusList &status)
{
    std::vector<std::string> lines;
    for (const std::string &line : status.lines()) {
        if (line.rfind("ERROR: ", 0) == 0 || line.rfind("WARNING: ", 0) == 0)
            lines.push_back(line);
    }
    return lines;
}

class RunFileNames : public FailedCopy
{
protected:
    void startAgain()
    {
        for (const auto &entry : std::filesystem::directory_iterator(logs()))
            std::filesystem::remove(entry.path());
        std::filesystem::remove(m_game.folder() + "unknown.txt");
        std::filesystem::remove(m_program.folder() + "bin/Dravik.ini");
        failingCopies.clear();
        writeLog("eqlog_Bob_tunare.txt", sampleLog());
        writeLog("CHAT_eqlog_Bob_tunare.txt", OldChat);
        writeLog("OLDLOG_eqlog_Bob_tunare.txt", OldBackup);
    }
    // The regular files of the logs folder with their bytes, but for one name.
    std::map<std::string, std::string> snapshotWithout(const std::string &path) const
    {
        std::map<std::string, std::string> files;
        for (const auto &entry : std::filesystem::directory_iterator(logs())) {
            if (entry.path().string() != path && entry.is_regular_file())
                files[entry.path().filename().string()] = testing_support::readFile(entry.path().string());
        }
        return files;
    }
};

TEST_F(RunFileNames, FifoAtAnInputNameEndsTheRunWithoutWaiting)
{
    struct InputCase
    {
        const char *name;
        ProcessMode mode;
        std::string path;
        // The line the run lists for it; empty: the run goes as when nothing is at the name.
        std::string error;
    };
    const InputCase cases[] = {
        { "log, read only", ProcessMode::ReadOnly, logPath(), "ERROR: Unable to read log file!" },
        { "log, shrink mode", ProcessMode::Compatible, logPath(), "ERROR: Unable to read log file!" },
        { "chat file", ProcessMode::Compatible, inLogs("CHAT_eqlog_Bob_tunare.txt"),
            "ERROR: Unable to copy chat file!" },
        { "backup", ProcessMode::Compatible, inLogs("OLDLOG_eqlog_Bob_tunare.txt"),
            "ERROR: Unable to copy backup file!" },
        { "guild roster", ProcessMode::ReadOnly, m_game.folder() + "unknown.txt", "" },
        { "Dravik.ini", ProcessMode::ReadOnly, m_program.folder() + "bin/Dravik.ini", "" },
    };
    for (const InputCase &c : cases) {
        SCOPED_TRACE(c.name);
        options.mode = c.mode;
        startAgain();
        std::filesystem::remove(c.path);
        process(&TellBlocks);
        const std::vector<std::string> withNothing = problems(status);

        startAgain();
        std::filesystem::remove(c.path);
        ASSERT_EQ(::mkfifo(c.path.c_str(), 0600), 0);
        const auto before = snapshotWithout(c.path);
        RunOutcome outcome;
        {
            testing_support::FifoWatch watch(c.path);
            outcome = process(&TellBlocks);
            EXPECT_FALSE(watch.rescued()) << "the run waited on the FIFO";
        }
        if (c.error.empty()) {
            EXPECT_EQ(problems(status), withNothing);
            continue;
        }
        EXPECT_TRUE(outcome.stopped);
        EXPECT_EQ(status.ErrorCount(), 1);
        EXPECT_TRUE(hasStatus(c.error));
        EXPECT_FALSE(hasStatusEnding(" lines written"));
        EXPECT_EQ(snapshotWithout(c.path), before);
        struct stat info;
        ASSERT_EQ(::lstat(c.path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
    }
}

TEST_F(RunFileNames, RefusedWorkingFileEndsTheRunWithoutWordOfTheRoster)
{
    options.mode = ProcessMode::Compatible;
    startAgain();
    const std::string folder = inLogs("NEWLOG_eqlog_Bob_tunare.txt");
    std::filesystem::create_directory(folder);
    const auto before = snapshotWithout(folder);
    const RunOutcome outcome = process(&TellBlocks);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(problems(status), (std::vector<std::string> { "ERROR: Unable to write to log file!" }));
    EXPECT_EQ(snapshotWithout(folder), before);

    // A log that cannot be read still ends with the steps before it: the roster is looked for.
    options.mode = ProcessMode::ReadOnly;
    std::filesystem::remove(logPath());
    process(&TellBlocks);
    EXPECT_TRUE(hasStatusEnding("unknown.txt not found! Dump guild list in game to log guild info."));
}

TEST_F(RunFileNames, LinkOrFifoAtAnOutputNameIsReplacedNeverWrittenThrough)
{
    enum class Planted { LinkToOutside, DanglingLink, Fifo };
    struct OutputCase
    {
        const char *name;
        std::string file;
        // Copies that fail, so that the file is written at all.
        std::vector<std::pair<std::string, std::string>> failing;
        std::vector<std::string> errors;
    };
    const OutputCase cases[] = {
        { "new log", "NEWLOG_eqlog_Bob_tunare.txt", {}, {} },
        { "new chat file", "NEWCHAT_eqlog_Bob_tunare.txt", {}, {} },
        { "working backup", "TEMPBACKUP_eqlog_Bob_tunare.txt", {}, {} },
        { "fallback backup", "OLDBACKUP_eqlog_Bob_tunare.txt", { { "TEMPBACKUP_", "OLDLOG_" } },
            { "ERROR: Unable to copy backup file!" } },
        { "report", "eqlog_Bob_tunare.html", {}, {} },
    };
    testing_support::TempFolder away;
    const std::string outside = away.file("outside.txt");
    options.mode = ProcessMode::Compatible;
    options.xReports = true;
    for (const OutputCase &c : cases) {
        for (const Planted planted : { Planted::LinkToOutside, Planted::DanglingLink, Planted::Fifo }) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(int(planted)));
            startAgain();
            failingCopies = c.failing;
            const std::string path = inLogs(c.file);
            process(&TellBlocks, nullptr, &copyUnlessFailing);
            const std::vector<std::string> withNothing = problems(status);
            std::vector<std::string> errors;
            std::copy_if(withNothing.begin(), withNothing.end(), std::back_inserter(errors),
                [](const std::string &line) { return line.rfind("ERROR: ", 0) == 0; });
            EXPECT_EQ(errors, c.errors);

            startAgain();
            failingCopies = c.failing;
            std::filesystem::remove(outside);
            if (planted == Planted::Fifo) {
                ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            } else {
                if (planted == Planted::LinkToOutside)
                    testing_support::writeFile(outside, "outside\r\n");
                std::filesystem::create_symlink(outside, path);
            }
            RunOutcome outcome;
            {
                testing_support::FifoWatch watch(path);
                outcome = process(&TellBlocks, nullptr, &copyUnlessFailing);
                EXPECT_FALSE(watch.rescued()) << "the run waited on the FIFO";
            }
            // The report's name may hold only a file or a link: a FIFO there is no place for it.
            const bool reportRefused = c.file == "eqlog_Bob_tunare.html" && planted == Planted::Fifo;
            if (reportRefused) {
                EXPECT_TRUE(hasStatus("WARNING: Unable to generate log report!"));
                EXPECT_EQ(problems(status).size(), withNothing.size() + 1);
            } else {
                EXPECT_EQ(problems(status), withNothing);
            }
            EXPECT_FALSE(outcome.stopped);
            EXPECT_EQ(readLog("CHAT_eqlog_Bob_tunare.txt"), NewChat);
            EXPECT_NE(readLog("eqlog_Bob_tunare.txt"), sampleLog()); // the new log took its place
            EXPECT_EQ(std::filesystem::exists(outside), planted == Planted::LinkToOutside);
            if (planted == Planted::LinkToOutside) {
                EXPECT_EQ(testing_support::readFile(outside), "outside\r\n");
            }
            if (c.file == "eqlog_Bob_tunare.html" && !reportRefused) {
                EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
                EXPECT_NE(readLog(c.file).find("</html>"), std::string::npos);
            }
            if (c.file == "OLDBACKUP_eqlog_Bob_tunare.txt") {
                EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
                EXPECT_EQ(readLog(c.file), sampleLog());
            }
        }
    }
}

TEST_F(RunFileNames, LogThatChangedAfterItWasReadIsLeftAsItIs)
{
    enum class Change { None, NoneWithoutLastLineEnd, Renamed, Appended, Truncated };
    const std::string gameLine = "[Mon Mar 01 09:07:00 2004] Ann tells you, 'written by the game'\r\n";
    options.mode = ProcessMode::Compatible;
    for (const unsigned threadCount : { 1u, 8u }) {
        for (const Change change : { Change::None, Change::NoneWithoutLastLineEnd, Change::Renamed,
                 Change::Appended, Change::Truncated }) {
            SCOPED_TRACE(std::to_string(threadCount) + " threads, change " + std::to_string(int(change)));
            threads = threadCount;
            startAgain();
            if (change == Change::NoneWithoutLastLineEnd) {
                const std::string log = sampleLog();
                writeLog("eqlog_Bob_tunare.txt", log.substr(0, log.size() - 2));
            }
            std::string left; // the log as the change left it
            ProcessRun run(options, facts, tables, status, host);
            run.setRuleBlocks(TellBlocks);
            run.setBeforeReplace([&] {
                switch (change) {
                case Change::None:
                case Change::NoneWithoutLastLineEnd:
                    return;
                case Change::Renamed:
                    left = gameLine + gameLine;
                    writeLog("eqlog_Bob_tunare.txt.new", left);
                    std::filesystem::rename(inLogs("eqlog_Bob_tunare.txt.new"), logPath());
                    return;
                case Change::Appended: {
                    left = sampleLog() + gameLine;
                    const int fd = ::open(logPath().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
                    ASSERT_GE(fd, 0);
                    ASSERT_EQ(::write(fd, gameLine.data(), gameLine.size()), ssize_t(gameLine.size()));
                    ::close(fd);
                    return;
                }
                case Change::Truncated:
                    std::filesystem::resize_file(logPath(), 0);
                    return;
                }
            });
            const RunOutcome outcome = run.ProcessLog(input());

            EXPECT_FALSE(outcome.stopped);
            if (change == Change::None || change == Change::NoneWithoutLastLineEnd) {
                EXPECT_EQ(status.ErrorCount(), 0);
                EXPECT_EQ(readLog("CHAT_eqlog_Bob_tunare.txt"), NewChat);
                EXPECT_TRUE(hasStatusEnding(" lines written"));
                continue;
            }
            EXPECT_TRUE(hasStatus("ERROR: Log file changed while it was processed; it was not replaced!"));
            EXPECT_EQ(status.ErrorCount(), 1);
            EXPECT_EQ(readLog("eqlog_Bob_tunare.txt"), left);
            // Nothing of this run was put in place: the next run reads the log whole again.
            EXPECT_EQ(readLog("CHAT_eqlog_Bob_tunare.txt"), OldChat);
            EXPECT_EQ(readLog("OLDLOG_eqlog_Bob_tunare.txt"), OldBackup);
            EXPECT_FALSE(inLogsExists("NEWLOG_eqlog_Bob_tunare.txt"));
            EXPECT_FALSE(inLogsExists("NEWCHAT_eqlog_Bob_tunare.txt"));
            EXPECT_FALSE(inLogsExists("TEMPBACKUP_eqlog_Bob_tunare.txt"));
            EXPECT_FALSE(hasStatusEnding(" lines written"));
            EXPECT_FALSE(hasStatusEnding(" chat lines appended"));
        }
    }
}

// The game appends to the file it has open while the new log is copied into place: what it added
// goes into the new log after the copy.
TEST_F(RunFileNames, LinesAddedWhileTheNewLogIsCopiedAreCarriedOver)
{
    static std::string added;
    added = "[Mon Mar 01 09:07:00 2004] Ann tells you, 'written by the game'\r\n";
    static std::string logFile;
    logFile = logPath();
    options.mode = ProcessMode::Compatible;
    for (const unsigned threadCount : { 1u, 8u }) {
        SCOPED_TRACE(std::to_string(threadCount) + " threads");
        threads = threadCount;
        startAgain();
        const auto appendingCopy
            = [](const std::string &source, const std::string &destination, bool failIfExists) {
                  if (destination == logFile) {
                      const int fd = ::open(logFile.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
                      if (fd < 0 || ::write(fd, added.data(), added.size()) != ssize_t(added.size()))
                          return false;
                      ::close(fd);
                  }
                  return kst::FileCopy(source, destination, failIfExists);
              };
        process(&TellBlocks, nullptr, appendingCopy);

        EXPECT_EQ(status.ErrorCount(), 0);
        const std::string log = readLog("eqlog_Bob_tunare.txt");
        EXPECT_NE(log, sampleLog() + added); // the new log took its place
        ASSERT_GE(log.size(), added.size());
        EXPECT_EQ(log.substr(log.size() - added.size()), added);
        EXPECT_EQ(readLog("CHAT_eqlog_Bob_tunare.txt"), NewChat);
    }
}

} // namespace
} // namespace dravik::testing
