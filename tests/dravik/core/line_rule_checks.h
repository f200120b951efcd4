#pragma once

// Checks that every rule table plugs into: each table of the chain lists its samples, and the
// checks here prove that each sample is taken first by its own rule and that the dispatch picks the
// same rule as trying every rule of the chain in order. A new table joins by one line in
// LineRuleChain().

#include "dravik/core/language_memory.h"
#include "dravik/core/line_rules_1.h"
#include "dravik/core/line_rules_2.h"
#include "dravik/core/rule_blocks.h"
#include "dravik/core/rule_dispatch.h"
#include "dravik/core/run_state.h"
#include "dravik/core/stat_tables.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace dravik::testing {

struct RuleTableInChain
{
    const char *name;
    RuleTable rules;
    const RuleDispatch *dispatch;
};

// The rule tables of the line loop, in their order.
inline const std::vector<RuleTableInChain> &LineRuleChain()
{
    static const std::vector<RuleTableInChain> chain = {
        { "line rules I", LineRulesI(), &LineRulesIDispatch() },
        { "line rules II", LineRulesII(), &LineRulesIIDispatch() },
    };
    return chain;
}

// The rule that took a line: its table in the chain, its index there and its number.
struct RuleHit
{
    int table = -1;
    int index = -1;
    int number = 0;
    bool operator==(const RuleHit &) const = default;
};

inline std::ostream &operator<<(std::ostream &out, const RuleHit &hit)
{
    if (hit.table < 0)
        return out << "no rule";
    return out << LineRuleChain()[static_cast<std::size_t>(hit.table)].name << " rule " << hit.number;
}

// Tries every rule of the chain in order.
inline RuleHit FirstRuleOfChainInOrder(RunState &run)
{
    const auto &chain = LineRuleChain();
    for (std::size_t t = 0; t < chain.size(); ++t) {
        const int index = FirstRuleInOrder(chain[t].rules, run, run.ruleLine());
        if (index >= 0)
            return { int(t), index, chain[t].rules[std::size_t(index)].number };
    }
    return {};
}

inline RuleHit FirstRuleOfChainByDispatch(RunState &run)
{
    const auto &chain = LineRuleChain();
    for (std::size_t t = 0; t < chain.size(); ++t) {
        const int index = chain[t].dispatch->firstRule(run, run.ruleLine());
        if (index >= 0)
            return { int(t), index, chain[t].rules[std::size_t(index)].number };
    }
    return {};
}

// The rule blocks of the line loop, with the phrase rules tried every one in order: the reference
// run for the dispatch.
inline bool takeByChainInOrder(RunState &run)
{
    for (const RuleTableInChain &table : LineRuleChain()) {
        if (TakeLineInOrder(run, table.rules))
            return true;
    }
    return false;
}

inline const RuleBlockTable &RuleBlocksInOrder()
{
    static const RuleBlockTable blocks = { {
        { "summary records", &SummaryRecordBlock },
        { "who lists", &WhoListBlock },
        { "every phrase rule in order", &takeByChainInOrder },
        { "nothing", [](RunState &) { return false; } },
    } };
    return blocks;
}

// A run state for trying rules on single lines: the character is RuleSampleCharacter, gSkills has
// its Max column, and no window or file is involved.
class RuleRun
{
public:
    explicit RuleRun(std::string_view character = RuleSampleCharacter)
    {
        ResetTables(tables, true);
        facts.CharacterName = std::string(character);
        facts.eName = facts.CharacterName;
        facts.CurrentZone = "Qeynos Hills";
        run.CurrentLanguage = "an unknown tongue";
    }

    // Makes text the run's line and prepares it.
    RunState &line(std::string_view text)
    {
        run.setLineText(text);
        return run;
    }

    // Offers each line to the rule blocks of the line loop in turn, as the loop does.
    void feed(std::initializer_list<std::string_view> lines)
    {
        for (std::string_view text : lines) {
            line(text);
            LineRulesIBlock(run) || LineRulesIIBlock(run);
        }
    }

    // The languages listed in "Dravik.ini".
    void useLanguages(std::initializer_list<std::string> names)
    {
        std::string ini = "[Languages]\r\n";
        for (const std::string &name : names)
            ini += name + "=1\r\n";
        if (!m_program)
            m_program.emplace();
        testing_support::writeFile(m_program->file("Dravik.ini"), ini);
        run.Languages.LoadLanguages(m_program->folder());
    }

