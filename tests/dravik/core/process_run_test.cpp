/*
 * Runs ProcessRun::ProcessLog on real files in a temporary logs folder. Each run reads the
 * selected log line by line and offers every line to four rule blocks in table order until one
 * takes it, then runs the end-phase steps. Depending on the mode, the end phase writes a new log,
 * a chat file and a backup, or leaves all files as they were. Tests swap in their own blocks and
 * steps, which report through the file-wide seen, so seen is reset before each run. The cases
 * cover the modes, Stop, failures to open, read or write, stamps, languages, progress titles, and
 * the reader's thread and block-size settings.
 */
#include "process_run_fixture.h"

#include "dravik/core/run_progress.h"
#include "dravik/core/table_ops.h"

#include "dravik/core/text_helpers.h"

#include "platform/text_file.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace dravik::testing {
namespace {

// With default facts every run ends with these three warnings: unknown info, unknown bind point,
// unknown time played.
const std::string UnknownInfo = "WARNING: Some character info is unknown! If you are /ANON or /ROLEPLAY in "
                                "game info may not be logged.";
const std::string UnknownBind = "WARNING: Bind Point is unknown! Use /CHARINFO in game to log Bind Point.";
const std::string UnknownPlayed
    = "WARNING: Total Time Played is unknown! Use /PLAYED in game to log Time Played.";

// What the recording blocks and steps saw; blocks and steps are plain functions, so they report
// here.
struct Seen
{
    // Every block or step call, in order.
    std::vector<std::string> calls;
    // The stamp, text and language that block 1 and the reading blocks see on each line.
    std::vector<std::string> timeStamps;
    std::vector<std::string> lineTexts;
    std::vector<std::string> languages;
};
// Global because blocks and steps are plain function pointers that cannot capture a test's state;
// it outlives each test and is reset in the frame's constructor.
Seen seen;

// Records its number and the line text on each call. Block 1 also records the stamp, text and
// language. Block 2 takes only lines starting with take-2, and block 4 takes every line that
// reaches it, so blocks after it never run.
template<int N> bool recordingBlock(RunState &run)
{
    seen.calls.push_back("block " + std::to_string(N) + ": " + std::string(run.LineText));
    if (N == 1) {
        seen.timeStamps.push_back(run.TimeStamp);
        seen.lineTexts.emplace_back(run.LineText);
        seen.languages.push_back(run.CurrentLanguage);
    }
    // Block 2 takes the lines meant for it, block 4 every line that reaches it.
    return (N == 2 && run.LineText.rfind("take-2", 0) == 0) || N == 4;
}

// The table order is the order in which each line is offered.
const RuleBlockTable RecordingBlocks = { {
    { "one", &recordingBlock<1> },
    { "two", &recordingBlock<2> },
    { "three", &recordingBlock<3> },
    { "four", &recordingBlock<4> },
} };

EndPhaseSteps recordingSteps()
{
    // Starts from the default steps and replaces four of them with recorders, keeping the others.
    // openReport returns false, as in the frame.
    EndPhaseSteps steps = DefaultEndPhaseSteps();
    steps.setSkillMaxima = [](RunState &) { seen.calls.push_back("skill maxima"); };
    steps.importGuildRoster = [](RunState &) { seen.calls.push_back("guild roster"); };
    steps.openReport = [](RunState &) {
        seen.calls.push_back("open report");
        return false;
    };
    steps.writeCharacterRecords = [](RunState &) { seen.calls.push_back("character records"); };
    return steps;
}

class ProcessRunFrame : public ProcessRunTest
{
protected:
    // Every test of the frame starts with an empty record.
    ProcessRunFrame() { seen = Seen(); }

