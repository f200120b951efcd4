// The dispatch on a table made for its edges: phrases shorter than its flat first step, ending
// inside it and at it, one letter long, with apostrophes, NUL and bytes above 127, a root with many
// edges, rules of phrases alone beside rules with tests (reading the line alone or the run), rules
// tried on every line and rules built from the name; lines of every short shape over the phrases'
// bytes and lines made from the phrases, cut, extended, quoted and in either letter case. The
// dispatch must pick what trying every rule in order picks, with and without the candidates found
// ahead.

#include "line_rule_checks.h"

#include "dravik/core/rule_blocks.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace dravik::testing {
namespace {

using namespace std::string_view_literals;

bool longPhraseWithY(const RunState &, const RuleLine &line)
{
    return StartsWith(line, "abcde x") && ContainsUnquoted(line, "y") > 0;
}

bool nameHits(const RunState &run, const RuleLine &line)
{
    return StartsWith(line, run.facts.CharacterName, " hits");
}

bool holdsQ(const RunState &, const RuleLine &line)
{
    return ContainsUnquoted(line, "q") > 0;
}

// Reads the run: a candidate that the run's thread tries itself.
bool holdsZoneLetter(const RunState &run, const RuleLine &line)
{
    return ContainsUnquoted(line, run.facts.CurrentZone.substr(0, 1)) > 0;
}

bool holdsX(const RunState &, const RuleLine &line)
{
    return ContainsUnquoted(line, "x") > 0;
}

// The phrase set of the rules answered from it: "q" (bit 1) and "x" (bit 2).
std::uint32_t edgePhrases(const RuleLine &line)
{
    return (ContainsUnquoted(line, "q") > 0 ? 1u : 0u) | (ContainsUnquoted(line, "x") > 0 ? 2u : 0u);
}

bool youSayQuiet(const RunState &run, const RuleLine &line)
{
    return StartsWith(line, "you s") && run.facts.CharacterName.size() > 2;
}

// clang-format off
const LineRule EdgeRules[] = {
    { .number = 1, .starts = { "a" } },
    { .number = 2, .starts = { "ab'" } },
    { .number = 3, .starts = { "ABC", "zz" } },
    { .number = 4, .starts = { "abcd" } },
    { .number = 5, .starts = { "abcde x" }, .test = &longPhraseWithY, .lineOnly = true },
    { .number = 6, .starts = { "\xc9t\xe9 " } },
    { .number = 7, .byName = true, .test = &nameHits },
    { .number = 8, .test = &holdsQ, .lineOnly = true },
    { .number = 81, .test = &holdsX, .lineOnly = true, .phrase = 2 },
    { .number = 9, .test = &holdsZoneLetter },
    { .number = 10, .starts = { "you s" }, .test = &youSayQuiet },
    { .number = 11, .starts = { "You say, 'hi" } },
    { .number = 12, .starts = { "you say," } },
    { .number = 13, .starts = { "you're", "You " } },
    { .number = 14 }, // no phrase and no test: never holds
    { .number = 15, .starts = { "x\0y"sv, "b", "c" } },
    { .number = 16, .starts = { "d", "e", "f" } },
    { .number = 17, .starts = { "g", "h", "i'" } },
    { .number = 18, .starts = { "abcdefghijklmnopq", "abcdefghijklmnopqrstuvw" } },
    { .number = 19, .test = &holdsQ, .lineOnly = true, .phrase = 1 },
    { .number = 20, .test = &holdsX, .lineOnly = true, .phrase = 2 },
};
// clang-format on

// Every line of up to four bytes over the phrases' bytes, and lines made from each phrase.
std::vector<std::string> edgeLines()
{
    const std::string alphabet("abcdxyo '\xc9\xe9 q\0"sv);
    std::vector<std::string> lines { std::string() };
    for (std::size_t from = 0, length = 1; length <= 4; ++length) {
        const std::size_t to = lines.size();
        for (std::size_t i = from; i < to; ++i) {
            for (char c : alphabet)
                lines.push_back(lines[i] + c);
        }
        from = to;
    }
    for (const char *named : { "Bob hits", "BOB HITS you", "ab hits", "abcd hits", "A 'x hits", " hits" })
        lines.emplace_back(named);
    for (const LineRule &rule : EdgeRules) {
        for (std::string_view phrase : rule.starts) {
            const std::string whole(phrase);
            std::string upper = whole;
            for (char &c : upper)
                c = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
            for (const std::string &base : { whole, upper, whole + " x y", whole + "xy q" }) {
                for (std::size_t at = 0; at <= base.size(); ++at) {
                    lines.push_back(base.substr(0, at));
                    lines.push_back(base.substr(0, at) + " '" + base.substr(at));
                    lines.push_back(base.substr(0, at) + "\xe9" + base.substr(at));
                }
            }
        }
    }
    return lines;
}

TEST(RuleDispatch, PicksTheRuleThatTryingEveryRuleInOrderPicksAtItsEdges)
{
    const RuleDispatch dispatch(EdgeRules, &edgePhrases);
    const std::vector<std::string> lines = edgeLines();
    for (const char *name : { "Bob", "", "ab", "A 'x" }) {
        for (const char *zone : { "Qeynos", "'" }) {
            RuleRun bench(name);
            bench.facts.CurrentZone = zone;
            int disagreements = 0;
            for (const std::string &text : lines) {
                RunState &run = bench.line(text);
                const RuleLine &line = run.ruleLine();
                const int inOrder = FirstRuleInOrder(EdgeRules, run, line);
                const int byDispatch = dispatch.firstRule(run, line);
                const int byAhead = dispatch.firstRule(run, line, dispatch.candidatesAhead(run, line));
                if ((byDispatch != inOrder || byAhead != inOrder) && ++disagreements <= 10) {
                    ADD_FAILURE() << "name \"" << name << "\", zone \"" << zone << "\", line \"" << text
                                  << "\": in order " << inOrder << ", by dispatch " << byDispatch
                                  << ", ahead " << byAhead;
                }
            }
            EXPECT_EQ(disagreements, 0);
        }
    }
}

TEST(RuleDispatch, RulesOfAPhraseBitNeedItsFinder)
{
    EXPECT_THROW(RuleDispatch { EdgeRules }, std::logic_error);
    const LineRule twoBits[] = { { .number = 1, .test = &holdsQ, .lineOnly = true, .phrase = 3 } };
    EXPECT_THROW((RuleDispatch { twoBits, &edgePhrases }), std::logic_error);
}

// Line rules I and II as one table pick the rule that the two tables tried in order pick, on their
// samples and the samples cut short, quoted and in capitals.
TEST(RuleDispatch, LineRulesAsOneTablePickWhatBothTablesInOrderPick)
{
    const RuleDispatch &both = LineRulesDispatch();
    const std::size_t firstOfII = LineRulesI().size();
    ASSERT_EQ(both.rules().size(), firstOfII + LineRulesII().size());
    const auto hitOf = [&](int index) -> RuleHit {
        if (index < 0)
            return {};
        const std::size_t at = static_cast<std::size_t>(index);
        const int table = at < firstOfII ? 0 : 1;
        const int inTable = static_cast<int>(at < firstOfII ? at : at - firstOfII);
        return { table, inTable, both.rules()[at].number };
    };
    std::vector<std::string> lines;
    for (const RuleTableInChain &table : LineRuleChain()) {
        for (const LineRule &rule : table.rules) {
            for (std::string_view sample : rule.samples) {
                const std::string whole(sample);
                std::string upper = whole;
                for (char &c : upper)
                    c = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
                lines.insert(lines.end(), { whole, upper, whole + " 'x y'", "x " + whole });
                for (std::size_t at = 0; at < whole.size(); at += 3)
                    lines.push_back(whole.substr(0, at));
            }
        }
    }
    RuleRun bench;
    int disagreements = 0;
    for (const std::string &text : lines) {
        RunState &run = bench.line(text);
        const RuleLine &line = run.ruleLine();
        const RuleHit inOrder = FirstRuleOfChainInOrder(run);
        const RuleHit byDispatch = hitOf(both.firstRule(run, line));
        const RuleHit byAhead = hitOf(both.firstRule(run, line, both.candidatesAhead(run, line)));
        if ((byDispatch != inOrder || byAhead != inOrder) && ++disagreements <= 10) {
            ADD_FAILURE() << "line \"" << text << "\": in order " << inOrder << ", by dispatch " << byDispatch
                          << ", ahead " << byAhead;
        }
    }
    EXPECT_EQ(disagreements, 0);
}

} // namespace
} // namespace dravik::testing
