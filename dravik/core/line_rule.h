#pragma once

// One phrase rule of a rule table: its number, when it takes a line (test) and what it then does
// (effect), kept apart; what the dispatch needs to pick it as a candidate; and one or two sample
// line texts from its row. A table lists its rules in their fixed order: the first rule whose test
// holds takes the line.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace dravik {

class RunState;
class RuleLine;

// Whether the rule takes the current line; line is the run's LineText prepared (RunState::ruleLine).
// A test changes nothing.
using RuleTest = bool (*)(const RunState &run, const RuleLine &line);
// The rule's work on a line it took.
using RuleEffect = void (*)(RunState &run);

struct LineRule
{
    int number = 0;
    // The phrases one of which the line starts with (*starts with*, letter case ignored) whenever
    // the test holds; the dispatch picks the rule only for such lines. With no phrase (and byName
    // false) the rule is a candidate for every line: a *contains* rule.
    std::array<std::string_view, 3> starts {};
    // The rule's phrase begins with CharacterName: a candidate when the line starts with the name.
    bool byName = false;
    // Null: the test is *starts with* one of the phrases above.
    RuleTest test = nullptr;
    // The test reads the line alone, never the run: it may be tried ahead, on a worker thread,
    // while the run is at an earlier line. (A test without its phrases' test reads the line alone.)
    bool lineOnly = false;
    // For a *contains* rule whose test holds exactly when the line holds one phrase of its table's
    // phrase set (the set a RuleDispatch is given a finder for): that phrase's bit, else 0. The
    // dispatch then answers the test from the set, found once for all such rules of a line.
    std::uint32_t phrase = 0;
    RuleEffect effect = nullptr;
    // Line texts (after the time stamp) that this rule takes first, read with the character named
    // RuleSampleCharacter.
    std::array<std::string_view, 2> samples {};
};

using RuleTable = std::span<const LineRule>;

// The character whose log the samples come from.
inline constexpr std::string_view RuleSampleCharacter = "Bob";

// The rule's test on the prepared line.
bool RuleHolds(const LineRule &rule, const RunState &run, const RuleLine &line);

} // namespace dravik