    // The frame's tests leave out the skill maxima, the roster and the report, which are tested on
    // their own.
    RunOutcome process(const RuleBlockTable *blocks = nullptr, const EndPhaseSteps *steps = nullptr,
        FileCopyFunction copy = nullptr)
    {
        // Unless a test passes its own steps, the frame makes three steps do nothing and
        // openReport return false, so the runs here do not depend on them.
        EndPhaseSteps frame = DefaultEndPhaseSteps();
        frame.setSkillMaxima = [](RunState &) {};
        frame.importGuildRoster = [](RunState &) {};
        frame.openReport = [](RunState &) { return false; };
        return ProcessRunTest::process(blocks, steps ? steps : &frame, copy);
    }
};

TEST_F(ProcessRunFrame, ReadOnlyRunLeavesTheLogsFolderAsItWasButForLeftOverWorkingFiles)
{
    // Mixed line ends: LF alone, CR alone and CR LF all end a line.
    writeLog("eqlog_Bob_tunare.txt",
        "[Mon Mar 01 09:05:33 2004] Welcome to EverQuest!\n"
        "[Mon Mar 01 09:05:34 2004] You have entered Qeynos Hills.\r"
        "[Mon Mar 01 09:05:40 2004] You hit a gnoll for 12 points of damage.\r\n"
        "[Tue Mar 02 10:15:00 2004] You have slain a gnoll!\n");
    writeLog("CHAT_eqlog_Bob_tunare.txt", crlf({ "[Sun Feb 29 08:00:00 2004] Ann tells you, 'old'" }));
    writeLog("OLDLOG_eqlog_Bob_tunare.txt", crlf({ "[Sun Feb 29 08:00:00 2004] old raw line" }));
    writeLog("OLDBACKUP_eqlog_Bob_tunare.txt", "fallback");
    writeLog("eqlog_Bob_tunare.html", "<html>old report</html>");
    writeLog("eqlog_Ann_xegony.txt", sampleLog());
    // The snapshot is taken before the leftover working files are written. Equality at the end
    // therefore shows the run deleted them and left every other file, the other character's log
    // included, byte for byte.
    const auto before = snapshot();
    // Left behind by an earlier run; the working backup in another letter case is the same file to
    // the game's file system.
    writeLog("NEWLOG_eqlog_Bob_tunare.txt", "left over");
    writeLog("NEWCHAT_eqlog_Bob_tunare.txt", "left over");
    writeLog("tempbackup_eqlog_bob_tunare.TXT", "left over");

    // Read-only mode, since the run's options are default-built here.
    const RunOutcome outcome = process();

    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(linesRead, 4);
    // Read-only mode adds no lines-written or chat-appended count: the status holds the reading
    // line, three warnings, the line count and the warning total.
    const std::vector<std::string> expected = { "Reading: \"" + logPath() + "\"...", UnknownInfo, UnknownBind,
        UnknownPlayed, "4 lines read", "3 warnings reported" };
    EXPECT_EQ(status.lines(), expected);
    EXPECT_EQ(status.WarningCount(), 3);
    EXPECT_EQ(status.ErrorCount(), 0);
    EXPECT_FALSE(outcome.stopped);
    EXPECT_FALSE(outcome.reportWritten);
    EXPECT_FALSE(outcome.reportEnabled);
    EXPECT_TRUE(outcome.ioError.empty());
    EXPECT_EQ(outcome.LogName, "eqlog_Bob_tunare.txt");
    EXPECT_EQ(outcome.LogNameTxt, "eqlog_Bob_tunare.txt");
    EXPECT_EQ(host.started, 1);
    EXPECT_EQ(host.ended, 1);
    EXPECT_EQ(host.settingsSaved, 1);
    // The name comes from the file name. eFrom and eTo are the first and last stamps, given as
    // day-month-year with hours and minutes. Class and level stay unknown because no block learns
    // them.
    EXPECT_EQ(facts.CharacterName, "Bob");
    EXPECT_EQ(facts.eName, "Bob");
    EXPECT_EQ(facts.eFrom, "01-Mar-2004 (09:05)");
    EXPECT_EQ(facts.eTo, "02-Mar-2004 (10:15)");
    EXPECT_EQ(facts.eLevel, "unknown");
    EXPECT_EQ(facts.eClass, "unknown");
}

TEST_F(ProcessRunFrame, StopSkipsTheReportAndDeletesTheWorkingFiles)
{
    options.mode = ProcessMode::Compatible;
    std::string log;
    for (int i = 0; i < 20; ++i)
        log += "[Mon Mar 01 09:05:33 2004] You hit a gnoll for " + std::to_string(i)
            + " points of damage.\r\n";
    writeLog("eqlog_Bob_tunare.txt", log);
    writeLog("CHAT_eqlog_Bob_tunare.txt", crlf({ "old chat" }));
    writeLog("OLDLOG_eqlog_Bob_tunare.txt", crlf({ "old backup" }));
    const auto before = snapshot();
    const EndPhaseSteps steps = recordingSteps();

    // With events handled before and after each line, stopAtEvent 7 = 2·3 + 1 stops with three
    // lines read. Event 40 is reached only after all twenty lines have been read.
    const struct
    {
        int stopAtEvent;
        std::int64_t linesRead;
    } cases[] = {
        { 7, 3 }, // before the fourth line
        { 40, 20 }, // after the last line, when the loop next finds the end of the log
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stopAtEvent);
        // One fixture serves both cases, so seen, status and the host's stop state are reset. The
        // files need no rewriting, because a stopped run leaves them as they were.
        seen = Seen();
        status = StatusList();
        host.stop = false;
        host.events = 0;
        host.stopAtEvent = c.stopAtEvent;

        const RunOutcome outcome = process(nullptr, &steps);

        EXPECT_EQ(linesRead, c.linesRead);
        EXPECT_TRUE(outcome.stopped);
        EXPECT_TRUE(hasStatus(StopLine));
        EXPECT_TRUE(hasStatus(std::to_string(c.linesRead) + " lines read"));
        EXPECT_FALSE(hasStatusStarting("WARNING: Some character info"));
        // The Start of File record was written, so a count line would be there to see.
        EXPECT_FALSE(hasStatusEnding(" lines written"));
        EXPECT_FALSE(hasStatusEnding(" chat lines appended"));
        // Stop counts as one error, from the StopLine the host adds.
        EXPECT_EQ(status.lines().back(), "1 errors reported");
        // The skill maxima and the roster are filled also after Stop; the report and records are not.
        const std::vector<std::string> calls = { "skill maxima", "guild roster" };
        EXPECT_EQ(seen.calls, calls);
        // The stopped compatible run removed its working files and replaced none of the originals.
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(host.titles.back(), "Dravik");
    }
}

TEST_F(ProcessRunFrame, CompatibleRunWritesTheNewLogChatFileAndAFullBackup)
{
    options.mode = ProcessMode::Compatible;
    writeLog("eqlog_Bob_tunare.txt", sampleLog());
    // Left by a run that was broken off: none of it may reach the new files.
    for (const char *working :
        { "NEWLOG_eqlog_Bob_tunare.txt", "NEWCHAT_eqlog_Bob_tunare.txt", "TEMPBACKUP_eqlog_Bob_tunare.txt" })
        writeLog(working, crlf({ "left over" }));
    // The frame alone: no phrase rule keeps a line.
    const RuleBlockTable frameOnly = { {
        { "records", &SummaryRecordBlock },
        { "who", &WhoListBlock },
        { "rules I", &takeNothing },
        { "rules II", &takeNothing },
    } };

    // The frame alone: the record and who-list blocks run, but no phrase rule keeps a line.
    const RunOutcome outcome = process(&frameOnly);

    EXPECT_FALSE(outcome.stopped);
    // The new log holds only frame records: Start of File with the first stamp, then eight
    // character records and End of File with the last stamp, so 1 + 8 + 1 = 10 lines written.
    EXPECT_EQ(readLog("eqlog_Bob_tunare.txt"),
        crlf({ "[Mon Mar 01 09:05:33 2004] {Dravik} Start of File" })
            + unknownCharacterRecords("[Mon Mar 01 09:06:02 2004]")
            + crlf({ "[Mon Mar 01 09:06:02 2004] {Dravik} End of File" }));
    // With no earlier backup, OLDLOG receives the whole input log.
    EXPECT_EQ(readLog("OLDLOG_eqlog_Bob_tunare.txt"), sampleLog());
    EXPECT_TRUE(inLogsExists("CHAT_eqlog_Bob_tunare.txt"));
    // The chat file is created even though it is empty, matching "0 chat lines appended".
    EXPECT_EQ(readLog("CHAT_eqlog_Bob_tunare.txt"), "");
    for (const char *working : { "NEWLOG_eqlog_Bob_tunare.txt", "NEWCHAT_eqlog_Bob_tunare.txt",
             "TEMPBACKUP_eqlog_Bob_tunare.txt", "OLDBACKUP_eqlog_Bob_tunare.txt" })
        EXPECT_FALSE(inLogsExists(working)) << working;
    const std::vector<std::string> expected
        = { "Processing: \"" + logPath() + "\"...", UnknownInfo, UnknownBind, UnknownPlayed, "5 lines read",
              "10 lines written", "0 chat lines appended", "3 warnings reported" };
    EXPECT_EQ(status.lines(), expected);
}

