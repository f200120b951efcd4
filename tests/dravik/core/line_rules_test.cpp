#include "line_rule_checks.h"

#include <gtest/gtest.h>

namespace dravik::testing {
namespace {

TEST(LineRules, EverySampleIsTakenFirstByItsOwnRule)
{
    ExpectSamplesTakenByOwnRules();
}

TEST(LineRules, DispatchPicksTheRuleThatTryingEveryRuleInOrderPicks)
{
    RuleRun bench;
    std::mt19937 random(9);
    std::vector<std::string> lines;
    for (const std::string &sample : AllRuleSamples()) {
        lines.push_back(sample);
        for (std::string &mutated : MutatedLines(sample, random))
            lines.push_back(std::move(mutated));
    }
    ExpectDispatchAgrees(bench, lines);
}

} // namespace
} // namespace dravik::testing
