/*
 * Tests how a log-processing run copies, swaps and replaces the log, chat file, backup and report.
 * They cover failed file steps, FIFOs and links planted at file names, a read-only log, and
 * changes the game makes to the log while a run is under way. A file step hook is called at each
 * file step with its kind and path. Returning a nonzero errno fails that step; several hooks here
 * return 0 and only use the call as a moment to act on the log. Each case empties the logs folder,
 * writes the log, chat file and usually a backup, runs with a rule block table whose last block
 * saves tells, then reads back the status lines and the folder. Expectations come from fixed error
 * lines, from a baseline run with nothing planted, or from a snapshot taken before the run.
 */
#include "process_run_fixture.h"

#include "platform/files.h"
#include "platform/posix_io.h"

#include <algorithm>
#include <fcntl.h>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace dravik::testing {
namespace {

// The chat file as each case starts, and the backup's bytes, kept apart so tests can check that
// neither was touched.
const std::string OldChat = crlf({ "[Sun Feb 29 08:00:00 2004] Eve tells you, 'old'" });
const std::string OldBackup = crlf({ "[Sun Feb 29 08:00:00 2004] old raw line" });
// What a run that puts its files in place leaves in the chat file: the old line with exactly one
// tell appended after it.
const std::string NewChat = OldChat + crlf({ "[Mon Mar 01 09:05:41 2004] Ann tells you, 'hello there'" });

// Fails the steps of one kind on the files whose names start with a text, with an error; once: only
// the first such step.
struct FailingStep
{
    // The kind of file step to fail.
    FileStep step;
    // A prefix of the file name only, not the folder; an empty prefix matches every file, since
    // rfind of an empty text at 0 returns 0.
    std::string file;
    // The errno the step reports as its failure.
    int error = EIO;
    // With once set, only the first matching step fails; later ones fall through to the next
    // entries and then succeed.
    bool once = false;
};

// The hook's operator() is const, so which once-entries have fired lives behind a shared pointer;
// copies of the hook share that record instead of each starting afresh.
FileStepHook failingSteps(std::vector<FailingStep> steps)
{
    auto failed = std::make_shared<std::vector<bool>>(steps.size());
    return [steps = std::move(steps), failed](FileStep step, const std::string &path) {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const FailingStep &failing = steps[i];
            // Entries are tried in order and the first match wins, e.g. "OLDLOG_" matches the
            // backup's name but not the log's; a spent once-entry is skipped.
            if (failing.step == step && platform::extractFileName(path).rfind(failing.file, 0) == 0
                && !(failing.once && (*failed)[i])) {
                (*failed)[i] = true;
                // The flag is set for every entry that fires, but it is only read for
                // once-entries.
                return failing.error;
            }
        }
        // 0 lets the step go ahead untouched.
        return 0;
    };
}

// The error lines the cases expect, compared as whole lines in the order the run lists them.
const std::string BackupError = "ERROR: Unable to copy backup file!";
const std::string FallbackError = "ERROR: Unable to copy log file to fallback backup file!";
const std::string ChatError = "ERROR: Unable to copy chat file!";
const std::string NewLogError = "ERROR: Unable to copy new log file!";

// One failure scenario and what the folder and status must look like after it.
struct Case
{
    const char *name;
    std::vector<FailingStep> failing;
    // Whether an OLDLOG_ backup exists before the run; without it the run makes a first backup
    // from the log.
    bool withBackup;
    // Compared with every status line starting "ERROR: ", in order.
    std::vector<std::string> errors; // the "ERROR: " lines, in order
    // Expected value of the run outcome's stopped flag.
    bool stopped;
    bool replaced; // the log and the chat file took their new versions
    // The OLDBACKUP_ file was left holding the log as it was before the run.
    bool fallbackWritten;
};

// Gives the failed-copy cases their own fixture name; RunFileNames builds on it.
class FailedCopy : public ProcessRunTest
{
};

