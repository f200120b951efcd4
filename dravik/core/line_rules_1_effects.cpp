/*
 * Carries out the effects of rules 1 to 44. Each effect runs after its rule took the current line
 * and cuts the wanted words out of LineText at fixed 1-based character offsets, where the offset
 * is the length of the rule's phrase plus one. It then updates the run's stat tables and character
 * facts. Most effects first copy the line to the new log through writeTheLine. Some record only
 * facts or skill values without writing, and some return before writing when the line lacks what
 * they need. The name-based effects add the length of CharacterName to their offset.
 */
#include "dravik/core/line_rules_1_effects.h"

#include "dravik/core/rule_text.h"
#include "dravik/core/run_state.h"
#include "dravik/core/table_ops.h"
#include "dravik/core/text_helpers.h"

#include "platform/text.h"

#include <algorithm>

namespace dravik::rules1 {

namespace {

// This is the tongue named when the character cannot tell the language. Rules 1 to 3 make no skill
// row for it.
constexpr const char *UnknownTongue = "an unknown tongue";

// Sizes above 2^30 are clamped so the length fits the int offsets of its callers.
int length(const std::string &text)
{
    return static_cast<int>(std::min<std::size_t>(text.size(), 1 << 30));
}

StatTable &table(RunState &run, TableId id)
{
    return run.tables[id];
}

// eName shows the name and, when there is one, the surname.
void showName(RunState &run)
{
    CharacterFacts &facts = run.facts;
    facts.eName = facts.Surname.empty() ? facts.CharacterName : facts.CharacterName + " " + facts.Surname;
    // The host is told after each change of eName, which happens from rules 13 and 31.
    run.host.factsChanged();
}

// Rules 1 and 2: a new gSkills row for a language not met before.
void languageRow(RunState &run, const std::string &language)
{
    if (language == UnknownTongue)
        return;
    // The language is mapped through languageName before the lookup, so rows are keyed by the
    // mapped name. An existing row is left as it stands and keeps any known value.
    const std::string name = run.languageName(language);
    if (FindRow(table(run, TableId::gSkills), name) == 0)
        SetRow3(table(run, TableId::gSkills), name, "?", "unknown", "?");
}

// Rules 37 to 44: the count of "<prefix><Title Case words>" in the given table from character
// `from` of the line, cut at "!"; the words as written, for the special attack.
std::string countTitled(RunState &run, TableId id, const char *prefix, int from)
{
    writeTheLine(run);
    // With "You go into a berserker frenzy!" and from = 15, the words are "berserker frenzy". They
    // are counted as "Go into a " plus their TitleCase form, while the words as written are
    // returned.
    std::string words(CutAtView(FromCharacterView(run.LineText, from), "!"));
    CountOne(table(run, id), prefix + TitleCase(words));
    return words;
}

int nameLength(const RunState &run)
{
    // This length moves the offsets of the name-based rules past the name, e.g. 3 for "Bob".
    return length(run.facts.CharacterName);
}

} // namespace

void writeTheLine(RunState &run)
{
    if (!run.options.xCompatible())
        return; // the line is not even put together
    run.WriteCompatible(run.NewLog, run.stampedLine(), run.LinesWritten);
}

void languageImproved(RunState &run)
{
    writeTheLine(run);
    // Character 38 follows the 37 characters of rule 1's phrase, so "...improved. (Elvish)" gives
    // "Elvish".
    languageRow(run, UpTo(FromCharacter(run.LineText, 38), ")"));
}

void languageImprovedUnnamed(RunState &run)
{
    // Kept with the language named, so that a later run reads it by rule 1.
    run.WriteCompatible(
        run.NewLog, run.stampedLine() + " (" + run.CurrentLanguage + ")", run.LinesWritten);
    // The row is keyed by whatever CurrentLanguage holds at this line.
    languageRow(run, run.CurrentLanguage);
}

void basicLanguageLearned(RunState &run)
{
    writeTheLine(run);
    // Character 42 follows the 41 characters of rule 3's phrase.
    const std::string language = UpTo(FromCharacter(run.LineText, 42), ")");
    // Unlike languageRow, this sets the row even when it already exists, so its cells become "?",
    // "unknown", "?".
    if (language != UnknownTongue)
        SetRow3(table(run, TableId::gSkills), run.languageName(language), "?", "unknown", "?");
}

void zoneEntered(RunState &run)
{
    // Character 18 follows "You have entered ", and the zone runs to the first ".". The sample
    // "You have entered ." gives an empty zone, and the effect returns before writing the line or
    // touching CurrentZone.
    const std::string_view zone = CutAtView(FromCharacterView(run.LineText, 18), ".");
    if (zone.empty())
        return;
    writeTheLine(run);
    // The mob, vendor, loot and faction effects take CurrentZone as the zone of their rows, and
    // boundHere copies it.
    run.facts.CurrentZone = zone;
    CountOne3(table(run, TableId::gZones), zone);
}

void timePlayed(RunState &run)
{
    writeTheLine(run);
    // "Total time playing Bob: 12 days, 4 hours and 2 minutes." gives "12 days, 4 hours and 2
    // minutes" once the name and ": " are skipped and the text is cut at ".". Without ": ", the
    // text from character 20 is kept whole.
    std::string played = FromCharacter(run.LineText, 20);
    if (const int p = PosUnquoted(": ", played))
        played = FromCharacter(played, p + 2);
    run.facts.TimePlayed = CutAt(played, ".");
    // The date comes from the line's time stamp, not from the clock.
    run.facts.PlayedAsOf = FormatLogDate(run.TimeStamp);
}

void mobSlain(RunState &run)
{
    writeTheLine(run);
    // "You have slain a gnoll pup!" gives "a gnoll pup".
    const std::string_view mob = CutAtView(FromCharacterView(run.LineText, 16), "!");
    const std::string &zone = run.facts.CurrentZone;
    // The new-row cells show the layout: name, column 1 (which characterSlain adds to), column 2
    // (added to here) and the zone list in column 3.
    AddToRow(table(run, TableId::gMobs), mob, 2, 1, 3, zone, { mob, "0", "1", NewZoneList(zone) });
    // SpecialAttack is emptied here, as it is by rule 16.
    run.SpecialAttack.clear();
}

void soldToVendor(RunState &run)
{
    std::string_view work = FromCharacterView(run.LineText, 13);
    const int from = PosUnquoted(" from ", work);
    // Money from a corpse is no sale, and a line without " from " names no vendor. In either case
    // the effect returns before the line is written.
    if (from == 0 || PosUnquoted(" from the corpse", work) > 0)
        return;
    writeTheLine(run);
    // "2 gold from Clerk Ben for the Rusty Sword." leaves "Clerk Ben for the Rusty Sword." once "
    // from " is skipped.
    work = FromCharacterView(work, from + 6);
    std::string item;
    std::string_view vendor;
    if (const int p = PosUnquoted(" for the ", work)) {
        item = FromCharacterView(work, p + 9);
        // PosUnquoted is 1-based, so p - 1 is the length before the phrase. With p = 10 this gives
        // "Clerk Ben", and p + 9 gives "Rusty Sword.".
        vendor = work.substr(0, static_cast<std::size_t>(p - 1));
    } else if (const int q = PosUnquoted(" for ", work)) {
        // When " for " appears without "the", the item gets a leading "*".
        item.assign("*").append(FromCharacterView(work, q + 5));
        vendor = work.substr(0, static_cast<std::size_t>(q - 1));
    }
    // When neither phrase is found, vendor stays empty. The line is already written by then, but
    // no row changes.
    if (vendor.empty())
        return;
    if (!item.empty() && item.back() == '.')
        item.pop_back();
    // The item name is cut at its first "(s)".
    item.resize(CutAtView(item, "(s)").size());
    const std::string &zone = run.facts.CurrentZone;
    AddToRow(table(run, TableId::gVendors), vendor, 2, 1, 3, zone, { vendor, "0", "1", NewZoneList(zone) });
    // The loot row gets no zone (-1), and a new row starts with "1" in column 3.
    AddToRow(table(run, TableId::gLoot), item, 3, 1, -1, zone, { item, "0", "0", "1", "?", "" });
}

void boughtFromVendor(RunState &run)
{
    const std::string_view work = FromCharacterView(run.LineText, 10);
    // "30 copper to Clerk Ben." gives p = 10. "You give up." has no " to " and returns without
    // writing.
    const int p = PosUnquoted(" to ", work);
    if (p == 0)
        return;
    writeTheLine(run);
    // The text before " to ", here "30 copper", goes through UnitPrice together with the run's
    // QuotedPrice.
    std::int64_t bought = UnitPrice(work.substr(0, static_cast<std::size_t>(p - 1)), run.QuotedPrice);
    const std::string_view vendor = CutAtView(FromCharacterView(work, p + 4), ".");
    const std::string &zone = run.facts.CurrentZone;
    AddToRow(table(run, TableId::gVendors), vendor, 1, 1, 3, zone, { vendor, "1", "0", NewZoneList(zone) });
    // Without a QuotedItem, only the vendor row counts the purchase.
    if (run.QuotedItem.empty())
        return;
    // The count is at least 1 even when UnitPrice gives 0 or less. A new loot row holds that
    // number in column 2 and the zone list in column 5.
    bought = std::max<std::int64_t>(bought, 1);
    AddToRow(table(run, TableId::gLoot), run.QuotedItem, 2, bought, 5, zone,
        { run.QuotedItem, "0", platform::intToStr(bought), "0", "?", NewZoneList(zone) });
}

void lootedOne(RunState &run)
{
    writeTheLine(run);
    // "--You have looted a Bone Chip.--" gives "Bone Chip" from character 21.
    const std::string_view item = CutAtView(FromCharacterView(run.LineText, 21), ".--");
    CountLooted(table(run, TableId::gLoot), StripItemLinkView(item), run.facts.CurrentZone);
}

void lootedMany(RunState &run)
{
    writeTheLine(run);
    const std::string items = CutAt(FromCharacter(run.LineText, 19), ".--");
    // "5 Bone Chips" becomes "*5 Bone Chips", a different key from the rows of rule 10.
    CountLooted(table(run, TableId::gLoot), "*" + StripItemLink(items), run.facts.CurrentZone);
}

void dropped(RunState &run)
{
    writeTheLine(run);
    // Character 23 follows "You just dropped your ".
    const std::string item = CutAt(FromCharacter(run.LineText, 23), ".");
    CountDropped(table(run, TableId::gLoot), StripItemLink(item));
}

void characterSaved(RunState &run)
{
    // The name before the blank and "saved.", found with letter case counting.
    const std::int64_t q = platform::pos("saved.", run.LineText);
    // platform::pos is 1-based and case-sensitive, unlike the rule's test. "Bob saved." gives q =
    // 5, and its first 3 characters give "Bob". When q is 0, the name is empty.
    const std::string name = q > 0 ? FirstCharacters(run.LineText, int(q) - 2) : std::string();
    const std::string line = run.stampedLine();
    // Smallest mode keeps the first of these lines too: it names the character of the log.
    if (!run.SavedLineWritten)
        run.WriteNewLog(run.NewLog, line, run.LinesWritten);
    else
        run.WriteCompatible(run.NewLog, line, run.LinesWritten);
    run.SavedLineWritten = true;
    // "unknown" is the name until the first save line. The first name found is adopted, and a
    // different name later only raises a warning.
    if (run.facts.CharacterName == "unknown") {
        run.facts.CharacterName = name;
        showName(run);
    } else if (name != run.facts.CharacterName) {
        run.status.warning("WARNING: Log file may contain multiple characters! (" + name + ")");
    }
}

void currentlyBound(RunState &run)
{
    // Character 29 skips the 27 characters of the phrase and the blank after the colon. Neither
    // this effect nor boundHere writes the line to the new log.
    run.facts.BoundZone = FromCharacter(run.LineText, 29);
}

void boundHere(RunState &run)
{
    // The bind point becomes the zone last entered through rule 4.
    run.facts.BoundZone = run.facts.CurrentZone;
}

void autoAttackOff(RunState &run)
{
    writeTheLine(run);
    run.SpecialAttack.clear();
}

void spellCast(RunState &run)
{
    writeTheLine(run);
    const std::string_view spell = CutAtView(FromCharacterView(run.LineText, 19), ".");
    // Column 1 counts casts. A new row is { spell, "1", "0" } and has no zone column.
    AddToRow(table(run, TableId::gSpells), spell, 1, 1, -1, {}, { spell, "1", "0" });
}

void spellMemorized(RunState &run)
{
    writeTheLine(run);
    const std::string spell = CutAt(FromCharacter(run.LineText, 30), ".");
    StatTable &spells = table(run, TableId::gSpells);
    // Memorizing only makes sure the row exists, with zero counts, and adds to no count.
    if (FindRow(spells, spell) == 0)
        AppendRow(spells, { spell, "0", "0" });
}

void skillBetter(RunState &run)
{
    const int p = PosUnquoted("! (", run.LineText);
    // For "You have become better at Offense! (23)", p is 34, so characters 27 through 33 give
    // "Offense" and the text after "! (" up to ")" gives "23". No line is written.
    const std::string skill = Characters(run.LineText, 27, p - 1);
    const std::string value = UpTo(FromCharacter(run.LineText, p + 3), ")");
    // The row is set outright, including a rank worked out by SkillRank from the value.
    SetRow3(
        table(run, TableId::gSkills), run.languageName(skill), NumberOrUnknown(value), SkillRank(value), "?");
}

void skillIncreased(RunState &run)
{
    const std::string skill
        = CutAtWhole(FromCharacter(run.LineText, PosWhole(" skill in ", run.LineText) + 10), ".");
    const std::string name = run.languageName(skill);
    StatTable &skills = table(run, TableId::gSkills);
    const int row = FindRow(skills, name);
    if (row == 0) {
        // A skill met first on this line starts unknown, since the line gives no value.
        SetRow3(skills, name, "?", "unknown", "?");
        return;
    }
    if (NumberOrUnknown(skills.cell(row, 1)) == "?")
        return;
    const std::string value
        = platform::intToStr(std::int64_t(platform::strToIntDef(skills.cell(row, 1), 1)) + 1);
    skills.setCell(row, 1, value);
    skills.setCell(row, 2, SkillRank(value));
}

void basicsLearned(RunState &run)
{
    const std::string skill
        = CutAtWhole(FromCharacter(run.LineText, PosWhole(" basics of ", run.LineText) + 11), ".");
    // The words after " basics of " name the skill, and its row is reset to unknown even when one
    // exists.
    SetRow3(table(run, TableId::gSkills), run.languageName(skill), "?", "unknown", "?");
}

void factionChanged(RunState &run)
{
    writeTheLine(run);
    enum class Kind { Up, Down, Limit };
    struct Phrase
    {
        std::string_view text;
        Kind kind;
        const char *limit;
    };
    // The phrases are tried in this order, and the first one found wins.
    static constexpr Phrase phrases[] = {
        { " got better", Kind::Up, nullptr },
        { " got worse", Kind::Down, nullptr },
        { " could not possibly get any better", Kind::Limit, "Max" },
        { " could not possibly get any worse", Kind::Limit, "Min" },
    };
    const RuleLine &line = run.ruleLine();
    const Phrase *found = nullptr;
    int p = 0;
    for (const Phrase &phrase : phrases) {
        p = ContainsUnquoted(line, phrase.text);
        if (p > 0) {
            found = &phrase;
            break;
        }
    }
    if (!found)
        return;
    // In "Your faction standing with Clan Runnyeye got better." the name starts at character 28
    // and p = 41 points at " got better". Trimming drops the trailing blank, giving "Clan
    // Runnyeye".
    const std::string faction = platform::trim(Characters(run.LineText, 28, p));
    StatTable &factions = table(run, TableId::gFactions);
    int row = FindRow(factions, faction);
    // A row may be keyed by the name without blanks, so that form is tried second.
    if (row == 0)
        row = FindRow(factions, RemoveBlanks(faction));
    const std::string &zone = run.facts.CurrentZone;
    constexpr int Decreases = 1, Increases = 2, Limit = 3, Zones = 4;
    if (row == 0) {
        // A new row from a limit line records only the limit, with both counts "?". A new row from
        // a move puts 1 in the column of its direction.
        if (found->kind == Kind::Limit)
            factions.appendCells({ faction, "?", "?", found->limit, NewZoneList(zone) });
        else if (found->kind == Kind::Up)
            factions.appendCells({ faction, "0", "1", " ", NewZoneList(zone) });
        else
            factions.appendCells({ faction, "1", "0", " ", NewZoneList(zone) });
        return;
    }
    // The name cell takes the line's spelling, so a row found by its blank-free key now carries
    // the blanks.
    factions.setCell(row, 0, faction);
    const std::string limit = factions.cell(row, Limit); // a copy: the cell is written below
    if (found->kind == Kind::Limit) {
        // Once a row's limit is "Err", it is never changed again.
        if (limit != "Err")
            factions.setCell(row, Limit, found->limit);
    } else {
        const bool up = found->kind == Kind::Up;
        const int counted = up ? Increases : Decreases;
        AddToCell(factions, row, counted, 1, 1);
        // A move past a reported end of the scale marks the row for good.
        if ((up && limit == "Max") || (!up && limit == "Min"))
            factions.setCell(row, Limit, "Err");
        else if (limit != "Err")
            factions.setCell(row, Limit, " ");
    }
    // The zone is merged into column 4 for every line that reached an existing row.
    MergeZoneInCell(factions, row, Zones, zone);
}

void levelRaised(RunState &run)
{
    writeTheLine(run);
    CountOne(table(run, TableId::gEvents), "Raise a level");
    // "Welcome to level 12!" gives "12" from p + 17. "You raise a level!" leaves CharacterLevel
    // unchanged.
    if (const int p = PosUnquoted("Welcome to level ", run.LineText))
        run.facts.CharacterLevel = CutAt(FromCharacter(run.LineText, p + 17), "!");
}

void characterSlain(RunState &run)
{
    writeTheLine(run);
    if (PosUnquoted("slain by ", run.LineText) > 0) {
        // "You have been slain by a gnoll!" gives "a gnoll" from character 24, and its mob row
        // gets 1 in column 1. "You have been slain!" only counts "Slain".
        const std::string_view killer = CutAtView(FromCharacterView(run.LineText, 24), "!");
        const std::string &zone = run.facts.CurrentZone;
        AddToRow(table(run, TableId::gMobs), killer, 1, 1, 3, zone, { killer, "1", "0", NewZoneList(zone) });
    }
    CountOne(table(run, TableId::gEvents), "Slain");
}

void surnameApproved(RunState &run)
{
    writeTheLine(run);
    // "Congratulations, Bob Smith, your surname was approved." gives "Bob Smith" from character
    // 18.
    std::string surname = CutAt(FromCharacter(run.LineText, 18), ",");
    const std::string &name = run.facts.CharacterName;
    // With name "Bob" found at p = 1, the text from 1 + 3 + 1 = 5 gives "Smith". When the name is
    // not found, the whole text is kept.
    if (const int p = PosUnquoted(name, surname))
        surname = FromCharacter(surname, p + length(name) + 1);
    run.facts.Surname = surname;
    showName(run);
}

void eventBefell(RunState &run)
{
    std::string event = FromCharacter(run.LineText, 15);
    // The event is cut at its first "." if it has one, else at "!", so "healed for 30 points."
    // gives "healed for 30 points".
    event = PosUnquoted(".", event) > 0 ? CutAt(event, ".") : CutAt(event, "!");
    // Any event starting with "healed" is counted simply as "healed".
    if (PosUnquoted("healed", event) == 1) {
        event = "healed";
    } else {
        for (const char *blow : { "struck", "slammed", "smitten", "lacerated" }) {
            if (PosUnquoted(blow, event) == 1) {
                // The four blows fold into "struck", which the check below then drops.
                event = "struck";
                break;
            }
        }
    }
    // Each of the three heads checked below is 17 characters long.
    const std::string head = platform::lowerCase(FirstCharacters(event, 17));
    if (head == "removed from the " || head == "given permission " || head == "denied permission"
        || event == "struck")
        return;
    writeTheLine(run);
    // An event such as "knocked unconscious" is counted under its Capitalize form.
    CountOne(table(run, TableId::gEvents), Capitalize(event));
}

void goIntoA(RunState &run)
{
    countTitled(run, TableId::gEvents, "Go into a ", 15);
}

void goesIntoA(RunState &run)
{
    // "Bob goes into a " is the name length plus 13 characters, so the words start at the name
    // length plus 14, which is 17 for "Bob".
    countTitled(run, TableId::gEvents, "Go into a ", nameLength(run) + 14);
}

void scoreA(RunState &run)
{
    // SpecialAttack keeps the words as written, e.g. "critical hit" from "You score a critical
    // hit! (42)".
    run.SpecialAttack = countTitled(run, TableId::gActions, "Score a ", 13);
}

void scoresA(RunState &run)
{
    // For "Bob Scores a ", the words start at character 14.
    run.SpecialAttack = countTitled(run, TableId::gActions, "Score a ", nameLength(run) + 11);
}

void landA(RunState &run)
{
    run.SpecialAttack = countTitled(run, TableId::gActions, "Land a ", 12);
}

void landsA(RunState &run)
{
    // For "Bob Lands a ", the words start at character 13.
    run.SpecialAttack = countTitled(run, TableId::gActions, "Land a ", nameLength(run) + 10);
}

void deliverA(RunState &run)
{
    // Character 15 follows "You deliver a ", and the count goes to gResults rather than gActions.
    countTitled(run, TableId::gResults, "Deliver a ", 15);
}

void performAn(RunState &run)
{
    // Character 16 follows "You perform an ".
    countTitled(run, TableId::gResults, "Perform an ", 16);
}

} // namespace dravik::rules1
