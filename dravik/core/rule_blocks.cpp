#include "dravik/core/rule_blocks.h"

#include "dravik/core/line_rules_1.h"
#include "dravik/core/line_rules_2.h"
#include "dravik/core/run_state.h"
#include "dravik/core/summary_records.h"

namespace dravik {

const RuleBlockTable &DefaultRuleBlocks()
{
    static const RuleBlockTable blocks = { {
        { "summary records", &SummaryRecordBlock },
        { "who lists", &WhoListBlock },
        { "line rules I", &LineRulesIBlock },
        { "line rules II", &LineRulesIIBlock },
    } };
    return blocks;
}

// Each block recognises nothing until its rules are built.

bool SummaryRecordBlock(RunState &run)
{
    return ReadSummaryRecord(run);
}

bool WhoListBlock(RunState &run)
{
    bool TakeWhoList(RunState &); // who_lists.h
    return TakeWhoList(run);
}

// The dispatches are kept here: asked for on every line, they would cost a call each.
bool LineRulesIBlock(RunState &run)
{
    static const RuleDispatch &dispatch = LineRulesIDispatch();
    return TakeLineByRules(run, dispatch, 0);
}

bool LineRulesIIBlock(RunState &run)
{
    static const RuleDispatch &dispatch = LineRulesIIDispatch();
    return TakeLineByRules(run, dispatch, 1);
}

} // namespace dravik