// Either every file takes its new version or none does. A partly replaced set would leave the chat
// file and log out of step.
TEST_F(FailedCopy, NeverReplacesTheLogChatFileOrBackupWithLessAndReplacesAllOrNothing)
{
    // The two TEMPBACKUP_ Sync cases differ only in once: failing the first such sync still leaves
    // the fallback written, failing every one loses the fallback too. The EINVAL case fails every
    // file's Exchange, yet the run is expected to succeed with no error.
    const Case cases[] = {
        { "chat file at set-up", { { FileStep::Copy, "NEWCHAT_" } }, true, { ChatError }, true, false,
            false },
        { "backup at set-up", { { FileStep::Copy, "TEMPBACKUP_" } }, true, { BackupError }, true, false,
            false },
        { "log to a first backup at set-up", { { FileStep::Copy, "TEMPBACKUP_" } }, false,
            { "ERROR: Unable to copy log file to backup file!" }, true, false, false },
        { "new backup on the disk, log kept as fallback", { { FileStep::Sync, "TEMPBACKUP_", EIO, true } },
            true, { BackupError }, false, true, true },
        { "backup swapped in, log kept as fallback", { { FileStep::Exchange, "OLDLOG_" } }, true,
            { BackupError }, false, true, true },
        { "first backup put in place, log kept as fallback", { { FileStep::Rename, "OLDLOG_" } }, false,
            { BackupError }, false, true, true },
        { "backup and fallback put in place",
            { { FileStep::Exchange, "OLDLOG_" }, { FileStep::Rename, "OLDBACKUP_" } }, true,
            { BackupError, FallbackError }, false, false, false },
        { "backup and fallback on the disk", { { FileStep::Sync, "TEMPBACKUP_" } }, true,
            { BackupError, FallbackError }, false, false, false },
        { "new chat file on the disk", { { FileStep::Sync, "NEWCHAT_" } }, true, { ChatError }, false, false,
            false },
        { "chat file swapped in", { { FileStep::Exchange, "CHAT_" } }, true, { ChatError }, false, false,
            false },
        { "new log on the disk", { { FileStep::Sync, "NEWLOG_" } }, true, { NewLogError }, false, false,
            false },
        { "journal", { { FileStep::Rename, ".SHRINK_" } }, true, { NewLogError }, false, false, false },
        { "log swapped in", { { FileStep::Exchange, "eqlog_" } }, true, { NewLogError }, false, false,
            false },
        { "log on the disk with its carried tail", { { FileStep::Sync, "eqlog_" } }, true,
            { "ERROR: Unable to copy the lines added to the log while it was replaced!" }, false, false,
            false },
        // The file is renamed aside and the new version into its place instead.
        { "file system that cannot swap", { { FileStep::Exchange, "", EINVAL } }, true, {}, false, true,
            false },
    };
    // Only the rules II block saves tells; the others take nothing, so the chat file gains just
    // the one tell in NewChat.
    const RuleBlockTable blocks = { {
        { "records", &takeNothing },
        { "who", &takeNothing },
        { "rules I", &takeNothing },
        { "rules II", &saveTell },
    } };
    // Compatible is the mode in which the log is rewritten and replaced, which the file steps
    // under test belong to.
    options.mode = ProcessMode::Compatible;
    // The cases run one after another on the same folder, so each one resets it first.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Leftovers of an earlier case, such as a backup or a working file, would break the exact
        // folder listing checked below.
        for (const auto &entry : std::filesystem::directory_iterator(logs()))
            std::filesystem::remove(entry.path());
        // A backup is written only when the case asks for one, so first-backup cases start without
        // it.
        writeLog("eqlog_Bob_tunare.txt", sampleLog());
        writeLog("CHAT_eqlog_Bob_tunare.txt", OldChat);
        if (c.withBackup)
            writeLog("OLDLOG_eqlog_Bob_tunare.txt", OldBackup);
        // A report from before, so its replacement on success can be told from a report left
        // alone.
        writeLog("eqlog_Bob_tunare.html", "earlier report");
        // Set before process so the hook sees every step of this run only.
        fileSteps = failingSteps(c.failing);

        // Runs with the local table; the outcome's stopped flag and the status lines are checked
        // below.
        const RunOutcome outcome = process(&blocks);

        // Warnings are left out here; only the error lines are compared.
        std::vector<std::string> errors;
        for (const std::string &line : status.lines()) {
            if (line.rfind("ERROR: ", 0) == 0)
                errors.push_back(line);
        }
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(outcome.stopped, c.stopped);
        // Replacement is judged by the log no longer matching the sample, since the rewritten
        // log's exact bytes are not fixed here.
        EXPECT_EQ(readLog("eqlog_Bob_tunare.txt") != sampleLog(), c.replaced);
        // The chat file is all or nothing: NewChat when the run's files took their place, else
        // OldChat byte for byte.
        EXPECT_EQ(readLog("CHAT_eqlog_Bob_tunare.txt"), c.replaced ? NewChat : OldChat);
        // The backup holds what it held, or (a first one) the log as it was, or is not there.
        std::vector<std::string> names
            = { "CHAT_eqlog_Bob_tunare.txt", "eqlog_Bob_tunare.txt", "eqlog_Bob_tunare.html" };
        // The report takes its place only when the run succeeded.
        EXPECT_EQ(readLog("eqlog_Bob_tunare.html") != "earlier report", c.replaced);
        // An existing backup keeps its bytes in every case, failed or not.
        if (c.withBackup) {
            EXPECT_EQ(readLog("OLDLOG_eqlog_Bob_tunare.txt"), OldBackup);
        } else if (c.replaced && !c.fallbackWritten) {
            // That first backup must hold the log's bytes from before the run, the sample log.
            EXPECT_EQ(readLog("OLDLOG_eqlog_Bob_tunare.txt"), sampleLog());
        }
        // The expected listing gains the backup only where one is known to exist.
        if (c.withBackup || (c.replaced && !c.fallbackWritten))
            names.push_back("OLDLOG_eqlog_Bob_tunare.txt");
        // The fallback backup holds the log from before the run.
        if (c.fallbackWritten) {
            // Its bytes must match the sample log exactly.
            EXPECT_EQ(readLog("OLDBACKUP_eqlog_Bob_tunare.txt"), sampleLog());
            // It is also added to the expected listing.
            names.push_back("OLDBACKUP_eqlog_Bob_tunare.txt");
        }
        // No working file, kept version or journal stays behind.
        std::vector<std::string> left;
        // Every entry left in the folder is listed, so a stray NEWLOG_, TEMPBACKUP_ or .SHRINK_
        // file fails the comparison.
        for (const auto &entry : std::filesystem::directory_iterator(logs()))
            left.push_back(entry.path().filename().string());
        // Both lists are sorted because directory order is unspecified.
        std::sort(left.begin(), left.end());
        std::sort(names.begin(), names.end());
        // The folder must hold exactly the expected files, no more and no fewer.
        EXPECT_EQ(left, names);
        // Lines are counted as written only where they were put in place.
        EXPECT_EQ(hasStatusEnding(" lines written"), c.replaced);
        EXPECT_EQ(hasStatusEnding(" chat lines appended"), c.replaced);
    }
}

