#include "dravik/core/process_run.h"

#include "dravik/core/language_memory.h"
#include "dravik/core/log_names.h"
#include "dravik/core/text_helpers.h"
#include "dravik/core/who_lists.h"

#include "common/text_helpers.h"
#include "platform/display_name.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <utility>

namespace dravik {

namespace {

constexpr std::size_t TimeStampLength = 26;

// TimeStamp := the line's first 26 characters unless they are all blank (control characters
// count as blank). A last line without its line end may be cut off (the game still writing it,
// or a truncated log): it changes the stamp only when it starts with a whole one.
void takeTimeStamp(RunState &run, std::string_view line, bool ended)
{
    if (!ended && !IsWholeTimeStamp(line))
        return;
    const std::size_t head = std::min(TimeStampLength, line.size());
    for (std::size_t i = 0; i < head; ++i) {
        if (static_cast<unsigned char>(line[i]) > 32) {
            if (run.TimeStamp.size() == TimeStampLength && head == TimeStampLength)
                std::memcpy(run.TimeStamp.data(), line.data(), TimeStampLength); // a copy of known size
            else
                run.TimeStamp.assign(line.substr(0, head));
            return;
        }
    }
}

// Offers the line to the blocks in their order until one takes it. Each block has a call of its
// own, which the processor predicts far better than one call that goes to each block in turn.
template<std::size_t... Index>
void offerLine(const RuleBlockTable &blocks, RunState &run, std::index_sequence<Index...>)
{
    (blocks[Index].take(run) || ...);
}

void closeQuietly(platform::TextWriter &file)
{
    try {
        file.close();
    } catch (const std::exception &) {
        // The run is failing already; its first failure is the one reported.
    }
}

} // namespace

ProcessRun::ProcessRun(const ProcessOptions &options, CharacterFacts &facts, StatTables &tables,
    StatusList &status, RunHost &host)
    : m_state(options, facts, tables, status, host)
    , m_blocks(DefaultRuleBlocks())
    , m_steps(DefaultEndPhaseSteps())
{ }

RunOutcome ProcessRun::ProcessLog(const RunInput &input)
{
    RunState &run = m_state;
    run.host.runStarted();
    run.status.resetCounts();
    try {
        setUp(input);
        openFiles();
        // Stopped with the log open: a working file was refused, and the run ends before its first line.
        run.Files.refused = run.StopRequested && run.Log.isOpen();
        warnAboutMode();
        if (!run.StopRequested)
            readLines();
        // Stop pressed while the window handled its events after the last line ends the run as
        // stopped all the same: the loop left at the end of the log without asking.
        run.stopTest();
        FinishPlayerList(run);
        RunEndPhase(run, m_steps, m_outcome);
    } catch (const std::exception &failure) {
        handleFailure(failure.what());
    }
    finish();
    return m_outcome;
}

void ProcessRun::setUp(const RunInput &input)
{
    RunState &run = m_state;
    run.CompatibleWarned = false;
    run.LinesRead = 0;
    run.LinesWritten = 0;
    run.ChatLinesWritten = 0;

    run.status.clear();
    ResetTables(run.tables, input.ProgramFolder);

    run.LogsFolder = input.LogsFolder;
    run.GameFolder = input.GameFolder;
    run.ProgramFolder = input.ProgramFolder;
    run.SelectedEntry = input.SelectedEntry;
    run.Languages = input.Languages;
    run.LogName = LogFileName(input.SelectedEntry, run.options.LogExtension);
    run.LogNameTxt = LogFileNameTxt(input.SelectedEntry);
    run.Log.configure(input.Threads, input.BlockSize, &run);
    m_outcome.LogName = run.LogName;
    m_outcome.LogNameTxt = run.LogNameTxt;

    CharacterFacts &facts = run.facts;
    for (std::string *edit : { &facts.eClass, &facts.eLevel, &facts.eRace, &facts.eGuild, &facts.eBound,
             &facts.eZone, &facts.ePlayed, &facts.eAsOf, &facts.eFrom, &facts.eTo })
        *edit = "unknown";
    facts.CharacterName = kst::ValuePart(input.SelectedEntry);
    facts.eName = facts.CharacterName;
    facts.Surname.clear();
    for (std::string *fact :
        { &facts.CharacterLevel, &facts.BoundZone, &facts.CurrentZone, &facts.TimePlayed, &facts.PlayedAsOf })
        *fact = "unknown";
    run.host.factsChanged();

    run.host.saveLogSettings();

    run.BackupAppend = true;
    run.Files = RunFiles::inFolder(run.LogsFolder, run.LogName, run.LogNameTxt);
    // Whatever the mode: a read-only run too would otherwise delete working files that an unfinished
    // replacement needs.
    FinishEarlierRun(run);
    if (!run.options.xReadOnly() && !run.Files.unfinished)
        PrepareWorkingFiles(run);

    run.status.add(std::string(run.options.xReadOnly() ? "Reading: " : "Processing: ") + "\""
        + platform::displayName(run.LogsFolder + run.LogName) + "\"...");
    run.host.repaintStatus();
}

void ProcessRun::openFiles()
{
    using Mode = platform::TextWriter::Mode;
    RunState &run = m_state;
    // Every open is tried; each failure lists its own line. The working files of an unfinished
    // replacement are left as they are.
    const bool shrinking = !run.options.xReadOnly() && !run.Files.unfinished;
    if (shrinking)
        run.Files.settleLog();
    if (!run.Log.open(run.Files.log)) {
        run.status.error("ERROR: Unable to read log file!");
        run.StopRequested = true;
    }
    if (shrinking) {
        // The working files are the run's own: never written through a link planted at their names.
        if (!run.NewLog.open(run.Files.newLog, Mode::Fresh)) {
            run.status.error("ERROR: Unable to write to log file!");
            run.StopRequested = true;
        }
        if (!run.NewChat.open(run.Files.newChat, Mode::AppendOwn)) {
            run.status.error("ERROR: Unable to write to chat file!");
            run.StopRequested = true;
        }
    }
    if (run.BackupAppend) {
        run.BackupAppend = false;
        if (run.options.xBackup && shrinking) {
            if (!run.WorkingBackup.open(run.Files.workingBackup, Mode::AppendOwn)) {
                run.status.error("ERROR: Unable to update backup file!");
                run.StopRequested = true;
            } else {
                run.BackupAppend = true;
            }
        }
    }
}

void ProcessRun::warnAboutMode()
{
    RunState &run = m_state;
    if (run.options.xSmallest())
        run.status.warning("WARNING: Some log data will not be compatible with other log parsers!");
    if (!run.options.xReadOnly()) {
        if (!run.options.xBackup)
            run.status.warning("WARNING: No backup log file will be written!");
        if (!run.options.xChat)
            run.status.warning("WARNING: No chat information will be saved!");
    }
}

void ProcessRun::readLines()
{
    RunState &run = m_state;
    run.host.showProgressBar(true);
    run.startProgress();
    run.CurrentLanguage = "an unknown tongue";
    run.EndOfFileSeen = false;
    run.SavedLineWritten = false;
    run.StartOfFileWritten = false;
    run.FirstTimeStamp.clear();
    run.QuotedItem.clear();
    run.QuotedPrice = 0;
    run.SpecialAttack.clear();

    std::string_view line; // the reader's bytes, until the next line is read
    for (;;) {
        if (run.logAtEnd())
            break;
        run.letWindowWork();
        if (run.stopTest())
            break;
        if (!run.takeLine(line))
            break;
        takeTimeStamp(run, line, run.Log.preparedEnded());
        if (run.FirstTimeStamp.empty()) {
            run.FirstTimeStamp = run.TimeStamp;
            run.facts.eFrom = FormatLogDate(run.FirstTimeStamp);
            run.host.factsChanged();
        }
        if (!run.StartOfFileWritten) {
            run.WriteNewLog(run.NewLog, run.TimeStamp + " {Dravik} Start of File", run.LinesWritten);
            run.StartOfFileWritten = true;
        }
        // The log prepared the line ahead: where its text starts, its lower-cased copy and more.
        const PreparedLine &prepared = run.Log.prepared();
        const std::string_view text = line.substr(prepared.textStart);
        run.setPreparedLineText(text);
        // A line in a language only sets the language memory; no block sees it.
        if (!(prepared.mayBeLanguage && FindLanguageLine(text, run.CurrentLanguage)))
            offerLine(m_blocks, run, std::make_index_sequence<std::tuple_size_v<RuleBlockTable>>());
        run.letWindowWork();
    }
}

void ProcessRun::handleFailure(const std::string &message)
{
    RunState &run = m_state;
    FinishPlayerList(run);
    run.Log.close();
    closeQuietly(run.WorkingBackup);
    closeQuietly(run.NewChat);
    closeQuietly(run.NewLog);
    run.Report.discard(); // the earlier report stays
    // Nothing is put in place after a failure; the originals stay as they were.
    run.Files.deleteWorkingFiles();
    run.status.error("ERROR: " + message);
    run.setTitle("Dravik");
    if (run.status.WarningCount() > 0)
        run.status.add(std::to_string(run.status.WarningCount()) + " warnings reported");
    run.status.add(std::to_string(run.status.ErrorCount()) + " errors reported");
    m_outcome.ioError = message.empty() ? std::string("Input/output failure") : message;
    m_outcome.stopped = true;
    m_outcome.reportWritten = false;
    m_outcome.reportEnabled = false;
}

void ProcessRun::finish()
{
    RunState &run = m_state;
    run.host.setProgress(0, run.progressMaximum());
    run.host.showProgressBar(false);
    run.host.runEnded(m_outcome);
}

} // namespace dravik
