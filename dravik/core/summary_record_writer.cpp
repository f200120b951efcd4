/*
 * Writes the end-phase summary records of a shrink run into the new log through RunState's
 * writers, with each line stamped with run.TimeStamp. WriteCharacterRecords writes the character
 * block from the facts. WriteRowRecord is called for each table row and chooses between the game's
 * skill line for gSkills and a record whose body RowRecordBody builds. Record bodies follow the
 * layout that the reader cuts apart: key, value, the numbers in brackets, then the zones after "//
 * ".
 */
#include "dravik/core/summary_record_writer.h"

#include "dravik/core/run_state.h"
#include "dravik/core/summary_records.h"

#include "platform/text.h"

#include <initializer_list>
#include <utility>

namespace dravik {

namespace {

// key + ": " + value + " (" + the numbers joined by "," + ")"; withZones adds " // " + the zone
// part, also when that is empty.
std::string record(const char *key, const std::string &value, std::initializer_list<std::string> numbers)
{
    // Example: record("Mobs", "a rat", {"3", "1"}) gives "Mobs: a rat (3,1)", and an empty number
    // list still gives "()".
    std::string body = std::string(key) + ": " + value + " (";
    bool firstNumber = true;
    for (const std::string &number : numbers) {
        if (!firstNumber)
            body += ',';
        body += number;
        firstNumber = false;
    }
    body += ')';
    return body;
}

std::string withZones(std::string body, const std::string &zones)
{
    // With an empty zone part the line ends in "// ", which the reader cuts into empty zones.
    return body + " // " + zones;
}

std::string recordLine(const RunState &run, const std::string &body)
{
    // The marker follows straight after the stamp and its blank, which is where IsSummaryRecord
    // looks for it in the line text.
    return run.TimeStamp + " " + std::string(RecordMarker) + body;
}

// This prefix is stripped from gSkills language names before the skill line is written.
constexpr std::string_view LanguagePrefix = "Language : ";

} // namespace

void WriteCharacterRecords(RunState &run)
{
    // A read-only run writes nothing here, not even the saved line.
    if (run.options.xReadOnly())
        return;
    const CharacterFacts &facts = run.facts;
    // Only the saved line goes through WriteSmallest; the records below use WriteNewLog.
    run.WriteSmallest(run.NewLog, run.TimeStamp + " " + facts.CharacterName + " saved.", run.LinesWritten);
    // The array holds pointers into the facts, and its order is the order of the written records,
    // each written as "<key>: <text>" with no number part.
    const std::pair<const char *, const std::string *> character[] = {
        { "Surname", &facts.Surname },
        { "Class", &facts.eClass },
        { "Level", &facts.eLevel },
        { "Race", &facts.eRace },
        { "Guild", &facts.eGuild },
        { "Zone", &facts.eZone },
        { "Played", &facts.ePlayed },
        { "As of", &facts.eAsOf },
    };
    for (const auto &[key, text] : character)
        run.WriteNewLog(run.NewLog, recordLine(run, std::string(key) + ": " + *text), run.LinesWritten);
    // The bound line is written as the game's own text, without the marker, and is skipped while
    // the bind point is the text "unknown".
    if (facts.eBound != "unknown")
        run.WriteNewLog(
            run.NewLog, run.TimeStamp + " You are currently bound in: " + facts.eBound, run.LinesWritten);
}

void WriteRowRecord(RunState &run, TableId table, int row)
{
    if (run.options.xReadOnly())
        return;
    const StatTable &cells = run.tables[table];
    if (table == TableId::gSkills) {
        std::string skill = cells.cell(row, 0);
        // Example: a cell "Language : X" with value "25" writes "... You have become better at X!
        // (25)".
        if (skill.compare(0, LanguagePrefix.size(), LanguagePrefix) == 0)
            skill.erase(0, LanguagePrefix.size());
        run.WriteNewLog(run.NewLog,
            run.TimeStamp + " You have become better at " + skill + "! (" + cells.cell(row, 1) + ")",
            run.LinesWritten);
        return;
    }
    // Tables other than gSkills write their records only in Smallest mode.
    if (!run.options.xSmallest())
        return;
    const std::string body = RowRecordBody(cells, table, row);
    // An empty body, as for gGuild, writes nothing.
    if (!body.empty())
        run.WriteSmallest(run.NewLog, recordLine(run, body), run.LinesWritten);
}

std::string RowRecordBody(const StatTable &table, TableId id, int row)
{
    // c returns a reference into the table, so no cell is copied until record joins them.
    const auto c = [&](int column) -> const std::string & { return table.cell(row, column); };
    switch (id) {
    case TableId::gAttempts:
        return record("Skill Attempts", c(0), { c(1), c(2) });
    case TableId::gZones:
        // For gZones the entered count is the number and the alias goes into the zone part; the
        // reader's Zones entry puts the zones back into column 1 and last into column 2.
        return withZones(record("Zones", c(0), { c(2) }), c(1));
    case TableId::gFactions:
        // The numbers are written as -decreases, limit, +increases; the reader strips the signs
        // and takes first and last as decreases and increases, and second as the limit.
        return withZones(record("Factions", c(0), { "-" + c(1), c(3), "+" + c(2) }), c(4));
    case TableId::gCons:
        return withZones(record("Consider Messages", platform::trim(c(0)), { c(1) }), c(2));
    case TableId::gMobs:
        return withZones(record("Mobs", c(0), { c(1), c(2) }), c(3));
    case TableId::gVendors:
        return withZones(record("Vendors", c(0), { c(1), c(2) }), c(3));
    case TableId::gLoot:
        // Loot numbers are written as bought, sold, dropped, then looted last; the reader maps
        // first, second, third and last back to columns 2, 3, 4 and 1.
        return withZones(record("Loot", c(0), { c(2), c(3), c(4), c(1) }), c(5));
    case TableId::gFocus:
        return record("Item Effects", c(0), { c(1) });
    case TableId::gYAttacks:
        return record("Your Attacks", c(0), { c(1), c(2), c(3) });
    case TableId::gMAttacks:
        return record("Mob's Attacks", c(0), { c(1), c(2), c(3) });
    case TableId::gSpells:
        return record("Spells", c(0), { c(1), c(2) });
    case TableId::gResults:
        return record("Spell Results", c(0), { c(1) });
    case TableId::gActions:
        return record("Misc Actions", c(0), { c(1) });
    case TableId::gEvents:
        return record("Misc Events", c(0), { c(1) });
    // Both cases fall through to the empty return.
    case TableId::gSkills:
    case TableId::gGuild:
        break;
    }
    return std::string();
}

} // namespace dravik