TEST_F(ProcessRunFrame, SmallestRunKeepsTheChatFileAndRenewsTheBackupUnchangedWithoutEndOfFile)
{
    options.mode = ProcessMode::Smallest;
    writeLog("eqlog_Bob_tunare.txt", sampleLog());
    writeLog("CHAT_eqlog_Bob_tunare.txt", crlf({ "[Sun Feb 29 08:00:00 2004] Ann tells you, 'old'" }));
    writeLog("OLDLOG_eqlog_Bob_tunare.txt", crlf({ "[Sun Feb 29 08:00:00 2004] old raw line" }));
    // The frame alone: no phrase rule keeps a line or saves chat.
    const RuleBlockTable frameOnly = { {
        { "records", &SummaryRecordBlock },
        { "who", &WhoListBlock },
        { "rules I", &takeNothing },
        { "rules II", &takeNothing },
    } };

    process(&frameOnly);

    // Smallest mode adds a saved line after Start of File and another before End of File: 1 + 1 +
    // 8 + 1 + 1 = 12 lines written.
    EXPECT_EQ(readLog("eqlog_Bob_tunare.txt"),
        crlf({ "[Mon Mar 01 09:05:33 2004] {Dravik} Start of File", "[Mon Mar 01 09:06:02 2004] Bob saved." })
            + unknownCharacterRecords("[Mon Mar 01 09:06:02 2004]")
            + crlf({ "[Mon Mar 01 09:06:02 2004] Bob saved.",
                "[Mon Mar 01 09:06:02 2004] {Dravik} End of File" }));
    // The existing chat file and backup keep their bytes: no rule saves chat, and the input has no
    // End of File record after which raw lines would be appended.
    EXPECT_EQ(
        readLog("CHAT_eqlog_Bob_tunare.txt"), crlf({ "[Sun Feb 29 08:00:00 2004] Ann tells you, 'old'" }));
    EXPECT_EQ(readLog("OLDLOG_eqlog_Bob_tunare.txt"), crlf({ "[Sun Feb 29 08:00:00 2004] old raw line" }));
    EXPECT_TRUE(hasStatus("WARNING: Some log data will not be compatible with other log parsers!"));
    EXPECT_TRUE(hasStatus("12 lines written"));
    // The three unknown-fact warnings plus the compatibility warning make four.
    EXPECT_EQ(status.WarningCount(), 4);
}

TEST_F(ProcessRunFrame, ShrinkRunWithoutBackupOrChatWarnsAndWritesNeither)
{
    options.mode = ProcessMode::Compatible;
    options.xBackup = false;
    options.xChat = false;
    writeLog("eqlog_Bob_tunare.txt", sampleLog());

    process();

    EXPECT_TRUE(hasStatus("WARNING: No backup log file will be written!"));
    EXPECT_TRUE(hasStatus("WARNING: No chat information will be saved!"));
    // The three unknown-fact warnings plus the no-backup and no-chat warnings make five, and
    // neither backup file is created.
    EXPECT_EQ(status.WarningCount(), 5);
    EXPECT_FALSE(inLogsExists("OLDLOG_eqlog_Bob_tunare.txt"));
    EXPECT_FALSE(inLogsExists("OLDBACKUP_eqlog_Bob_tunare.txt"));
}

// Stand-ins for the record reader, a rule that keeps a line, and a chat rule, to show the write
// helpers and the backup of raw lines read after an End of File record.
bool endOfFileRecord(RunState &run)
{
    // Takes only the End of File record and sets EndOfFileSeen, after which the run appends the
    // raw lines it reads to the backup.
    if (run.LineText != "{Dravik} End of File")
        return false;
    run.EndOfFileSeen = true;
    return true;
}
bool keepZoneLine(RunState &run)
{
    if (run.LineText.rfind("You have entered ", 0) != 0)
        return false;
    // Writes the stamped line to NewLog through WriteCompatible, which also counts it in
    // LinesWritten.
    run.WriteCompatible(run.NewLog, run.stampedLine(), run.LinesWritten);
    return true;
}

