// The main window's handlers: the character and file lists, the explanation, deleting and starting
// Mendrel.

#include "skorn/ui/RMmain.h"

#include "skorn/core/display_name.h"
#include "skorn/core/failure_box.h"

#include "common/kstlib.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>

#include <optional>

namespace skorn {

// While the lists are built the window may handle its events (letEventsIn); its controls are off
// then, so that nothing changes the lists meanwhile, and a close waits for the end.
struct TfMain::Listing
{
    TfMain &window;
    const bool outer;

    explicit Listing(TfMain &w)
        : window(w)
        , outer(w.m_listing)
    {
        window.m_listing = true;
    }
    ~Listing()
    {
        if (outer)
            return;
        window.m_listing = false;
        if (window.m_listingPaused) {
            window.m_listingPaused = false;
            if (!window.m_deleting) {
                window.setControlsEnabled(true);
                if (window.m_focusBeforeListing && window.m_focusBeforeListing->isEnabled())
                    window.m_focusBeforeListing->setFocus();
            }
        }
        if (window.m_closeRequested && !window.m_deleting)
            QMetaObject::invokeMethod(&window, &QWidget::close, Qt::QueuedConnection);
    }
    Listing(const Listing &) = delete;
    Listing &operator=(const Listing &) = delete;
};

void TfMain::letEventsIn()
{
    if (!m_deleting && !m_listingPaused) {
        m_listingPaused = true;
        m_focusBeforeListing = QApplication::focusWidget();
        setControlsEnabled(false);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TfMain::fillList(QListWidget *list, const std::vector<std::string> &names)
{
    EventPump &pump = cleaner.eventPump();
    const QSignalBlocker blockList(list);
    list->clear();
    QStringList shown;
    shown.reserve(qsizetype(names.size()));
    for (const std::string &name : names) {
        shown.append(platform::fromFileName(DisplayName(name)));
        pump();
    }
    // In parts, so that a long list lets the window work in between.
    constexpr qsizetype Part = 4096;
    for (qsizetype at = 0; at < shown.size(); at += Part) {
        list->addItems(shown.mid(at, Part));
        pump();
    }
}

namespace {

// A status text followed by a note, when there is one.
std::string withNote(const std::string &status, const std::string &note)
{
    return note.empty() ? status : status + " " + note;
}

} // namespace

void TfMain::RefreshCharacters(int index)
{
    const Listing listing(*this);
    cleaner.RefreshCharacters(index);
    showCharacters();
}

std::string TfMain::relistSelecting(const Character *character)
{
    const Listing listing(*this);
    // The list is built anew: the character is copied first.
    const std::optional<Character> wanted
        = character ? std::optional<Character>(*character) : std::optional<Character>();
    const bool selected = cleaner.RefreshCharacters(wanted ? wanted->key() : std::string());
    showCharacters();
    return wanted && !selected ? CharacterGoneNote(*wanted) : std::string();
}

void TfMain::showCharacters()
{
    fillList(cFiles, cleaner.optionFiles());
    {
        const QSignalBlocker blockCharacters(cChar);
        cChar->clear();
        for (const std::string &entry : cleaner.characterEntries()) {
            cChar->addItem(platform::fromFileName(entry));
            cleaner.eventPump()();
        }
        cChar->setCurrentIndex(cleaner.selectedCharacter());
    }
    // As cCharChange, without listing the files the cleaner has just listed.
    showCharacterFiles();
}

void TfMain::cCharChange()
{
    const Listing listing(*this);
    const int index = cChar->currentIndex();
    if (cleaner.folderChanged()) {
        // The list came from the folder that was at the game folder's path: the character picked
        // there is looked for in the one that is there now.
        const std::vector<Character> &listed = cleaner.characters();
        const Character *picked
            = index >= 0 && index < int(listed.size()) ? &listed[std::size_t(index)] : nullptr;
        setStatus(withNote(FolderRelistedWarning, relistSelecting(picked)));
        return;
    }
    cleaner.selectCharacter(index);
    showCharacterFiles();
}

void TfMain::showCharacterFiles()
{
    bMerge->setVisible(cleaner.mergeShown());
    showFiles();
}

void TfMain::showFiles()
{
    const Listing listing(*this);
    fillList(cList, cleaner.files());
    {
        const QSignalBlocker blockList(cList);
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
    // The folder may have stopped being a game folder, or been moved or replaced, while the
    // question was open.
    const DeleteOutcome outcome = cleaner.deleteFile(row);
    // The lists show what is there now, whatever became of the file.
    const std::string gone = relistSelecting(cleaner.character());
    if (m_closeRequested)
        return;
    if (outcome.folderInvalid) {
        setStatus(withNote(InvalidGameFolderError, gone));
        ShowError(InvalidGameFolderError);
    } else if (!outcome.deleted) {
        const std::string failure = DeleteFailure(path, outcome.reason);
        setStatus(withNote(" ERROR: " + failure, gone));
        ShowError(FailureBoxText(cleaner.GameFolder, failure));
    } else {
        // An error of an earlier action no longer holds.
        setStatus(withNote(m_folderStatus, gone));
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
    const std::string gone = relistSelecting(cleaner.character());
    if (m_closeRequested)
        return;
    const DeleteAllResult result = DeleteAllMessages(report);
    setStatus(withNote(result.status, gone));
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
    const Listing listing(*this);
    if (cleaner.folderChanged()) {
        setStatus(withNote(FolderRelistedWarning, relistSelecting(cleaner.character())));
        return;
    }
    cleaner.refreshFiles();
    // The overview speaks of old logs exactly while Merge is offered.
    bMerge->setVisible(cleaner.mergeShown());
    showFiles();
}

} // namespace skorn
