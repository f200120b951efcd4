#pragma once

// One statistics table: a grid of byte-string cells whose row 0 holds the headers and whose
// further rows hold one entry each, keyed by the first cell (unique ignoring letter case).
//
// Rows live in stable storage with a separate row order, so that a lookup and an insert cost a
// logarithm, not a walk. While the data rows stand in ascending order of their lower-cased first
// cells (the order in which inserts place them) the table uses that order directly; once a
// writer or a sort leaves them otherwise, inserts follow the exchange procedure row by row, so
// that the result is always the same as with a plain grid.
//
// Row numbers are 1-based for data rows (0 is the header row). A row number stays valid until
// the next appendRow, placeRow, reorderRows or reset; cell writes never move rows.

#include "dravik/core/row_sequence.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dravik {

class StatTable
{
public:
    StatTable(std::string name, std::vector<std::string> headers);

    // The table's name ("gSkills" ...).
    const std::string &name() const { return m_name; }
    // Columns as designed; columnCount() may be lower after cutColumns().
    int designColumnCount() const { return static_cast<int>(m_headers.size()); }
    int columnCount() const { return m_columns; }
    // All rows, the header row included: 2 after a reset.
    int rowCount() const { return dataRowCount() + 1; }
    int dataRowCount() const { return m_sequence.size(); }

    // The header text of a column as designed (also for a column that was cut).
    const std::string &header(int column) const;

    // Cell (row, column); empty text outside the table.
    const std::string &cell(int row, int column) const;
    // Writes one cell; writes outside the table are ignored. Rewriting column 0 of a data row
    // keeps the row where it is.
    void setCell(int row, int column, std::string_view text);
    // The cell of a data row in a column other than the first, for a change in place that counts
    // as a setCell; null for any other cell (those go through setCell).
    std::string *cellToChange(int row, int column);
    // All cells of a row (columnCount() of them); empty outside the table.
    std::vector<std::string> rowCells(int row) const;
    // The cells of every data row in row order, columnCount() cells each: the cheap way to walk
    // all rows. Valid until the table changes.
    std::vector<const std::vector<std::string> *> dataRows() const;

    // Whether an entry has been added since the last reset: until then a new entry takes the
    // blank row 1 over instead of adding a row.
    bool hasRows() const { return m_hasRows; }
    void setHasRows(bool hasRows) { m_hasRows = hasRows; }

    // Grows at every change of a cell, of the rows or of the columns, so a view can tell
    // cheaply whether it must refresh.
    std::uint64_t version() const { return m_version; }

    // Header row and one blank data row; hasRows() false; the column count is kept.
    void reset();
    // Cuts the table to fewer columns; the cut cells are gone. Never adds columns.
    void cutColumns(int columns);

    // The data row whose first cell equals name ignoring letter case, the first from row 1
    // down; 0 when there is none. The header row is never found.
    int findRow(std::string_view name) const;
    // Writes text into a column of the last row.
    void setLastRowCell(int column, std::string_view text);
    // A new entry: cells[0] is its name. Uses the blank row 1 while hasRows() is false, else a
    // new bottom row; then placeRow(name); then hasRows() is true.
    void appendRow(const std::vector<std::string> &cells);
    // The same from views (the writers' work texts), without strings made for the call; they must
    // not show cells of this table.
    void appendCells(std::initializer_list<std::string_view> cells);
    // Moves the row of name forward by whole-row exchanges: each earlier row whose lower-cased
    // first cell sorts after the carried name (bytewise, a prefix first) is exchanged with it.
    void placeRow(std::string_view name);

    // Puts the data rows in the given order: order[k] is the current row number (1-based) of
    // the row that becomes row k + 1. Anything but a permutation of 1..dataRowCount() is ignored.
    void reorderRows(const std::vector<int> &order);

    // Whether the data rows are known to stand in strictly ascending lower-cased order (the
    // fast path); exposed for tests and benchmarks.
    bool isOrdered() const { return m_ordered; }

private:
    using RowId = RowSequence::RowId;

    RowId newRow();
    template<typename Cell> void appendRange(const Cell *first, const Cell *last);
    RowId idOfRow(int row) const; // row is a data row
    int rowOfKey(const std::string &key) const; // 1-based, 0 = none
    void setKey(RowId id, std::string key);
    int compareKey(RowId id, const std::string &key, std::uint64_t prefix) const;
    int lowerBound(const std::string &key, std::uint64_t prefix) const; // 0-based, ordered only
    void setFirstCell(int row, std::string_view text);
    void leaveOrdered();
    void checkOrdered();
    void indexKey(RowId id);
    void buildKeyIndex() const;
    void unindexKey(RowId id);

    std::string m_name;
    std::vector<std::string> m_headers; // as designed
    std::vector<std::string> m_headerRow; // row 0, re-written by reset()
    int m_columns = 0;
    bool m_hasRows = false;
    bool m_ordered = true;
    std::uint64_t m_version = 0;

    std::vector<std::vector<std::string>> m_rows; // cells by row id
    std::vector<std::string> m_keys; // lower-cased first cell by row id
    std::vector<std::uint64_t> m_prefixes; // the first bytes of each key, for quick comparisons
    RowSequence m_sequence; // row ids in row order
    // Only while !m_ordered, built at the first lookup: row ids by lower-cased first cell.
    mutable std::unordered_map<std::string, std::vector<RowId>> m_keyIndex;
    mutable bool m_keyIndexBuilt = false;
    // The last name that the ordered lookup did not find, where it would go, and when.
    mutable std::string m_missKey;
    mutable int m_missIndex = 0;
    mutable std::uint64_t m_missVersion = ~std::uint64_t(0);
    mutable std::string m_lookupKey; // findRow's lower-cased name
    // Grows whenever rows move, come, go or get another first cell: what findRow found under the
    // same layout still holds. Cell writes in other columns leave it.
    std::uint64_t m_layout = 0;
    struct FoundRow
    {
        std::string key;
        int row = 0;
        RowId id = 0;
        std::uint64_t layout = ~std::uint64_t(0);
    };
    // Enough for the names that the effects of a table look up in turn (attacks, spells, loot).
    static constexpr int FoundSlotBits = 5;
    static constexpr std::size_t FoundSlots = std::size_t(1) << FoundSlotBits;
    static std::size_t slotOf(std::string_view name); // of the lower-cased name
    mutable std::array<FoundRow, FoundSlots> m_found;
    // The row that findRow found last and its id, under the layout m_recentLayout: the writer
    // that looked a name up reads and writes that row's cells next.
    mutable int m_recentRow = 0;
    mutable RowId m_recentId = 0;
    mutable std::uint64_t m_recentLayout = ~std::uint64_t(0);
};

} // namespace dravik
