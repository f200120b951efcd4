#pragma once

// A statistics grid of the main window: the table's header row as the view's header, no row-number
// column, rows 18 high, whole-row selection, a vertical scroll bar only, nothing editable. Its
// column widths stay as set, also when the table gets or loses a column.

#include <QTableView>

#include <vector>

namespace dravik {

class StatTable;
class StatTableModel;

class StatGrid : public QTableView
{
    Q_OBJECT
public:
    StatGrid(const StatTable &table, QWidget *parent = nullptr);

    StatTableModel *tableModel() const { return m_model; }

    // The width of every column that setColumnWidth does not name.
    int defaultColumnWidth() const { return m_defaultWidth; }
    void setDefaultColumnWidth(int width);
    // Width of one column (0-based); it holds for that column from now on.
    void setColumnWidth(int column, int width);
    int columnWidth(int column) const;

    // Re-reads the table when it changed.
    void refresh();

signals:
    // A cell of a data row was selected; row counts as in the table (1 = first data row).
    void cellSelected(int row);

private:
    void applyColumnWidths();

    StatTableModel *m_model;
    int m_defaultWidth = 64;
    std::vector<int> m_widths; // 0 = the default width
};

} // namespace dravik
