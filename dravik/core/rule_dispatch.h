#pragma once

// Picks the rule of a table that takes a line without trying every rule: the line's lower-cased
// start is walked along a trie of the rules' *starts with* phrases, which names the few rules that
// can hold; the rules tried on every line (*contains*) and, when the line starts with the
// character's name, the rules built from it join them; then the candidates' full tests run in rule
// order. It picks the same rule as trying every rule in order (FirstRuleInOrder), provided each
// rule's test implies its candidate key (LineRule::starts, byName); the tests of the tables check it.
//
// The walk decides the rules that are their phrases alone (no test of their own): such a rule is
// among the walk's result exactly when its test holds, so that no test of it runs. The trie is
// path-compressed (a node where phrases part or end, its bytes since its parent compared a word at
// a time), a node's child found by byte in one step, and its first FlatWidth bytes are one hashed
// step.

#include "dravik/core/line_rule.h"
#include "dravik/core/rule_text.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace dravik {

class RuleDispatch
{
public:
    // The set of phrases of the table's *contains* rules found in a line, a bit each
    // (LineRule::phrase).
    using PhraseSetOf = std::uint32_t (*)(const RuleLine &line);

    // A table of at most MaxRules rules; one dispatch serves every run. phrases: the finder of
    // the rules' phrase set, needed when a rule names a phrase bit.
    explicit RuleDispatch(RuleTable rules, PhraseSetOf phrases = nullptr);

    static constexpr std::size_t MaxRules = 128;
    // A set of the table's rules, a bit each.
    using Mask = RuleSet;
    static_assert(std::tuple_size_v<Mask> * 64 == MaxRules);
    // The line's first bytes that the walk takes in one step (when the line has that many).
    static constexpr std::size_t FlatWidth = 4;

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
        std::uint32_t row = 0; // the node's row of m_children (0: the row of a node without edges)
        std::uint32_t depth = 0; // the length of the node's phrase start
        std::uint32_t prefixAt = 0; // where m_prefixes holds the node's phrase start
    };
    struct FlatSlot
    {
        std::uint32_t key = 0; // the first FlatWidth bytes of a node's phrase start
        std::uint32_t node = 0; // that node; 0 (the root) for an empty slot
    };

    void build();
    // The node reached from node over the line's bytes up to limit (at least node's depth).
    std::uint32_t walk(const char *lower, std::size_t limit, std::uint32_t node) const;
    // The candidates by the line's start and the rules tried on every line.
    Mask keyed(const RuleLine &line) const;
    // The first of candidates when it is in decided, -1 when there is none, else Undecided: most
    // lines are decided so, without a test run or the call of firstHolding.
    static constexpr int Undecided = -2;
    static int firstCandidate(const Mask &candidates, const Mask &decided);
    // The first of candidates, in rule order, that is in decided (known to hold) or whose test holds;
    // -1 when none.
    int firstHolding(
        const RunState &run, const RuleLine &line, const Mask &candidates, const Mask &decided) const;

    RuleTable m_rules;
    std::vector<Node> m_nodes;
    // The rules whose phrases end on the way to a node, by node: every such rule (all), and those
    // that no quote cut takes away (free: a phrase with an apostrophe, or a rule with a test).
    std::vector<Mask> m_all;
    std::vector<Mask> m_free;
    // The child by byte (0 = none) of each node with edges, a row of 256 a node: one load finds
    // it, without a branch on the node's shape (some 30 KB for both line rule tables, of which a
    // line touches a few cache lines).
    std::vector<std::uint16_t> m_children;
    // Every node's phrase start, lower-cased, a node's at its prefixAt.
    std::string m_prefixes;
    // The nodes at depth FlatWidth by their first bytes, hashed without collisions.
    std::vector<FlatSlot> m_flat;
    std::uint32_t m_flatMultiplier = 0;
    unsigned m_flatShift = 28;
    bool m_shortPhrases = false; // a phrase is shorter than FlatWidth
    Mask m_always {};
    Mask m_byName {};
    Mask m_exact {}; // the rules that are their phrases alone
    Mask m_lineOnly {}; // the rules whose test reads the line alone
    std::vector<RuleTest> m_tests; // by rule, null for a rule tested by ruleHolds
    PhraseSetOf m_phrases = nullptr;
    Mask m_byPhrase {}; // the rules answered from the line's phrase set
    std::array<Mask, 32> m_rulesOfPhrase {}; // those rules by their phrase's bit
};

// Index of the first rule of the table whose test holds, trying every rule in order; -1 when none.
int FirstRuleInOrder(RuleTable rules, const RunState &run, const RuleLine &line);

// The block's work: prepares the line (once per line, shared by the blocks), finds the rule that
// takes it and runs its effect. False when no rule takes the line.
bool TakeLineByRules(RunState &run, const RuleDispatch &dispatch);
// The same with what was found ahead for the line (RuleLine::ahead), when it was: dispatch is the
// one the candidates were found with.
bool TakeLineByRulesAhead(RunState &run, const RuleDispatch &dispatch);
// The same by trying every rule in order; the reference for the dispatch.
bool TakeLineInOrder(RunState &run, RuleTable rules);

} // namespace dravik
