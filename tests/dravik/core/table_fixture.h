#pragma once

// Small helpers for the table tests: build a table from rows, read its rows and names back.

#include "dravik/core/stat_table.h"

#include <string>
#include <vector>

namespace table_fixture {

using Rows = std::vector<std::vector<std::string>>;

// The data rows of a table, every cell.
inline Rows dataRows(const dravik::StatTable &table)
{
    Rows rows;
    for (int r = 1; r < table.rowCount(); ++r)
        rows.push_back(table.rowCells(r));
    return rows;
}

inline std::vector<std::string> names(const dravik::StatTable &table)
{
    std::vector<std::string> result;
    for (int r = 1; r < table.rowCount(); ++r)
        result.push_back(table.cell(r, 0));
    return result;
}

inline dravik::StatTable tableOf(std::vector<std::string> headers, const Rows &rows)
{
    dravik::StatTable table("gTest", std::move(headers));
    for (const auto &row : rows)
        table.appendRow(row);
    return table;
}

} // namespace table_fixture
