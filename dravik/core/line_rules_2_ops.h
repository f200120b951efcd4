#pragma once

// What the rule groups of line rules II share: the write helpers, the counting rule, and the
// tests and effects of the rules that do more than count one entry, which line_rules_2.cpp puts
// in its table.

#include "dravik/core/line_rules_2.h"
#include "dravik/core/rule_text.h"
#include "dravik/core/run_state.h"
#include "dravik/core/table_ops.h"
#include "dravik/core/text_helpers.h"

#include "platform/text.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace dravik::rules2 {

// The line as the game wrote it: the only form in which these rules keep a line.
inline std::string theLine(const RunState &run)
{
    return run.stampedLine();
}

// The write helpers test the mode themselves; the line is only put together when it is written.
inline void writeCompatible(RunState &run)
{
    if (run.options.xCompatible())
        run.WriteCompatible(run.NewLog, theLine(run), run.LinesWritten);
}

inline void writeSmallest(RunState &run)
{
    if (run.options.xSmallest())
        run.WriteSmallest(run.NewLog, theLine(run), run.LinesWritten);
}

// chatKind: the state of the line's chat-kind box (xTell ... xAuction, or xChat itself).
inline void writeChat(RunState &run, bool chatKind)
{
    if (chatKind && run.options.xChat && !run.options.xReadOnly())
        run.WriteChat(run.NewChat, chatKind, theLine(run), run.ChatLinesWritten);
}

// The counting rule of the tables: the cell read as a number (1 when it is not one) plus 1.
inline void plusOne(StatTable &grid, int row, int column)
{
    AddToCell(grid, row, column, 1, 1);
}

// Rules 45-90 (line_rules_2_results.cpp).
void spellResult(RunState &run); // 45
bool ownSpellTest(const RunState &run, const RuleLine &line); // 46
void ownSpellResult(RunState &run);
void resisted(RunState &run); // 47
bool itemEffectTest(const RunState &run, const RuleLine &line); // 49
void itemEffect(RunState &run);
void resistedByYou(RunState &run); // 54
bool youWereTest(const RunState &run, const RuleLine &line); // 56
void youWere(RunState &run);
bool youAreTest(const RunState &run, const RuleLine &line); // 90
void youAre(RunState &run);

// Rules 100-125 (line_rules_2_talk.cpp).
void ownMelee(RunState &run); // 100
void consider(RunState &run, std::string_view nameEnd, const std::string &word); // 101-109
void considerInOwnWords(RunState &run); // 110
void mobAvoided(RunState &run); // 111
void mobHit(RunState &run); // 112
void mobMissed(RunState &run); // 113
bool shopWelcomeTest(const RunState &run, const RuleLine &line); // 114
void shopWelcome(RunState &run);
void priceQuote(RunState &run); // 115
bool offerTest(const RunState &run, const RuleLine &line); // 116
void offer(RunState &run); // 116
void arrowTell(RunState &run); // 125

} // namespace dravik::rules2