TEST_F(ProcessRunFrame, ShrinkRunAppendsRawLinesAfterEndOfFileToTheBackupAndKeepsLinesThroughTheHelpers)
{
    options.mode = ProcessMode::Compatible;
    writeLog("eqlog_Bob_tunare.txt",
        crlf({
            "[Mon Mar 01 09:00:00 2004] {Dravik} Start of File",
            "[Mon Mar 01 09:00:00 2004] {Dravik} End of File",
            "[Mon Mar 01 09:05:34 2004] You have entered Qeynos Hills.",
            "[Mon Mar 01 09:05:41 2004] Ann tells you, 'hello there'",
            "[Mon Mar 01 09:05:50 2004] You hit a gnoll for 3 points of damage.",
        }));
    writeLog("OLDLOG_eqlog_Bob_tunare.txt", crlf({ "old raw line" }));
    writeLog("CHAT_eqlog_Bob_tunare.txt", crlf({ "old chat line" }));
    const RuleBlockTable blocks = { {
        { "records", &endOfFileRecord },
        { "who", &takeNothing },
        { "rules I", &keepZoneLine },
        { "rules II", &saveTell },
    } };

    process(&blocks);

    // Only the three raw lines read after the End of File record are appended to the existing
    // backup; the two records before it are not.
    EXPECT_EQ(readLog("OLDLOG_eqlog_Bob_tunare.txt"),
        crlf({ "old raw line", "[Mon Mar 01 09:05:34 2004] You have entered Qeynos Hills.",
            "[Mon Mar 01 09:05:41 2004] Ann tells you, 'hello there'",
            "[Mon Mar 01 09:05:50 2004] You hit a gnoll for 3 points of damage." }));
    // saveTell appends the tell to the existing chat file, giving one chat line appended.
    EXPECT_EQ(readLog("CHAT_eqlog_Bob_tunare.txt"),
        crlf({ "old chat line", "[Mon Mar 01 09:05:41 2004] Ann tells you, 'hello there'" }));
    // The new log keeps the input's first stamp for Start of File and the zone line kept by
    // keepZoneLine: 1 + 1 + 8 + 1 = 11 lines written.
    EXPECT_EQ(readLog("eqlog_Bob_tunare.txt"),
        crlf({ "[Mon Mar 01 09:00:00 2004] {Dravik} Start of File",
            "[Mon Mar 01 09:05:34 2004] You have entered Qeynos Hills." })
            + unknownCharacterRecords("[Mon Mar 01 09:05:50 2004]")
            + crlf({ "[Mon Mar 01 09:05:50 2004] {Dravik} End of File" }));
    EXPECT_TRUE(hasStatus("11 lines written"));
    EXPECT_TRUE(hasStatus("1 chat lines appended"));
}

TEST_F(ProcessRunFrame, BlocksRunInOrderAndSeeTheTimeStampAndLineText)
{
    options.mode = ProcessMode::Compatible;
    // The first line begins with a tab and 25 blanks, so its first 26 characters hold no stamp:
    // TimeStamp stays empty and the blocks see the text after the blanks.
    writeLog("eqlog_Bob_tunare.txt",
        crlf({
            "\t" + std::string(25, ' ') + " no stamp yet",
            "[Mon Mar 01 09:05:33 2004] take-2 this one",
            "[Mon Mar 01 09:05:34 2004] Ann tells the group, in Elvish, 'hi'",
            "[Mon Mar 01 09:05:35 2004] plain line",
            " continued line",
            "[Mon Mar 01 09:05:36 2004]",
            std::string("\t\t") + std::string(25, ' ') + "stamp of blanks and tabs",
            "[Mon Mar 01 09:05:37 2004] Cal says, in Gnomish",
            "[Mon Mar 01 09:05:38 2004] Dee says, 'tells the group, in Dwarvish, no'",
        }));

    process(&RecordingBlocks);

    // The group line with a language and the say line with a language but no quote reach no block
    // at all. The take-2 line stops at block 2, because block 2 took it.
    const std::vector<std::string> calls = {
        "block 1: no stamp yet",
        "block 2: no stamp yet",
        "block 3: no stamp yet",
        "block 4: no stamp yet",
        "block 1: take-2 this one",
        "block 2: take-2 this one",
        "block 1: plain line",
        "block 2: plain line",
        "block 3: plain line",
        "block 4: plain line",
        "block 1: continued line",
        "block 2: continued line",
        "block 3: continued line",
        "block 4: continued line",
        "block 1: ",
        "block 2: ",
        "block 3: ",
        "block 4: ",
        "block 1: stamp of blanks and tabs",
        "block 2: stamp of blanks and tabs",
        "block 3: stamp of blanks and tabs",
        "block 4: stamp of blanks and tabs",
        "block 1: Dee says, 'tells the group, in Dwarvish, no'",
        "block 2: Dee says, 'tells the group, in Dwarvish, no'",
        "block 3: Dee says, 'tells the group, in Dwarvish, no'",
        "block 4: Dee says, 'tells the group, in Dwarvish, no'",
    };
    EXPECT_EQ(seen.calls, calls);
    // A whole bracketed stamp is 26 characters long. A line holding nothing but a stamp still sets
    // it, and its LineText is empty.
    const std::vector<std::string> stamps = {
        "",
        "[Mon Mar 01 09:05:33 2004]",
        "[Mon Mar 01 09:05:35 2004]",
        " continued line", // the text after a leading blank, but the first 26 characters all the same
        "[Mon Mar 01 09:05:36 2004]",
        "[Mon Mar 01 09:05:36 2004]", // 26 characters of blanks and tabs are no stamp
        "[Mon Mar 01 09:05:38 2004]",
    };
    EXPECT_EQ(seen.timeStamps, stamps);
    // The group line set the language; the say line without a comma emptied it.
    const std::vector<std::string> languages
        = { "an unknown tongue", "an unknown tongue", "Elvish", "Elvish", "Elvish", "Elvish", "" };
    // The language starts as the unknown tongue until a line sets one.
    EXPECT_EQ(seen.languages, languages);
    // The first line had no stamp: the Start of File record begins with the blank, and the log's
    // first date is the first stamp read.
    EXPECT_EQ(readLog("eqlog_Bob_tunare.txt"),
        crlf({ " {Dravik} Start of File" }) + unknownCharacterRecords("[Mon Mar 01 09:05:38 2004]")
            + crlf({ "[Mon Mar 01 09:05:38 2004] {Dravik} End of File" }));
    EXPECT_EQ(facts.eFrom, "01-Mar-2004 (09:05)");
}

// A block that reads further lines itself: the line it was offered stays its LineText while the
// log reads on, into blocks of its own.
bool readingOnBlock(RunState &run)
{
    // Takes lines starting with "read on" and reads on until a line containing "last" or the end
    // of the log. It records LineText after each line it reads and once more at the end, which
    // shows whether LineText changed under it.
    if (run.LineText.rfind("read on", 0) != 0)
        return false;
    std::string next;
    while (run.readNextLine(next)) {
        seen.lineTexts.emplace_back(run.LineText);
        if (next.find("last") != std::string::npos)
            break;
    }
    seen.lineTexts.emplace_back(run.LineText);
    return true;
}

