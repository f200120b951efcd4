// The table of rules 45-125. A row names its test and its effect; the rules whose test is a plain
// "starts with" or "contains" and whose effect is one count read their texts from the row.

#include "dravik/core/line_rules_2.h"

#include "dravik/core/line_rules_2_ops.h"

namespace dravik {

namespace {

using namespace rules2;
using Rule = LineRuleII;

bool startsWithPhrase(const Rule &rule, const RunState &run)
{
    for (const char *phrase : rule.phrases) {
        if (phrase != nullptr && startsWith(run, phrase))
            return true;
    }
    return false;
}

bool containsPhrase(const Rule &rule, const RunState &run)
{
    return contains(run, rule.phrases[0]);
}

// Rules 114-116 search the whole line, quoted speech included.
bool containsAnywhere(const Rule &rule, const RunState &run)
{
    return kst::PosNoCase(rule.phrases[0], run.LineText) > 0;
}

bool startsWithYou(const Rule &, const RunState &run)
{
    return startsWith(run, "You ");
}

bool containsWelcome(const Rule &, const RunState &run)
{
    return kst::PosNoCase(" says 'Welcome to my shop, " + run.facts.CharacterName, run.LineText) > 0;
}

void count(const Rule &rule, RunState &run)
{
    writeCompatible(run);
    CountOne(run.tables[rule.table], rule.entry);
}

void succeeded(const Rule &rule, RunState &run)
{
    writeCompatible(run);
    AttemptSucceeded(run.tables[TableId::gAttempts], rule.entry);
}

void failedKnown(const Rule &rule, RunState &run)
{
    writeCompatible(run);
    AttemptFailedKnown(run.tables[TableId::gAttempts], rule.entry);
}

void failedUnknown(const Rule &rule, RunState &run)
{
    writeCompatible(run);
    AttemptFailedUnknown(run.tables[TableId::gAttempts], rule.entry);
}

// Rules 91-98: the character's own chat goes to the chat file only.
void ownChat(const Rule &rule, RunState &run)
{
    writeChat(run, run.options.*rule.chatKind);
    run.SpecialAttack.clear();
}

void nothing(const Rule &, RunState &run)
{
    run.SpecialAttack.clear();
}

void consider(const Rule &rule, RunState &run)
{
    takeConsider(run, rule.phrases[1], rule.entry);
}

void considerAnyWord(const Rule &rule, RunState &run)
{
    takeConsider(run, rule.phrases[1], considerWord(run));
}

void otherChat(const Rule &rule, RunState &run)
{
    writeChat(run, run.options.*rule.chatKind);
}

// Row builders, so that the table reads like the rows it comes from.
Rule starts(int number, std::array<const char *, 2> phrases, LineRuleIITake take, TableId table,
    const char *entry, std::array<const char *, 2> samples)
{
    return { number, &startsWithPhrase, take, phrases, table, entry, nullptr, samples };
}

Rule own(int number, LineRuleIITest test, LineRuleIITake take, std::array<const char *, 2> samples)
{
    return { number, test, take, {}, TableId::gEvents, nullptr, nullptr, samples };
}

Rule attempt(int number, std::array<const char *, 2> phrases, LineRuleIITake take, const char *skill,
    std::array<const char *, 2> samples)
{
    return starts(number, phrases, take, TableId::gAttempts, skill, samples);
}

Rule chat(int number, LineRuleIITest test, const char *phrase, LineRuleIITake take,
    bool ProcessOptions::*chatKind, std::array<const char *, 2> samples)
{
    return { number, test, take, { phrase, nullptr }, TableId::gEvents, nullptr, chatKind, samples };
}

Rule considers(int number, const char *phrase, const char *nameEnd, const char *word,
    std::array<const char *, 2> samples)
{
    return { number, &containsPhrase, word != nullptr ? &consider : &considerAnyWord, { phrase, nameEnd },
        TableId::gCons, word, nullptr, samples };
}

Rule containing(int number, const char *phrase, LineRuleIITake take, std::array<const char *, 2> samples)
{
    return { number, &containsPhrase, take, { phrase, nullptr }, TableId::gEvents, nullptr, nullptr,
        samples };
}

Rule vendor(int number, LineRuleIITest test, const char *phrase, LineRuleIITake take,
    std::array<const char *, 2> samples)
{
    return { number, test, take, { phrase, nullptr }, TableId::gVendors, nullptr, nullptr, samples };
}

std::vector<Rule> buildTable()
{
    using T = TableId;
    using O = ProcessOptions;
    return {
        // Spell results, item effects, further results and events
        starts(45, { "Your spell " }, &take45, T::gResults, nullptr,
            { "Your spell is interrupted.", "Your spell did not take hold." }),
        own(46, &test46, &take46, { "Kaelin's spell is interrupted." }),
        starts(47, { "Your target resisted the " }, &take47, T::gSpells, nullptr,
            { "Your target resisted the Lull spell." }),
        starts(48, { "Your target cannot be " }, &count, T::gResults, "Immune",
            { "Your target cannot be mesmerized." }),
        own(49, &test49, &take49, { "Your Cloak of Flames flickers.", "Your 2nd Ring hums softly." }),
        starts(50, { "Your Adventurer Stone glows with more power" }, &count, T::gFocus,
            "Adventurer Stone glows with more power", { "Your adventurer stone glows with more power!" }),
        starts(51, { "You regain your concentration " }, &count, T::gResults, "Continue casting",
            { "You regain your concentration and continue your casting." }),
        starts(52, { "You are too distracted to cast a spell" }, &count, T::gResults, "Too distracted",
            { "You are too distracted to cast a spell now!" }),
        starts(53, { "You are missing some required spell components" }, &count, T::gResults,
            "Missing components", { "You are missing some required spell components." }),
        starts(54, { "You resist the " }, &take54, T::gActions, nullptr, { "You resist the Lull spell!" }),
        starts(55, { "You are too fatigued", "You have to stop running" }, &count, T::gEvents, "Fatigued",
            { "You are too fatigued to continue.", "You have to stop running for a moment." }),
        own(56, &test56, &take56,
            { "You were hit by non-melee for 12 damage.",
                "You were slammed by a boulder for 5 points of damage." }),

        // The attempts of fourteen skills
        attempt(57, { "You have fashioned the items together to create something new" }, &succeeded,
            "Trade Skills", { "You have fashioned the items together to create something new!" }),
        attempt(58, { "You lacked the skills to fashion " }, &failedKnown, "Trade Skills",
            { "You lacked the skills to fashion the items together." }),
        attempt(59, { "You think you are heading " }, &succeeded, "Sense Heading",
            { "You think you are heading North." }),
        attempt(60, { "You have no idea what direction " }, &failedKnown, "Sense Heading",
            { "You have no idea what direction you are facing." }),
        attempt(61, { "You caught" }, &succeeded, "Fishing", { "You caught a Fresh Fish!" }),
        attempt(62, { "You didn't catch " }, &failedKnown, "Fishing", { "You didn't catch anything." }),
        attempt(63, { "You have hidden yourself " }, &succeeded, "Hide",
            { "You have hidden yourself from view." }),
        attempt(64, { "You failed to hide " }, &failedKnown, "Hide", { "You failed to hide yourself." }),
        attempt(65, { "You have momentarily ducked away " }, &succeeded, "Hide (Evade Combat)",
            { "You have momentarily ducked away from the main combat." }),
        attempt(66, { "Your attempts at ducking clear " }, &failedKnown, "Hide (Evade Combat)",
            { "Your attempts at ducking clear of combat fail." }),
        attempt(67, { "You are as quiet as a cat " }, &succeeded, "Sneak",
            { "You are as quiet as a cat stalking its prey." }),
        attempt(68, { "You are as quiet as a herd of " }, &failedKnown, "Sneak",
            { "You are as quiet as a herd of running elephants." }),
        attempt(69, { "You have stolen " }, &succeeded, "Pick Pockets", { "You have stolen a Bone Chip!" }),
        attempt(70, { "Your attempt at stealing " }, &failedKnown, "Pick Pockets",
            { "Your attempt at stealing from a gnoll failed." }),
        attempt(71, { "You successfully disarmed the trap", "You have disarmed the trap" }, &succeeded,
            "Disarm Traps", { "You successfully disarmed the trap.", "You have disarmed the trap." }),
        attempt(72, { "You failed to disarm the trap", "You fail to disarm the detected trap" }, &failedKnown,
            "Disarm Traps", { "You failed to disarm the trap.", "You fail to disarm the detected trap." }),
        attempt(73, { "You successfully picked the lock" }, &succeeded, "Pick Lock",
            { "You successfully picked the lock." }),
        attempt(74, { "You are not sufficiently skilled to pick this lock" }, &failedKnown, "Pick Lock",
            { "You are not sufficiently skilled to pick this lock." }),
        attempt(75, { "You successfully applied the poison" }, &succeeded, "Apply Poison",
            { "You successfully applied the poison." }),
        attempt(76, { "You failed to apply the poison" }, &failedKnown, "Apply Poison",
            { "You failed to apply the poison." }),
        attempt(77, { "You mend your wounds" }, &succeeded, "Mend Wounds",
            { "You mend your wounds and heal some damage." }),
        attempt(78, { "You have failed to mend your wounds" }, &failedKnown, "Mend Wounds",
            { "You have failed to mend your wounds." }),
        attempt(79, { "You have worsened your wounds" }, &failedKnown, "Mend Wounds",
            { "You have worsened your wounds!" }),
        attempt(
            80, { "You have scrounged" }, &succeeded, "Foraging", { "You have scrounged up some Berries." }),
        attempt(81, { "You fail to locate" }, &failedKnown, "Foraging",
            { "You fail to locate any food nearby." }),
        attempt(82, { "You're not scaring anyone" }, &failedUnknown, "Intimidation",
            { "You're not scaring anyone." }),
        attempt(83, { "You disarmed " }, &succeeded, "Disarm", { "You disarmed a gnoll!" }),
        attempt(84, { "Your attempt to disarm failed" }, &failedKnown, "Disarm",
            { "Your attempt to disarm failed." }),

        // Actions
        starts(85, { "You take a drink" }, &count, T::gActions, "Take a drink",
            { "You take a drink from a Water Flask." }),
        starts(86, { "You take a bite" }, &count, T::gActions, "Take a bite",
            { "You take a bite of a Ration." }),
        starts(87, { "Glug, glug, glug" }, &count, T::gActions, "Take a swig", { "Glug, glug, glug..." }),
        starts(88, { "You begin tracking" }, &count, T::gActions, "Track",
            { "You begin tracking a large fire beetle." }),
        starts(89, { "You taunt" }, &count, T::gActions, "Taunt",
            { "You taunt a gnoll to ignore others and attack you!" }),

        // The states after "You are "
        own(90, &test90, &take90, { "You are stunned!", "You are out of food and drink." }),

        // The character's own lines: every "You " line that gets here ends in rules 91-100
        chat(91, &startsWithPhrase, "You told ", &ownChat, &O::xTell,
            { "You told Tamsyn, 'sure, meet at the zone line'" }),
        chat(92, &startsWithPhrase, "You say,", &ownChat, &O::xSay, { "You say, 'Hail, Merchant Gildaeth'" }),
        chat(93, &startsWithPhrase, "You tell your party,", &ownChat, &O::xGroup,
            { "You tell your party, 'inc gnoll'" }),
        chat(94, &startsWithPhrase, "You say to your guild,", &ownChat, &O::xGuild,
            { "You say to your guild, 'evening all'" }),
        chat(95, &startsWithPhrase, "You shout,", &ownChat, &O::xShout, { "You shout, 'train to zone!'" }),
        chat(96, &startsWithPhrase, "You say out of character,", &ownChat, &O::xOOC,
            { "You say out of character, 'anyone selling arrows?'" }),
        chat(97, &startsWithPhrase, "You auction,", &ownChat, &O::xAuction,
            { "You auction, 'WTB Small Lantern'" }),
        chat(98, &startsWithPhrase, "You tell ", &ownChat, &O::xChat,
            { "You tell kelethin:1, 'heading there now'" }),
        starts(99, { "You have healed" }, &nothing, T::gEvents, nullptr,
            { "You have healed Tamsyn for 30 points." }),
        own(100, &startsWithYou, &take100,
            { "You slash a large fire beetle for 7 points of damage.",
                "You try to bash a gnoll, but miss!" }),

        // Considers
        considers(101, "regards you as an ally", "regards", "ally",
            { "Guard Leafrunner regards you as an ally -- looks like he would wipe the floor with you!" }),
        considers(102, "looks upon you", "looks", "warmly",
            { "Guard Leafrunner looks upon you warmly -- looks like he would wipe the floor with you!" }),
        considers(103, "kindly considers", "kindly", "kindly",
            { "Guard Leafrunner kindly considers you -- looks like he would wipe the floor with you!" }),
        considers(104, "judges you", "judges", "amiably",
            { "Guard Fiddy judges you amiably -- looks like he would wipe the floor with you!" }),
        considers(105, "regards you indifferently", "regards", "indifferently",
            { "Guard Fiddy regards you indifferently -- looks like he would wipe the floor with you!" }),
        considers(106, "looks your way", "looks", "apprehensively",
            { "Guard Fiddy looks your way apprehensively -- looks like he would wipe the floor with you!" }),
        considers(107, "glowers at you", "glowers", "dubiously",
            { "Guard Fiddy glowers at you dubiously -- looks like he would wipe the floor with you!" }),
        considers(108, "glares at you", "glares", "threateningly",
            { "Guard Fiddy glares at you threateningly -- looks like he would wipe the floor with you!" }),
        considers(109, "scowls at you", "scowls", "ready to attack",
            { "Guard Fiddy scowls at you, ready to attack -- looks like he would wipe the floor with you!" }),
        considers(110, "regards you ", "regards", nullptr,
            { "Guard Fiddy regards you coldly -- looks like he would wipe the floor with you!" }),

        // Melee by mobs
        containing(
            111, " YOU, but YOU ", &take111, { "a large fire beetle tries to bite YOU, but YOU dodge!" }),
        containing(112, " YOU for ", &take112, { "a gnoll bashes YOU for 6 points of damage." }),
        containing(113, " tries to ", &take113, { "a gnoll tries to bash YOU, but misses!" }),

        // Vendor talk
        vendor(114, &containsWelcome, " says 'Welcome to my shop, ", &take114,
            { "Merchant Gildaeth says 'Welcome to my shop, Kaelin. You would probably find a Ration "
              "handy.'" }),
        vendor(115, &containsAnywhere, " tells you, 'That'll be ", &take115,
            { "Merchant Gildaeth tells you, 'That'll be 4 silver, 8 copper for the Bundle of Arrows'." }),
        vendor(116, &containsAnywhere, " tells you, I'll give you ", &take116,
            { "Merchant Gildaeth tells you, I'll give you 3 silver for 6 Bone Chips." }),

        // Chat of other players
        chat(117, &containsPhrase, " tells you,", &otherChat, &O::xTell,
            { "Tamsyn tells you, 'heya, want to hunt?'" }),
        chat(118, &containsPhrase, " says,", &otherChat, &O::xSay,
            { "Faelwen says, 'Guard Leafrunner regards you as an ally'" }),
        chat(119, &containsPhrase, " tells the group,", &otherChat, &O::xGroup,
            { "Tamsyn tells the group, 'incoming!'" }),
        chat(120, &containsPhrase, " tells the guild,", &otherChat, &O::xGuild,
            { "Rhiannae tells the guild, 'evening Kaelin'" }),
        chat(121, &containsPhrase, " shouts,", &otherChat, &O::xShout,
            { "Brogan shouts, 'LF group, will tank!'" }),
        chat(122, &containsPhrase, " says out of character,", &otherChat, &O::xOOC,
            { "Fizzlewick says out of character, 'where is the ranger guild?'" }),
        chat(123, &containsPhrase, " auctions,", &otherChat, &O::xAuction,
            { "Merrow auctions, 'WTS Orc Scalps 1pp'" }),
        chat(124, &containsPhrase, " tells ", &otherChat, &O::xChat,
            { "Dalwen tells kelethin:1, 'anyone up for Crushbone?'" }),
        containing(125, " -> ", &take125, { "Kaelin -> Tamsyn: on my way", "Tamsyn -> Kaelin: thanks" }),
    };
}

} // namespace

const std::vector<LineRuleII> &LineRulesII()
{
    static const std::vector<LineRuleII> rules = buildTable();
    return rules;
}

} // namespace dravik