// The same blocks as the table in the test above, shared by the RunFileNames tests.
const RuleBlockTable TellBlocks = { {
    { "records", &takeNothing },
    { "who", &takeNothing },
    { "rules I", &takeNothing },
    { "rules II", &saveTell },
} };

// The status lines of a run, "ERROR: " and "WARNING: " lines only.
std::vector<std::string> problems(const StatusList &status)
{
    // Keeps the status lines in the order the run listed them.
    std::vector<std::string> lines;
    for (const std::string &line : status.lines()) {
        // Prefix tests, so only lines that start with "ERROR: " or "WARNING: " are kept.
        if (line.rfind("ERROR: ", 0) == 0 || line.rfind("WARNING: ", 0) == 0)
            lines.push_back(line);
    }
    // Returned as a list for comparison against a baseline run or a fixed list.
    return lines;
}

// Adds a reset that also clears the names outside the logs folder that tests plant FIFOs at, plus
// folder snapshots.
class RunFileNames : public FailedCopy
{
protected:
    // Puts back the log, chat file and backup, removes anything planted and drops any step hook,
    // so a baseline run and a planted run start alike.
    void startAgain()
    {
        // Empties the logs folder so nothing planted by the previous case stays behind.
        for (const auto &entry : std::filesystem::directory_iterator(logs()))
            std::filesystem::remove(entry.path());
        // The roster and the ini file are inputs outside the logs folder that the FIFO cases plant
        // at, so they are removed here as well.
        std::filesystem::remove(m_game.folder() + "unknown.txt");
        // The ini file under the program folder's bin directory is cleared the same way.
        std::filesystem::remove(m_program.folder() + "bin/Dravik.ini");
        // No hook from an earlier case carries over.
        fileSteps = nullptr;
        // Fresh copies of the three inputs every run starts from.
        writeLog("eqlog_Bob_tunare.txt", sampleLog());
        writeLog("CHAT_eqlog_Bob_tunare.txt", OldChat);
        // The backup is always present after a reset, unlike in the FailedCopy cases.
        writeLog("OLDLOG_eqlog_Bob_tunare.txt", OldBackup);
    }
    // The regular files of the logs folder with their bytes, but for one name.
    std::map<std::string, std::string> snapshotWithout(const std::string &path) const
    {
        // Keyed by file name, so two snapshots compare equal only if the same files hold the same
        // bytes.
        std::map<std::string, std::string> files;
        for (const auto &entry : std::filesystem::directory_iterator(logs())) {
            // The excluded path may be a FIFO or a folder; reading it could block or fail, so it
            // and every non-regular entry are skipped.
            if (entry.path().string() != path && entry.is_regular_file())
                files[entry.path().filename().string()] = testing_support::readFile(entry.path().string());
        }
        // The map of regular files and their bytes, without the excluded name.
        return files;
    }
};

