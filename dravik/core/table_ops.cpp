#include "dravik/core/table_ops.h"

#include "common/text_helpers.h"
#include "dravik/core/text_helpers.h"
#include "platform/text.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>

namespace dravik {

namespace {

const std::string Unknown = "?";

} // namespace

bool ReadPlainCount(std::string_view cell, std::int64_t &value)
{
    if (cell.empty() || cell.size() > 9 || (cell[0] == '0' && cell.size() > 1))
        return false;
    value = 0;
    for (char c : cell) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

namespace {

// Adds 1 to a count as the tables write it, in place, digit by digit: the text that reading the
// count and writing the sum gives. False, the cell untouched, for any other text.
bool incrementPlainCount(std::string &cell)
{
    const std::size_t size = cell.size();
    if (size == 0 || size > 9 || (cell[0] == '0' && size > 1))
        return false;
    for (char c : cell) {
        if (c < '0' || c > '9')
            return false;
    }
    std::size_t at = size;
    while (at > 0 && cell[at - 1] == '9')
        cell[--at] = '0';
    if (at == 0)
        cell.insert(cell.begin(), '1');
    else
        ++cell[at - 1];
    return true;
}

void addTo(StatTable &table, int row, int column, std::int64_t n, std::int32_t def)
{
    AddToCell(table, row, column, n, def);
}

// A text value replaces its cell unless it is exactly "?".
void setKnown(StatTable &table, int row, int column, const std::string &text)
{
    if (text != Unknown)
        table.setCell(row, column, text);
}

void mergeInto(StatTable &table, int row, int column, const std::string &zone)
{
    MergeZoneInCell(table, row, column, zone);
}

// Entries of a zone list, counted no further than limit.
int countEntries(const std::string &list, int limit)
{
    if (list.empty())
        return 0;
    // Each separator is searched, as with PosNoCaseUnquoted, only before the first
    // blank-apostrophe pair of the text that remains.
    int count = 1;
    std::size_t offset = 0;
    std::size_t cut = list.find(" '");
    while (count < limit) {
        if (cut != std::string::npos && cut < offset)
            cut = list.find(" '", offset);
        const std::size_t p = list.find(", ", offset);
        if (p == std::string::npos || (cut != std::string::npos && p + 2 > cut))
            break;
        ++count;
        offset = p + 2;
    }
    return count;
}

} // namespace

int FindRow(const StatTable &table, std::string_view name)
{
    return table.findRow(name);
}

void AddToCell(StatTable &table, int row, int column, std::int64_t n, std::int32_t def)
{
    if (std::string *cell = table.cellToChange(row, column)) {
        // The usual cell, found once for the read and the write; the usual count goes up by one.
        if (n == 1 && incrementPlainCount(*cell))
            return;
        std::int64_t value = 0;
        if (ReadPlainCount(*cell, value)) {
            if (n == 0)
                return; // written back as it stands
        } else {
            value = platform::strToIntDef(*cell, def);
        }
        char text[24];
        const char *end = std::to_chars(text, text + sizeof text, value + n).ptr;
        cell->assign(text, static_cast<std::size_t>(end - text));
        return;
    }
    const std::string &cell = table.cell(row, column);
    std::int64_t value = 0;
    if (!ReadPlainCount(cell, value))
        value = platform::strToIntDef(cell, def);
    // As platform::intToStr writes it, without a string of its own.
    char text[24];
    const char *end = std::to_chars(text, text + sizeof text, value + n).ptr;
    table.setCell(row, column, std::string_view(text, static_cast<std::size_t>(end - text)));
}

void SetLastRowCell(StatTable &table, int column, const std::string &text)
{
    table.setLastRowCell(column, text);
}

void AppendRow(StatTable &table, const std::vector<std::string> &cells)
{
    table.appendRow(cells);
}

void PlaceRow(StatTable &table, const std::string &name)
{
    table.placeRow(name);
}

void AddCount(StatTable &table, std::string_view name, std::int64_t n)
{
    if (const int row = table.findRow(name))
        addTo(table, row, 1, n, 1);
    else
        table.appendCells({ name, platform::intToStr(n) });
}

void CountOne(StatTable &table, std::string_view name)
{
    AddCount(table, name, 1);
}

void AddCount3(StatTable &table, std::string_view name, std::int64_t n)
{
    if (const int row = table.findRow(name))
        addTo(table, row, 2, n, 1);
    else
        table.appendCells({ name, " ", platform::intToStr(n) });
}

void CountOne3(StatTable &table, std::string_view name)
{
    AddCount3(table, name, 1);
}

void AddToRow(StatTable &table, std::string_view name, int column, std::int64_t n, int zoneColumn,
    const std::string &zone, std::initializer_list<std::string_view> newRow)
{
    const int row = table.findRow(name);
    if (row == 0) {
        table.appendCells(newRow);
        return;
    }
    addTo(table, row, column, n, 1);
    if (zoneColumn >= 0)
        mergeInto(table, row, zoneColumn, zone);
}

void AddLootCounts(StatTable &table, std::string_view name, const std::string &zone, std::int64_t looted,
    std::int64_t bought, std::int64_t sold, std::int64_t dropped)
{
    const int row = table.findRow(name);
    if (row == 0) {
        table.appendCells({ name, platform::intToStr(looted), platform::intToStr(bought), platform::intToStr(sold),
            dropped == 0 ? Unknown : platform::intToStr(dropped), NewZoneList(zone) });
        return;
    }
    addTo(table, row, 1, looted, 0);
    addTo(table, row, 2, bought, 0);
    addTo(table, row, 3, sold, 0);
    // "Dropped" stays "?" until the first drop.
    // NumberOrUnknown(cell) != "?", without its copy of the cell.
    const std::string &droppedCell = table.cell(row, 4);
    if (platform::strToIntDef(droppedCell, 0) != 0 || droppedCell == "0" || dropped != 0)
        addTo(table, row, 4, dropped, 0);
    mergeInto(table, row, 5, zone);
}

void CountLooted(StatTable &table, std::string_view name, const std::string &zone)
{
    AddLootCounts(table, name, zone, 1, 0, 0, 0);
}

void CountDropped(StatTable &table, std::string_view name)
{
    AddLootCounts(table, name, std::string(), 0, 0, 0, 1);
}

void SetRowText(StatTable &table, const std::string &name, const std::string &t1)
{
    if (const int row = table.findRow(name))
        setKnown(table, row, 1, t1);
    else
        table.appendRow({ name, t1 });
}

void SetRow2(StatTable &table, const std::string &name, const std::string &t1, const std::string &t2)
{
    if (const int row = table.findRow(name)) {
        setKnown(table, row, 1, t1);
        setKnown(table, row, 2, t2);
    } else {
        table.appendRow({ name, t1, t2 });
    }
}

void SetRow3(StatTable &table, const std::string &name, const std::string &t1, const std::string &t2,
    const std::string &t3)
{
    const bool hasFourth = table.columnCount() > 3;
    if (const int row = table.findRow(name)) {
        setKnown(table, row, 1, t1);
        setKnown(table, row, 2, t2);
        if (hasFourth)
            setKnown(table, row, 3, t3);
    } else if (hasFourth) {
        table.appendRow({ name, t1, t2, t3 });
    } else {
        table.appendRow({ name, t1, t2 });
    }
}

void SetRowZones3(StatTable &table, const std::string &name, const std::string &t1, const std::string &t2,
    const std::string &zone)
{
    if (const int row = table.findRow(name)) {
        setKnown(table, row, 1, t1);
        setKnown(table, row, 2, t2);
        mergeInto(table, row, 3, zone);
    } else {
        table.appendRow({ name, t1, t2, MergeZone(std::string(), zone) });
    }
}

void SetRowZones4(StatTable &table, const std::string &name, const std::string &t1, const std::string &t2,
    const std::string &t3, const std::string &zone)
{
    if (const int row = table.findRow(name)) {
        setKnown(table, row, 1, t1);
        setKnown(table, row, 2, t2);
        setKnown(table, row, 3, t3);
        mergeInto(table, row, 4, zone);
    } else {
        table.appendRow({ name, t1, t2, t3, MergeZone(std::string(), zone) });
    }
}

void SetRowZones5(StatTable &table, const std::string &name, const std::string &t1, const std::string &t2,
    const std::string &t3, const std::string &t4, const std::string &zone)
{
    if (const int row = table.findRow(name)) {
        setKnown(table, row, 1, t1);
        setKnown(table, row, 2, t2);
        setKnown(table, row, 3, t3);
        setKnown(table, row, 4, t4);
        mergeInto(table, row, 5, zone);
    } else {
        table.appendRow({ name, t1, t2, t3, t4, MergeZone(std::string(), zone) });
    }
}

void AttemptSucceeded(StatTable &attempts, const std::string &name)
{
    if (const int row = attempts.findRow(name))
        addTo(attempts, row, 2, 1, 1);
    else
        attempts.appendRow({ name, "0", "1" });
}

void AttemptFailed(StatTable &attempts, const std::string &name, bool unknown)
{
    if (const int row = attempts.findRow(name))
        addTo(attempts, row, 1, 1, 1);
    else
        attempts.appendRow({ name, "1", unknown ? Unknown : "0" });
}

void AttemptFailedKnown(StatTable &attempts, const std::string &name)
{
    AttemptFailed(attempts, name, false);
}

void AttemptFailedUnknown(StatTable &attempts, const std::string &name)
{
    AttemptFailed(attempts, name, true);
}

namespace {

// Whether list holds zone as written, before any quoted part (a blank-apostrophe pair): then the
// search that ignores letter case finds it too. The usual case, since the list is made of the
// zones as the run had them, and far cheaper than that search.
bool holdsExactly(const std::string &list, const std::string &zone)
{
    const std::size_t at = list.find(zone);
    if (at == std::string::npos)
        return false;
    // No apostrophe up to the byte after the zone: every pair's blank lies behind the zone.
    const std::size_t checked = std::min(list.size(), at + zone.size() + 1);
    return zone.find('\'') != std::string::npos || std::memchr(list.data(), '\'', checked) == nullptr;
}

} // namespace

std::string MergeZone(const std::string &list, const std::string &zone)
{
    std::string merged = list;
    MergeZoneInto(merged, zone);
    return merged;
}

void MergeZoneInto(std::string &list, const std::string &zone)
{
    if (zone.empty() || zone == "unknown" || holdsExactly(list, zone) || kst::PosNoCaseUnquoted(zone, list) > 0)
        return;
    // A list of six zones is marked once; the zone that marked it is added when it comes again.
    if (list.rfind("* ", 0) != 0 && countEntries(list, 6) >= 6)
        list.insert(0, "* ");
    else if (list.empty() || list == "* ")
        list += zone;
    else
        list.append(", ").append(zone);
}

void MergeZoneInCell(StatTable &table, int row, int column, const std::string &zone)
{
    if (std::string *list = table.cellToChange(row, column))
        MergeZoneInto(*list, zone);
    else
        table.setCell(row, column, MergeZone(table.cell(row, column), zone));
}

std::string_view NewZoneList(const std::string &zone)
{
    // MergeZone of an empty list.
    if (zone.empty() || zone == "unknown")
        return {};
    return zone;
}

int ListCount(const std::string &list)
{
    return countEntries(list, std::numeric_limits<int>::max());
}

} // namespace dravik
