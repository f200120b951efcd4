// Rules 45-90 that do more than count one entry: spell results, item effects, resists, the
// "You were " events and the "You are " states.

#include "dravik/core/line_rules_2_ops.h"

#include <array>

namespace dravik::rules2 {

namespace {

// Rules 45 and 46 from their work text on.
void countSpellResult(RunState &run, std::string work)
{
    // Rule 45 passes "is interrupted.", and this drops the "is " to leave "interrupted.".
    if (work.compare(0, 3, "is ") == 0)
        work.erase(0, 3);
    // The text is cut at the first "!" and then the first ".", so "interrupted." becomes
    // "interrupted". Resizing by the view's length trims work in place.
    work.resize(CutAtView(CutAtView(work, "!"), ".").size());
    // Rule 46's "would not have taken hold on your target" and rule 45's "did not take hold" end
    // under the one entry "wouldn't take hold".
    if (work == "would not have taken hold on your target" || work == "did not take hold")
        work = "wouldn't take hold";
    writeCompatible(run);
    CountOne(run.tables[TableId::gResults], Capitalize(work));
}

int nameLength(const RunState &run)
{
    return static_cast<int>(run.facts.CharacterName.size());
}

} // namespace

void spellResult(RunState &run)
{
    // Positions count from 1, and "Your spell " is 11 characters, so character 12 starts the
    // result.
    countSpellResult(run, FromCharacter(run.LineText, 12));
}

bool ownSpellTest(const RunState &run, const RuleLine &line)
{
    return StartsWith(line, run.facts.CharacterName, "'s spell ");
}

void ownSpellResult(RunState &run)
{
    // "Bob's spell " is 3 + 9 = 12 characters, so for Bob the text starts at 13, on the "w" of
    // "would not have taken hold".
    countSpellResult(run, FromCharacter(run.LineText, nameLength(run) + 10));
}

void resisted(RunState &run)
{
    // Character 26 is past "Your target resisted the ", so "Lull spell." is cut to "Lull".
    const std::string_view spell = CutAtView(CutAtView(FromCharacterView(run.LineText, 26), " spell."), ".");
    writeCompatible(run);
    StatTable &spells = run.tables[TableId::gSpells];
    // FindRow gives 0 when no row names the spell. A known spell adds one to column 2; a new one
    // is appended with "?" in the middle cell and a count of 1.
    if (const int row = FindRow(spells, spell))
        plusOne(spells, row, 2);
    else
        spells.appendCells({ spell, "?", "1" });
    CountOne(run.tables[TableId::gResults], "Resisted");
}

bool itemEffectTest(const RunState &, const RuleLine &line)
{
    if (!StartsWith(line, "Your "))
        return false;
    // Any of these phrases outside quotes rules the line out, whatever follows "Your ".
    for (std::string_view excluded : { " XML ", " Current Setting", " Location ", " spell ", " fades" }) {
        if (ContainsUnquoted(line, excluded) > 0)
            return false;
    }
    // The first character after "Your " (a line of "Your " alone has none).
    const std::string_view text = line.text();
    // True unless a lowercase ASCII letter follows "Your ". "Your Cloak…" and "Your 2nd Ring…"
    // pass; "Your target…" fails.
    return !(text.size() > 5 && text[5] >= 'a' && text[5] <= 'z');
}

void itemEffect(RunState &run)
{
    // Character 6 is past "Your ", so "Your Cloak of Flames flickers." counts "Cloak of Flames
    // flickers" in gFocus.
    const std::string_view effect = CutAtView(FromCharacterView(run.LineText, 6), ".");
    writeCompatible(run);
    CountOne(run.tables[TableId::gFocus], effect);
}

void resistedByYou(RunState &run)
{
    const std::string_view spell
        = CutAtView(CutAtView(CutAtView(FromCharacterView(run.LineText, 16), " spell"), "."), "!");
    writeCompatible(run);
    // For "You resist the Lull spell!" the entry is "Resist Lull" in gActions.
    CountOne(run.tables[TableId::gActions], std::string("Resist ").append(spell));
}

bool youWereTest(const RunState &, const RuleLine &line)
{
    return StartsWith(line, "You were ") && !StartsWith(line, "You were JUST KIDDING")
        && !StartsWith(line, "You were removed");
}

void youWere(RunState &run)
{
    // Character 10 is past "You were ", so "hit by non-melee for 12 damage." leaves "hit by
    // non-melee".
    const std::string work = CutAt(CutAt(CutAt(FromCharacter(run.LineText, 10), " for "), "."), "!");
    // The blows are taken and neither kept nor counted.
    for (std::string_view blow : { "slammed", "struck", "lacerated" }) {
        // PosUnquoted is above 0 when the word is found. "slammed by a boulder" returns here
        // before anything is written.
        if (PosUnquoted(blow, work) > 0)
            return;
    }
    writeCompatible(run);
    CountOne(run.tables[TableId::gEvents], Capitalize(work));
}

bool youAreTest(const RunState &, const RuleLine &line)
{
    // Lines that start with one of these go on to the character's own lines (rules 91-100).
    static constexpr std::array<std::string_view, 30> passedOn = { "You are adorned", "You are already",
        "You are amazed", "You are as quiet", "You are bathed", "You are being bandaged", "You are blasted",
        "You are burned", "You are conscious", "You are currently", "You are encased", "You are engulfed",
        "You are enveloped", "You are inspecting", "You are low", "You are missing", "You are no longer",
        "You are not", "You are not a member", "You are now", "You are pelted", "You are pierced",
        "You are slammed", "You are so happy", "You are struck", "You are surrounded", "You are too far",
        "You are unstunned", "You are unable", "You are wracked" };
    if (!StartsWith(line, "You are "))
        return false;
    for (std::string_view phrase : passedOn) {
        if (StartsWith(line, phrase))
            return false;
    }
    return true;
}

void youAre(RunState &run)
{
    // Every line this rule takes reaches the Compatible log first, whether or not a count follows.
    writeCompatible(run);
    // "You are stunned!" leaves "stunned".
    std::string work = CutAt(CutAt(FromCharacter(run.LineText, 9), "."), "!");
    // A state that begins with "blinded" is folded into the single entry "Blinded".
    if (PosUnquoted("blinded", work) == 1)
        work = "Blinded";
    std::string lower = platform::lowerCase(work);
    if (lower == "out of food and low on drink")
        work = lower = "out of food";
    else if (lower == "out of drink and low on food")
        work = lower = "out of drink";
    StatTable &events = run.tables[TableId::gEvents];
    // Both needs are counted and the rule ends, so this line never reaches writeSmallest.
    if (lower == "out of food and drink") {
        CountOne(events, "Out of food");
        CountOne(events, "Out of drink");
        return;
    }
    static constexpr std::array<std::string_view, 11> counted
        = { "encumbered", "stunned", "out of food", "out of drink", "hungry", "thirsty", "bleeding to death",
              "drowning", "mesmerized", "blinded", "ensnared" };
    // States are matched on the lowercased text, so the game's casing does not stop a match.
    for (std::string_view state : counted) {
        if (lower == state) {
            CountOne(events, Capitalize(work));
            return;
        }
    }
    // A state that is not counted reaches the new log in both shrink modes.
    writeSmallest(run);
}

} // namespace dravik::rules2