TEST_F(ProcessRunFrame, ALineKeepsItsTextWhileItsBlockReadsOn)
{
    const RuleBlockTable blocks = { {
        { "one", &readingOnBlock },
        { "two", &recordingBlock<2> },
        { "three", &recordingBlock<3> },
        { "four", &recordingBlock<4> },
    } };
    std::vector<std::string> lines;
    lines.push_back("[Mon Mar 01 09:05:33 2004] read on " + std::string(40, 'r'));
    for (int i = 0; i < 40; ++i)
        lines.push_back("[Mon Mar 01 09:05:34 2004] line " + std::to_string(i) + std::string(30, 'x'));
    lines.push_back("[Mon Mar 01 09:05:35 2004] last");
    lines.push_back("[Mon Mar 01 09:05:36 2004] read on to the end");
    std::string log;
    for (const std::string &line : lines)
        log += line + "\r\n";
    writeLog("eqlog_Bob_tunare.txt", log);
    // Lines are longer than 64 bytes, so with 64-byte blocks each line spans several blocks. Every
    // thread count and block size must still leave LineText untouched.
    for (unsigned threadCount : { 1u, 3u }) {
        for (std::size_t size : { std::size_t(64), std::size_t(300), std::size_t(0) }) {
            seen = Seen();
            threads = threadCount;
            blockSize = size;
            process(&blocks);
            // The first reading line records 40 lines plus the last one, then once more: 42
            // entries. The final line finds the end of the log at once and records only once.
            std::vector<std::string> expected(42, "read on " + std::string(40, 'r'));
            expected.push_back("read on to the end");
            EXPECT_EQ(seen.lineTexts, expected) << threadCount << " threads, blocks of " << size;
        }
    }
}

TEST_F(ProcessRunFrame, EmptyLogWritesNoStartOfFileAndKeepsTheFirstDateUnknown)
{
    options.mode = ProcessMode::Compatible;
    writeLog("eqlog_Bob_tunare.txt", "");

    process();

    // With no line there is no stamp: no Start of File is written, and the records and End of File
    // carry an empty stamp, hence their leading blank.
    EXPECT_EQ(
        readLog("eqlog_Bob_tunare.txt"), unknownCharacterRecords("") + crlf({ " {Dravik} End of File" }));
    EXPECT_EQ(facts.eFrom, "unknown");
    // The first date falls back to "unknown", while the last date stays empty.
    EXPECT_EQ(facts.eTo, "");
    EXPECT_TRUE(hasStatus("0 lines read"));
    // A log under 128 bytes has a progress maximum of 0: the title shows 0 %.
    const std::vector<std::string> titles = { "Dravik (Processing 0%)", "Dravik" };
    EXPECT_EQ(host.titles, titles);
}

TEST_F(ProcessRunFrame, TitleShowsEachPercentageOnceAndAtMost90WhileReading)
{
    std::string log;
    // 400 lines are enough bytes for the title to pass through several percentages.
    for (int i = 0; i < 400; ++i)
        log += "[Mon Mar 01 09:05:33 2004] You hit a gnoll for " + std::to_string(i)
            + " points of damage.\r\n";
    writeLog("eqlog_Bob_tunare.txt", log);

    process();

    ASSERT_GE(host.titles.size(), 3u);
    EXPECT_EQ(host.titles.front(), "Dravik (Processing 0%)");
    // The last title while reading shows 90%, and the final title drops the percentage.
    EXPECT_EQ(host.titles[host.titles.size() - 2], "Dravik (Processing 90%)");
    EXPECT_EQ(host.titles.back(), "Dravik");
    // Consecutive titles differ, so each percentage is set only once.
    for (std::size_t i = 1; i < host.titles.size(); ++i)
        EXPECT_NE(host.titles[i], host.titles[i - 1]);
    // At the end the bar is back at 0 of its maximum: 10 units per 128 bytes.
    EXPECT_EQ(host.lastMaximum, ProgressMaximum(static_cast<std::int64_t>(log.size())));
    EXPECT_EQ(host.lastPosition, 0);
}

TEST_F(ProcessRunFrame, FailedOpenStopsBeforeTheLoopButRunsTheFirstEndPhaseSteps)
{
    const EndPhaseSteps steps = recordingSteps();
    // No log file is written, so the open fails.
    const RunOutcome outcome = process(nullptr, &steps);

    const std::vector<std::string> expected = { "Reading: \"" + logPath() + "\"...",
        "ERROR: Unable to read log file!", "0 lines read", "1 errors reported" };
    // The run is stopped with "0 lines read" and one error. eTo stays empty because no line was
    // read, and only the skill maxima and roster steps run, as after Stop.
    EXPECT_EQ(status.lines(), expected);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(facts.eTo, "");
    const std::vector<std::string> calls = { "skill maxima", "guild roster" };
    EXPECT_EQ(seen.calls, calls);
}

TEST_F(ProcessRunFrame, ALogThatIsADeviceIsNotRead)
{
    // A link to a device in the log's place would be read for ever; Stop, pressed in the end,
    // ends such a run all the same.
    host.stopAtEvent = 50;
    // Each mode meets both device links. Status, events and stop are reset per pass, and the log
    // path is replaced by a symbolic link.
    for (const ProcessMode mode : { ProcessMode::ReadOnly, ProcessMode::Compatible }) {
        for (const char *device : { "/dev/zero", "/dev/full" }) {
            SCOPED_TRACE(
                std::string(device) + (mode == ProcessMode::ReadOnly ? ", read-only" : ", compatible"));
            options.mode = mode;
            status.clear();
            host.events = 0;
            host.stop = false;
            std::filesystem::remove(logPath());
            std::filesystem::create_symlink(device, logPath());
            process();
            // The device is refused as unreadable: one error, no line read, and no working or
            // backup file is left beside the link.
            EXPECT_TRUE(hasStatus("ERROR: Unable to read log file!"));
            EXPECT_EQ(status.ErrorCount(), 1);
            EXPECT_EQ(linesRead, 0);
            const std::vector<std::string> files = { "eqlog_Bob_tunare.txt" };
            std::vector<std::string> names;
            for (const auto &entry : std::filesystem::directory_iterator(logs()))
                names.push_back(entry.path().filename().string());
            EXPECT_EQ(names, files);
        }
    }
}