// Each input name gets a FIFO in place of its file. A read of it would block forever with no
// writer.
TEST_F(RunFileNames, FifoAtAnInputNameEndsTheRunWithoutWaiting)
{
    // One input name to plant a FIFO at, the mode to run in, and what the run should report.
    struct InputCase
    {
        // The label shown in the trace for this case.
        const char *name;
        // The processing mode this case runs in.
        ProcessMode mode;
        // The full path where the FIFO is planted.
        std::string path;
        // The line the run lists for it; empty: the run goes as when nothing is at the name.
        std::string error;
    };
    // The roster and the ini file have no error line: the run must treat a FIFO there exactly as a
    // missing file.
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
    // Each case runs twice: once with nothing at the name, then with a FIFO there.
    for (const InputCase &c : cases) {
        // Labels failures with the case's name.
        SCOPED_TRACE(c.name);
        // The mode is set before both runs of the case.
        options.mode = c.mode;
        // First run: nothing at the name.
        startAgain();
        // The baseline is taken with the name absent, not holding its usual file.
        std::filesystem::remove(c.path);
        // Runs with the tell blocks; only the status lines are kept.
        process(&TellBlocks);
        // The problems of the baseline run, for the cases that expect no error of their own.
        const std::vector<std::string> withNothing = problems(status);

        // Second run: the same start, then a FIFO in place of the file.
        startAgain();
        std::filesystem::remove(c.path);
        // Mode 0600 with no writer, so an open for reading would block.
        ASSERT_EQ(::mkfifo(c.path.c_str(), 0600), 0);
        // Taken before the run, so the check after it shows the run wrote nothing.
        const auto before = snapshotWithout(c.path);
        // Declared outside the block so the outcome outlives the watch.
        RunOutcome outcome;
        {
            // Scoped so the watch ends before the checks; rescued() reports that the run waited on
            // the FIFO, as the failure message says.
            testing_support::FifoWatch watch(c.path);
            // The run itself, with the FIFO in place.
            outcome = process(&TellBlocks);
            // The run must not have been held waiting on the FIFO.
            EXPECT_FALSE(watch.rescued()) << "the run waited on the FIFO";
        }
        // An empty error means the run must look just like the baseline run.
        if (c.error.empty()) {
            EXPECT_EQ(problems(status), withNothing);
            // Nothing else is checked for these cases.
            continue;
        }
        // Otherwise the run stops with exactly that one error.
        EXPECT_TRUE(outcome.stopped);
        // Exactly one error is listed.
        EXPECT_EQ(status.ErrorCount(), 1);
        // It is the case's own error line.
        EXPECT_TRUE(hasStatus(c.error));
        // No lines are reported as written.
        EXPECT_FALSE(hasStatusEnding(" lines written"));
        // The other files keep their bytes.
        EXPECT_EQ(snapshotWithout(c.path), before);
        // lstat looks at the name itself, not through it.
        struct stat info;
        // The FIFO's entry must still exist after the run.
        ASSERT_EQ(::lstat(c.path.c_str(), &info), 0);
        // It is still a FIFO, so the run neither removed nor replaced it.
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
    }
}

// A folder where the working log would be written makes that write fail; the run stops before the
// roster step, so no roster message appears.
TEST_F(RunFileNames, RefusedWorkingFileEndsTheRunWithoutWordOfTheRoster)
{
    // Compatible mode, so the run writes the working log.
    options.mode = ProcessMode::Compatible;
    // Fresh inputs before the folder is planted.
    startAgain();
    // The working log's name in the logs folder.
    const std::string folder = inLogs("NEWLOG_eqlog_Bob_tunare.txt");
    // A folder at that name refuses the file the run would create.
    std::filesystem::create_directory(folder);
    // The snapshot skips the planted folder itself.
    const auto before = snapshotWithout(folder);
    // The run must stop at the write.
    const RunOutcome outcome = process(&TellBlocks);
    // Stopped is expected to be set.
    EXPECT_TRUE(outcome.stopped);
    // The only problem listed is the write error, with no warning about the roster.
    EXPECT_EQ(problems(status), (std::vector<std::string> { "ERROR: Unable to write to log file!" }));
    // Nothing else in the folder changed.
    EXPECT_EQ(snapshotWithout(folder), before);

    // A log that cannot be read still ends with the steps before it: the roster is looked for.
    options.mode = ProcessMode::ReadOnly;
    // With the log gone the read fails, which is what the roster check below follows.
    std::filesystem::remove(logPath());
    // A second run, now in read-only mode.
    process(&TellBlocks);
    // The roster message shows that the run went on to the roster step.
    EXPECT_TRUE(hasStatusEnding("unknown.txt not found! Dump guild list in game to log guild info."));
}

// A log the run may not write is refused up front: no line is read and the folder stays byte for
// byte as it was.
TEST_F(RunFileNames, ReadOnlyLogIsRefusedBeforeAnythingIsWritten)
{
    // Compatible mode, in which the log would be rewritten.
    options.mode = ProcessMode::Compatible;
    // Fresh inputs before the log is made read only.
    startAgain();
    // An old report, so any change to it would show in the snapshot.
    writeLog("eqlog_Bob_tunare.html", "earlier report");
    // 0444 takes away write permission for everyone.
    ASSERT_EQ(::chmod(logPath().c_str(), 0444), 0);
    // The snapshot taken before the run.
    const auto before = snapshot();
    // The run must refuse the log.
    const RunOutcome outcome = process(&TellBlocks);
    // The run stops.
    EXPECT_TRUE(outcome.stopped);
    // The only problem is the write error.
    EXPECT_EQ(problems(status), (std::vector<std::string> { "ERROR: Unable to write to log file!" }));
    // linesRead of 0 shows the refusal came before reading.
    EXPECT_EQ(linesRead, 0);
    // Nothing in the folder changed.
    EXPECT_EQ(snapshot(), before);
}

