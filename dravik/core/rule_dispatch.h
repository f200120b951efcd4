#pragma once

// Picks the rule of a table that takes a line without trying every rule: the line's lower-cased
// start is walked along a trie of the rules' *starts with* phrases, which names the few rules that
// can hold; the rules tried on every line (*contains*) and, when the line starts with the
// character's name, the rules built from it join them; then the candidates' full tests run in rule
// order. It picks the same rule as trying every rule in order (FirstRuleInOrder), provided each
// rule's test implies its candidate key (LineRule::starts, byName); the tests of the tables check it.

#include "dravik/core/line_rule.h"
#include "dravik/core/rule_text.h"

#include <array>
#include <cstdint>
#include <vector>

namespace dravik {

class RuleDispatch
{
public:
    // A table of at most MaxRules rules; one dispatch serves every run.
    explicit RuleDispatch(RuleTable rules);

    static constexpr std::size_t MaxRules = 128;
    // A set of the table's rules, a bit each.
    using Mask = RuleSet;
    static_assert(std::tuple_size_v<Mask> * 64 == MaxRules);

    RuleTable rules() const { return m_rules; }
    // Index of the first rule whose test holds on the line, -1 when none.
    int firstRule(const RunState &run, const RuleLine &line) const;

    // The part of the choice that reads the line alone, made ahead of the run: the candidates
    // (but those built from the name) up to the first whose test reads the line alone and holds,
    // without the earlier ones whose test reads the line alone and fails. run is not read.
    Mask candidatesAhead(const RunState &run, const RuleLine &line) const;
    // firstRule from the candidates found ahead for the line.
    int firstRule(const RunState &run, const RuleLine &line, const Mask &ahead) const;

private:
    struct Node
    {
        std::uint32_t firstEdge = 0;
        std::uint32_t edgeCount = 0;
        std::int32_t ends = -1; // index into m_endMasks of the rules whose phrase ends here
        std::int32_t dense = -1; // index into m_dense for a node with many edges
    };
    struct Edge
    {
        unsigned char byte;
        std::uint32_t child;
    };

    void build();

    RuleTable m_rules;
    std::vector<Node> m_nodes;
    std::vector<Edge> m_edges;
    // Child by byte (0 = none) of the nodes with many edges, such as the root and "you ".
    std::vector<std::array<std::uint32_t, 256>> m_dense;
    std::vector<Mask> m_endMasks;
    Mask m_always {};
    Mask m_byName {};
    Mask m_lineOnly {}; // the rules whose test reads the line alone

    // The candidates by the line's start and the rules tried on every line.
    Mask keyed(const RuleLine &line) const;
};

// Index of the first rule of the table whose test holds, trying every rule in order; -1 when none.
int FirstRuleInOrder(RuleTable rules, const RunState &run, const RuleLine &line);

// The block's work: prepares the line (once per line, shared by the blocks), finds the rule that
// takes it and runs its effect. False when no rule takes the line.
bool TakeLineByRules(RunState &run, const RuleDispatch &dispatch);
// The same with what was found ahead for the line (RuleLine::ahead) under index, when it was.
bool TakeLineByRules(RunState &run, const RuleDispatch &dispatch, std::size_t index);
// The same by trying every rule in order; the reference for the dispatch.
bool TakeLineInOrder(RunState &run, RuleTable rules);

} // namespace dravik