TEST_F(ProcessRunFrame, FailedOpensInAShrinkRunAreEachListedAndReplaceNothing)
{
    options.mode = ProcessMode::Smallest;
    writeLog("eqlog_Bob_tunare.txt", sampleLog());
    writeLog("OLDLOG_eqlog_Bob_tunare.txt", crlf({ "old raw line" }));
    // Folders where the working files should go cannot be opened as files.
    std::filesystem::create_directory(inLogs("NEWLOG_eqlog_Bob_tunare.txt"));
    std::filesystem::create_directory(inLogs("NEWCHAT_eqlog_Bob_tunare.txt"));

    process();

    // Each failed open is listed as its own error, two in all. The log and the backup keep their
    // bytes, and no working backup is left.
    EXPECT_TRUE(hasStatus("ERROR: Unable to write to log file!"));
    EXPECT_TRUE(hasStatus("ERROR: Unable to write to chat file!"));
    EXPECT_EQ(status.ErrorCount(), 2);
    EXPECT_EQ(readLog("eqlog_Bob_tunare.txt"), sampleLog());
    EXPECT_EQ(readLog("OLDLOG_eqlog_Bob_tunare.txt"), crlf({ "old raw line" }));
    EXPECT_FALSE(inLogsExists("TEMPBACKUP_eqlog_Bob_tunare.txt"));
}

bool throwOnSecondLine(RunState &run)
{
    // Throws an IoError when the second line reaches the who block, so the failure happens inside
    // the reading loop.
    if (run.LinesRead == 2)
        throw platform::IoError("player list: Unable to write");
    return false;
}

TEST_F(ProcessRunFrame, FailureInsideTheLoopEndsTheRunCleanly)
{
    writeLog("eqlog_Bob_tunare.txt", sampleLog());
    writeLog("NEWLOG_eqlog_Bob_tunare.txt", "left over");
    const RuleBlockTable blocks = { {
        { "records", &takeNothing },
        { "who", &throwOnSecondLine },
        { "rules I", &takeNothing },
        { "rules II", &takeNothing },
    } };

    const RunOutcome outcome = process(&blocks);

    // The exception's message becomes ioError and, after the "ERROR: " prefix, a status line. The
    // run counts as stopped, runEnded is called once with the same outcome, and the title is
    // restored.
    EXPECT_EQ(outcome.ioError, "player list: Unable to write");
    EXPECT_TRUE(outcome.stopped);
    EXPECT_FALSE(outcome.reportEnabled);
    EXPECT_EQ(host.ended, 1);
    EXPECT_EQ(host.lastOutcome.ioError, outcome.ioError);
    EXPECT_TRUE(hasStatus("ERROR: player list: Unable to write"));
    EXPECT_EQ(status.lines().back(), "1 errors reported");
    EXPECT_EQ(host.titles.back(), "Dravik");
    // The leftover working log is removed and the original log is untouched.
    EXPECT_FALSE(inLogsExists("NEWLOG_eqlog_Bob_tunare.txt"));
    EXPECT_EQ(readLog("eqlog_Bob_tunare.txt"), sampleLog());
}

TEST_F(ProcessRunFrame, WriteFailureOfTheNewLogReplacesNothingAndCountsNothingWritten)
{
    options.mode = ProcessMode::Compatible;
    options.xReports = false;
    writeLog("eqlog_Bob_tunare.txt", sampleLog());
    writeLog("CHAT_eqlog_Bob_tunare.txt", crlf({ "old chat line" }));
    writeLog("OLDLOG_eqlog_Bob_tunare.txt", crlf({ "old raw line" }));
    const auto before = snapshot();

    RunOutcome outcome;
    {
        // The disk fills up half a kilobyte into the new log (the working backup stays below it).
        const testing_support::FileSizeLimit limit(512);
        // The size limit holds only inside this scope, so the checks below run without it.
        outcome = process();
    }

    EXPECT_NE(outcome.ioError.find("File too large"), std::string::npos) << outcome.ioError;
    // The error text names the working new log, whose write hit the size limit.
    EXPECT_NE(outcome.ioError.find("NEWLOG_"), std::string::npos) << outcome.ioError;
    EXPECT_TRUE(hasStatusStarting("ERROR: "));
    // After the write failure no count line is given, and every file keeps its bytes.
    EXPECT_FALSE(hasStatusEnding(" lines written"));
    EXPECT_FALSE(hasStatusEnding(" chat lines appended"));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(host.ended, 1);
}

// A block that reads the lines of a list itself, as the who lists do.
bool readListItself(RunState &run)
{
    // Takes only the list heading, then reads lines itself until one containing "There are",
    // recording each one.
    if (run.LineText != "Players on EverQuest:")
        return false;
    std::string line;
    while (run.readNextLine(line)) {
        seen.calls.push_back("list line: " + line);
        if (line.find("There are") != std::string::npos)
            break;
    }
    return true;
}

