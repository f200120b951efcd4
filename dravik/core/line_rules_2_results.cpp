// Rules 45-90: spell results, item effects, further results, events and the "You are " states.

#include "dravik/core/line_rules_2_ops.h"

namespace dravik::rules2 {

// ---- Spell results, item effects, further results and events (rules 45-56)

namespace {

void countSpellResult(RunState &run, std::string work)
{
    if (work.compare(0, 3, "is ") == 0)
        work.erase(0, 3);
    work = cutAt(cutAt(work, "!"), ".");
    if (work == "would not have taken hold on your target" || work == "did not take hold")
        work = "wouldn't take hold";
    writeCompatible(run);
    CountOne(run.tables[TableId::gResults], Capitalize(work));
}

} // namespace

void take45(const LineRuleII &, RunState &run)
{
    countSpellResult(run, fromChar(run.LineText, 12));
}

bool test46(const LineRuleII &, const RunState &run)
{
    return startsWith(run, run.facts.CharacterName + "'s spell ");
}

void take46(const LineRuleII &, RunState &run)
{
    countSpellResult(run, fromChar(run.LineText, std::int64_t(run.facts.CharacterName.size()) + 10));
}

void take47(const LineRuleII &, RunState &run)
{
    const std::string spell = cutAt(cutAt(fromChar(run.LineText, 26), " spell."), ".");
    writeCompatible(run);
    StatTable &spells = run.tables[TableId::gSpells];
    if (const int row = FindRow(spells, spell))
        plusOne(spells, row, 2);
    else
        AppendRow(spells, { spell, "?", "1" });
    CountOne(run.tables[TableId::gResults], "Resisted");
}

bool test49(const LineRuleII &, const RunState &run)
{
    if (!startsWith(run, "Your "))
        return false;
    for (const char *excluded : { " XML ", " Current Setting", " Location ", " spell ", " fades" }) {
        if (contains(run, excluded))
            return false;
    }
    const char sixth = run.LineText.size() >= 6 ? run.LineText[5] : '\0';
    return !(sixth >= 'a' && sixth <= 'z');
}

void take49(const LineRuleII &, RunState &run)
{
    const std::string effect = cutAt(fromChar(run.LineText, 6), ".");
    writeCompatible(run);
    CountOne(run.tables[TableId::gFocus], effect);
}

void take54(const LineRuleII &, RunState &run)
{
    const std::string spell = cutAt(cutAt(cutAt(fromChar(run.LineText, 16), " spell"), "."), "!");
    writeCompatible(run);
    CountOne(run.tables[TableId::gActions], "Resist " + spell);
}

bool test56(const LineRuleII &, const RunState &run)
{
    return startsWith(run, "You were ") && !startsWith(run, "You were JUST KIDDING")
        && !startsWith(run, "You were removed");
}

void take56(const LineRuleII &, RunState &run)
{
    const std::string work = cutAt(cutAt(cutAt(fromChar(run.LineText, 10), " for "), "."), "!");
    // The blows are taken and not counted, as rule 32 does with its own.
    for (const char *blow : { "slammed", "struck", "lacerated" }) {
        if (kst::PosNoCaseUnquoted(blow, work) > 0)
            return;
    }
    writeCompatible(run);
    CountOne(run.tables[TableId::gEvents], Capitalize(work));
}

// ---- Rule 90: the states after "You are "

bool test90(const LineRuleII &, const RunState &run)
{
    static const std::array<const char *, 30> passed = { "You are adorned", "You are already",
        "You are amazed", "You are as quiet", "You are bathed", "You are being bandaged", "You are blasted",
        "You are burned", "You are conscious", "You are currently", "You are encased", "You are engulfed",
        "You are enveloped", "You are inspecting", "You are low", "You are missing", "You are no longer",
        "You are not", "You are not a member", "You are now", "You are pelted", "You are pierced",
        "You are slammed", "You are so happy", "You are struck", "You are surrounded", "You are too far",
        "You are unstunned", "You are unable", "You are wracked" };
    if (!startsWith(run, "You are "))
        return false;
    for (const char *phrase : passed) {
        if (startsWith(run, phrase))
            return false;
    }
    return true;
}

void take90(const LineRuleII &, RunState &run)
{
    writeCompatible(run);
    std::string work = cutAt(cutAt(fromChar(run.LineText, 9), "."), "!");
    if (kst::PosNoCaseUnquoted("blinded", work) == 1)
        work = "Blinded";
    std::string lower = platform::lowerCase(work);
    if (lower == "out of food and low on drink")
        work = lower = "out of food";
    else if (lower == "out of drink and low on food")
        work = lower = "out of drink";
    StatTable &events = run.tables[TableId::gEvents];
    if (lower == "out of food and drink") {
        CountOne(events, "Out of food");
        CountOne(events, "Out of drink");
        return;
    }
    static const std::array<const char *, 11> counted
        = { "encumbered", "stunned", "out of food", "out of drink", "hungry", "thirsty", "bleeding to death",
              "drowning", "mesmerized", "blinded", "ensnared" };
    for (const char *state : counted) {
        if (lower == state) {
            CountOne(events, Capitalize(work));
            return;
        }
    }
    // A state that is not counted reaches the new log in both shrink modes.
    writeSmallest(run);
}

} // namespace dravik::rules2
