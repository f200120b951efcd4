#pragma once

// The end phase of a processing run, with the steps that other parts of the engine plug in: the
// skill maxima, the guild roster, the report and the record writer. The end phase runs when the
// log is at its end, after Stop, and after a failed open.

#include "dravik/core/stat_tables.h"

namespace dravik {

class RunState;
struct RunOutcome;

struct EndPhaseSteps
{
    // SetSkillMaxima(text of eClass, text of eLevel).
    void (*setSkillMaxima)(RunState &run);
    // ImportGuildRoster(GameFolder, text of eGuild, the row flag of gGuild).
    void (*importGuildRoster)(RunState &run);

    // The rest runs only when the run was not stopped.
    // Opens the report when the options ask for one; true when the report file is open.
    bool (*openReport)(RunState &run);
    // The character block of the summary records.
    void (*writeCharacterRecords)(RunState &run);
    // The summary record of one row (row 1-based) of one of the first fifteen tables.
    void (*writeRowRecord)(RunState &run, TableId table, int row);
    // The report's part of the walk; called only while the report is open. gGuild is walked by
    // the report alone, its blank rows included.
    void (*reportTableStart)(RunState &run, TableId table);
    void (*reportRow)(RunState &run, TableId table, int row);
    void (*reportTableEnd)(RunState &run, TableId table);
    // Finishes the report beside its name; the end phase puts it in place once the run succeeded.
    void (*closeReport)(RunState &run);
};

// The steps as they stand; each does nothing until its part is built.
const EndPhaseSteps &DefaultEndPhaseSteps();

// End-phase steps 1 to 10: the Info page, the plugged-in steps, the closing records, the warnings
// about unknown facts, the counts, closing the files and putting the working files and the report
// in place (or deleting them). Closing a file can throw platform::IoError.
void RunEndPhase(RunState &run, const EndPhaseSteps &steps, RunOutcome &outcome);

} // namespace dravik
