#pragma once

// Line rules II: rules 45-125, the last block of the line loop. Spell results, item effects,
// further results and events, the attempts of fourteen skills, actions, the "You are " states, the
// character's own chat and melee, considers, melee by mobs, vendor talk and the chat of other
// players. The first rule whose test holds takes the line.

#include "dravik/core/process_options.h"
#include "dravik/core/stat_tables.h"

#include <array>
#include <vector>

namespace dravik {

class RunState;

struct LineRuleII;
using LineRuleIITest = bool (*)(const LineRuleII &rule, const RunState &run);
using LineRuleIITake = void (*)(const LineRuleII &rule, RunState &run);

struct LineRuleII
{
    int number;
    LineRuleIITest test;
    LineRuleIITake take;
    // Texts of the row that the generic tests and effects read: the phrases the line starts with
    // or contains, and the table and entry that the rule counts in.
    std::array<const char *, 2> phrases {};
    TableId table = TableId::gEvents;
    const char *entry = nullptr;
    bool ProcessOptions::*chatKind = nullptr;
    // One or two lines (the text after the time stamp) that this rule takes first.
    std::array<const char *, 2> samples {};
};

// Rules 45-125 in their order.
const std::vector<LineRuleII> &LineRulesII();

} // namespace dravik
