// The main window: its creation, the one-time set-up of its first activation, the game folder, the
// log list and the settings routines it hands to the core.

#include "dravik/ui/DXmain.h"

#include "dravik/core/log_names.h"
#include "dravik/core/settings_store.h"
#include "dravik/ui/DXauto.h"
#include "dravik/ui/DXopts.h"
#include "dravik/ui/stat_grid.h"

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

#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolButton>

#include <exception>

namespace dravik {

namespace {

// Joined to the window caption at first activation, and written as the program identity next to
// the fixed longer version string.
constexpr const char *Version = "1.3";
// Stop and the close box answer within this time while a run reads lines.
constexpr std::chrono::milliseconds EventInterval(30);

} // namespace

// An empty programFile falls back to the running program's path. That path's folder becomes
// ProgramFolder in the set-up. m_activation gets the activation handler and a handler that shows a
// failed step's exception text in an error box.
TfMain::TfMain(const std::string &programFile, QWidget *parent)
    : QWidget(parent)
    , m_programFile(programFile.empty() ? platform::programFilePath() : programFile)
    , m_eventInterval(EventInterval)
    , m_activation(
          this, [this] { FormActivate(); },
          [this](const std::exception &error) { showError(platform::fromMessage(error.what())); })
{
    status.setObserver(this);
    // The components must exist before connectHandlers connects their signals and before
    // FormCreate restores the window's position.
    createComponents();
    connectHandlers();
    FormCreate();
    // The two dialogs exist only after the main form's creation, as the program entry makes them.
    fAuto = new TfAuto(this);
    fOpts = new TfOpts(options, this);
}

TfMain::~TfMain()
{
    // Cleared first, so status changes made while the members are torn down no longer reach this
    // window.
    status.setObserver(nullptr);
    // The grids and the options dialog show members of this window: they go first.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    // An override cursor is application-wide, so one left set by a run must be restored here or it
    // would outlive the window.
    if (m_busyCursor)
        QGuiApplication::restoreOverrideCursor();
}

void TfMain::connectHandlers()
{
    connect(bProc, &QPushButton::clicked, this, &TfMain::bProcClick);
    connect(bStop, &QPushButton::clicked, this, &TfMain::bStopClick);
    connect(bReport, &QPushButton::clicked, this, &TfMain::bReportClick);
    connect(bExit, &QPushButton::clicked, this, &TfMain::bExitClick);
    connect(bOpts, &QPushButton::clicked, this, &TfMain::bOptsClick);
    // activated fires only on a user's choice, so the setCurrentIndex in ListLogFiles does not run
    // cLogsChange.
    connect(cLogs, &QComboBox::activated, this, &TfMain::cLogsChange);
    connect(bText, &QToolButton::clicked, this, &TfMain::bTextClick);
    connect(bValue, &QToolButton::clicked, this, &TfMain::bValueClick);
    // A radio button runs its handler only when it becomes checked.
    connect(xReadOnly, &QRadioButton::clicked, this, [this] { checkModeButton(ProcessMode::ReadOnly); });
    connect(xCompatible, &QRadioButton::clicked, this, [this] { checkModeButton(ProcessMode::Compatible); });
    connect(xSmallest, &QRadioButton::clicked, this, [this] { checkModeButton(ProcessMode::Smallest); });
    connect(gMobs, &StatGrid::cellSelected, this, &TfMain::gMobsSelectCell);
    connect(gFactions, &StatGrid::cellSelected, this, &TfMain::gFactionsSelectCell);
    connect(gLoot, &StatGrid::cellSelected, this, &TfMain::gLootSelectCell);
    connect(gVendors, &StatGrid::cellSelected, this, &TfMain::gVendorsSelectCell);
}

void TfMain::FormCreate()
{
    // Passed to runSetUp on activation and handed on to the log listing, which tells the first
    // listing from later ones.
    FirstActivate = true;
    // The form is made before the message loop runs: a failure of the store (a hive that cannot be
    // read, a position stored as a number) is shown as a handler's failure would be, and the window
    // keeps the platform's placement.
    m_activation.runStep([this] {
        kst::WriteProgramIdentity(ProgramKey, "Dravik", Version, "1.3.1.2");
        kst::RestoreWindowPosition(this, ProgramKey);
    });
}

QString TfMain::applicationTitle()
{
    return kst::applicationTitle(QStringLiteral("Dravik"));
}

void TfMain::showError(const QString &text)
{
    platform::messageBoxes().error(this, applicationTitle(), text);
}

void TfMain::FormActivate()
{
    // An activation that arrives while the set-up steps still run, for example after an error box,
    // returns at once, so the steps never run nested.
    if (m_activation.settingUp())
        return;
    // Carries the log entry chosen by the stored settings to the listing step below; it stays
    // empty when the settings were not opened.
    std::string settingsLogFile;
    // The steps run in order and later ones need earlier results: LogsFolder needs GameFolder, and
    // the listing needs LogExtension and settingsLogFile.
    m_activation.runSetUp(FirstActivate,
        {
            [&] {
                // For example "Dravik" becomes "Dravik 1.3".
                m_caption = m_caption + " " + Version;
                setWindowTitle(m_caption);
                LogExtension = ".txt";
                status.clear();
                if (kst::CmdMode() == kst::CmdModeUsage)
                    status.add("Usage: Dravik [-t] | [-p PATH]");
                else if (kst::CmdMode() == kst::CmdModeUnknown)
                    status.add("UNKNOWN PARAMETER: " + kst::CmdArgument());
            },
            [&] { GameFolder = ResolveGameFolder(); },
            [&] {
                LogsFolder = kst::EnsureTrailingBackslash(GameFolder) + "logs/";
                if (kst::CmdMode() == kst::CmdModeFolder)
                    status.add("Processing alternate EQ folder (" + platform::displayName(GameFolder) + ")");
                else if (kst::CmdMode() == kst::CmdModeTestInstall)
                    status.add("Processing EQ Test folder (" + platform::displayName(GameFolder) + ")");
                ProgramFolder = kst::EnsureTrailingBackslash(platform::extractFilePath(m_programFile));
            },
            [&] { kst::RegisterAppPath("Dravik.exe", m_programFile, ProgramFolder); },
            [&] {
                // The callback lets the settings check a mode button. Each error from applying
                // gets its own box, after the options dialog shows the states read.
                const AppliedSettings applied = ApplySettings(
                    options, [this](ProcessMode mode) { checkModeButton(mode); }, GameFolder, *this, status);
                if (applied.opened) {
                    settingsLogFile = applied.LogFile;
                    LogExtension = options.LogExtension();
                }
                fOpts->showStates();
                for (const std::string &failure : applied.errors)
                    showError(platform::fromMessage(failure));
            },
            [&] { checkModeButton(ProcessMode::ReadOnly); },
            [&] {
                status.add("No changes will be written to log file.");
                if (options.checked(Option::xLog))
                    status.add("Alternate (.log) files will be parsed.");
            },
            [&] {
                // Enabling depends on the mode just set, so the options dialog shows its states a
                // second time.
                options.applyModeEnabling();
                fOpts->showStates();
            },
            [&] { kst::UpdateServerNames(ProgramFolder); },
            [&] { LoadLanguages(); },
            [&] { listLogFilesForCommandLine(settingsLogFile); },
            [&] {
                // Both names come from the entry the listing selected, so this must follow the
                // listing.
                LogName = LogFileName(cLogsText(), LogExtension);
                LogNameTxt = LogFileNameTxt(cLogsText());
            },
            [&] { setProcHint(); },
            [&] { setColumnWidths(); },
            [&] {
                // false refreshes every grid, not only the visible one, after the tables are reset
                // from the program folder.
                ResetTables(tables, ProgramFolder);
                refreshGrids(false);
            },
            [&] {
                // Run flags and every fact start at "unknown", except Surname, which starts empty.
                StopRequested = false;
                CloseWhenDone = false;
                Processing = false;
                for (std::string *fact : { &facts.CharacterName, &facts.CharacterLevel, &facts.BoundZone,
                         &facts.CurrentZone, &facts.TimePlayed, &facts.PlayedAsOf })
                    *fact = "unknown";
                facts.Surname.clear();
            },
        });
    cLogs->update();
    cLogs->setFocus();
}

std::string TfMain::ResolveGameFolder()
{
    // A damaged stored folder is shown once and then counts as none: the search goes on.
    const kst::GameFolderSearch found = kst::SearchGameFolder(
        dPath, [this](const std::string &message) { showError(platform::fromMessage(message)); });
    // A warning goes to the status list and is counted, and the default folder is used. An error
    // goes both to the status bar, behind a leading blank, and to the status list.
    if (!found.warning.empty()) {
        status.add(found.warning);
        status.add("Using default EverQuest directory");
        status.countWarning();
    }
    if (!found.error.empty()) {
        gStatus->showMessage(platform::fromMessage(" " + found.error));
        status.error(found.error);
    }
    return found.folder;
}

void TfMain::listLogFilesForCommandLine(const std::string &entryToSelect)
{
    // The command line picks the label and the merge parameters: "-p" plus the given path for
    // another folder, "-t" for the test folder, none otherwise.
    if (kst::CmdMode() == kst::CmdModeFolder)
        ListLogFiles("specified", entryToSelect, "-p " + kst::CmdArgument());
    else if (kst::CmdMode() == kst::CmdModeTestInstall)
        ListLogFiles("EverQuest Test", entryToSelect, "-t");
    else
        ListLogFiles("EverQuest", entryToSelect, "");
}

void TfMain::ListLogFiles(
    const std::string &folderLabel, const std::string &entryToSelect, const std::string &mergeParameters)
{
    // Emptied before the listing, so the combo box holds only this listing's entries, whose
    // selection is set by index afterwards.
    cLogs->clear();
    LogListInput input;
    input.LogsFolder = LogsFolder;
    input.GameFolder = GameFolder;
    input.ProgramFolder = ProgramFolder;
    input.LogExtension = LogExtension;
    input.folderLabel = folderLabel;
    input.entryToSelect = entryToSelect;
    input.mergeParameters = mergeParameters;
    input.FirstActivate = FirstActivate;
    const LogListResult list = dravik::ListLogFiles(input, *this, status);
    // The listing's hint becomes the combo box's tooltip, shown in display form.
    cLogs->setToolTip(platform::fromMessage(platform::displayName(list.hint)));
    for (const std::string &entry : list.entries)
        cLogs->addItem(platform::fromLatin1(entry));
    cLogs->setCurrentIndex(list.selectedIndex);
    // Process goes with the list: a later listing that finds logs gives it back.
    bProc->setEnabled(!list.procDisabled);
    if (list.closeRequested) {
        // Set before close() is called, so the closing code can tell a close the listing asked for
        // from the user's own.
        CloseWhenDone = true;
        close();
    }
}

void TfMain::LoadLanguages()
{
    languages.LoadLanguages(ProgramFolder);
}

void TfMain::ShowModeInfo()
{
    dravik::ShowModeInfo(status, options);
}

void TfMain::SaveLogSettings()
{
    dravik::SaveLogSettings(cLogsText(), options.mode());
}

void TfMain::SaveOptions()
{
    dravik::SaveOptions(options);
}

std::string TfMain::cLogsText() const
{
    // Latin-1, the same conversion that addItem used to show the entries, so the bytes come back
    // as listed.
    return platform::toLatin1(cLogs->currentText());
}

void TfMain::setProcHint()
{
    // For example an entry whose value part is a character name gives "Process Log File for <name>
    // on <server>".
    const std::string entry = cLogsText();
    bProc->setToolTip(platform::fromLatin1(
        "Process Log File for " + kst::ValuePart(entry) + " on " + kst::ServerDisplayName(entry)));
}

} // namespace dravik
