#include "dravik/core/rule_blocks.h"

#include "dravik/core/line_rules_1.h"
#include "dravik/core/line_rules_2.h"
#include "dravik/core/line_rules_2_scan.h"
#include "dravik/core/rule_dispatch.h"
#include "dravik/core/run_state.h"
#include "dravik/core/summary_records.h"

#include <vector>

namespace dravik {

namespace {

// The place of line rules II, which LineRulesBlock takes with line rules I.
bool takenWithLineRulesI(RunState &)
{
    return false;
}

} // namespace

const RuleBlockTable &DefaultRuleBlocks()
{
    static const RuleBlockTable blocks = { {
        { "summary records", &SummaryRecordBlock },
        { "who lists", &WhoListBlock },
        { "line rules I and II", &LineRulesBlock },
        { "line rules II (taken with I)", &takenWithLineRulesI },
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
    return TakeLineByRules(run, dispatch);
}

bool LineRulesIIBlock(RunState &run)
{
    static const RuleDispatch &dispatch = LineRulesIIDispatch();
    return TakeLineByRules(run, dispatch);
}

bool LineRulesBlock(RunState &run)
{
    static const RuleDispatch &dispatch = LineRulesDispatch();
    return TakeLineByRulesAhead(run, dispatch);
}

const RuleDispatch &LineRulesDispatch()
{
    // Trying the rules of I in order and then those of II is trying the rules of one table made of
    // both. Only line rules II answer rules from the phrase set.
    static const std::vector<LineRule> rules = [] {
        std::vector<LineRule> both(LineRulesI().begin(), LineRulesI().end());
        both.insert(both.end(), LineRulesII().begin(), LineRulesII().end());
        return both;
    }();
    static const RuleDispatch dispatch(rules, &rules2::SoughtIn);
    return dispatch;
}

} // namespace dravik
