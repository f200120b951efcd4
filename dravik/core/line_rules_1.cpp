#include "dravik/core/line_rules_1.h"

#include "dravik/core/rule_text.h"
#include "dravik/core/run_state.h"
#include "dravik/core/table_ops.h"
#include "dravik/core/text_helpers.h"

namespace dravik {

namespace {

// The line as the game wrote it, for the write helpers.
std::string theLine(const RunState &run)
{
    return run.TimeStamp + " " + run.LineText;
}

void writeTheLine(RunState &run)
{
    run.WriteCompatible(run.NewLog, theLine(run), run.LinesWritten);
}

// Rule 4.
void enteredZone(RunState &run)
{
    const std::string zone = CutAt(FromCharacter(run.LineText, 18), ".");
    if (zone.empty())
        return;
    writeTheLine(run);
    run.facts.CurrentZone = zone;
    CountOne3(run.tables[TableId::gZones], zone);
}

// Rule 6.
void sessionTime(RunState &run)
{
    writeTheLine(run);
}

const LineRule rules[] = {
    { .number = 4,
        .starts = { "You have entered " },
        .effect = &enteredZone,
        .samples = { "You have entered Qeynos Hills.", "You have entered ." } },
    { .number = 6,
        .starts = { "This session: " },
        .effect = &sessionTime,
        .samples = { "This session: 1 hour 20 minutes" } },
};

} // namespace

RuleTable LineRulesI()
{
    return rules;
}

const RuleDispatch &LineRulesIDispatch()
{
    static const RuleDispatch dispatch(LineRulesI());
    return dispatch;
}

} // namespace dravik
