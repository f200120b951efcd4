#pragma once

// Summary records: the lines "{Dravik} <key>: <value> (<numbers>) // <zones>" that a shrink run
// writes into the new log in place of the lines they sum up, and that every later run reads back
// into the tables and the character facts. This is the reader; the writer is
// summary_record_writer.h.

#include <string>
#include <string_view>

namespace dravik {

class RunState;

// The record marker that opens the text of a record line (after the time stamp and its blank).
inline constexpr std::string_view RecordMarker = "{Dravik} ";

// The parts of one record. Nothing is trimmed; a missing part is empty.
struct SummaryRecord
{
    std::string key;
    std::string value;
    std::string first;
    std::string second;
    std::string third;
    std::string last;
    std::string zones;
};

// Whether lineText is a record: the marker at its very start, in any letter case, and not cut off
// by quoted speech (the same as PosNoCaseUnquoted(marker, lineText) = 1, without searching the
// whole line).
bool IsSummaryRecord(std::string_view lineText);

// Takes a record apart. lineText begins with the marker; at most 255 characters of the body after
// it are read. The parts are cut by plain searches in this order: zones after the first "// ", key
// before the first ": ", value before the first " (", up to three numbers each before a ",", the
// last before the first ")". A zone part of exactly "* Many Zones" becomes the long-list marker "* ".
SummaryRecord ParseSummaryRecord(std::string_view lineText);

// The first rule block of the line loop: takes a record line, copies it back into the new log in
// Compatible mode (the first copy of a run also warns), and applies it to the tables or the
// character facts. An unknown key lists a warning. False when the line is no record.
bool ReadSummaryRecord(RunState &run);

} // namespace dravik
