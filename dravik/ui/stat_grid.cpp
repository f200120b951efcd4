/*
 * Builds a read-only table view over one statistics table through a StatTableModel it owns as a
 * child object, and keeps its own list of column widths so that they can be laid on the header
 * again. Every width change and every model reset runs applyColumnWidths, which sets the header's
 * default and then each column's stored or default width. refresh() only passes on to the model; a
 * reset there is what brings a changed column set back to its widths. A change of current cell is
 * passed on as cellSelected with the table's 1-based data-row number.
 */
#include "dravik/ui/stat_grid.h"

#include "dravik/core/stat_table.h"
#include "dravik/ui/stat_table_model.h"

#include <QHeaderView>

namespace dravik {

namespace {

constexpr int RowHeight = 18;
constexpr int HeaderPixelSize = 10;

} // namespace

StatGrid::StatGrid(const StatTable &table, QWidget *parent)
    : QTableView(parent)
    , m_model(new StatTableModel(table, this))
{
    setObjectName(QString::fromLatin1(table.name().data(), qsizetype(table.name().size())));
    setModel(m_model);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The minimum goes down to the same height, so that the header's own font-based minimum cannot
    // hold rows above RowHeight.
    verticalHeader()->setMinimumSectionSize(RowHeight);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    // The header row is drawn as a grid's fixed row: left-aligned, so that a caption wider than
    // its narrow column ("Bought" over the loot counts) loses its end rather than its first letter,
    // and a pixel smaller than the cells, as the tabs, so that the narrow captions fit whole.
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont headerFont = horizontalHeader()->font();
    headerFont.setPixelSize(HeaderPixelSize);
    horizontalHeader()->setFont(headerFont);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);

    // After a reset the header gives every section the default size again, so the stored widths
    // are laid on anew; row inserts and removals need no such step.
    connect(m_model, &QAbstractItemModel::modelReset, this, &StatGrid::applyColumnWidths);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex &current, const QModelIndex &) {
            // currentChanged also comes with an invalid index when the current cell is cleared, as
            // on a model reset; that is not reported. View row 4 is emitted as 5.
            if (current.isValid())
                emit cellSelected(current.row() + 1);
        });
    // Widths for the columns the table has at construction.
    applyColumnWidths();
}

void StatGrid::setDefaultColumnWidth(int width)
{
    m_defaultWidth = width;
    applyColumnWidths();
}

void StatGrid::setColumnWidth(int column, int width)
{
    // Negative columns are ignored. A column past the list grows it with zeros, which stand for
    // the default: column 3 set on an empty list gives {0, 0, 0, width}; a width of 0 or less thus
    // means the default for that column.
    if (column < 0)
        return;
    if (static_cast<std::size_t>(column) >= m_widths.size())
        m_widths.resize(static_cast<std::size_t>(column) + 1, 0);
    m_widths[static_cast<std::size_t>(column)] = width;
    applyColumnWidths();
}

int StatGrid::columnWidth(int column) const
{
    // Columns past the list, or stored as 0 or less, fall back to m_defaultWidth.
    if (column >= 0 && static_cast<std::size_t>(column) < m_widths.size()
        && m_widths[static_cast<std::size_t>(column)] > 0)
        return m_widths[static_cast<std::size_t>(column)];
    return m_defaultWidth;
}

void StatGrid::refresh()
{
    m_model->refresh();
}

void StatGrid::applyColumnWidths()
{
    // The header's default covers sections made before the next apply; the loop calls the base
    // class, so that these widths are not stored again in m_widths.
    horizontalHeader()->setDefaultSectionSize(m_defaultWidth);
    for (int column = 0; column < m_model->columnCount(); ++column)
        QTableView::setColumnWidth(column, columnWidth(column));
}

} // namespace dravik
