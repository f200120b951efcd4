// The main window's handlers of an idle window: the mode buttons, the options, the log list, the
// report, the sorts, the zone labels, and closing.

#include "dravik/ui/DXmain.h"

#include "dravik/core/settings_store.h"
#include "dravik/core/table_sort.h"
#include "dravik/core/text_helpers.h"
#include "dravik/ui/DXopts.h"
#include "dravik/ui/stat_grid.h"

#include "common/ui/window_position.h"
#include "common/kstlib.h"
#include "platform/registry.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace dravik {

void TfMain::checkModeButton(ProcessMode mode)
{
    // When setMode returns false, the buttons and the status are left as they are.
    if (!options.setMode(mode))
        return;
    showModeButtons();
    xReadOnlyClick();
}

void TfMain::showModeButtons()
{
    // Any mode other than Compatible and Smallest shows as read-only.
    QRadioButton *button = options.mode() == ProcessMode::Compatible ? xCompatible
        : options.mode() == ProcessMode::Smallest                    ? xSmallest
                                                                     : xReadOnly;
    button->setChecked(true);
}

void TfMain::xReadOnlyClick()
{
    dravik::xReadOnlyClick(options, status, cLogsText());
    // The dialog may not exist yet; when it does, its controls are redrawn from the changed
    // options.
    if (fOpts)
        fOpts->showStates();
}

void TfMain::bOptsClick()
{
    // The dialog writes each click straight into options, so Cancel has to put this snapshot back.
    const OptionStates::Snapshot saved = options.snapshot();
    fOpts->showStates();
    if (fOpts->exec() == QDialog::Accepted) {
        ShowModeInfo();
        SaveOptions();
    } else {
        options.restore(saved);
        fOpts->showStates();
    }
    // Read after either branch, since a restore may also change the extension; the log list is
    // then rebuilt for it.
    LogExtension = options.LogExtension();
    // FirstActivate is false by now: no merge question.
    listLogFilesForCommandLine(cLogsText());
}

void TfMain::cLogsChange()
{
    SaveLogSettings();
    setProcHint();
}

void TfMain::bReportClick()
{
    kst::ShellExec(this, "open", LogsFolder + StripExtension(LogName) + ".html", "", LogsFolder, 0);
}

void TfMain::bTextClick()
{
    sortAllTables(false);
}

void TfMain::bValueClick()
{
    sortAllTables(true);
}

void TfMain::sortAllTables(bool byValue)
{
    const platform::BusyCursor busy; // restored also when a sort fails
    (byValue ? bValue : bText)->setChecked(true);
    SortAllTables(tables, byValue);
    // false: every grid, not only the visible ones, is redrawn after sorting.
    refreshGrids(false);
}

void TfMain::showZone(QLabel *label, TableId table, int row, int column)
{
    const std::string &cell = tables[table].cell(row, column);
    // An empty cell clears the label; otherwise the zone appears in parentheses, and the tooltip
    // repeats it for text too long for the label.
    label->setText(cell.empty() ? QString() : platform::fromLatin1("(" + cell + ")"));
    label->setToolTip(label->text());
}

void TfMain::gMobsSelectCell(int row)
{
    showZone(Label12, TableId::gMobs, row, 3);
}

void TfMain::gFactionsSelectCell(int row)
{
    showZone(Label13, TableId::gFactions, row, 4);
}

void TfMain::gLootSelectCell(int row)
{
    showZone(Label14, TableId::gLoot, row, 5);
}

void TfMain::gVendorsSelectCell(int row)
{
    showZone(Label15, TableId::gVendors, row, 3);
}

void TfMain::refreshGrids(bool visibleOnly)
{
    for (StatGrid *grid : m_grids) {
        if (!visibleOnly || grid->isVisible())
            grid->refresh();
    }
}

void TfMain::bExitClick()
{
    // Lets FormCloseQuery allow the close even while a run is marked as going.
    CloseWhenDone = true;
    close();
}

void TfMain::closeEvent(QCloseEvent *event)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    event->accept();
    FormClose();
}

void TfMain::FormCloseQuery(bool &canClose)
{
    // While a run goes, the window is not closed at once: a confirmed question sets StopRequested
    // and CloseWhenDone, runEnded then calls close again, and that call passes here.
    if (CloseWhenDone || !Processing) {
        canClose = true;
        return;
    }
    canClose = false;
    if (platform::messageBoxes().confirm(
            this, applicationTitle(), QStringLiteral("Are you sure you want to stop processing and exit?"))) {
        StopRequested = true;
        CloseWhenDone = true;
    }
}

void TfMain::FormClose()
{
    kst::StoreWindowPosition(this, ProgramKey);
}

void TfMain::keyPressEvent(QKeyEvent *event)
{
    // Stop is the window's cancel button, Report its default button.
    if (event->key() == Qt::Key_Escape && bStop->isVisible() && bStop->isEnabled()) {
        bStop->click();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && bReport->isEnabled()) {
        bReport->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace dravik
