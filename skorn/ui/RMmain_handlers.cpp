// The main window's handlers: the character and file lists, the explanation, deleting and starting
// Mendrel.

#include "skorn/ui/RMmain.h"

#include "common/kstlib.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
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
        for (const std::string &name : cleaner.optionFiles())
            cFiles->addItem(platform::fromFileName(name));
    }
    {
        const QSignalBlocker blockCharacters(cChar);
        cChar->clear();
        for (const Character &character : cleaner.characters())
            cChar->addItem(platform::fromFileName(character.key()));
        cChar->setCurrentIndex(cleaner.selectedCharacter());
    }
    cCharChange();
}

void TfMain::cCharChange()
{
    cleaner.selectCharacter(cChar->currentIndex());
    bMerge->setVisible(cleaner.mergeShown());
    showFiles();
}

void TfMain::showFiles()
{
    {
        const QSignalBlocker blockList(cList);
        cList->clear();
        for (const std::string &name : cleaner.files())
            cList->addItem(platform::fromFileName(name));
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
    if (selected.isEmpty())
        return;
    const int row = cList->row(selected.front());
    const std::string path = cleaner.filePath(row);
    const Question question = DeleteFileQuestion(cleaner.AdviceLevel, path);
    const QString text = platform::fromFileName(question.text);
    platform::MessageBoxes &boxes = platform::messageBoxes();
    const bool yes = question.kind == QuestionKind::Confirmation
        ? boxes.confirm(this, QStringLiteral("Confirm"), text)
        : question.kind == QuestionKind::Warning ? boxes.askWarning(this, QStringLiteral("Warning"), text)
                                                 : boxes.askError(this, QStringLiteral("Error"), text);
    if (!yes)
        return;
    const DeleteOutcome outcome = cleaner.deleteFile(row);
    // The lists show what is there now, whatever became of the file.
    RefreshCharacters(cChar->currentIndex());
    if (!outcome.deleted) {
        const std::string failure = DeleteFailure(path, outcome.reason);
        setStatus(" ERROR: " + failure);
        ShowError(failure);
    }
}

void TfMain::bDelAllClick()
{
    if (cList->count() == 0)
        return;
    if (!platform::messageBoxes().askError(
            this, QStringLiteral("Error"), platform::fromFileName(cleaner.deleteAllQuestion())))
        return;
    const DeleteReport report = cleaner.deleteAll();
    RefreshCharacters(cChar->currentIndex());
    const std::string count = std::to_string(report.deleted) + " of " + std::to_string(report.attempted);
    if (report.failures.empty()) {
        setStatus(" " + count + " files deleted.");
        return;
    }
    setStatus(" ERROR: " + count + " files deleted; " + std::to_string(report.failures.size())
        + " could not be deleted.");
    std::string message = count + " files deleted.\n";
    for (const std::string &failure : report.failures)
        message += "\n" + failure;
    ShowError(message);
}

void TfMain::bMergeClick()
{
    const std::string mendrel = cleaner.mendrelPath();
    const int result = kst::ShellExec(this, "open", mendrel,
        FolderCleaner::mergeParameters(kst::CmdMode(), kst::CmdArgument()), cleaner.GameFolder, 0);
    if (result <= 32) {
        const std::string failure = "Unable to run Mendrel (" + mendrel + ").";
        setStatus(" ERROR: " + failure);
        ShowError(failure);
    }
    cleaner.refreshFiles();
    // The overview speaks of old logs exactly while Merge is offered.
    bMerge->setVisible(cleaner.mergeShown());
    showFiles();
}

} // namespace skorn
