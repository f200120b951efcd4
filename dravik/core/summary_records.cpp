/*
 * Reads summary record lines back into the run. IsSummaryRecord tests the start of the line, and
 * ParseSummaryRecord cuts it into key, value, numbers and zones. A list of keys then maps each key
 * to an effect on run.facts or on one of run.tables. ReadSummaryRecord is the entry point for
 * every log line and calls takeRecord only for a record. takeRecord copies the line in Compatible
 * mode, skips values that open with an apostrophe, and applies the effect. Table effects go
 * through the table_ops setters, which leave a cell unchanged when given "?"; the zone setters
 * merge zone lists instead of replacing them.
 */
#include "dravik/core/summary_records.h"

#include "dravik/core/run_state.h"
#include "dravik/core/table_ops.h"
#include "dravik/core/text_helpers.h"

#include <algorithm>

namespace dravik {

namespace {

// Characters more than 255 past the marker are dropped before parsing, so a long zone list loses
// its tail.
constexpr std::size_t MaxBodyLength = 255;

// This fold is ASCII-only and is used for the marker test; bytes outside A..Z pass through
// unchanged.
char folded(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

// Cuts text at the first separator: before it into head, after it stays in text. False, and
// nothing changed, when text holds no separator.
bool cutAt(std::string &text, std::string_view separator, std::string &head)
{
    // Example: text "Mobs: a rat (3,1)" cut at ": " gives head "Mobs" and leaves "a rat (3,1)".
    const std::size_t at = text.find(separator);
    if (at == std::string::npos)
        return false;
    head.assign(text, 0, at);
    text.erase(0, at + separator.size());
    return true;
}

// True for empty text and for text made only of bytes up to 32, so an all-blank surname record
// keeps any surname already known.
bool blankAfterTrim(const std::string &text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) > 32)
            return false;
    }
    return true;
}

std::string orBlank(const std::string &text)
{
    // An empty zone part is written to the cell as one blank instead of being left empty.
    return text.empty() ? std::string(" ") : text;
}

// "first" of a faction record is "-<decreases>", "last" is "+<increases>".
std::string afterSign(const std::string &text, char sign)
{
    // Returns the text after the first sign, or all of it when the sign is missing: "-12" gives
    // "12", and "12" stays "12".
    const std::size_t at = text.find(sign);
    return at == std::string::npos ? text : text.substr(at + 1);
}

void showName(CharacterFacts &facts)
{
    // eName is "Name Surname", or the name alone when no surname is set.
    facts.eName = facts.Surname.empty() ? facts.CharacterName : facts.CharacterName + " " + facts.Surname;
}

using Effect = void (*)(RunState &run, const SummaryRecord &record);

struct KeyEffect
{
    std::string_view key;
    Effect apply;
};

void character(RunState &run, const SummaryRecord &r)
{
    run.facts.CharacterName = r.value;
    showName(run.facts);
    run.host.factsChanged();
    // Only the first Character record while SavedLineWritten is false writes the saved line; later
    // records only update the name.
    if (!run.SavedLineWritten) {
        run.WriteNewLog(run.NewLog, run.TimeStamp + " " + r.value + " saved.", run.LinesWritten);
        run.SavedLineWritten = true;
    }
}

void surname(RunState &run, const SummaryRecord &r)
{
    if (blankAfterTrim(r.value))
        return;
    run.facts.Surname = r.value;
    showName(run.facts);
    run.host.factsChanged();
}

void shown(RunState &run, std::string &edit, const std::string &value)
{
    // Stores the value, then tells the host that the facts changed.
    edit = value;
    run.host.factsChanged();
}

void factions(RunState &run, const SummaryRecord &r)
{
    // Decreases and increases lose their signs before NumberOrUnknown, while the limit in second
    // is passed as read.
    SetRowZones4(run.tables[TableId::gFactions], r.value, NumberOrUnknown(afterSign(r.first, '-')),
        NumberOrUnknown(afterSign(r.last, '+')), r.second, r.zones);
}

void languages(RunState &run, const SummaryRecord &r)
{
    if (r.value == "unknown tongues")
        return;
    // Only "?" is passed for value, rank and max, and the max goes in only while gSkills still has
    // its fourth column.
    SetRow3(
        run.tables[TableId::gSkills], run.languageName(r.value), NumberOrUnknown("?"), SkillRank("?"), "?");
}

