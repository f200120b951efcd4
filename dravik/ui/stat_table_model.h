#pragma once

// One statistics table as a view model: the table's row 0 becomes the horizontal header, its data
// rows 1..n the model's rows 0..n-1. The model reads the table where it stands; refresh() tells the
// view what changed since it last looked, which the table's version() makes cheap to ask.

#include <QAbstractTableModel>

#include <cstdint>

namespace dravik {

class StatTable;

class StatTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit StatTableModel(const StatTable &table, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Brings the view up to the table when the table changed. Rows that came or went are announced
    // at the bottom and every cell counts as changed, so the view keeps its scroll position and its
    // selected row number, as a grid does when its cells are rewritten. A change of the column
    // count resets the model.
    void refresh();

    const StatTable &table() const { return m_table; }

private:
    const StatTable &m_table;
    int m_rows = 0;
    int m_columns = 0;
    std::uint64_t m_version = 0;
};

} // namespace dravik
