/*
 * Keeps the header in row 0 and data rows below it, with one blank row always present after reset.
 * appendRow fills the last row, then placeRow moves it to its name's place in case-insensitive
 * order. addCount either adds to a found row's count or appends a new row. sort rebuilds the rows
 * from key-prefixed lines kept in a sorted list.
 */
#pragma once

// The table procedures done the plain way, step by step on a vector of rows: the reference that
// the tests hold the fast tables against.

#include "dravik/core/table_sort.h"
#include "platform/text.h"

#include <algorithm>
#include <string>
#include <vector>

namespace literal {

struct Table
{
    explicit Table(std::vector<std::string> headerTexts)
        : headers(std::move(headerTexts))
    {
        reset();
    }

    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> rows; // rows[0] is the header row
    // False while row 1 is only the blank row left by reset, so the first appendRow fills it
    // instead of adding a second row.
    bool hasRows = false;

    int columns() const { return static_cast<int>(headers.size()); }

    void reset()
    {
        rows.assign(2, std::vector<std::string>(headers.size()));
        rows[0] = headers;
        hasRows = false;
    }

    int findRow(const std::string &name) const
    {
        for (std::size_t r = 1; r < rows.size(); ++r) {
            if (platform::sameText(rows[r][0], name))
                return static_cast<int>(r);
        }
        // Row 0 holds the headers, so 0 doubles as "not found"; the first row whose name matches
        // under sameText wins.
        return 0;
    }

    void setLastRowCell(int column, const std::string &text)
    {
        // Cells past the last column are dropped.
        if (column < columns())
            rows.back()[static_cast<std::size_t>(column)] = text;
    }

    void appendRow(const std::vector<std::string> &cells)
    {
        if (hasRows)
            rows.emplace_back(headers.size());
        for (std::size_t c = 0; c < cells.size(); ++c)
            setLastRowCell(static_cast<int>(c), cells[c]);
        // An empty cell list places the row under the empty name.
        placeRow(cells.empty() ? std::string() : cells[0]);
        hasRows = true;
    }

    void placeRow(const std::string &name)
    {
        const int r = findRow(name);
        // Not found, or already first: there is nothing above it to pass.
        if (r < 2)
            return;
        std::string carried = name;
        // Each swap puts the carried name in its slot and carries the displaced one down; for
        // names a, c, d with b appended at row 4, b lands in row 2, c moves to row 3 and d ends in
        // row 4.
        for (int b = 1; b < r; ++b) {
            if (platform::lowerCase(carried) < platform::lowerCase(rows[std::size_t(b)][0])) {
                carried = rows[std::size_t(b)][0];
                std::swap(rows[std::size_t(r)], rows[std::size_t(b)]);
            }
        }
    }

    void addCount(const std::string &name, std::int64_t n)
    {
        // A count that does not parse counts as 1, so adding 2 to it gives 3.
        if (const int r = findRow(name))
            rows[std::size_t(r)][1]
                = platform::intToStr(platform::strToIntDef(rows[std::size_t(r)][1], 1) + n);
        else
            appendRow({ name, platform::intToStr(n) });
    }

    // Sort lines through a sorted list in the suite's order of names, split back at the separator.
    void sort(int mode)
    {
        const int cols = columns();
        // The modes fold down to what the columns can feed: with more than 4 columns mode 4 sums
        // three counts, with fewer than 3 columns modes 2 to 5 become 1, and with a single column
        // every mode becomes 0.
        if (cols > 4 && mode == 4)
            mode = 5;
        if (cols < 3 && mode >= 2 && mode <= 5)
            mode = 1;
        if (cols < 2 && mode != 0)
            mode = 0;
        const char sep = static_cast<char>(254);
        // A grid reads a cell past its last column as empty text.
        auto at = [](const std::vector<std::string> &row, std::size_t c) {
            return c < row.size() ? row[c] : std::string();
        };
        auto num = [](const std::string &cell) { return std::int64_t(platform::strToIntDef(cell, 0)); };
        std::vector<std::string> lines;
        for (std::size_t r = 1; r < rows.size(); ++r) {
            const std::vector<std::string> &row = rows[r];
            std::string key;
            switch (mode) {
            case 0:
                key = row[0];
                break;
            case 1:
                key = dravik::SortKey(num(at(row, 1)));
                break;
            case 2:
                key = dravik::SortKey(num(at(row, 2)));
                break;
            case 3:
                key = dravik::SortKey(num(at(row, 2)) - num(at(row, 1)));
                break;
            case 4:
                key = dravik::SortKey(num(at(row, 1)) + num(at(row, 2)));
                break;
            case 5:
                key = dravik::SortKey(num(at(row, 1)) + num(at(row, 2)) + num(at(row, 3)));
                break;
            case 6:
                key = dravik::SortKey(dravik::ConsiderRank(at(row, 1)));
                break;
            }
            // Each line is the key and then every cell, each followed by byte 254.
            std::string line = key + sep;
            for (const std::string &cell : row)
                line += cell + sep;
            // upper_bound places a line after any equal ones, so rows with the same key keep their
            // order.
            lines.insert(std::upper_bound(lines.begin(), lines.end(), line, platform::NameLess()), line);
        }
        const std::size_t count = lines.size();
        for (std::size_t k = 1; k <= count; ++k) {
            const std::string &line = lines[k - 1];
            // Mode 0 fills rows upward from row 1; the others fill from the last row, so with
            // three rows the smallest key goes to row 3 and the largest to row 1.
            const std::size_t target = mode == 0 ? k : rows.size() - k;
            // The key before the first separator is skipped.
            std::size_t from = line.find(sep) + 1;
            for (std::size_t c = 0; c < headers.size(); ++c) {
                const std::size_t to = line.find(sep, from);
                rows[target][c] = line.substr(from, to - from);
                from = to + 1;
            }
        }
    }
};

} // namespace literal