TEST_F(ProcessRunFrame, BlockReadingLinesItselfCountsThemAndHonoursStop)
{
    writeLog("eqlog_Bob_tunare.txt",
        crlf({
            "[Mon Mar 01 09:05:33 2004] Players on EverQuest:",
            "[Mon Mar 01 09:05:33 2004] ---------------------------",
            "[Mon Mar 01 09:05:33 2004] [65 Warlord] Bob (Human)",
            "[Mon Mar 01 09:05:33 2004] There are 1 players in Qeynos Hills.",
            "[Mon Mar 01 09:05:40 2004] You hit a gnoll for 12 points of damage.",
        }));
    const RuleBlockTable blocks = { {
        { "records", &takeNothing },
        { "who", &readListItself },
        { "rules I", &takeNothing },
        { "rules II", &takeNothing },
    } };

    process(&blocks);
    // Five lines are read: the heading, the three lines the block read itself, and the damage
    // line. The block recorded those three.
    EXPECT_EQ(linesRead, 5);
    EXPECT_EQ(seen.calls.size(), 3u);

    // Stop pressed while the block reads its second line: the run goes straight to its end phase.
    seen = Seen();
    status = StatusList();
    host.stop = false;
    host.events = 0;
    // Event 3 falls while the block asks for its second list line, so two lines are counted: the
    // heading and the one line the block read.
    host.stopAtEvent = 3;
    process(&blocks);
    EXPECT_EQ(linesRead, 2);
    EXPECT_TRUE(hasStatus(StopLine));
    EXPECT_TRUE(hasStatus("2 lines read"));
}

// What a block learned of the character, set from the first line it sees.
CharacterFacts factsToSet;
bool setFacts(RunState &run)
{
    // Copies seven facts from factsToSet into the run's facts on every line and takes the line, so
    // no later block sees it.
    CharacterFacts &facts = run.facts;
    facts.eClass = factsToSet.eClass;
    facts.eRace = factsToSet.eRace;
    facts.eGuild = factsToSet.eGuild;
    facts.CharacterLevel = factsToSet.CharacterLevel;
    facts.BoundZone = factsToSet.BoundZone;
    facts.TimePlayed = factsToSet.TimePlayed;
    facts.PlayedAsOf = factsToSet.PlayedAsOf;
    return true;
}

