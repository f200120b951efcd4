#include "dravik/core/rule_dispatch.h"

#include "dravik/core/rule_text.h"
#include "dravik/core/run_state.h"

#include "platform/text.h"

#include <bit>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace dravik {

namespace {

// Nodes with at least this many edges find their child in one step.
constexpr std::size_t DenseEdges = 4;

template<typename Mask> void setBit(Mask &mask, std::size_t index)
{
    mask[index / 64] |= std::uint64_t(1) << (index % 64);
}

// RuleHolds, inlined where a line tries its candidates.
inline bool ruleHolds(const LineRule &rule, const RunState &run, const RuleLine &line)
{
    if (rule.test)
        return rule.test(run, line);
    for (std::string_view phrase : rule.starts) {
        if (!phrase.empty() && StartsWith(line, phrase))
            return true;
    }
    return false;
}

} // namespace

bool RuleHolds(const LineRule &rule, const RunState &run, const RuleLine &line)
{
    return ruleHolds(rule, run, line);
}

RuleDispatch::RuleDispatch(RuleTable rules)
    : m_rules(rules)
{
    if (rules.size() > MaxRules)
        throw std::length_error("rule table too long for its dispatch");
    build();
}

void RuleDispatch::build()
{
    // A plain trie first, flattened afterwards into arrays that a line walks.
    struct BuildNode
    {
        std::map<unsigned char, std::unique_ptr<BuildNode>> children;
        Mask ends {};
        bool hasEnds = false;
    };
    BuildNode root;
    for (std::size_t index = 0; index < m_rules.size(); ++index) {
        const LineRule &rule = m_rules[index];
        if (!rule.byName && (rule.test == nullptr || rule.lineOnly))
            setBit(m_lineOnly, index);
        if (rule.byName) {
            setBit(m_byName, index);
            continue;
        }
        bool keyed = false;
        for (std::string_view phrase : rule.starts) {
            if (phrase.empty())
                continue;
            keyed = true;
            BuildNode *node = &root;
            for (char c : platform::lowerCase(phrase)) {
                auto &child = node->children[static_cast<unsigned char>(c)];
                if (!child)
                    child = std::make_unique<BuildNode>();
                node = child.get();
            }
            setBit(node->ends, index);
            node->hasEnds = true;
        }
        if (!keyed)
            setBit(m_always, index);
    }

    // Breadth first, so that each node's edges lie together.
    std::vector<const BuildNode *> order { &root };
    m_nodes.emplace_back();
    for (std::size_t at = 0; at < order.size(); ++at) {
        const BuildNode *node = order[at];
        Node &flat = m_nodes[at];
        if (node->hasEnds) {
            flat.ends = static_cast<std::int32_t>(m_endMasks.size());
            m_endMasks.push_back(node->ends);
        }
        flat.firstEdge = static_cast<std::uint32_t>(m_edges.size());
        flat.edgeCount = static_cast<std::uint32_t>(node->children.size());
        const bool dense = node->children.size() >= DenseEdges;
        if (dense) {
            m_nodes[at].dense = static_cast<std::int32_t>(m_dense.size());
            m_dense.emplace_back().fill(0);
        }
        for (const auto &[byte, child] : node->children) {
            if (dense)
                m_dense.back()[byte] = static_cast<std::uint32_t>(order.size());
            m_edges.push_back({ byte, static_cast<std::uint32_t>(order.size()) });
            order.push_back(child.get());
            m_nodes.emplace_back();
        }
    }
}