    // The cells of the row named name, empty when there is none.
    std::vector<std::string> row(TableId id, const std::string &name) const
    {
        const StatTable &table = tables[id];
        const int found = table.findRow(name);
        return found ? table.rowCells(found) : std::vector<std::string>();
    }

    class QuietHost : public RunHost
    {
    public:
        void processEvents() override { }
        bool stopRequested() const override { return false; }
        void setTitle(const std::string &) override { }
    };

    ProcessOptions options;
    CharacterFacts facts;
    StatTables tables;
    StatusList status;
    QuietHost host;
    RunState run { options, facts, tables, status, host };

private:
    std::optional<testing_support::TempFolder> m_program;
};

// Every rule has a sample; each sample is taken first by its own rule (in order and by dispatch)
// and is no language line, which the loop would keep from the rules.
inline void ExpectSamplesTakenByOwnRules()
{
    const auto &chain = LineRuleChain();
    for (std::size_t t = 0; t < chain.size(); ++t) {
        for (std::size_t index = 0; index < chain[t].rules.size(); ++index) {
            const LineRule &rule = chain[t].rules[index];
            const RuleHit own { int(t), int(index), rule.number };
            EXPECT_FALSE(rule.samples[0].empty()) << own << " has no sample";
            for (std::string_view sample : rule.samples) {
                if (sample.empty())
                    continue;
                RuleRun bench;
                RunState &run = bench.line(sample);
                std::string language;
                EXPECT_FALSE(FindLanguageLine(sample, language)) << sample;
                EXPECT_EQ(FirstRuleOfChainInOrder(run), own) << sample;
                EXPECT_EQ(FirstRuleOfChainByDispatch(run), own) << sample;
            }
        }
    }
}

// Every sample line of the chain.
inline std::vector<std::string> AllRuleSamples()
{
    std::vector<std::string> samples;
    for (const RuleTableInChain &table : LineRuleChain()) {
        for (const LineRule &rule : table.rules) {
            for (std::string_view sample : rule.samples) {
                if (!sample.empty())
                    samples.emplace_back(sample);
            }
        }
    }
    return samples;
}

// Lines made from line the ways real logs and careless edits garble them: letter case flipped, a
// blank-apostrophe pair inserted, the line cut short, bytes above 127 and NUL put in.
inline std::vector<std::string> MutatedLines(const std::string &line, std::mt19937 &random)
{
    std::vector<std::string> lines;
    auto at = [&](std::size_t size) {
        return size ? std::uniform_int_distribution<std::size_t>(0, size)(random) : 0;
    };
    std::string flipped = line;
    for (char &c : flipped) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            c = char(c ^ 0x20);
    }
    lines.push_back(flipped);
    for (int i = 0; i < 3; ++i) {
        std::string quoted = line;
        quoted.insert(at(line.size()), " '");
        lines.push_back(quoted);
        lines.push_back(line.substr(0, at(line.size())));
        std::string high = line;
        if (!high.empty())
            high[at(high.size() - 1)] = char(128 + random() % 128);
        lines.push_back(high);
        std::string withNul = line;
        withNul.insert(at(line.size()), 1, '\0');
        lines.push_back(withNul);
    }
    return lines;
}

// The dispatch picks the rule that trying every rule in order picks, for each line.
inline void ExpectDispatchAgrees(RuleRun &bench, const std::vector<std::string> &lines)
{
    int disagreements = 0;
    for (const std::string &text : lines) {
        RunState &run = bench.line(text);
        const RuleHit inOrder = FirstRuleOfChainInOrder(run);
        const RuleHit byDispatch = FirstRuleOfChainByDispatch(run);
        if (inOrder != byDispatch && ++disagreements <= 10)
            ADD_FAILURE() << "\"" << text << "\": in order " << inOrder << ", by dispatch " << byDispatch;
        // The choice with the candidates found ahead, as the workers of a run find them.
        for (const RuleTableInChain &table : LineRuleChain()) {
            const RuleLine &line = run.ruleLine();
            const int ahead
                = table.dispatch->firstRule(run, line, table.dispatch->candidatesAhead(run, line));
            if (ahead != table.dispatch->firstRule(run, line) && ++disagreements <= 10)
                ADD_FAILURE() << "\"" << text << "\": the candidates found ahead choose " << ahead;
        }
    }
    EXPECT_EQ(disagreements, 0);
}

} // namespace dravik::testing
