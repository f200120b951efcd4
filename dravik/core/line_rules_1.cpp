/*
 * Builds rule table I, the first 44 line rules, as a static array of LineRule entries. Each entry
 * pairs a start phrase or a test with an effect from rules1, and the file hands the table out
 * together with one RuleDispatch built over it. Most rules are plain *starts with* rules. Rules
 * 13, 20 and 21 are *contains* rules with line-only tests, rule 31 adds a test to its phrase, and
 * rules 38, 40 and 42 match on the character's name and so read the run. Effects that only count a
 * fixed row share the countNamed template, whose row names are the character arrays below.
 */
#include "dravik/core/line_rules_1.h"

#include "dravik/core/line_rules_1_effects.h"
#include "dravik/core/rule_text.h"
#include "dravik/core/run_state.h"
#include "dravik/core/table_ops.h"
#include "dravik/core/text_helpers.h"

namespace dravik {

namespace {

using namespace rules1;

// Rules whose effect counts one row named by a fixed text.
template<TableId Table, const char *Name> void countNamed(RunState &run)
{
    // The line goes to the new log before the count, as in most effects.
    writeTheLine(run);
    // The table comes from the template argument. For example, rule 25 adds one to the gEvents row
    // "Gain experience" for each line it takes.
    CountOne(run.tables[Table], Name);
}

// These are named arrays rather than literals because a string literal cannot be a template
// argument. Each array has static storage, so its address can serve as countNamed's Name.
constexpr char GainRaidExperience[] = "Gain raid experience";
constexpr char GainPartyExperience[] = "Gain party experience";
constexpr char GainExperience[] = "Gain experience";
constexpr char CompletedAdventure[] = "Completed Adventure";
constexpr char FailedAdventure[] = "Failed Adventure";
constexpr char LostALevel[] = "Lost a level";
constexpr char EnterNorrath[] = "Enter Norrath";
constexpr char YellForHelp[] = "Yell for help";
constexpr char Resurrected[] = "Resurrected";
constexpr char Feared[] = "Feared";

// Rules 13, 20, 21 and 31 test more than one phrase at the line's start.

bool savedTest(const RunState &, const RuleLine &line)
{
    // The needle is prepared once and kept by the static for every later call, on every line.
    static constexpr Needle Saved("saved.");
    // Both searches skip quoted speech. A line that holds "saved." together with "spell set" is
    // refused. "Bob saved." finds "saved." and no "spell set", so the test holds.
    return ContainsUnquoted(line, Saved) > 0 && ContainsUnquoted(line, "spell set") == 0;
}

// Rules 13, 20 and 21 are tried on nearly every line: their phrases are worked out where they are
// written, so that a line without an apostrophe is told from theirs at once.
bool skillIncreasedTest(const RunState &, const RuleLine &line)
{
    static constexpr Needle SkillIncreased(SkillIncreasedPhrase);
    // The search covers the whole line, quotes included. As rule 20's sample shows, the phrase
    // arrives inside a quoted tell, where an unquoted search would not see it.
    return ContainsWholeLine(line, SkillIncreased) > 0;
}

bool basicsLearnedTest(const RunState &, const RuleLine &line)
{
    static constexpr Needle BasicsLearned(BasicsLearnedPhrase);
    // This is the same whole-line search as skillIncreasedTest, for rule 21's phrase, which also
    // sits inside a quoted tell.
    return ContainsWholeLine(line, BasicsLearned) > 0;
}

bool surnameTest(const RunState &, const RuleLine &line)
{
    // A rule with a test is decided by the test alone, so the start is checked again here. The
    // starts entry only lets the dispatch pick rule 31 as a candidate. Both parts are needed,
    // because "Congratulations, " alone could open other lines.
    return StartsWith(line, "Congratulations, ")
        && ContainsUnquoted(line, ", your surname was approved.") > 0;
}

// Rules 38, 40 and 42: the game's third-person form of the character's own line.
bool goesIntoTest(const RunState &run, const RuleLine &line)
{
    // The line must begin with the character's name followed by the phrase, e.g. "Bob goes into a
    // berserker frenzy!" while CharacterName is "Bob". The test reads run.facts, so the rule is
    // not lineOnly and is never tried ahead of the run.
    return StartsWith(line, run.facts.CharacterName, GoesIntoA);
}

bool scoresTest(const RunState &run, const RuleLine &line)
{
    // This works as goesIntoTest does, with ScoresA after the name.
    return StartsWith(line, run.facts.CharacterName, ScoresA);
}

bool landsTest(const RunState &run, const RuleLine &line)
{
    // This works as goesIntoTest does, with LandsA after the name.
    return StartsWith(line, run.facts.CharacterName, LandsA);
}

// clang-format off
const LineRule rules[] = {
    // Languages
    { .number = 1, .starts = { "Your language skills have improved. (" }, .effect = &languageImproved,
        .samples = { "Your language skills have improved. (Elvish)", "Your language skills have improved. (an unknown tongue)" } },
    { .number = 2, .starts = { "Your language skills have improved." }, .effect = &languageImprovedUnnamed,
        .samples = { "Your language skills have improved." } },
    { .number = 3, .starts = { "You have learned basic language skills. (" }, .effect = &basicLanguageLearned,
        .samples = { "You have learned basic language skills. (Dwarvish)" } },
    // Zone and played time
    { .number = 4, .starts = { "You have entered " }, .effect = &zoneEntered,
        .samples = { "You have entered Qeynos Hills.", "You have entered ." } },
    { .number = 5, .starts = { "Total time playing " }, .effect = &timePlayed,
        .samples = { "Total time playing Bob: 12 days, 4 hours and 2 minutes." } },
    { .number = 6, .starts = { "This session: " }, .effect = &writeTheLine,
        .samples = { "This session: 1 hours and 20 minutes" } },
    // Kills, trade, looting and dropping
    { .number = 7, .starts = { "You have slain " }, .effect = &mobSlain,
        .samples = { "You have slain a gnoll pup!" } },
    { .number = 8, .starts = { "You receive " }, .effect = &soldToVendor,
        .samples = { "You receive 2 gold from Clerk Ben for the Rusty Sword.", "You receive 5 platinum from the corpse." } },
    { .number = 9, .starts = { "You give " }, .effect = &boughtFromVendor,
        .samples = { "You give 30 copper to Clerk Ben.", "You give up." } },
    { .number = 10, .starts = { "--You have looted a " }, .effect = &lootedOne,
        .samples = { "--You have looted a Bone Chip.--" } },
    { .number = 11, .starts = { "--You have looted " }, .effect = &lootedMany,
        .samples = { "--You have looted 5 Bone Chips.--" } },
    { .number = 12, .starts = { "You just dropped your " }, .effect = &dropped,
        .samples = { "You just dropped your Rusty Dagger." } },
    // Name, bind point, auto attack
    { .number = 13, .test = &savedTest, .lineOnly = true, .effect = &characterSaved,
        .samples = { "Bob saved.", "Ann saved." } },
    { .number = 14, .starts = { "You are currently bound in:" }, .effect = &currentlyBound,
        .samples = { "You are currently bound in: North Qeynos" } },
    { .number = 15, .starts = { "You feel yourself bind to the area." }, .effect = &boundHere,
        .samples = { "You feel yourself bind to the area." } },
    { .number = 16, .starts = { "Auto attack is off" }, .effect = &autoAttackOff,
        .samples = { "Auto attack is off." } },
    // Spells
    { .number = 17, .starts = { "You begin casting " }, .effect = &spellCast,
        .samples = { "You begin casting Minor Healing." } },
    { .number = 18, .starts = { "You have finished memorizing " }, .effect = &spellMemorized,
        .samples = { "You have finished memorizing Flash of Light." } },
    // Skills
    { .number = 19, .starts = { "You have become better at" }, .effect = &skillBetter,
        .samples = { "You have become better at Offense! (23)", "You have become better at Elvish! (12)" } },
    { .number = 20, .test = &skillIncreasedTest, .lineOnly = true, .effect = &skillIncreased,
        .samples = { "Master Tam tells you, 'You have increased your skill in Baking.'" } },
    { .number = 21, .test = &basicsLearnedTest, .lineOnly = true, .effect = &basicsLearned,
        .samples = { "Master Tam tells you, 'You have learned the very basics of Tailoring.'" } },
    // Factions
    { .number = 22, .starts = { "Your faction standing with" }, .effect = &factionChanged,
        .samples = { "Your faction standing with Clan Runnyeye got better.",
            "Your faction standing with Guards of Qeynos could not possibly get any worse." } },
    // Experience, levels, adventures, deaths, surname
    { .number = 23, .starts = { "You gain raid experience", "You gained raid experience" },
        .effect = &countNamed<TableId::gEvents, GainRaidExperience>,
        .samples = { "You gain raid experience!", "You gained raid experience!" } },
    { .number = 24, .starts = { "You gain party experience" },
        .effect = &countNamed<TableId::gEvents, GainPartyExperience>,
        .samples = { "You gain party experience!!" } },
    { .number = 25, .starts = { "You gain experience" }, .effect = &countNamed<TableId::gEvents, GainExperience>,
        .samples = { "You gain experience!!" } },
    { .number = 26, .starts = { "You raise a level", "You have gained a level" }, .effect = &levelRaised,
        .samples = { "You have gained a level! Welcome to level 12!", "You raise a level!" } },
    { .number = 27, .starts = { "You have successfully completed your adventure" },
        .effect = &countNamed<TableId::gEvents, CompletedAdventure>,
        .samples = { "You have successfully completed your adventure." } },
    { .number = 28, .starts = { "You failed to complete your adventure in time" },
        .effect = &countNamed<TableId::gEvents, FailedAdventure>,
        .samples = { "You failed to complete your adventure in time." } },
    { .number = 29, .starts = { "You LOST a level" }, .effect = &countNamed<TableId::gEvents, LostALevel>,
        .samples = { "You LOST a level! You are now level 11." } },
    { .number = 30, .starts = { "You have been slain" }, .effect = &characterSlain,
        .samples = { "You have been slain by a gnoll!", "You have been slain!" } },
    { .number = 31, .starts = { "Congratulations, " }, .test = &surnameTest, .lineOnly = true, .effect = &surnameApproved,
        .samples = { "Congratulations, Bob Smith, your surname was approved." } },
    { .number = 32, .starts = { "You have been " }, .effect = &eventBefell,
        .samples = { "You have been healed for 30 points.", "You have been knocked unconscious!" } },
    // Actions, events and results named by the game
    { .number = 33, .starts = { "Welcome to EverQuest" }, .effect = &countNamed<TableId::gActions, EnterNorrath>,
        .samples = { "Welcome to EverQuest!" } },
    { .number = 34, .starts = { "You yell for help" }, .effect = &countNamed<TableId::gActions, YellForHelp>,
        .samples = { "You yell for help!" } },
    { .number = 35, .starts = { "You are being resurrected" }, .effect = &countNamed<TableId::gEvents, Resurrected>,
        .samples = { "You are being resurrected by Ann." } },
    { .number = 36, .starts = { "You are no longer afraid" }, .effect = &countNamed<TableId::gEvents, Feared>,
        .samples = { "You are no longer afraid." } },
    { .number = 37, .starts = { "You go into a " }, .effect = &goIntoA,
        .samples = { "You go into a berserker frenzy!" } },
    { .number = 38, .byName = true, .test = &goesIntoTest, .effect = &goesIntoA,
        .samples = { "Bob goes into a berserker frenzy!" } },
    { .number = 39, .starts = { "You score a " }, .effect = &scoreA,
        .samples = { "You score a critical hit! (42)" } },
    { .number = 40, .byName = true, .test = &scoresTest, .effect = &scoresA,
        .samples = { "Bob Scores a critical hit! (42)" } },
    { .number = 41, .starts = { "You land a " }, .effect = &landA,
        .samples = { "You land a Crippling Blow!(120)" } },
    { .number = 42, .byName = true, .test = &landsTest, .effect = &landsA,
        .samples = { "Bob Lands a Crippling Blow!(120)" } },
    { .number = 43, .starts = { "You deliver a " }, .effect = &deliverA,
        .samples = { "You deliver a critical blast!" } },
    { .number = 44, .starts = { "You perform an " }, .effect = &performAn,
        .samples = { "You perform an exceptional heal!" } },
};
// clang-format on

} // namespace

// The span views the static table in its written order, and that order settles overlaps. Rule 1's
// phrase begins with rule 2's, rule 10's with rule 11's, and rule 30's with rule 32's. Each longer
// phrase is therefore listed first, so that the shorter rule sees only the lines the longer one
// leaves.
RuleTable LineRulesI()
{
    // A rule takes a line even when its effect then changes nothing. Samples such as "You have
    // entered ." for rule 4 and "You give up." for rule 9 are taken by their rule, and the rules
    // after it never see them.
    return rules;
}

const RuleDispatch &LineRulesIDispatch()
{
    // This function-local static is built on the first call and only once, with the language
    // guarding its initialisation against concurrent first calls. It lives as long as the program,
    // like the table it is built from.
    static const RuleDispatch dispatch(LineRulesI());
    return dispatch;
}

} // namespace dravik
