#pragma once

// ProcessLog: one processing run over the selected log, on the window's thread. It reads the log
// line by line, hands each line to the rule blocks in their order, and ends with the end phase;
// in the shrink modes it writes the new log, the chat file and the backup. A ProcessRun object
// serves one run.

#include "dravik/core/end_phase.h"
#include "dravik/core/language_list.h"
#include "dravik/core/rule_blocks.h"
#include "dravik/core/run_outcome.h"
#include "dravik/core/run_state.h"

#include <functional>
#include <string>
#include <utility>

namespace dravik {

struct RunInput
{
    std::string LogsFolder; // with its trailing "/"
    std::string GameFolder; // with its trailing "/", or empty
    std::string ProgramFolder; // with its trailing "/": where "Dravik.ini" is looked for
    std::string SelectedEntry; // the text of the log list: server, "_", character name
    LanguageList Languages; // cLangs: the languages of "Dravik.ini"
    // The threads that read and prepare the log's lines, the run's own included (0: one for each
    // core), and the bytes they read at a time (0: the default). The results do not depend on them.
    unsigned Threads = 0;
    std::size_t BlockSize = 0;
};

class ProcessRun
{
public:
    ProcessRun(const ProcessOptions &options, CharacterFacts &facts, StatTables &tables, StatusList &status,
        RunHost &host);

    // For the tests of the frame and of single blocks or steps.
    void setRuleBlocks(const RuleBlockTable &blocks) { m_blocks = blocks; }
    void setEndPhaseSteps(const EndPhaseSteps &steps) { m_steps = steps; }
    void setFileCopy(FileCopyFunction copy) { m_state.copyFile = copy; }
    void setBeforeReplace(std::function<void()> hook) { m_state.beforeReplace = std::move(hook); }
    void setFileStepHook(FileStepHook hook) { m_state.fileStep = std::move(hook); }
    // For the tests of the log's reading (its limits and hooks), before ProcessLog.
    LogLines &log() { return m_state.Log; }

    // Runs to the end and returns to idle (RunHost::runEnded), also after an input/output failure,
    // which closes the files, deletes the working files, replaces nothing and lists "ERROR: " with
    // the failure's message.
    RunOutcome ProcessLog(const RunInput &input);

    const RunState &state() const { return m_state; }

private:
    void setUp(const RunInput &input);
    void openFiles();
    void warnAboutMode();
    void readLines();
    void handleFailure(const std::string &message);
    void finish();

    RunState m_state;
    RuleBlockTable m_blocks;
    EndPhaseSteps m_steps;
    RunOutcome m_outcome;
};

} // namespace dravik
