#pragma once

// The HTML report of a run: the character page and the statistics tables, written beside the log
// as StripExtension(LogName) + ".html" for the user to view or print. Lines end with CR LF and
// hold the program's bytes; the document declares iso-8859-1. Every text that comes from the log
// (character facts, dates, cells) is HTML-escaped, since other players typed it.
//
// The report is written by the end phase's walk over the tables: OpenReport, then for each table
// ReportTableStart, ReportRow per row and ReportTableEnd, then CloseReport. Each write that fails
// throws platform::IoError.

#include "dravik/core/stat_tables.h"

#include <string>
#include <string_view>

namespace dravik {

class RunState;

// The text with "&", "<", ">" and '"' written as entities.
std::string HtmlEscape(std::string_view text);

// "7 March, 2004": the day without a leading zero, the English month name, four digits of year.
// month is 1 to 12.
std::string ReportDate(int year, int month, int day);

// When the report option is on, creates the report file and writes the head and General Info;
// true when the file is open. A file that cannot be created is a warning.
bool OpenReport(RunState &run);
// The section heading (before a section's first table) and the table's header row, when the
// table's section is in the report.
void ReportTableStart(RunState &run, TableId table);
// One row (1-based) of the table, when its section is in the report.
void ReportRow(RunState &run, TableId table, int row);
void ReportTableEnd(RunState &run, TableId table);
// The footer; the report is then whole beside its name (the end phase puts it in place).
void CloseReport(RunState &run);

} // namespace dravik
