// The table of rules 45 to 125. Most rules test *starts with* a phrase and count one entry; the
// rest name their test and effect in line_rules_2_results.cpp and line_rules_2_talk.cpp.

#include "dravik/core/line_rules_2.h"

#include "dravik/core/line_rules_2_ops.h"
#include "dravik/core/line_rules_2_scan.h"

namespace dravik {

namespace {

using namespace rules2;

// Shared by the rules that only tally. The line goes to the new log first, and only when the
// Compatible mode is on. The rule's fixed label then gets one more count in the chosen table. Rule
// 48, for one, counts "Immune" in gResults for "Your target cannot be mesmerized.".
void count(RunState &run, TableId table, const char *entry)
{
    // writeCompatible puts the stamped line together only when the mode lets it write, so calling
    // it on every rule costs nothing in the other modes.
    writeCompatible(run);
    // The count happens in every mode, whatever writeCompatible did. The entry is the rule's own
    // label rather than text cut from the line, so every line a rule takes adds to one and the
    // same entry.
    CountOne(run.tables[table], entry);
}

// The success half of the skill rules (57, 59, 61, 63, 65, 67, 69, 71, 73, 75, 77, 80 and 83). The
// skill name is the row label in gAttempts, so a pair such as rules 63 and 64 both add to "Hide",
// one as a success and one as a failure.
void succeeded(RunState &run, const char *skill)
{
    // As in count(), the line is written before the attempt is recorded, and only in the
    // Compatible mode.
    writeCompatible(run);
    AttemptSucceeded(run.tables[TableId::gAttempts], skill);
}

// The failure half, through AttemptFailedKnown. Rule 79 ("You have worsened your wounds") comes
// here as well as rule 78, so a worsening and a plain failure both add to the failures of Mend
// Wounds.
void failed(RunState &run, const char *skill)
{
    writeCompatible(run);
    // Same skill label as the success rule, so the two outcomes meet in one row of gAttempts.
    AttemptFailedKnown(run.tables[TableId::gAttempts], skill);
}

// Rules 91-98: the character's own chat goes to the chat file only; rules 91-100 end by clearing
// the special attack.
void ownChat(RunState &run, bool chatKind)
{
    // writeChat writes only when the line's chat-kind box and the xChat box are both on and the
    // run is not read-only. Rule 98 passes xChat itself, so for it only xChat and read-only
    // matter. Nothing from these rules reaches the new log.
    writeChat(run, chatKind);
    // The clearing sits outside writeChat's checks, so the special attack is cleared whether or
    // not the chat line was written.
    run.SpecialAttack.clear();
}

using Line = const RuleLine &;
using Run = const RunState &;

// The rules that search the line for their phrase rather than start with it.
template<Sought S> bool holds(Run, Line line)
{
    // SoughtIn gives one bit mask for the line, and each instantiation looks only at its own bit.
    // Rules 101-113, 115 and 117-125 all use this one test shape, and a line whose mask holds
    // several bits meets them in table order. Rule 118's sample quotes the very phrase rule 101
    // seeks, and it is listed as a line for rule 118.
    return (SoughtIn(line) & bit(S)) != 0;
}

// Each entry pairs a rule number with its test and effect: prefixes in starts, a test function, or
// both. samples holds lines the rule is meant to take. The numbers run 45 to 125 with no gap, and
// the header gives this as their order. That order matters where prefixes overlap: rule 93 "You
// tell your party," sits before rule 98 "You tell ", and rule 100's bare "You " follows every
// other "You " rule. Designated initializers must follow LineRule's field order, so fields always
// appear in the same sequence.
const LineRule rules[] = {
    // Spell results, item effects, further results and events
    { .number = 45,
        .starts = { "Your spell " },
        .effect = &spellResult,
        .samples = { "Your spell is interrupted.", "Your spell did not take hold." } },
    { .number = 46,
        .byName = true,
        .test = &ownSpellTest,
        .effect = &ownSpellResult,
        .samples = { "Bob's spell would not have taken hold on your target." } },
    { .number = 47,
        .starts = { "Your target resisted the " },
        .effect = &resisted,
        .samples = { "Your target resisted the Lull spell." } },
    { .number = 48,
        .starts = { "Your target cannot be " },
        .effect = [](RunState &run) { count(run, TableId::gResults, "Immune"); },
        .samples = { "Your target cannot be mesmerized." } },
    { .number = 49,
        .starts = { "Your " },
        .test = &itemEffectTest,
        .lineOnly = true,
        .effect = &itemEffect,
        .samples = { "Your Cloak of Flames flickers.", "Your 2nd Ring hums softly." } },
    { .number = 50,
        .starts = { "Your Adventurer Stone glows with more power" },
        .effect
        = [](RunState &run) { count(run, TableId::gFocus, "Adventurer Stone glows with more power"); },
        .samples = { "Your adventurer stone glows with more power!" } },
    { .number = 51,
        .starts = { "You regain your concentration " },
        .effect = [](RunState &run) { count(run, TableId::gResults, "Continue casting"); },
        .samples = { "You regain your concentration and continue your casting." } },
    { .number = 52,
        .starts = { "You are too distracted to cast a spell" },
        .effect = [](RunState &run) { count(run, TableId::gResults, "Too distracted"); },
        .samples = { "You are too distracted to cast a spell now!" } },
    { .number = 53,
        .starts = { "You are missing some required spell components" },
        .effect = [](RunState &run) { count(run, TableId::gResults, "Missing components"); },
        .samples = { "You are missing some required spell components." } },
    { .number = 54,
        .starts = { "You resist the " },
        .effect = &resistedByYou,
        .samples = { "You resist the Lull spell!" } },
    { .number = 55,
        .starts = { "You are too fatigued", "You have to stop running" },
        .effect = [](RunState &run) { count(run, TableId::gEvents, "Fatigued"); },
        .samples = { "You are too fatigued to jump.", "You have to stop running to do that." } },
    { .number = 56,
        .starts = { "You were " },
        .test = &youWereTest,
        .lineOnly = true,
        .effect = &youWere,
        .samples = { "You were hit by non-melee for 12 damage.",
            "You were slammed by a boulder for 5 points of damage." } },

    // The attempts of fourteen skills
    { .number = 57,
        .starts = { "You have fashioned the items together to create something new" },
        .effect = [](RunState &run) { succeeded(run, "Trade Skills"); },
        .samples = { "You have fashioned the items together to create something new!" } },
    { .number = 58,
        .starts = { "You lacked the skills to fashion " },
        .effect = [](RunState &run) { failed(run, "Trade Skills"); },
        .samples = { "You lacked the skills to fashion the items together." } },
    { .number = 59,
        .starts = { "You think you are heading " },
        .effect = [](RunState &run) { succeeded(run, "Sense Heading"); },
        .samples = { "You think you are heading North." } },
    { .number = 60,
        .starts = { "You have no idea what direction " },
        .effect = [](RunState &run) { failed(run, "Sense Heading"); },
        .samples = { "You have no idea what direction you are facing." } },
    { .number = 61,
        .starts = { "You caught" },
        .effect = [](RunState &run) { succeeded(run, "Fishing"); },
        .samples = { "You caught a Fresh Fish!" } },
    { .number = 62,
        .starts = { "You didn't catch " },
        .effect = [](RunState &run) { failed(run, "Fishing"); },
        .samples = { "You didn't catch anything." } },
    { .number = 63,
        .starts = { "You have hidden yourself " },
        .effect = [](RunState &run) { succeeded(run, "Hide"); },
        .samples = { "You have hidden yourself from view." } },
    { .number = 64,
        .starts = { "You failed to hide " },
        .effect = [](RunState &run) { failed(run, "Hide"); },
        .samples = { "You failed to hide yourself." } },
    { .number = 65,
        .starts = { "You have momentarily ducked away " },
        .effect = [](RunState &run) { succeeded(run, "Hide (Evade Combat)"); },
        .samples = { "You have momentarily ducked away from the main combat." } },
    { .number = 66,
        .starts = { "Your attempts at ducking clear " },
        .effect = [](RunState &run) { failed(run, "Hide (Evade Combat)"); },
        .samples = { "Your attempts at ducking clear of combat fail." } },
    { .number = 67,
        .starts = { "You are as quiet as a cat " },
        .effect = [](RunState &run) { succeeded(run, "Sneak"); },
        .samples = { "You are as quiet as a cat stalking its prey." } },
    { .number = 68,
        .starts = { "You are as quiet as a herd of " },
        .effect = [](RunState &run) { failed(run, "Sneak"); },
        .samples = { "You are as quiet as a herd of running elephants." } },
    { .number = 69,
        .starts = { "You have stolen " },
        .effect = [](RunState &run) { succeeded(run, "Pick Pockets"); },
        .samples = { "You have stolen a Bone Chip!" } },
    { .number = 70,
        .starts = { "Your attempt at stealing " },
        .effect = [](RunState &run) { failed(run, "Pick Pockets"); },
        .samples = { "Your attempt at stealing from a gnoll failed." } },
    { .number = 71,
        .starts = { "You successfully disarmed the trap", "You have disarmed the trap" },
        .effect = [](RunState &run) { succeeded(run, "Disarm Traps"); },
        .samples = { "You successfully disarmed the trap.", "You have disarmed the trap." } },
    { .number = 72,
        .starts = { "You failed to disarm the trap", "You fail to disarm the detected trap" },
        .effect = [](RunState &run) { failed(run, "Disarm Traps"); },
        .samples = { "You failed to disarm the trap.", "You fail to disarm the detected trap." } },
    { .number = 73,
        .starts = { "You successfully picked the lock" },
        .effect = [](RunState &run) { succeeded(run, "Pick Lock"); },
        .samples = { "You successfully picked the lock." } },
    { .number = 74,
        .starts = { "You are not sufficiently skilled to pick this lock" },
        .effect = [](RunState &run) { failed(run, "Pick Lock"); },
        .samples = { "You are not sufficiently skilled to pick this lock." } },
    { .number = 75,
        .starts = { "You successfully applied the poison" },
        .effect = [](RunState &run) { succeeded(run, "Apply Poison"); },
        .samples = { "You successfully applied the poison." } },
    { .number = 76,
        .starts = { "You failed to apply the poison" },
        .effect = [](RunState &run) { failed(run, "Apply Poison"); },
        .samples = { "You failed to apply the poison." } },
    { .number = 77,
        .starts = { "You mend your wounds" },
        .effect = [](RunState &run) { succeeded(run, "Mend Wounds"); },
        .samples = { "You mend your wounds and heal some damage." } },
    { .number = 78,
        .starts = { "You have failed to mend your wounds" },
        .effect = [](RunState &run) { failed(run, "Mend Wounds"); },
        .samples = { "You have failed to mend your wounds." } },
    { .number = 79,
        .starts = { "You have worsened your wounds" },
        .effect = [](RunState &run) { failed(run, "Mend Wounds"); },
        .samples = { "You have worsened your wounds!" } },
    { .number = 80,
        .starts = { "You have scrounged" },
        .effect = [](RunState &run) { succeeded(run, "Foraging"); },
        .samples = { "You have scrounged up some Berries." } },
    { .number = 81,
        .starts = { "You fail to locate" },
        .effect = [](RunState &run) { failed(run, "Foraging"); },
        .samples = { "You fail to locate any food nearby." } },
    { .number = 82,
        .starts = { "You're not scaring anyone" },
        .effect =
            [](RunState &run) {
                // Rule 82 is the only attempt rule that does not go through failed(). It records
                // the Intimidation failure with AttemptFailedUnknown, and no rule in this table
                // records an Intimidation success.
                writeCompatible(run);
                // Like the other attempt rules, the write comes first and the attempt is recorded
                // in every mode.
                AttemptFailedUnknown(run.tables[TableId::gAttempts], "Intimidation");
            },
        .samples = { "You're not scaring anyone." } },
    { .number = 83,
        .starts = { "You disarmed " },
        .effect = [](RunState &run) { succeeded(run, "Disarm"); },
        .samples = { "You disarmed a gnoll!" } },
    { .number = 84,
        .starts = { "Your attempt to disarm failed" },
        .effect = [](RunState &run) { failed(run, "Disarm"); },
        .samples = { "Your attempt to disarm failed." } },

    // Actions
    { .number = 85,
        .starts = { "You take a drink" },
        .effect = [](RunState &run) { count(run, TableId::gActions, "Take a drink"); },
        .samples = { "You take a drink from a Water Flask." } },
    { .number = 86,
        .starts = { "You take a bite" },
        .effect = [](RunState &run) { count(run, TableId::gActions, "Take a bite"); },
        .samples = { "You take a bite of a Ration." } },
    { .number = 87,
        .starts = { "Glug, glug, glug" },
        .effect = [](RunState &run) { count(run, TableId::gActions, "Take a swig"); },
        .samples = { "Glug, glug, glug..." } },
    { .number = 88,
        .starts = { "You begin tracking" },
        .effect = [](RunState &run) { count(run, TableId::gActions, "Track"); },
        .samples = { "You begin tracking a large fire beetle." } },
    { .number = 89,
        .starts = { "You taunt" },
        .effect = [](RunState &run) { count(run, TableId::gActions, "Taunt"); },
        .samples = { "You taunt a gnoll to ignore others and attack you!" } },

    // The states after "You are "
    { .number = 90,
        .starts = { "You are " },
        .test = &youAreTest,
        .lineOnly = true,
        .effect = &youAre,
        .samples = { "You are stunned!", "You are out of food and drink." } },

    // The character's own lines: every "You " line that gets here ends in rules 91-100
    { .number = 91,
        .starts = { "You told " },
        .effect = [](RunState &run) { ownChat(run, run.options.xTell); },
        .samples = { "You told Tamsyn, 'sure, meet at the zone line'" } },
    { .number = 92,
        .starts = { "You say," },
        .effect = [](RunState &run) { ownChat(run, run.options.xSay); },
        .samples = { "You say, 'Hail, Merchant Gildaeth'" } },
    { .number = 93,
        .starts = { "You tell your party," },
        .effect = [](RunState &run) { ownChat(run, run.options.xGroup); },
        .samples = { "You tell your party, 'inc gnoll'" } },
    { .number = 94,
        .starts = { "You say to your guild," },
        .effect = [](RunState &run) { ownChat(run, run.options.xGuild); },
        .samples = { "You say to your guild, 'evening all'" } },
    { .number = 95,
        .starts = { "You shout," },
        .effect = [](RunState &run) { ownChat(run, run.options.xShout); },
        .samples = { "You shout, 'train to zone!'" } },
    { .number = 96,
        .starts = { "You say out of character," },
        .effect = [](RunState &run) { ownChat(run, run.options.xOOC); },
        .samples = { "You say out of character, 'anyone selling arrows?'" } },
    { .number = 97,
        .starts = { "You auction," },
        .effect = [](RunState &run) { ownChat(run, run.options.xAuction); },
        .samples = { "You auction, 'WTB Small Lantern'" } },
    { .number = 98,
        .starts = { "You tell " },
        .effect = [](RunState &run) { ownChat(run, run.options.xChat); },
        .samples = { "You tell kelethin:1, 'heading there now'" } },
    { .number = 99,
        .starts = { "You have healed" },
        .effect = [](RunState &run) { run.SpecialAttack.clear(); },
        .samples = { "You have healed Tamsyn for 30 points." } },
    { .number = 100,
        .starts = { "You " },
        .effect = &ownMelee,
        .samples
        = { "You slash a large fire beetle for 7 points of damage.", "You try to bash a gnoll, but miss!" } },

    // Considers: only proper names count
    { .number = 101,
        .test = &holds<Sought::RegardsAlly>,
        .lineOnly = true,
        .effect = [](RunState &run) { consider(run, "regards", "ally"); },
        .samples
        = { "Guard Leafrunner regards you as an ally -- looks like he would wipe the floor with you!" } },
    { .number = 102,
        .test = &holds<Sought::LooksUpon>,
        .lineOnly = true,
        .effect = [](RunState &run) { consider(run, "looks", "warmly"); },
        .samples = { "Guard Leafrunner looks upon you warmly -- you could probably win this fight." } },
    { .number = 103,
        .test = &holds<Sought::KindlyConsiders>,
        .lineOnly = true,
        .effect = [](RunState &run) { consider(run, "kindly", "kindly"); },
        .samples = { "Guard Leafrunner kindly considers you -- you could probably win this fight." } },
    { .number = 104,
        .test = &holds<Sought::Judges>,
        .lineOnly = true,
        .effect = [](RunState &run) { consider(run, "judges", "amiably"); },
        .samples = { "Guard Fiddy judges you amiably -- looks like he would wipe the floor with you!" } },
    { .number = 105,
        .test = &holds<Sought::RegardsIndifferently>,
        .lineOnly = true,
        .effect = [](RunState &run) { consider(run, "regards", "indifferently"); },
        .samples
        = { "Guard Fiddy regards you indifferently -- what would you like your tombstone to say?" } },
    { .number = 106,
        .test = &holds<Sought::LooksYourWay>,
        .lineOnly = true,
        .effect = [](RunState &run) { consider(run, "looks", "apprehensively"); },
        .samples = { "Guard Fiddy looks your way apprehensively -- you could probably win this fight." } },
    { .number = 107,
        .test = &holds<Sought::Glowers>,
        .lineOnly = true,
        .effect = [](RunState &run) { consider(run, "glowers", "dubiously"); },
        .samples = { "Guard Fiddy glowers at you dubiously -- looks like quite a gamble." } },
    { .number = 108,
        .test = &holds<Sought::Glares>,
        .lineOnly = true,
        .effect = [](RunState &run) { consider(run, "glares", "threateningly"); },
        .samples = { "Guard Fiddy glares at you threateningly -- looks like quite a gamble." } },
    { .number = 109,
        .test = &holds<Sought::Scowls>,
        .lineOnly = true,
        .effect = [](RunState &run) { consider(run, "scowls", "ready to attack"); },
        .samples = { "Guard Fiddy scowls at you, ready to attack -- you could probably win this fight.",
            "a large fire beetle scowls at you, ready to attack -- You could probably win this fight." } },
    { .number = 110,
        .test = &holds<Sought::RegardsYou>,
        .lineOnly = true,
        .effect = &considerInOwnWords,
        .samples = { "Guard Fiddy regards you with contempt -- looks like quite a gamble." } },

    // Melee by mobs
    { .number = 111,
        .test = &holds<Sought::AvoidedYou>,
        .lineOnly = true,
        .effect = &mobAvoided,
        .samples = { "a large fire beetle tries to bite YOU, but YOU dodge!" } },
    { .number = 112,
        .test = &holds<Sought::HitsYou>,
        .lineOnly = true,
        .effect = &mobHit,
        .samples = { "a gnoll bashes YOU for 6 points of damage." } },
    { .number = 113,
        .test = &holds<Sought::Tries>,
        .lineOnly = true,
        .effect = &mobMissed,
        .samples = { "a gnoll tries to bash YOU, but misses!" } },

    // Vendor talk: the whole line is searched, quoted speech included
    { .number = 114,
        .test = &shopWelcomeTest,
        .effect = &shopWelcome,
        .samples
        = { "Merchant Gildaeth says 'Welcome to my shop, Bob. You would probably find a Ration handy.'" } },
    { .number = 115,
        .test = &holds<Sought::Quote>,
        .lineOnly = true,
        .effect = &priceQuote,
        .samples
        = { "Merchant Gildaeth tells you, 'That'll be 4 silver, 8 copper for the Bundle of Arrows'." } },
    { .number = 116,
        .test = &offerTest,
        .lineOnly = true,
        .effect = &offer,
        .samples = { "Merchant Gildaeth tells you, I'll give you 3 silver for 6 Bone Chips.",
            "Merchant Gildaeth tells you, 'I'll give you 3 silver for 6 Bone Chips.'" } },

    // Chat of other players: to the chat file only
    { .number = 117,
        .test = &holds<Sought::TellsYou>,
        .lineOnly = true,
        .effect = [](RunState &run) { writeChat(run, run.options.xTell); },
        .samples = { "Tamsyn tells you, 'heya, want to hunt?'" } },
    { .number = 118,
        .test = &holds<Sought::Says>,
        .lineOnly = true,
        .effect = [](RunState &run) { writeChat(run, run.options.xSay); },
        .samples = { "Faelwen says, 'Guard Leafrunner regards you as an ally'" } },
    { .number = 119,
        .test = &holds<Sought::TellsGroup>,
        .lineOnly = true,
        .effect = [](RunState &run) { writeChat(run, run.options.xGroup); },
        .samples = { "Tamsyn tells the group, 'incoming!'" } },
    { .number = 120,
        .test = &holds<Sought::TellsGuild>,
        .lineOnly = true,
        .effect = [](RunState &run) { writeChat(run, run.options.xGuild); },
        .samples = { "Rhiannae tells the guild, 'evening Bob'" } },
    { .number = 121,
        .test = &holds<Sought::Shouts>,
        .lineOnly = true,
        .effect = [](RunState &run) { writeChat(run, run.options.xShout); },
        .samples = { "Brogan shouts, 'LF group, will tank!'" } },
    { .number = 122,
        .test = &holds<Sought::SaysOoc>,
        .lineOnly = true,
        .effect = [](RunState &run) { writeChat(run, run.options.xOOC); },
        .samples = { "Fizzlewick says out of character, 'where is the ranger guild?'" } },
    { .number = 123,
        .test = &holds<Sought::Auctions>,
        .lineOnly = true,
        .effect = [](RunState &run) { writeChat(run, run.options.xAuction); },
        .samples = { "Merrow auctions, 'WTS Orc Scalps 1pp'" } },
    { .number = 124,
        .test = &holds<Sought::Tells>,
        .lineOnly = true,
        .effect = [](RunState &run) { writeChat(run, run.options.xChat); },
        .samples = { "Dalwen tells kelethin:1, 'anyone up for Crushbone?'" } },
    { .number = 125,
        .test = &holds<Sought::Arrow>,
        .lineOnly = true,
        .effect = &arrowTell,
        .samples = { "Bob -> Tamsyn: on my way", "Tamsyn -> Bob: thanks" } },
};

} // namespace

// rules is a namespace-scope array, so it lives for the whole program and outlasts any table
// handed out here. Callers get the rules in the order listed above, 45 first and 125 last.
RuleTable LineRulesII()
{
    // The array converts to RuleTable directly; nothing is filtered or sorted on the way out.
    return rules;
}

// Callers that match lines use this rather than building their own dispatch from LineRulesII, so
// every caller shares one object.
const RuleDispatch &LineRulesIIDispatch()
{
    // A function-local static: it is built from the table on the first call only. The language
    // makes that first construction happen once even when several threads call together.
    static const RuleDispatch dispatch(LineRulesII());
    // Every later call returns the same object, and the reference stays valid for the rest of the
    // program.
    return dispatch;
}

} // namespace dravik