// Each output name gets a link to a file outside the folder, a dangling link, or a FIFO. The run
// must put its own regular file at the name and never write through to the target.
TEST_F(RunFileNames, LinkOrFifoAtAnOutputNameIsReplacedNeverWrittenThrough)
{
    // The three kinds of entry planted at an output name.
    enum class Planted { LinkToOutside, DanglingLink, Fifo };
    // One output name, the steps to fail so it gets written, and the errors that failing causes.
    struct OutputCase
    {
        // Label for the trace.
        const char *name;
        // The output file's name in the logs folder.
        std::string file;
        // Steps that fail, so that the file is written at all.
        std::vector<FailingStep> failing;
        // The error lines that failing causes, expected in both runs.
        std::vector<std::string> errors;
    };
    // The fallback backup is only written when a step fails, so that case fails the backup's
    // Exchange and expects its error in both runs.
    const OutputCase cases[] = {
        { "new log", "NEWLOG_eqlog_Bob_tunare.txt", {}, {} },
        { "new chat file", "NEWCHAT_eqlog_Bob_tunare.txt", {}, {} },
        { "working backup", "TEMPBACKUP_eqlog_Bob_tunare.txt", {}, {} },
        { "fallback backup", "OLDBACKUP_eqlog_Bob_tunare.txt", { { FileStep::Exchange, "OLDLOG_" } },
            { "ERROR: Unable to copy backup file!" } },
        { "report", "eqlog_Bob_tunare.html", {}, {} },
    };
    // The link target lives in a separate temporary folder, so a write through the link would show
    // outside the logs folder.
    testing_support::TempFolder away;
    // The path the links point at.
    const std::string outside = away.file("outside.txt");
    // Compatible mode, so every output name is written.
    options.mode = ProcessMode::Compatible;
    // xReports is set, and the report case expects an html file at its name.
    options.xReports = true;
    // Every output name is tried with every planted kind.
    for (const OutputCase &c : cases) {
        // Three planted kinds per output name.
        for (const Planted planted : { Planted::LinkToOutside, Planted::DanglingLink, Planted::Fifo }) {
            // The trace shows the case and the planted kind as its enum number.
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(int(planted)));
            // Baseline run with nothing planted, under the same failing steps.
            startAgain();
            // Each run needs its own hook, since once-flags are kept inside it.
            fileSteps = failingSteps(c.failing);
            // Where the planted entry goes.
            const std::string path = inLogs(c.file);
            // The baseline run.
            process(&TellBlocks);
            // Its problems, for comparison with the planted run.
            const std::vector<std::string> withNothing = problems(status);
            // The error lines alone, to check against the case's errors.
            std::vector<std::string> errors;
            // Keeps only the lines that start with "ERROR: ".
            std::copy_if(withNothing.begin(), withNothing.end(), std::back_inserter(errors),
                [](const std::string &line) { return line.rfind("ERROR: ", 0) == 0; });
            // The baseline must show exactly the errors the failing steps cause.
            EXPECT_EQ(errors, c.errors);

            // Second run: the same start, with something planted at the output name.
            startAgain();
            // A fresh hook for the planted run.
            fileSteps = failingSteps(c.failing);
            // Removed for every kind, so a dangling link's target surely does not exist.
            std::filesystem::remove(outside);
            // A FIFO for the third kind.
            if (planted == Planted::Fifo) {
                // Created with mode 0600.
                ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            } else {
                // Only this kind gets a target file, holding a known text.
                if (planted == Planted::LinkToOutside)
                    testing_support::writeFile(outside, "outside\r\n");
                // The link at the output name points to the outside path.
                std::filesystem::create_symlink(outside, path);
            }
            // Declared outside the block so the outcome outlives the watch.
            RunOutcome outcome;
            {
                // The watch covers the run, so a wait on a FIFO shows up.
                testing_support::FifoWatch watch(path);
                // The planted run.
                outcome = process(&TellBlocks);
                // The run must not have waited on the FIFO.
                EXPECT_FALSE(watch.rescued()) << "the run waited on the FIFO";
            }
            // The report's name may hold only a file or a link: a FIFO there is no place for it.
            const bool reportRefused = c.file == "eqlog_Bob_tunare.html" && planted == Planted::Fifo;
            // The refused report adds its warning on top of the baseline's problems.
            if (reportRefused) {
                // The report warning is listed.
                EXPECT_TRUE(hasStatus("WARNING: Unable to generate log report!"));
                // One more problem than the baseline.
                EXPECT_EQ(problems(status).size(), withNothing.size() + 1);
            } else {
                // Otherwise the planted entry changes nothing in the listed problems.
                EXPECT_EQ(problems(status), withNothing);
            }
            // The run completes in every planted case.
            EXPECT_FALSE(outcome.stopped);
            // The chat file gains the tell.
            EXPECT_EQ(readLog("CHAT_eqlog_Bob_tunare.txt"), NewChat);
            EXPECT_NE(readLog("eqlog_Bob_tunare.txt"), sampleLog()); // the new log took its place
            // The outside file stays only if it existed before; a dangling link's target is never
            // created.
            EXPECT_EQ(std::filesystem::exists(outside), planted == Planted::LinkToOutside);
            if (planted == Planted::LinkToOutside) {
                // The outside file's bytes are unchanged.
                EXPECT_EQ(testing_support::readFile(outside), "outside\r\n");
            }
            // Unless refused, the report's name ends up a regular file, not a link, holding the
            // whole html report.
            if (c.file == "eqlog_Bob_tunare.html" && !reportRefused) {
                // symlink_status looks at the name itself.
                EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
                // The report holds its closing tag.
                EXPECT_NE(readLog(c.file).find("</html>"), std::string::npos);
            }
            // The fallback backup replaces the planted entry with a regular file holding the log
            // as it was.
            if (c.file == "OLDBACKUP_eqlog_Bob_tunare.txt") {
                // A regular file, not a link.
                EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
                // It holds the sample log.
                EXPECT_EQ(readLog(c.file), sampleLog());
            }
        }
    }
}