RuleDispatch::Mask RuleDispatch::keyed(const RuleLine &line) const
{
    Mask candidates = m_always;
    const std::string_view lower = line.lower();
    std::uint32_t node = 0;
    for (char c : lower) {
        const Node &at = m_nodes[node];
        if (at.dense >= 0) {
            node = m_dense[static_cast<std::size_t>(at.dense)][static_cast<unsigned char>(c)];
            if (node == 0) // the root is no one's child
                break;
        } else {
            const Edge *edge = m_edges.data() + at.firstEdge;
            const Edge *end = edge + at.edgeCount;
            while (edge != end && edge->byte != static_cast<unsigned char>(c))
                ++edge;
            if (edge == end)
                break;
            node = edge->child;
        }
        const std::int32_t ends = m_nodes[node].ends;
        if (ends >= 0) {
            const Mask &mask = m_endMasks[static_cast<std::size_t>(ends)];
            for (std::size_t w = 0; w < candidates.size(); ++w)
                candidates[w] |= mask[w];
        }
    }
    return candidates;
}

int RuleDispatch::firstRule(const RunState &run, const RuleLine &line) const
{
    Mask candidates = keyed(line);
    if (line.startsWithName()) {
        for (std::size_t w = 0; w < candidates.size(); ++w)
            candidates[w] |= m_byName[w];
    }
    for (std::size_t w = 0; w < candidates.size(); ++w) {
        std::uint64_t bits = candidates[w];
        while (bits) {
            const std::size_t index = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
            if (ruleHolds(m_rules[index], run, line))
                return static_cast<int>(index);
            bits &= bits - 1;
        }
    }
    return -1;
}

RuleDispatch::Mask RuleDispatch::candidatesAhead(const RunState &run, const RuleLine &line) const
{
    const Mask candidates = keyed(line);
    Mask ahead {};
    for (std::size_t w = 0; w < candidates.size(); ++w) {
        std::uint64_t bits = candidates[w];
        while (bits) {
            const std::size_t index = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
            bits &= bits - 1;
            const std::uint64_t bit = std::uint64_t(1) << (index % 64);
            if ((m_lineOnly[w] & bit) == 0) {
                ahead[w] |= bit; // tried by the run
            } else if (ruleHolds(m_rules[index], run, line)) {
                ahead[w] |= bit; // no later rule is reached
                return ahead;
            }
        }
    }
    return ahead;
}

int RuleDispatch::firstRule(const RunState &run, const RuleLine &line, const Mask &ahead) const
{
    Mask candidates = ahead;
    if (line.startsWithName()) {
        for (std::size_t w = 0; w < candidates.size(); ++w)
            candidates[w] |= m_byName[w];
    }
    for (std::size_t w = 0; w < candidates.size(); ++w) {
        std::uint64_t bits = candidates[w];
        while (bits) {
            const std::size_t index = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
            // A rule whose test reads the line alone is among the candidates only when it holds.
            if ((m_lineOnly[w] >> (index % 64) & 1) != 0 || ruleHolds(m_rules[index], run, line))
                return static_cast<int>(index);
            bits &= bits - 1;
        }
    }
    return -1;
}

int FirstRuleInOrder(RuleTable rules, const RunState &run, const RuleLine &line)
{
    for (std::size_t index = 0; index < rules.size(); ++index) {
        if (ruleHolds(rules[index], run, line))
            return static_cast<int>(index);
    }
    return -1;
}

bool TakeLineByRules(RunState &run, const RuleDispatch &dispatch)
{
    const int index = dispatch.firstRule(run, run.ruleLine());
    if (index < 0)
        return false;
    dispatch.rules()[static_cast<std::size_t>(index)].effect(run);
    return true;
}

bool TakeLineByRules(RunState &run, const RuleDispatch &dispatch, std::size_t index)
{
    const RuleLine &line = run.ruleLine();
    const RuleDispatch::Mask *ahead = line.ahead(index);
    const int rule = ahead ? dispatch.firstRule(run, line, *ahead) : dispatch.firstRule(run, line);
    if (rule < 0)
        return false;
    dispatch.rules()[static_cast<std::size_t>(rule)].effect(run);
    return true;
}

bool TakeLineInOrder(RunState &run, RuleTable rules)
{
    const int index = FirstRuleInOrder(rules, run, run.ruleLine());
    if (index < 0)
        return false;
    rules[static_cast<std::size_t>(index)].effect(run);
    return true;
}

} // namespace dravik
