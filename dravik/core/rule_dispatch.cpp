#include "dravik/core/rule_dispatch.h"

#include "dravik/core/rule_text.h"
#include "dravik/core/run_state.h"

#include "platform/text.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace dravik {

namespace {

template<typename Mask> void setBit(Mask &mask, std::size_t index)
{
    mask[index / 64] |= std::uint64_t(1) << (index % 64);
}

template<typename Mask> void orInto(Mask &into, const Mask &from)
{
    for (std::size_t w = 0; w < into.size(); ++w)
        into[w] |= from[w];
}

std::uint64_t load64(const char *from)
{
    std::uint64_t word;
    std::memcpy(&word, from, sizeof word);
    return word;
}

std::uint32_t load32(const char *from)
{
    std::uint32_t word;
    std::memcpy(&word, from, sizeof word);
    return word;
}

// Whether line and prefix hold the same bytes from from to to, where their bytes before from are
// known to agree: compared a word at a time from the end, windows reaching back over those.
bool sameBytes(const char *line, const char *prefix, std::size_t from, std::size_t to)
{
    if (to < 8) {
        for (std::size_t i = from; i < to; ++i) {
            if (line[i] != prefix[i])
                return false;
        }
        return true;
    }
    std::size_t end = to;
    while (true) {
        const std::size_t start = end - 8;
        if (load64(line + start) != load64(prefix + start))
            return false;
        if (start <= from)
            return true;
        end = start < 8 ? 8 : start;
    }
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

RuleDispatch::RuleDispatch(RuleTable rules, PhraseSetOf phrases)
    : m_rules(rules)
    , m_phrases(phrases)
{
    if (rules.size() > MaxRules)
        throw std::length_error("rule table too long for its dispatch");
    build();
}

namespace {

// A rule answered from the phrase set names one bit, keeps its test (trying every rule in order
// uses it), is no rule of the name, and its table has a finder for the set.
bool badPhraseRule(const LineRule &rule, RuleDispatch::PhraseSetOf phrases)
{
    return std::popcount(rule.phrase) != 1 || rule.test == nullptr || rule.byName || phrases == nullptr;
}

} // namespace

void RuleDispatch::build()
{
    // A plain trie first, then its nodes where phrases part or end (and those at FlatWidth)
    // flattened into arrays that a line walks.
    struct BuildNode
    {
        std::map<unsigned char, std::unique_ptr<BuildNode>> children;
        Mask all {};
        Mask free {};
        bool hasEnds = false;
    };
    BuildNode root;
    m_tests.resize(m_rules.size());
    for (std::size_t index = 0; index < m_rules.size(); ++index) {
        const LineRule &rule = m_rules[index];
        m_tests[index] = rule.test;
        if (rule.phrase != 0) {
            if (badPhraseRule(rule, m_phrases))
                throw std::logic_error("a rule of a phrase bit needs one bit, a test and a phrase finder");
            setBit(m_byPhrase, index);
            setBit(m_rulesOfPhrase[static_cast<std::size_t>(std::countr_zero(rule.phrase))], index);
        }
        if (!rule.byName && (rule.test == nullptr || rule.lineOnly))
            setBit(m_lineOnly, index);
        if (rule.byName) {
            setBit(m_byName, index);
            continue;
        }
        // A rule of phrases alone holds exactly when the walk finds one of them, within the
        // line's unquoted start unless the phrase holds an apostrophe (as StartsWith has it).
        const bool exact = rule.test == nullptr;
        if (exact)
            setBit(m_exact, index);
        bool keyed = false;
        for (std::string_view phrase : rule.starts) {
            if (phrase.empty())
                continue;
            keyed = true;
            m_shortPhrases = m_shortPhrases || phrase.size() < FlatWidth;
            BuildNode *node = &root;
            for (char c : platform::lowerCase(phrase)) {
                auto &child = node->children[static_cast<unsigned char>(c)];
                if (!child)
                    child = std::make_unique<BuildNode>();
                node = child.get();
            }
            setBit(node->all, index);
            if (!exact || phrase.find('\'') != std::string_view::npos)
                setBit(node->free, index);
            node->hasEnds = true;
        }
        // A rule of phrases alone without a phrase never holds: it is never a candidate.
        if (!keyed && !exact)
            setBit(m_always, index);
    }

    // Breadth first, so that each node's children lie together.
    struct Kept
    {
        const BuildNode *node;
        std::string prefix;
    };
    std::vector<Kept> order;
    order.push_back({ &root, std::string() });
    m_children.assign(256, 0); // the row of the nodes without edges
    m_nodes.emplace_back();
    m_all.emplace_back();
    m_free.emplace_back();
    for (std::size_t at = 0; at < order.size(); ++at) {
        const BuildNode *node = order[at].node;
        const std::string prefix = order[at].prefix;
        m_nodes[at].depth = static_cast<std::uint32_t>(prefix.size());
        m_nodes[at].prefixAt = static_cast<std::uint32_t>(m_prefixes.size());
        m_prefixes += prefix;
        if (!node->children.empty()) {
            m_nodes[at].row = static_cast<std::uint32_t>(m_children.size() / 256);
            m_children.resize(m_children.size() + 256, 0);
        }
        for (const auto &[byte, first] : node->children) {
            if (order.size() > 0xffff)
                throw std::length_error("rule table's phrases too many for its dispatch");
            m_children[std::size_t(m_nodes[at].row) * 256 + byte] = static_cast<std::uint16_t>(order.size());
            // Down to the next node where phrases part or end, or that the flat step reaches.
            std::string path = prefix + char(byte);
            const BuildNode *kept = first.get();
            while (!kept->hasEnds && kept->children.size() == 1 && path.size() != FlatWidth) {
                const auto &only = *kept->children.begin();
                path += char(only.first);
                kept = only.second.get();
            }
            Mask all = m_all[at];
            Mask free = m_free[at];
            orInto(all, kept->all);
            orInto(free, kept->free);
            order.push_back({ kept, std::move(path) });
            m_nodes.emplace_back();
            m_all.push_back(all);
            m_free.push_back(free);
        }
    }

    // The flat step: a multiplier that puts every node at FlatWidth in a slot of its own.
    std::vector<std::uint32_t> flatNodes;
    for (std::uint32_t n = 0; n < m_nodes.size(); ++n) {
        if (m_nodes[n].depth == FlatWidth)
            flatNodes.push_back(n);
    }
    unsigned bits = 4;
    while ((std::size_t(1) << bits) < 2 * flatNodes.size())
        ++bits;
    std::uint32_t seed = 0x9e3779b9u;
    for (int tries = 0;; ++tries) {
        if (tries == 1000) {
            tries = 0;
            ++bits;
            if (bits > 20)
                throw std::logic_error("no collision-free flat step for the dispatch");
        }
        seed = seed * 1664525u + 1013904223u;
        const std::uint32_t multiplier = seed | 1u;
        const unsigned shift = 32 - bits;
        std::vector<FlatSlot> slots(std::size_t(1) << bits);
        bool clash = false;
        for (std::uint32_t n : flatNodes) {
            const std::uint32_t key = load32(m_prefixes.data() + m_nodes[n].prefixAt);
            FlatSlot &slot = slots[(key * multiplier) >> shift];
            if (slot.node != 0) {
                clash = true;
                break;
            }
            slot = { key, n };
        }
        if (!clash) {
            m_flat = std::move(slots);
            m_flatMultiplier = multiplier;
            m_flatShift = shift;
            break;
        }
    }
}

std::uint32_t RuleDispatch::walk(const char *lower, std::size_t limit, std::uint32_t node) const
{
    std::size_t pos = m_nodes[node].depth;
    if (node == 0 && limit >= FlatWidth) {
        const std::uint32_t key = load32(lower);
        const FlatSlot &slot = m_flat[(key * m_flatMultiplier) >> m_flatShift];
        if (slot.key == key && slot.node != 0) {
            node = slot.node;
            pos = FlatWidth;
        } else if (!m_shortPhrases) {
            return 0; // no phrase starts so
        }
    }
    while (pos < limit) {
        const std::uint32_t next
            = m_children[std::size_t(m_nodes[node].row) * 256 + static_cast<unsigned char>(lower[pos])];
        if (next == 0)
            break;
        const Node &to = m_nodes[next];
        if (to.depth > limit || !sameBytes(lower, m_prefixes.data() + to.prefixAt, pos + 1, to.depth))
            break;
        node = next;
        pos = to.depth;
    }
    return node;
}

RuleDispatch::Mask RuleDispatch::keyed(const RuleLine &line) const
{
    const std::string_view lower = line.lower();
    const std::size_t unquoted = std::min(line.unquotedLength(), lower.size());
    // The phrases without an apostrophe count within the unquoted start only.
    std::uint32_t node = walk(lower.data(), unquoted, 0);
    Mask candidates = m_always;
    orInto(candidates, m_all[node]);
    if (unquoted < lower.size()) {
        node = walk(lower.data(), lower.size(), node);
        orInto(candidates, m_free[node]);
    }
    return candidates;
}

int RuleDispatch::firstCandidate(const Mask &candidates, const Mask &decided)
{
    for (std::size_t w = 0; w < candidates.size(); ++w) {
        if (candidates[w] == 0)
            continue;
        const std::uint64_t bit = candidates[w] & -candidates[w];
        return (decided[w] & bit) != 0 ? static_cast<int>(w * 64) + std::countr_zero(candidates[w]) : Undecided;
    }
    return -1;
}

int RuleDispatch::firstHolding(
    const RunState &run, const RuleLine &line, const Mask &candidates, const Mask &decided) const
{
    // The rules answered from the line's phrase set that do not hold, once the first of them is
    // reached: the set is found then, once for all of them.
    Mask failing {};
    bool phrasesFound = false;
    for (std::size_t w = 0; w < candidates.size(); ++w) {
        std::uint64_t bits = candidates[w] & ~failing[w];
        while (bits) {
            const std::size_t index = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
            const std::uint64_t bit = std::uint64_t(1) << (index % 64);
            if ((decided[w] & bit) != 0)
                return static_cast<int>(index);
            if ((m_byPhrase[w] & bit) != 0) {
                if (!phrasesFound) {
                    phrasesFound = true;
                    const std::uint32_t found = m_phrases(line);
                    Mask holding {};
                    for (std::uint32_t rest = found; rest != 0; rest &= rest - 1)
                        orInto(holding, m_rulesOfPhrase[static_cast<std::size_t>(std::countr_zero(rest))]);
                    for (std::size_t v = 0; v < failing.size(); ++v)
                        failing[v] = m_byPhrase[v] & ~holding[v];
                }
                if ((failing[w] & bit) == 0)
                    return static_cast<int>(index);
                bits &= ~failing[w];
                continue;
            }
            const RuleTest test = m_tests[index];
            if (test ? test(run, line) : ruleHolds(m_rules[index], run, line))
                return static_cast<int>(index);
            bits &= bits - 1;
        }
    }
    return -1;
}

int RuleDispatch::firstRule(const RunState &run, const RuleLine &line) const
{
    Mask candidates = keyed(line);
    if (line.startsWithName())
        orInto(candidates, m_byName);
    const int first = firstCandidate(candidates, m_exact);
    return first != Undecided ? first : firstHolding(run, line, candidates, m_exact);
}

RuleDispatch::Mask RuleDispatch::candidatesAhead(const RunState &run, const RuleLine &line) const
{
    const Mask candidates = keyed(line);
    Mask lineOnly = candidates;
    for (std::size_t w = 0; w < lineOnly.size(); ++w)
        lineOnly[w] &= m_lineOnly[w];
    const int holds = firstHolding(run, line, lineOnly, m_exact);
    // The rules that the run tries, up to the first that reads the line alone and holds.
    const std::size_t stop = holds < 0 ? MaxRules : static_cast<std::size_t>(holds);
    Mask ahead {};
    for (std::size_t w = 0; w * 64 < stop; ++w) {
        ahead[w] = candidates[w] & ~m_lineOnly[w];
        if (stop < (w + 1) * 64)
            ahead[w] &= (std::uint64_t(1) << (stop % 64)) - 1;
    }
    if (holds >= 0)
        setBit(ahead, stop);
    return ahead;
}

int RuleDispatch::firstRule(const RunState &run, const RuleLine &line, const Mask &ahead) const
{
    Mask candidates = ahead;
    if (line.startsWithName())
        orInto(candidates, m_byName);
    // A rule whose test reads the line alone is among the candidates only when it holds.
    const int first = firstCandidate(candidates, m_lineOnly);
    return first != Undecided ? first : firstHolding(run, line, candidates, m_lineOnly);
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

bool TakeLineByRulesAhead(RunState &run, const RuleDispatch &dispatch)
{
    const RuleLine &line = run.ruleLine();
    const RuleDispatch::Mask *ahead = line.ahead();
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