void loot(RunState &run, const SummaryRecord &r)
{
    // Coin records are skipped, so coins never get a loot row.
    if (r.value == "$Platinum" || r.value == "$Gold" || r.value == "$Silver" || r.value == "$Copper")
        return;
    // A missing bought or sold number becomes "0", but a missing dropped (third) or looted (last)
    // number goes to NumberOrUnknown empty.
    const std::string bought = r.first.empty() ? std::string("0") : r.first;
    const std::string sold = r.second.empty() ? std::string("0") : r.second;
    SetRowZones5(run.tables[TableId::gLoot], StripItemLink(r.value), NumberOrUnknown(r.last),
        NumberOrUnknown(bought), NumberOrUnknown(sold), NumberOrUnknown(r.third), r.zones);
}

void spells(RunState &run, const SummaryRecord &r)
{
    StatTable &table = run.tables[TableId::gSpells];
    // With one number, as in "Spells: X (5)", only last is set, so it is the cast count and
    // Resisted becomes "0"; with two numbers, first is cast and last is resisted.
    if (r.first.empty())
        SetRow2(table, r.value, NumberOrUnknown(r.last), "0");
    else
        SetRow2(table, r.value, NumberOrUnknown(r.first), NumberOrUnknown(r.last));
}

// Misses, Hits and Max Damage replace their cells unless "?". (Passing Max Damage as a zone, to be
// merged like a zone list, would turn two records of one attack into "30, 40".)
void attacks(StatTable &table, const SummaryRecord &r)
{
    SetRow3(table, r.value, NumberOrUnknown(r.first), NumberOrUnknown(r.second), NumberOrUnknown(r.last));
}

void times(StatTable &table, const SummaryRecord &r)
{
    SetRowText(table, r.value, NumberOrUnknown(r.last));
}

void noEffect(RunState &, const SummaryRecord &) { }

// Compared exactly, letter case included.
const KeyEffect KeyEffects[] = {
    { "Character", &character },
    { "Surname", &surname },
    { "Class", [](RunState &run, const SummaryRecord &r) { shown(run, run.facts.eClass, r.value); } },
    { "Level", [](RunState &run, const SummaryRecord &r) { run.facts.CharacterLevel = r.value; } },
    { "Race", [](RunState &run, const SummaryRecord &r) { shown(run, run.facts.eRace, r.value); } },
    { "Guild", [](RunState &run, const SummaryRecord &r) { shown(run, run.facts.eGuild, r.value); } },
    { "Bound", [](RunState &run, const SummaryRecord &r) { run.facts.BoundZone = r.value; } },
    { "Zone", [](RunState &run, const SummaryRecord &r) { run.facts.CurrentZone = r.value; } },
    { "Played", [](RunState &run, const SummaryRecord &r) { run.facts.TimePlayed = r.value; } },
    { "As of", [](RunState &run, const SummaryRecord &r) { run.facts.PlayedAsOf = r.value; } },
    { "Session", &noEffect },
    { "On", &noEffect },
    { "Factions", &factions },
    { "Consider Messages",
        [](RunState &run, const SummaryRecord &r) {
            // The considered text in last is stored as it stands, without NumberOrUnknown.
            SetRow2(run.tables[TableId::gCons], r.value, r.last, orBlank(r.zones));
        } },
    { "Skill Attempts",
        [](RunState &run, const SummaryRecord &r) {
            SetRow2(
                run.tables[TableId::gAttempts], r.value, NumberOrUnknown(r.first), NumberOrUnknown(r.last));
        } },
    { "Languages", &languages },
    { "Zones",
        [](RunState &run, const SummaryRecord &r) {
            SetRow2(run.tables[TableId::gZones], r.value, orBlank(r.zones), NumberOrUnknown(r.last));
        } },
    { "Mobs",
        [](RunState &run, const SummaryRecord &r) {
            SetRowZones3(run.tables[TableId::gMobs], r.value, NumberOrUnknown(r.first),
                NumberOrUnknown(r.last), r.zones);
        } },
    { "Loot", &loot },
    { "Item Effects", [](RunState &run, const SummaryRecord &r) { times(run.tables[TableId::gFocus], r); } },
    { "Vendors",
        [](RunState &run, const SummaryRecord &r) {
            SetRowZones3(run.tables[TableId::gVendors], r.value, NumberOrUnknown(r.first),
                NumberOrUnknown(r.last), r.zones);
        } },
    { "Spells", &spells },
    { "Spell Results",
        [](RunState &run, const SummaryRecord &r) { times(run.tables[TableId::gResults], r); } },
    { "Your Attacks",
        [](RunState &run, const SummaryRecord &r) { attacks(run.tables[TableId::gYAttacks], r); } },
    { "Mob's Attacks",
        [](RunState &run, const SummaryRecord &r) { attacks(run.tables[TableId::gMAttacks], r); } },
    { "Misc Actions",
        [](RunState &run, const SummaryRecord &r) { times(run.tables[TableId::gActions], r); } },
    { "Misc Events", [](RunState &run, const SummaryRecord &r) { times(run.tables[TableId::gEvents], r); } },
    // From the next line on, raw lines go to the working backup when it is open.
    { "End of File", [](RunState &run, const SummaryRecord &) { run.EndOfFileSeen = true; } },
    { "Start of File", &noEffect },
};