// A line as the game would append it, ending in CRLF, used for appends and rewrites of the log.
const std::string GameLine = "[Mon Mar 01 09:07:00 2004] Ann tells you, 'written by the game'\r\n";

// A change of the log at any moment of a run is seen, and what it wrote stays: the log is left as
// the change made it, with nothing of the run put in place, so that the next run reads it whole.
TEST_F(RunFileNames, ChangeOfTheLogAtAnyMomentIsSeenAndWhatItWroteStays)
{
    // The ways the log is changed while a run is under way.
    enum class Change { Appended, RewrittenWithItsTimePutBack, RenamedOnto, Cut };
    // The points in the run at which the change is made.
    enum class Moment {
        WhileRead,
        BeforeTheFirstCheck,
        BetweenTheChecks,
        WhileTheNewLogIsReadied,
        AtTheSwap
    };
    // Indexed by the enum values, so their order must follow the enumerators.
    const char *const changeNames[] = { "appended", "rewritten, time put back", "renamed onto", "cut" };
    // The same holds for the moments.
    const char *const momentNames[] = { "while read", "before the first check", "between the checks",
        "while the new log is readied", "at the swap" };
    // Each "gnoll" becomes the same-length "kobol", so the rewritten log has the sample's size;
    // with its times put back, only its bytes differ.
    std::string rewritten = sampleLog();
    for (std::size_t at = rewritten.find("gnoll"); at != std::string::npos; at = rewritten.find("gnoll", at))
        rewritten.replace(at, 5, "kobol");
    // Compatible mode, in which the log is replaced.
    options.mode = ProcessMode::Compatible;
    // Both one thread and eight, so the check is made whatever way the log is read.
    for (const unsigned threadCount : { 1u, 8u }) {
        for (const Moment moment : { Moment::WhileRead, Moment::BeforeTheFirstCheck, Moment::BetweenTheChecks,
                 Moment::WhileTheNewLogIsReadied, Moment::AtTheSwap }) {
            // The four kinds of change.
            for (const Change change :
                { Change::Appended, Change::RewrittenWithItsTimePutBack, Change::RenamedOnto, Change::Cut }) {
                // At the swap, right after the last check, lines the game added are carried over
                // (see below); a rewrite of the same size with its time put back in that instant
                // cannot be seen.
                if (moment == Moment::AtTheSwap
                    && (change == Change::Appended || change == Change::RewrittenWithItsTimePutBack))
                    continue;
                // The trace names the thread count, moment and change.
                SCOPED_TRACE(std::to_string(threadCount) + " threads, " + momentNames[int(moment)] + ", "
                    + changeNames[int(change)]);
                // Sets the fixture's thread count for this run.
                threads = threadCount;
                // Fresh inputs for each combination.
                startAgain();
                // Filled in by the change, for the check after the run.
                std::string left; // the log as the change left it
                // Set by the first change, so later calls do nothing.
                bool changed = false;
                // Hooks may fire at several matching steps, so exchange makes the change happen
                // only once; left records the log as that change left it.
                const auto changeTheLog = [&] {
                    // exchange returns the old value and sets the flag.
                    if (std::exchange(changed, true))
                        return;
                    // The change this combination makes.
                    switch (change) {
                    // Appends as the game does.
                    case Change::Appended: {
                        // O_APPEND adds to the end of the log.
                        const int fd = ::open(logPath().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
                        // The open must succeed.
                        ASSERT_GE(fd, 0);
                        // The whole line must be written.
                        ASSERT_EQ(::write(fd, GameLine.data(), GameLine.size()), ssize_t(GameLine.size()));
                        ::close(fd);
                        // End of the append.
                        break;
                    }
                    // Rewrites in place without changing the size or times.
                    case Change::RewrittenWithItsTimePutBack: {
                        // The times before the rewrite.
                        struct stat before;
                        // The stat must succeed.
                        ASSERT_EQ(::stat(logPath().c_str(), &before), 0);
                        // Opened without truncation, so the size stays.
                        const int fd = ::open(logPath().c_str(), O_WRONLY | O_CLOEXEC);
                        // The open must succeed.
                        ASSERT_GE(fd, 0);
                        // pwrite at offset 0 overwrites the whole file, since the new bytes have
                        // the same size.
                        ASSERT_EQ(
                            ::pwrite(fd, rewritten.data(), rewritten.size(), 0), ssize_t(rewritten.size()));
                        ::close(fd);
                        // Restoring the access and modification times means size and modification
                        // time alone would not show this change.
                        const struct timespec times[2] = { before.st_atim, before.st_mtim };
                        // The times must be put back.
                        ASSERT_EQ(::utimensat(AT_FDCWD, logPath().c_str(), times, 0), 0);
                        // End of the rewrite.
                        break;
                    }
                    // A different file renamed over the log's name.
                    case Change::RenamedOnto:
                        // Written under a separate name first.
                        writeLog("eqlog_Bob_tunare.txt.new", GameLine + GameLine);
                        // A new file now sits at the log's name, holding two game lines.
                        std::filesystem::rename(inLogs("eqlog_Bob_tunare.txt.new"), logPath());
                        // End of the rename.
                        break;
                    // Cuts the log to nothing.
                    case Change::Cut:
                        // The log becomes empty.
                        std::filesystem::resize_file(logPath(), 0);
                        // End of the cut.
                        break;
                    }
                    // Read after the change, so the run's result is compared with the change's own
                    // bytes.
                    left = readLog("eqlog_Bob_tunare.txt");
                };
                // Builds a hook that fails nothing and only makes the change at the first step of
                // one kind on a file with the given prefix.
                const auto atStep = [&](FileStep wanted, const std::string &file) {
                    // The built hook, called at every file step.
                    return [=](FileStep step, const std::string &path) {
                        // The step kind and the file name prefix both have to match.
                        if (step == wanted && platform::extractFileName(path).rfind(file, 0) == 0)
                            changeTheLog();
                        // 0: the step goes ahead.
                        return 0;
                    };
                };
                // The run is built directly instead of through process(), so the moment can be set
                // on it through setBeforeReplace or setFileStepHook.
                ProcessRun run(options, facts, tables, status, host);
                // The tell blocks are set on it.
                run.setRuleBlocks(TellBlocks);
                // The event count and callback are reset so the count starts from this run.
                host.events = 0;
                // No callback from an earlier run.
                host.onEvents = nullptr;
                // Picks where the change is made.
                switch (moment) {
                // The change made while the log is read.
                case Moment::WhileRead:
                    // Called at each host event; the change comes at the third, while the log is
                    // still being read.
                    host.onEvents = [&] {
                        // The third event.
                        if (host.events == 3)
                            changeTheLog();
                    };
                    // End of this moment.
                    break;
                // The change made just before replacing begins.
                case Moment::BeforeTheFirstCheck:
                    // The change is made at that point.
                    run.setBeforeReplace(changeTheLog);
                    // End of this moment.
                    break;
                // The change made at the chat file's swap, between the checks.
                case Moment::BetweenTheChecks:
                    // Hooked on the CHAT_ file's Exchange.
                    run.setFileStepHook(atStep(FileStep::Exchange, "CHAT_"));
                    // End of this moment.
                    break;
                // The change made while the new log is readied.
                case Moment::WhileTheNewLogIsReadied:
                    // Hooked on the NEWLOG_ file's Sync.
                    run.setFileStepHook(atStep(FileStep::Sync, "NEWLOG_"));
                    // End of this moment.
                    break;
                // The change made at the log's own swap.
                case Moment::AtTheSwap:
                    // Hooked on the log's Exchange.
                    run.setFileStepHook(atStep(FileStep::Exchange, "eqlog_"));
                    // End of this moment.
                    break;
                }
                // The run itself.
                const RunOutcome outcome = run.ProcessLog(input());
                // Cleared so the callback, which refers to locals of this loop, is not called
                // later.
                host.onEvents = nullptr;

                // Proves the chosen moment was reached, so the checks below test a real change.
                ASSERT_TRUE(changed);
                // The run completes rather than stops.
                EXPECT_FALSE(outcome.stopped);
                // The run reports the change.
                EXPECT_TRUE(
                    hasStatus("ERROR: Log file changed while it was processed; it was not replaced!"));
                // Exactly one error.
                EXPECT_EQ(status.ErrorCount(), 1);
                // The log keeps exactly what the change left.
                EXPECT_EQ(readLog("eqlog_Bob_tunare.txt"), left);
                // Nothing of this run was put in place: the next run reads the log whole again.
                EXPECT_EQ(readLog("CHAT_eqlog_Bob_tunare.txt"), OldChat);
                // The backup is untouched.
                EXPECT_EQ(readLog("OLDLOG_eqlog_Bob_tunare.txt"), OldBackup);
                // Only the three inputs may remain.
                for (const auto &entry : std::filesystem::directory_iterator(logs())) {
                    // Each name in the folder.
                    const std::string name = entry.path().filename().string();
                    // Any other name fails the check, with the name shown.
                    EXPECT_TRUE(name == "eqlog_Bob_tunare.txt" || name == "CHAT_eqlog_Bob_tunare.txt"
                        || name == "OLDLOG_eqlog_Bob_tunare.txt")
                        << name;
                }
                // No written count is reported.
                EXPECT_FALSE(hasStatusEnding(" lines written"));
                // No chat count is reported either.
                EXPECT_FALSE(hasStatusEnding(" chat lines appended"));
            }
        }
    }
}

// The game appends to the file it has open. What it adds once the log was checked for the last time
// (right before the swap, or after it, in the old log) is carried over into the new log; when that
// cannot be written (a full disk), the old log is put back, with those lines, and nothing else is
// replaced either.
TEST_F(RunFileNames, LinesAddedOnceTheLogWasCheckedAreCarriedOverOrTheLogIsPutBack)
{
    // Compatible mode, in which the log is replaced.
    options.mode = ProcessMode::Compatible;
    // Exchange is the swap of the log itself; Write is a later step of the run on the log's name,
    // after the swap.
    for (const FileStep moment : { FileStep::Exchange, FileStep::Write }) {
        // Each moment is tried with and without a full disk.
        for (const bool diskFull : { false, true }) {
            // The trace names the moment and the full disk.
            SCOPED_TRACE(std::string(moment == FileStep::Exchange ? "at the swap" : "after the swap")
                + (diskFull ? ", disk full" : ""));
            // Fresh inputs for each case.
            startAgain();
            // The game's own descriptor: after the swap it writes to the old log.
            const platform::FileDescriptor game(::open(logPath().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
            // The open must succeed.
            ASSERT_GE(game.get(), 0);
            // Empty until the first write step of a disk-full case.
            std::optional<testing_support::FileSizeLimit> limit;
            // Writes the game line through the old descriptor when the log reaches the chosen
            // step; never fails a step.
            fileSteps = [&](FileStep step, const std::string &path) {
                // The log's name and the chosen step must both match.
                if (platform::extractFileName(path) == "eqlog_Bob_tunare.txt" && step == moment) {
                    // The whole game line must be written.
                    EXPECT_EQ(
                        ::write(game.get(), GameLine.data(), GameLine.size()), ssize_t(GameLine.size()));
                }
                // At the first Write step of any file, a limit sized to the log's size at that
                // moment is set, standing in for a full disk from then on.
                if (diskFull && step == FileStep::Write && !limit)
                    limit.emplace(rlim_t(std::filesystem::file_size(logPath())));
                // 0: the step goes ahead.
                return 0;
            };
            // The run itself.
            process(&TellBlocks);
            // Lifted right after the run so later writes of the test are not bound by it.
            limit.reset();

            // The log as the run left it.
            const std::string log = readLog("eqlog_Bob_tunare.txt");
            // Disk full: the log is put back.
            if (diskFull) {
                // The carried lines could not be copied.
                EXPECT_TRUE(
                    hasStatus("ERROR: Unable to copy the lines added to the log while it was replaced!"));
                // Exactly one error.
                EXPECT_EQ(status.ErrorCount(), 1);
                // The old log was put back, holding the game's line after its own bytes.
                EXPECT_EQ(log, sampleLog() + GameLine);
                // The chat file is unchanged.
                EXPECT_EQ(readLog("CHAT_eqlog_Bob_tunare.txt"), OldChat);
                // No written count is reported.
                EXPECT_FALSE(hasStatusEnding(" lines written"));
            } else {
                // Otherwise the run succeeds with no error.
                EXPECT_EQ(status.ErrorCount(), 0);
                EXPECT_NE(log, sampleLog() + GameLine); // the new log took its place
                // Guards the substr below.
                ASSERT_GE(log.size(), GameLine.size());
                // The game line written during the swap ends the new log.
                EXPECT_EQ(log.substr(log.size() - GameLine.size()), GameLine);
                // The chat file gains the tell.
                EXPECT_EQ(readLog("CHAT_eqlog_Bob_tunare.txt"), NewChat);
            }
            // The backup keeps its bytes either way.
            EXPECT_EQ(readLog("OLDLOG_eqlog_Bob_tunare.txt"), OldBackup);
            // No working log stays behind.
            EXPECT_FALSE(inLogsExists("NEWLOG_eqlog_Bob_tunare.txt"));
            // Nor does the working backup.
            EXPECT_FALSE(inLogsExists("TEMPBACKUP_eqlog_Bob_tunare.txt"));
        }
    }
}

} // namespace
} // namespace dravik::testing
