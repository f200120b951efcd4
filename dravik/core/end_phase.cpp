#include "dravik/core/end_phase.h"

#include "dravik/core/guild_roster.h"
#include "dravik/core/html_report.h"
#include "dravik/core/run_files.h"
#include "dravik/core/run_state.h"
#include "dravik/core/skill_maxima.h"
#include "dravik/core/summary_record_writer.h"
#include "dravik/core/text_helpers.h"

#include "platform/files.h"

#include <string>

namespace dravik {

namespace {

bool blankAfterTrim(const std::string &text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) > 32)
            return false;
    }
    return true;
}

// The walk over the tables that carries the record writer and the report: rows whose first cell
// is blank are skipped, but for the guild roster, which only the report walks.
void walkTables(RunState &run, const EndPhaseSteps &steps, bool reportOpen)
{
    for (int index = 0; index < TableCount; ++index) {
        const auto id = static_cast<TableId>(index);
        const StatTable &table = run.tables.table(id);
        const bool guild = id == TableId::gGuild;
        if (guild && !reportOpen)
            continue;
        if (reportOpen)
            steps.reportTableStart(run, id);
        // The steps may not move rows, so the count holds for the walk.
        const int rows = table.dataRowCount();
        for (int row = 1; row <= rows; ++row) {
            if (guild) {
                steps.reportRow(run, id, row);
                continue;
            }
            if (blankAfterTrim(table.cell(row, 0)))
                continue;
            steps.writeRowRecord(run, id, row);
            if (reportOpen)
                steps.reportRow(run, id, row);
        }
        if (reportOpen)
            steps.reportTableEnd(run, id);
    }
}

void writeReportAndRecords(RunState &run, const EndPhaseSteps &steps, RunOutcome &outcome)
{
    const bool reportOpen = steps.openReport(run);
    outcome.reportWritten = reportOpen;
    steps.writeCharacterRecords(run);
    walkTables(run, steps, reportOpen);
    if (reportOpen)
        steps.closeReport(run);
    run.WriteSmallest(
        run.NewLog, run.TimeStamp + " " + run.facts.CharacterName + " saved.", run.LinesWritten);
    run.WriteNewLog(run.NewLog, run.TimeStamp + " {Dravik} End of File", run.LinesWritten);
}

void warnUnknownFacts(RunState &run)
{
    const CharacterFacts &facts = run.facts;
    if (facts.eClass == "unknown" || facts.eLevel == "unknown" || facts.eRace == "unknown"
        || facts.eGuild == "unknown")
        run.status.warning("WARNING: Some character info is unknown! If you are /ANON or /ROLEPLAY in game "
                           "info may not be logged.");
    if (facts.eBound == "unknown")
        run.status.warning("WARNING: Bind Point is unknown! Use /CHARINFO in game to log Bind Point.");
    if (facts.ePlayed == "unknown")
        run.status.warning("WARNING: Total Time Played is unknown! Use /PLAYED in game to log Time Played.");
    else if (facts.eAsOf == "unknown")
        run.status.warning(
            "WARNING: Last use of Time Played is unknown! Use /PLAYED in game to log Time Played.");
    else if (PlayedIsStale(facts.eAsOf, FormatLogDate(run.TimeStamp)))
        run.status.warning("WARNING: Total Time Played has not been updated recently! Use /PLAYED in game to "
                           "log Time Played.");
}

// In the order working backup, new chat file, new log, log; a writer that cannot write its last
// bytes throws.
void closeFiles(RunState &run)
{
    run.WorkingBackup.close();
    run.NewChat.close();
    run.NewLog.close();
    if (!run.StopRequested)
        run.Files.noteLogRead(run.Log);
    run.Log.close();
}

// The report, written whole beside its name, takes its place only when the run succeeded: a run
// that failed keeps the earlier one.
void putReportInPlace(RunState &run, RunOutcome &outcome, bool succeeded)
{
    if (!run.Report.isOpen())
        return;
    if (!succeeded) {
        run.Report.discard();
        outcome.reportWritten = false;
        return;
    }
    try {
        run.Report.close();
    } catch (const platform::IoError &) {
        run.status.warning("WARNING: Unable to generate log report!");
        outcome.reportWritten = false;
    }
}

} // namespace

const EndPhaseSteps &DefaultEndPhaseSteps()
{
    static const EndPhaseSteps steps = {
        &SetSkillMaxima,
        &ImportGuildRoster,
        &OpenReport,
        &WriteCharacterRecords,
        &WriteRowRecord,
        &ReportTableStart,
        &ReportRow,
        &ReportTableEnd,
        &CloseReport,
    };
    return steps;
}

void RunEndPhase(RunState &run, const EndPhaseSteps &steps, RunOutcome &outcome)
{
    CharacterFacts &facts = run.facts;
    facts.eLevel = facts.CharacterLevel;
    facts.eBound = facts.BoundZone;
    facts.eZone = facts.CurrentZone;
    facts.ePlayed = facts.TimePlayed;
    facts.eAsOf = facts.PlayedAsOf;
    facts.eTo = FormatLogDate(run.TimeStamp);
    run.host.factsChanged();

    steps.setSkillMaxima(run);
    // A run that ended at a refused file never came to the guild and its roster.
    if (!run.Files.refused)
        steps.importGuildRoster(run);

    if (!run.StopRequested) {
        writeReportAndRecords(run, steps, outcome);
        warnUnknownFacts(run);
    }

    run.host.setProgress(run.progressMaximum(), run.progressMaximum());
    run.setTitle("Dravik");

    run.status.add(std::to_string(run.LinesRead) + " lines read");

    // Closed before the counts are listed: lines that could not be written are not counted as
    // written, nor lines of a file that was not put in place.
    closeFiles(run);

    bool succeeded = !run.StopRequested;
    if (run.StopRequested || run.options.xReadOnly()) {
        run.Files.deleteWorkingFiles();
    } else {
        const Replaced replaced = ReplaceFiles(run);
        succeeded = replaced.log;
        if (replaced.log)
            run.status.add(std::to_string(run.LinesWritten) + " lines written");
        if (replaced.chat)
            run.status.add(std::to_string(run.ChatLinesWritten) + " chat lines appended");
    }
    putReportInPlace(run, outcome, succeeded);

    if (run.status.WarningCount() > 0)
        run.status.add(std::to_string(run.status.WarningCount()) + " warnings reported");
    if (run.status.ErrorCount() > 0)
        run.status.add(std::to_string(run.status.ErrorCount()) + " errors reported");

    outcome.stopped = run.StopRequested;
    outcome.reportEnabled = outcome.reportWritten && platform::fileExists(run.Files.report);
}

} // namespace dravik
