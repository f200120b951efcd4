// The main window: its creation, the one-time set-up of its first activation, and closing.

#include "vantor/ui/RMmain.h"

#include "vantor/ui/RMjoin.h"
#include "vantor/ui/RMsave.h"
#include "vantor/ui/chat_label.h"
#include "vantor/ui/dialogs.h"

#include "common/kstlib.h"
#include "common/ui/folder_dialog.h"
#include "common/ui/main_form.h"
#include "common/ui/window_position.h"
#include "platform/display_name.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>

#include <exception>

namespace vantor {

namespace {

// Appended to the caption at the first activation and written with the program identity.
constexpr const char *Version = "1.3";

} // namespace

QString TfMain::applicationTitle()
{
    return kst::applicationTitle(QStringLiteral("Vantor"));
}

TfMain::TfMain(const std::string &programFile, QWidget *parent)
    : QWidget(parent)
    , m_programFile(programFile.empty() ? platform::programFilePath() : programFile)
    , m_activation(
          this, [this] { FormActivate(); },
          [this](const std::exception &error) { showError(platform::fromMessage(error.what())); })
{
    // Order matters: components and handlers exist before the editor, FormCreate needs the
    // editor's program folder, and the two dialogs come last. Editing starts disabled.
    createComponents();
    connectHandlers();
    enableEditing(false);
    // The editor gets the program file's folder with a trailing separator; when no file was given,
    // the running program's path is used.
    editor = std::make_unique<Editor>(kst::EnsureTrailingBackslash(platform::extractFilePath(m_programFile)));
    FormCreate();
    // The two dialogs are made after the main form, as the program entry makes them.
    fSaveS = new TfSaveS(this);
    fChannels = new TfChannels(this);
}

TfMain::~TfMain() = default;

void TfMain::setDialogs(Dialogs *dialogs)
{
    m_dialogs = dialogs;
}

Dialogs &TfMain::dialogs()
{
    // Dialogs set with setDialogs take precedence. Otherwise the widget dialogs are made on first
    // use and kept for the window's life.
    if (m_dialogs)
        return *m_dialogs;
    if (!m_widgetDialogs)
        m_widgetDialogs = std::make_unique<WidgetDialogs>();
    return *m_widgetDialogs;
}

std::array<QCheckBox *, SwitchCount> TfMain::switchBoxes() const
{
    return { xLog, xRun, xInspectMsg, xInspect, xAttack, xLights, xEffects, xFilter };
}

void TfMain::showError(const QString &text)
{
    platform::messageBoxes().error(this, applicationTitle(), text);
}

void TfMain::FormCreate()
{
    // Arms the one-time set-up that FormActivate runs.
    FirstActivate = true;
    OverlayView = false;
    ProgramFolder = editor->programFolder();
    // The form is made before the message loop runs: a failure of the store is shown as a
    // handler's failure would be, and the window keeps the platform's placement.
    m_activation.runStep([this] {
        kst::RegisterAppPath("Vantor.exe", m_programFile, ProgramFolder);
        kst::WriteProgramIdentity(ProgramKey, "Vantor", Version, "1.3.1.1");
        kst::RestoreWindowPosition(this, ProgramKey);
    });
}

void TfMain::FormActivate()
{
    // The set-up runs once. It is skipped while it is already running, for example an activation
    // caused by its own message boxes, and once FirstActivate is clear. Its steps go to runSetUp
    // in order.
    if (m_activation.settingUp() || !FirstActivate)
        return;
    // Set only by the last step, when the editor has a game folder. While it stays false, the
    // window reports the missing client file and closes.
    bool clientIniFound = false;
    m_activation.runSetUp(FirstActivate,
        {
            [&] {
                m_caption += QStringLiteral(" ") + QString::fromLatin1(Version);
                setWindowTitle(m_caption);
            },
            [&] {
                const kst::GameFolderSearch found = kst::SearchGameFolder(
                    dPath, [this](const std::string &message) { showError(platform::fromMessage(message)); });
                GameFolder = found.folder;
                // An empty status leaves the status bar's text as it was.
                if (const std::string status = found.statusText(); !status.empty())
                    gStatus->showMessage(platform::fromMessage(status));
            },
            [&] {
                gStatus->setToolTip(plainHint(
                    platform::fromMessage("EverQuest folder = " + platform::displayName(GameFolder))));
            },
            [&] {
                iBack->setVisible(true);
                platform::Registry settings(platform::RootKey::CurrentUser);
                // When the settings key opens, its View value is deleted and overlay view is
                // turned on in both the window and the editor.
                if (settings.openKey(SettingsKey, true)) {
                    settings.deleteValue("View");
                    settings.closeKey();
                    OverlayView = true;
                    editor->overlayView = true;
                }
            },
            [&] {
                editor->setGameFolder(GameFolder);
                clientIniFound = editor->hasGameFolder();
                if (clientIniFound) {
                    // Lines is filled only here, so it stays all null when the client file was not
                    // found.
                    for (int k = 0; k < VisibleLines; ++k)
                        Lines[std::size_t(k)] = chatLabels[std::size_t(k)];
                    editor->setScrollPosition(0);
                    LoadSettings();
                }
            },
        });
    if (!clientIniFound) {
        platform::messageBoxes().error(
            this, QStringLiteral("Error"), QStringLiteral("Unable to access eqclient.ini!"));
        // This close goes through closeEvent and FormCloseQuery like any other close.
        close();
    }
}

void TfMain::closeEvent(QCloseEvent *event)
{
    // The query may veto the close. FormClose, and with it the storing of the window position,
    // runs only when the close goes ahead.
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TfMain::FormCloseQuery(bool &canClose)
{
    canClose = true;
    // An enabled Save button marks unsaved changes; without one, no question is asked.
    if (!bSave->isEnabled())
        return;
    switch (platform::messageBoxes().confirmWithCancel(this, applicationTitle(),
        QStringLiteral("You have made modified your EQ Settings. Do you want to save changes?"))) {
    case platform::Answer::Cancel:
        canClose = false;
        break;
    case platform::Answer::Yes:
        // A save that failed keeps the window open with its edits.
        canClose = bSaveClick();
        break;
    case platform::Answer::No:
        break;
    }
}

void TfMain::FormClose()
{
    try {
        // A failure to store the position is shown, but the close still goes ahead, because
        // closeEvent accepts the event afterwards.
        kst::StoreWindowPosition(this, ProgramKey);
    } catch (const std::exception &error) {
        showError(platform::fromMessage(error.what()));
    }
}

void TfMain::bExitClick()
{
    // Exit goes through closeEvent, so unsaved changes are still asked about.
    close();
}

void TfMain::keyPressEvent(QKeyEvent *event)
{
    // Esc clicks Cancel while it is enabled (a reload); it never closes the window.
    if (event->key() == Qt::Key_Escape) {
        if (bCancel->isEnabled())
            bCancel->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vantor
