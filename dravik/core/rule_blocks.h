#pragma once

// The blocks of the line loop, tried in this order after the language memory: the summary records,
// the who lists, line rules I, line rules II. The first block that takes the line finishes it; a
// line that no block takes is dropped. By default line rules I and II are taken as one table in
// the third place (one walk of the line for both), and the fourth place takes nothing.

#include <array>

namespace dravik {

class RunState;

// Tests the run's LineText and, when the line is its own, does its work and returns true.
using RuleBlock = bool (*)(RunState &run);

struct RuleBlockEntry
{
    const char *name;
    RuleBlock take;
};

using RuleBlockTable = std::array<RuleBlockEntry, 4>;

// The four blocks in their order.
const RuleBlockTable &DefaultRuleBlocks();

// Lines whose text begins with the record marker "{Dravik} ".
bool SummaryRecordBlock(RunState &run);
// "/who" and friends lists; reads the lines of a list itself (RunState::readNextLine).
bool WhoListBlock(RunState &run);
bool LineRulesIBlock(RunState &run);
bool LineRulesIIBlock(RunState &run);
// Line rules I, then II, as one table: the line is walked once for both, and the candidates found
// ahead serve both. It takes what the two blocks one after the other take.
bool LineRulesBlock(RunState &run);

class RuleDispatch;
// The dispatch of line rules I followed by line rules II.
const RuleDispatch &LineRulesDispatch();

} // namespace dravik
