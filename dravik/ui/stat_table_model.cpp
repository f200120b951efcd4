/*
 * Puts one StatTable, held by reference and read on each data call, behind Qt's table model,
 * keeping only its data-row count, column count and version. The view sees those kept counts until
 * refresh() finds a new version and announces the difference, so the counts change only inside the
 * matching begin and end calls, and the table must outlive the model.
 */
#include "dravik/ui/stat_table_model.h"

#include "dravik/core/stat_table.h"

#include "platform/ui/application.h"

namespace dravik {

StatTableModel::StatTableModel(const StatTable &table, QObject *parent)
    : QAbstractTableModel(parent)
    , m_table(table)
    , m_rows(table.dataRowCount())
    , m_columns(table.columnCount())
    , m_version(table.version())
{ }

int StatTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has children.
    return parent.isValid() ? 0 : m_rows;
}

int StatTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant StatTableModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    // Model row r reads table row r + 1, table row 0 being the header.
    return platform::fromLatin1(m_table.cell(index.row() + 1, index.column()));
}

QVariant StatTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Other roles, vertical headers and sections outside the kept column count go to the base
    // class.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= m_columns)
        return QAbstractTableModel::headerData(section, orientation, role);
    return platform::fromLatin1(m_table.cell(0, section));
}

void StatTableModel::refresh()
{
    // An unchanged version signals nothing, so repeated calls cost one comparison.
    if (m_table.version() == m_version)
        return;
    m_version = m_table.version();

    // Columns are not inserted or removed one by one; the reset makes the view ask every count
    // again.
    if (m_table.columnCount() != m_columns) {
        beginResetModel();
        m_rows = m_table.dataRowCount();
        m_columns = m_table.columnCount();
        endResetModel();
        return;
    }
    const int rows = m_table.dataRowCount();
    // From 3 rows to 5, rows 3..4 are announced as inserted; from 5 to 3, rows 3..4 as removed.
    if (rows > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else if (rows < m_rows) {
        beginRemoveRows(QModelIndex(), rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
    // Rows that stayed may have been rewritten, so all cells and the header are marked changed;
    // the guards keep index() off an empty range, where it would be invalid.
    if (m_rows > 0 && m_columns > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1), { Qt::DisplayRole });
    if (m_columns > 0)
        emit headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
}

} // namespace dravik