TEST_F(ProcessRunFrame, EndWarnsOfEachUnknownOrStaleFact)
{
    // The log ends on 10-Mar-2004.
    writeLog("eqlog_Bob_tunare.txt", crlf({ "[Wed Mar 10 21:00:00 2004] anything" }));
    const RuleBlockTable blocks = { {
        { "records", &setFacts },
        { "who", &takeNothing },
        { "rules I", &takeNothing },
        { "rules II", &takeNothing },
    } };
    const std::string LastUse
        = "WARNING: Last use of Time Played is unknown! Use /PLAYED in game to log Time Played.";
    const std::string Stale = "WARNING: Total Time Played has not been updated recently! Use /PLAYED in "
                              "game to log Time Played.";
    CharacterFacts known;
    known.eClass = "Cleric";
    known.eRace = "Dwarf";
    known.eGuild = "Knights of Dawn";
    known.CharacterLevel = "50";
    known.BoundZone = "Qeynos Hills";
    known.TimePlayed = "3 days";
    known.PlayedAsOf = "08-Mar-2004 (20:00)";
    // Each case makes one fact unknown, or moves PlayedAsOf earlier. With the single line as the
    // last stamp, three days and an hour before it still counts as fresh, while four days and an
    // hour, or a month, is stale.
    const struct
    {
        const char *name;
        std::string CharacterFacts::*fact;
        const char *value;
        std::vector<std::string> warnings;
    } cases[] = {
        { "all known and fresh", &CharacterFacts::eClass, "Cleric", {} },
        { "class", &CharacterFacts::eClass, "unknown", { UnknownInfo } },
        { "race", &CharacterFacts::eRace, "unknown", { UnknownInfo } },
        { "guild", &CharacterFacts::eGuild, "unknown", { UnknownInfo } },
        { "level", &CharacterFacts::CharacterLevel, "unknown", { UnknownInfo } },
        { "bind point", &CharacterFacts::BoundZone, "unknown", { UnknownBind } },
        { "time played", &CharacterFacts::TimePlayed, "unknown", { UnknownPlayed } },
        { "last use of time played", &CharacterFacts::PlayedAsOf, "unknown", { LastUse } },
        { "stale by days", &CharacterFacts::PlayedAsOf, "06-Mar-2004 (20:00)", { Stale } },
        { "stale by month", &CharacterFacts::PlayedAsOf, "09-Feb-2004 (20:00)", { Stale } },
        { "three days is fresh", &CharacterFacts::PlayedAsOf, "07-Mar-2004 (20:00)", {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        factsToSet = known;
        factsToSet.*c.fact = c.value;
        status = StatusList();

        process(&blocks);

        std::vector<std::string> warnings;
        for (const std::string &line : status.lines()) {
            if (line.rfind("WARNING: ", 0) == 0)
                warnings.push_back(line);
        }
        // Only the expected warning appears, counted once. An unknown class, race, guild or level
        // each gives the same info warning.
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_EQ(status.WarningCount(), int(c.warnings.size()));
    }
}

TEST_F(ProcessRunFrame, RunEmptiesEveryTableFirst)
{
    writeLog("eqlog_Bob_tunare.txt", sampleLog());
    for (int index = 0; index < TableCount; ++index) {
        StatTable &table = tables.at(index);
        // Each table gets one row of marker text, filling all of its columns.
        AppendRow(table, std::vector<std::string>(std::size_t(table.columnCount()), "from an earlier run"));
        ASSERT_TRUE(table.hasRows());
    }
    // No block takes a line, so whatever is left came from before the run.
    const RuleBlockTable none = { {
        { "records", &takeNothing },
        { "who", &takeNothing },
        { "rules I", &takeNothing },
        { "rules II", &takeNothing },
    } };

    process(&none);

    const StatTables fresh;
    for (int index = 0; index < TableCount; ++index) {
        SCOPED_TRACE(index);
        // After the run each table has no rows but one empty data row, and its first cell matches
        // that of a fresh table.
        EXPECT_FALSE(tables.at(index).hasRows());
        EXPECT_EQ(tables.at(index).dataRowCount(), 1);
        EXPECT_EQ(tables.at(index).cell(1, 0), "");
        EXPECT_EQ(tables.at(index).cell(0, 0), fresh.at(index).cell(0, 0));
    }
}

TEST_F(ProcessRunFrame, ACutOffLastLineChangesTheStampOnlyWhenItStartsWithAWholeOne)
{
    // The game may still be writing the last line, or the log was cut: a last line without its
    // line end sets the stamp only with a whole one; a line with its line end keeps the old rule.
    const std::string before = "[Mon Mar 01 09:05:33 2004] You have entered Qeynos Hills.";
    const std::string last = "[Tue Mar 02 10:00:00 2004] You have slain a gnoll!";
    const std::string whoList
        = crlf({ "[Mon Mar 01 09:06:00 2004] Players on EverQuest:", "[Mon Mar 01 09:06:00 2004] ---",
            "[Mon Mar 01 09:06:00 2004] [50 Cleric] Cal (Dwarf)" });
    // Two heads: one line, or one line followed by a who list, whose stamp then becomes the last
    // known stamp.
    for (const std::string &head : { crlf({ before }), crlf({ before }) + whoList }) {
        for (std::size_t cut = 1; cut <= last.size(); ++cut) {
            for (const bool ended : { false, true }) {
                const std::string piece = last.substr(0, cut);
                SCOPED_TRACE(piece + (ended ? " with" : " without") + " its line end, after "
                    + (head.size() > before.size() + 2 ? "a who list" : "a line"));
                writeLog("eqlog_Bob_tunare.txt", head + piece + (ended ? "\r\n" : ""));
                ProcessRun run(options, facts, tables, status, host);
                run.ProcessLog(input());
                const std::string lastStamp
                    = head.size() > before.size() + 2 ? "[Mon Mar 01 09:06:00 2004]" : before.substr(0, 26);
                // A cut of 26 or more sets the last line's whole stamp. At cut 10, a line with its
                // line end takes the 10-character piece as its stamp, while one without keeps the
                // previous stamp.
                const std::string expected = cut >= 26 ? last.substr(0, 26) : ended ? piece : lastStamp;
                EXPECT_EQ(run.state().TimeStamp, expected);
                EXPECT_EQ(facts.eTo, FormatLogDate(expected));
            }
        }
    }
}

TEST_F(ProcessRunFrame, StopIsAnsweredWhileTheRunWaitsForALongLine)
{
    // The window pumps on a budget; Stop is pressed once the reader is inside the long line, and
    // a worker reading it waits until Stop was pressed: the run can end only by asking the window
    // while it waits.
    host.interval = std::chrono::nanoseconds(1);
    writeLog("eqlog_Bob_tunare.txt",
        "[Mon Mar 01 09:05:33 2004] " + std::string(std::size_t(1) << 20, 'a') + "\r\n" + sampleLog());
    for (const unsigned threadCount : { 1u, 8u }) {
        SCOPED_TRACE(threadCount);
        std::atomic<bool> reading = false;
        std::atomic<bool> stopPressed = false;
        host.stop = false;
        host.onEvents = [&] {
            if (reading) {
                host.stop = true;
                stopPressed = true;
            }
        };
        threads = threadCount;
        blockSize = 4096;
        ProcessRun run(options, facts, tables, status, host);
        // The hook runs while the reader goes on inside a line. It marks that reading has started,
        // so the next event presses Stop.
        run.log().setReadOnHook([&] {
            reading = true;
            // A worker holds the line until Stop (the run's own thread must go on to ask).
            for (int i = 0; threadCount > 1 && !stopPressed && i < 10000; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        const RunOutcome outcome = run.ProcessLog(input());
        EXPECT_TRUE(stopPressed);
        EXPECT_TRUE(outcome.stopped);
        // Stop comes before the long first line is complete, so no line is counted and no error is
        // reported.
        EXPECT_EQ(run.state().LinesRead, 0);
        EXPECT_TRUE(outcome.ioError.empty()) << outcome.ioError;
        host.onEvents = nullptr;
    }
}

TEST_F(ProcessRunFrame, ALineTooLongAndAWantOfMemoryReadTheSameWhateverTheThreads)
{
    std::string log;
    for (int i = 0; i < 60; ++i)
        log += "[Mon Mar 01 09:05:33 2004] You hit a gnoll for " + std::to_string(i)
            + " points of damage.\r\n";
    // The 61st line is 3027 characters, past the 2000 limit of the first case.
    log += "[Mon Mar 01 09:05:34 2004] " + std::string(3000, 'a') + "\r\n" + sampleLog();
    writeLog("eqlog_Bob_tunare.txt", log);
    struct Case
    {
        const char *name;
        std::size_t longestLine;
        bool failAllocation;
        std::string error;
        std::int64_t lines; // read before the failure
    };
    // The first case fails after the 60 short lines. The second makes block index 5, the sixth
    // 256-byte block, fail to allocate; its line count is not fixed, but one and eight threads
    // must agree on it.
    const Case cases[] = {
        { "a line too long", 2000, false, logPath() + ": A line is too long to be read", 60 },
        { "no memory for the sixth block", 0, true, logPath() + ": Cannot allocate memory", -1 },
    };
    for (const Case &c : cases) {
        std::int64_t oneThreadLines = -1;
        for (const unsigned threadCount : { 1u, 8u }) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(threadCount) + " threads");
            status.clear();
            threads = threadCount;
            blockSize = 256;
            ProcessRun run(options, facts, tables, status, host);
            run.log().setLimits(0, c.longestLine);
            if (c.failAllocation) {
                run.log().setAllocationHook([](std::uint64_t block) {
                    if (block == 5)
                        throw std::bad_alloc();
                });
            }
            const RunOutcome outcome = run.ProcessLog(input());
            EXPECT_EQ(outcome.ioError, c.error);
            EXPECT_TRUE(hasStatus("ERROR: " + c.error));
            if (c.lines >= 0) {
                EXPECT_EQ(run.state().LinesRead, c.lines);
            }
            if (threadCount == 1) {
                oneThreadLines = run.state().LinesRead;
            } else {
                // Eight threads must stop at the same line count as one thread.
                EXPECT_EQ(run.state().LinesRead, oneThreadLines);
            }
        }
    }
}

} // namespace
} // namespace dravik::testing
