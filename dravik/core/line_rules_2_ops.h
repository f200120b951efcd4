#pragma once

// What the rule groups of line rules II share: the recurring operations, the write helpers and the
// rules' own functions, which line_rules_2.cpp puts in its table.

#include "dravik/core/line_rules_2.h"
#include "dravik/core/run_state.h"
#include "dravik/core/table_ops.h"
#include "dravik/core/text_helpers.h"

#include "common/text_helpers.h"
#include "platform/text.h"

#include <array>
#include <cstdint>
#include <string>

namespace dravik::rules2 {

inline bool startsWith(const RunState &run, const std::string &phrase)
{
    return kst::PosNoCaseUnquoted(phrase, run.LineText) == 1;
}

inline bool contains(const RunState &run, const std::string &phrase)
{
    return kst::PosNoCaseUnquoted(phrase, run.LineText) > 0;
}

inline std::string fromChar(const std::string &text, std::int64_t n)
{
    return platform::copy(text, n, 255);
}

inline std::string cutAt(const std::string &work, const std::string &delimiter)
{
    const int p = kst::PosNoCaseUnquoted(delimiter, work);
    return p > 0 ? work.substr(0, static_cast<std::size_t>(p - 1)) : work;
}

inline std::string theLine(const RunState &run)
{
    return run.TimeStamp + " " + run.LineText;
}

inline void writeCompatible(RunState &run)
{
    run.WriteCompatible(run.NewLog, theLine(run), run.LinesWritten);
}

inline void writeSmallest(RunState &run)
{
    run.WriteSmallest(run.NewLog, theLine(run), run.LinesWritten);
}

inline void writeChat(RunState &run, bool chatKind)
{
    run.WriteChat(run.NewChat, chatKind, theLine(run), run.ChatLinesWritten);
}

// The counting rule of the tables: the cell read as a number (1 when it is not one) plus 1.
inline void plusOne(StatTable &grid, int row, int column)
{
    grid.setCell(
        row, column, platform::intToStr(std::int64_t(platform::strToIntDef(grid.cell(row, column), 1)) + 1));
}

void take45(const LineRuleII &, RunState &run);
bool test46(const LineRuleII &, const RunState &run);
void take46(const LineRuleII &, RunState &run);
void take47(const LineRuleII &, RunState &run);
bool test49(const LineRuleII &, const RunState &run);
void take49(const LineRuleII &, RunState &run);
void take54(const LineRuleII &, RunState &run);
bool test56(const LineRuleII &, const RunState &run);
void take56(const LineRuleII &, RunState &run);
bool test90(const LineRuleII &, const RunState &run);
void take90(const LineRuleII &, RunState &run);
void take100(const LineRuleII &, RunState &run);
void takeConsider(RunState &run, const char *nameEnd, const std::string &word);
std::string considerWord(const RunState &run);
void take111(const LineRuleII &, RunState &run);
void take112(const LineRuleII &, RunState &run);
void take113(const LineRuleII &, RunState &run);
void take114(const LineRuleII &, RunState &run);
void take115(const LineRuleII &, RunState &run);
void take116(const LineRuleII &, RunState &run);
void take125(const LineRuleII &, RunState &run);

} // namespace dravik::rules2