void apply(RunState &run, const SummaryRecord &record)
{
    // This is a linear search over the list; the first entry with the key applies its effect and
    // ends the search.
    for (const KeyEffect &entry : KeyEffects) {
        if (entry.key == record.key) {
            entry.apply(run, record);
            return;
        }
    }
    run.status.warning("WARNING: Unknown Dravik log entry! (" + record.key + ")");
}

} // namespace

bool IsSummaryRecord(std::string_view lineText)
{
    // Example: "{dravik} Zones: X" matches, "{Dravik} 'hi" does not, and a line made of the marker
    // alone does.
    if (lineText.size() < RecordMarker.size())
        return false;
    for (std::size_t i = 0; i < RecordMarker.size(); ++i) {
        if (folded(lineText[i]) != folded(RecordMarker[i]))
            return false;
    }
    // The marker ends in a blank: an apostrophe right after it opens quoted speech there, which
    // hides the marker's last character from the unquoted search.
    return lineText.size() == RecordMarker.size() || lineText[RecordMarker.size()] != '\'';
}

SummaryRecord ParseSummaryRecord(std::string_view lineText)
{
    SummaryRecord r;
    // min keeps substr in range for a line shorter than the marker, and the second argument caps
    // the body at MaxBodyLength.
    std::string body(lineText.substr(std::min(RecordMarker.size(), lineText.size()), MaxBodyLength));
    std::string head;
    // Zones are cut first so that a ": " or " (" inside the zone part cannot split the key or
    // value; the zones take everything after the first "// ".
    if (cutAt(body, "// ", head)) {
        r.zones = std::move(body);
        body = std::move(head);
    }
    // A body without ": " becomes all key, leaving value and numbers empty.
    if (!cutAt(body, ": ", r.key)) {
        r.key = std::move(body);
        body.clear();
    }
    if (!cutAt(body, " (", r.value)) {
        r.value = std::move(body);
        body.clear();
    }
    // With "(1,2,3,4)" first, second and third are 1, 2 and 3 and last is 4; with "(3,1)" first is
    // 3, second and third stay empty, and last is 1.
    for (std::string *number : { &r.first, &r.second, &r.third }) {
        if (!cutAt(body, ",", *number))
            break;
    }
    // Without a closing bracket the rest of the body becomes last, as happens for a line cut at
    // the body limit.
    if (!cutAt(body, ")", r.last))
        r.last = std::move(body);
    // MergeZoneInto appends a later zone directly after a bare "* " list.
    if (r.zones == "* Many Zones")
        r.zones = "* ";
    return r;
}

namespace {

// The record after its test. Kept out of ReadSummaryRecord, which every line of a log reaches and
// which would otherwise set up the record's reading on each of them.
[[gnu::noinline]] void takeRecord(RunState &run)
{
    const SummaryRecord record = ParseSummaryRecord(run.LineText);

    // Compatible mode copies every record except the file start and end records, including one
    // later skipped for its apostrophe; the warning is listed only while CompatibleWarned is
    // false.
    if (run.options.xCompatible() && record.key != "Start of File" && record.key != "End of File") {
        run.WriteCompatible(run.NewLog, run.stampedLine(), run.LinesWritten);
        if (!run.CompatibleWarned) {
            run.status.warning("WARNING: Some log data may not be compatible with other log parsers!");
            run.CompatibleWarned = true;
        }
    }

    // A record whose value opens with an apostrophe is not applied, so it also lists no
    // unknown-key warning.
    if (!record.value.empty() && record.value.front() == '\'')
        return;
    apply(run, record);
}

} // namespace

bool ReadSummaryRecord(RunState &run)
{
    // This test runs on every line, so a line that is not a record costs only the marker
    // comparison.
    if (!IsSummaryRecord(run.LineText))
        return false;
    takeRecord(run);
    return true;
}

} // namespace dravik
