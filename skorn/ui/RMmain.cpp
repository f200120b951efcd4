// The main window: its creation, the one-time set-up of its first activation, the game folder, and
// closing.

#include "skorn/ui/RMmain.h"

#include "skorn/core/display_name.h"

#include "common/kstlib.h"
#include "common/ui/folder_dialog.h"
#include "common/ui/main_form.h"
#include "common/ui/window_position.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>

#include <exception>

namespace skorn {

namespace {

constexpr const char *Version = "1.3";

} // namespace

TfMain::TfMain(const std::string &programFile, QWidget *parent)
    : QWidget(parent)
    , m_programFile(programFile.empty() ? platform::programFilePath() : programFile)
    , m_activation(
          this, [this] { FormActivate(); }, [this](const std::exception &error) { showException(error); })
{
    createComponents();
    connectHandlers();
    // A folder of many thousands of files takes a while to list: the window keeps working.
    setEventInterval(std::chrono::milliseconds(30));
    FormCreate();
}

TfMain::~TfMain() = default;

void TfMain::setEventInterval(std::chrono::nanoseconds interval)
{
    cleaner.setEventPump(EventPump([this] { letEventsIn(); }, interval));
}

void TfMain::connectHandlers()
{
    connect(cChar, &QComboBox::currentIndexChanged, this, &TfMain::cCharChange);
    connect(cList, &QListWidget::itemSelectionChanged, this, &TfMain::cListChange);
    connect(cList, &QListWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { PopupMenu1->popup(cList->viewport()->mapToGlobal(at)); });
    connect(bDel, &QPushButton::clicked, this, &TfMain::bDelClick);
    connect(Delete1, &QAction::triggered, this, &TfMain::bDelClick);
    connect(bDelAll, &QPushButton::clicked, this, &TfMain::bDelAllClick);
    connect(DeleteAll1, &QAction::triggered, this, &TfMain::bDelAllClick);
    connect(bMerge, &QPushButton::clicked, this, &TfMain::bMergeClick);
    connect(bExit, &QPushButton::clicked, this, &TfMain::bExitClick);
}

void TfMain::FormCreate()
{
    FirstActivate = true;
    cleaner.GameFolder = "C:\\Program Files\\EverQuest\\";
    cleaner.AdviceLevel = 0;
    // The form is made before the message loop runs: a failure of the store is shown as a
    // handler's failure would be, and the window keeps the platform's placement.
    m_activation.runStep([this] {
        kst::WriteProgramIdentity(ProgramKey, "Skorn", Version, "1.3.1.1");
        kst::RestoreWindowPosition(this, ProgramKey);
    });
}

void TfMain::FormActivate()
{
    // The error box of the game-folder search may let the window be activated again meanwhile.
    if (m_activation.settingUp())
        return;
    m_activation.runSetUp(FirstActivate,
        {
            [&] {
                m_caption = m_caption + " " + Version;
                setWindowTitle(m_caption);
            },
            [&] { cleaner.GameFolder = LocateGameFolder(); },
            [&] {
                cChar->setToolTip(platform::fromFileName(DisplayName(cleaner.GameFolder)));
                cleaner.ProgramFolder
                    = kst::EnsureTrailingBackslash(platform::extractFilePath(m_programFile));
            },
            [&] { kst::RegisterAppPath("Skorn.exe", m_programFile, cleaner.ProgramFolder); },
            [&] { kst::UpdateServerNames(cleaner.ProgramFolder); },
            [&] { RefreshCharacters(0); },
        });
    cChar->update();
    cChar->setFocus();
}

std::string TfMain::LocateGameFolder()
{
    // A damaged stored folder is shown once and then counts as none: the search goes on.
    const kst::GameFolderSearch found
        = kst::SearchGameFolder(dPath, [this](const std::string &message) { ShowError(message); });
    if (const std::string status = found.statusText(); !status.empty()) {
        m_folderStatus = status;
        setStatus(status);
        if (!found.error.empty())
            ShowError(status);
    }
    return found.folder;
}

void TfMain::showException(const std::exception &error)
{
    // As the application shows what escapes a handler: titled with the application title.
    if (auto *app = qobject_cast<platform::Application *>(QCoreApplication::instance()))
        app->showException(error);
    else
        platform::messageBoxes().error(this, QStringLiteral("Skorn"), platform::fromMessage(error.what()));
}

void TfMain::ShowError(const std::string &message)
{
    platform::messageBoxes().error(this, QStringLiteral("Error"), platform::fromMessage(message));
}

void TfMain::setStatus(const std::string &text)
{
    gStatus->showMessage(platform::fromMessage(text));
}

std::string TfMain::statusText() const
{
    return platform::toFileName(gStatus->currentMessage());
}

void TfMain::bExitClick()
{
    close();
}

void TfMain::closeEvent(QCloseEvent *event)
{
    // Delete All runs inside a handler: it stops after the file at hand and closes the window then.
    // The lists being built are finished first.
    if (m_deleting || m_listing) {
        m_closeRequested = true;
        event->ignore();
        return;
    }
    m_closeRequested = false;
    event->accept();
    FormClose();
}

void TfMain::FormClose()
{
    kst::StoreWindowPosition(this, ProgramKey);
}

} // namespace skorn
