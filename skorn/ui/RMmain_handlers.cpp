// The main window's handlers: the character and file lists, the explanation, deleting and starting
// Mendrel.

#include "skorn/ui/RMmain.h"

#include "skorn/core/display_name.h"
#include "skorn/core/failure_box.h"

#include "common/kstlib.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>

namespace skorn {

void TfMain::RefreshCharacters(int index)
{
    cleaner.RefreshCharacters(index);
    {
        const QSignalBlocker blockFiles(cFiles);
        cFiles->clear();
        QStringList names;
        names.reserve(qsizetype(cleaner.optionFiles().size()));
        for (const std::string &name : cleaner.optionFiles())
            names.append(platform::fromFileName(DisplayName(name)));
        cFiles->addItems(names);
    }
    {
        const QSignalBlocker blockCharacters(cChar);
        cChar->clear();
        for (const std::string &entry : cleaner.characterEntries())
            cChar->addItem(platform::fromFileName(entry));
        cChar->setCurrentIndex(cleaner.selectedCharacter());
    }
    // As cCharChange, without listing the files the cleaner has just listed.
    showCharacterFiles();
}

void TfMain::cCharChange()
{
    cleaner.selectCharacter(cChar->currentIndex());
    showCharacterFiles();
}

void TfMain::showCharacterFiles()
{
    bMerge->setVisible(cleaner.mergeShown());
    showFiles();
}

void TfMain::showFiles()
{
    {
        const QSignalBlocker blockList(cList);
        cList->clear();
        QStringList names;
        names.reserve(qsizetype(cleaner.files().size()));
        for (const std::string &name : cleaner.shownFiles())
            names.append(platform::fromFileName(name));
        cList->addItems(names);
        cList->setCurrentRow(-1);
        cList->clearSelection();
    }
    // A re-read of the list runs its change handler.
    cListChange();
}

void TfMain::cListChange()
{
    const QList<QListWidgetItem *> selected = cList->selectedItems();
    const int row = selected.isEmpty() ? -1 : cList->row(selected.front());
    const FileListExplanation shown = cleaner.explain(row);
    bDelAll->setToolTip(platform::fromFileName(shown.deleteAllHint));
    DeleteAll1->setText(platform::fromFileName(shown.deleteAllCaption));
    Delete1->setText(platform::fromFileName(shown.deleteCaption));
    if (shown.deleteHint)
        bDel->setToolTip(platform::fromFileName(*shown.deleteHint));
    Label3->setText(platform::fromFileName(shown.text));
    UpdateButtons();
}

void TfMain::UpdateButtons()
{
    bDel->setEnabled(!cList->selectedItems().isEmpty());
    Delete1->setEnabled(bDel->isEnabled());
    bDelAll->setEnabled(cList->count() > 0);
    DeleteAll1->setEnabled(bDelAll->isEnabled());
    Label5->setText(QString::number(cList->count()) + QStringLiteral(" files"));
}

void TfMain::bDelClick()
{
    const QList<QListWidgetItem *> selected = cList->selectedItems();
    if (selected.isEmpty() || m_deleting)
        return;
    const int row = cList->row(selected.front());
    const std::string path = cleaner.filePath(row);
    const Question question = DeleteFileQuestion(cleaner.AdviceLevel, path);
    const QString text = platform::fromMessage(question.text);
    platform::MessageBoxes &boxes = platform::messageBoxes();
    const bool yes = question.kind == QuestionKind::Confirmation
        ? boxes.confirm(this, QStringLiteral("Confirm"), text)
        : question.kind == QuestionKind::Warning ? boxes.askWarning(this, QStringLiteral("Warning"), text)
                                                 : boxes.askError(this, QStringLiteral("Error"), text);
    if (!yes)
        return;
    // The folder may have stopped being a game folder while the question was open.
    const bool folderUsable = cleaner.folderUsable();
    const DeleteOutcome outcome = folderUsable ? cleaner.deleteFile(row) : DeleteOutcome();
    // The lists show what is there now, whatever became of the file.
    RefreshCharacters(cChar->currentIndex());
    if (!folderUsable) {
        setStatus(InvalidGameFolderError);
        ShowError(InvalidGameFolderError);
    } else if (!outcome.deleted) {
        const std::string failure = DeleteFailure(path, outcome.reason);
        setStatus(" ERROR: " + failure);
        ShowError(FailureBoxText(cleaner.GameFolder, failure));
    } else {
        // An error of an earlier action no longer holds.
        setStatus(m_folderStatus);
    }
}

void TfMain::bDelAllClick()
{
    if (cList->count() == 0 || m_deleting)
        return;
    if (!platform::messageBoxes().askError(
            this, QStringLiteral("Error"), platform::fromMessage(cleaner.deleteAllQuestion())))
        return;
    DeleteReport report;
    {
        // The window is given back also when the deletion fails.
        struct Running
        {
            TfMain &window;
            explicit Running(TfMain &w)
                : window(w)
            {
                window.m_deleting = true;
                window.setControlsEnabled(false);
                window.pDelete->setValue(0);
                window.pDelete->show();
            }
            ~Running()
            {
                window.pDelete->hide();
                window.setControlsEnabled(true);
                window.m_deleting = false;
            }
            Running(const Running &) = delete;
            Running &operator=(const Running &) = delete;
        };
        const platform::BusyCursor busy;
        const Running running(*this);
        report = cleaner.deleteAll(this);
    }
    if (m_closeRequested) {
        close();
        return;
    }
    RefreshCharacters(cChar->currentIndex());
    const DeleteAllResult result = DeleteAllMessages(report);
    setStatus(result.status);
    if (!result.error.empty())
        ShowError(FailureBoxText(cleaner.GameFolder, result.error));
}

void TfMain::progress(int done, int total)
{
    setStatus(" Deleting files: " + std::to_string(done) + " of " + std::to_string(total) + "...");
    pDelete->setMaximum(total > 0 ? total : 1);
    pDelete->setValue(done);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

std::chrono::nanoseconds TfMain::eventInterval() const
{
    // Often enough that the window answers at once, seldom enough to cost the deletion nothing.
    return std::chrono::milliseconds(30);
}

void TfMain::setControlsEnabled(bool enabled)
{
    for (QWidget *control : std::initializer_list<QWidget *> { cChar, cList, bMerge, bExit })
        control->setEnabled(enabled);
    if (enabled) {
        UpdateButtons();
        return;
    }
    bDel->setEnabled(false);
    bDelAll->setEnabled(false);
    Delete1->setEnabled(false);
    DeleteAll1->setEnabled(false);
}

void TfMain::bMergeClick()
{
    const std::string mendrel = cleaner.mendrelPath();
    const int result = kst::ShellExec(this, "open", mendrel,
        FolderCleaner::mergeParameters(kst::CmdMode(), kst::CmdArgument()), cleaner.GameFolder, 0);
    if (result <= 32) {
        const std::string failure = "Unable to run Mendrel (" + DisplayName(mendrel) + ").";
        setStatus(" ERROR: " + failure);
        ShowError(failure);
    }
    cleaner.refreshFiles();
    // The overview speaks of old logs exactly while Merge is offered.
    bMerge->setVisible(cleaner.mergeShown());
    showFiles();
}

} // namespace skorn
