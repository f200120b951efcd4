#pragma once

// fMain, Dravik's main window: the character page, the sixteen statistics grids, the log list, the
// processing-mode buttons and the buttons that start and stop a run. It holds the state that the
// run and the settings share (facts, tables, status list, option states, folders) and runs the
// processing engine on its own thread, handling its events on a time budget while a run lasts.

#include "dravik/core/apply_settings.h"
#include "dravik/core/character_facts.h"
#include "dravik/core/language_list.h"
#include "dravik/core/log_list.h"
#include "dravik/core/option_states.h"
#include "dravik/core/run_host.h"
#include "dravik/core/stat_tables.h"
#include "dravik/core/status_list.h"

#include "common/ui/form_activation.h"

#include <QWidget>

#include <array>
#include <string>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QToolButton;

namespace kst {
class TBrowseForFolderDialog;
}

namespace dravik {

class StatGrid;
class TfAuto;
class TfOpts;

class TfMain : public QWidget,
               public RunHost,
               public StatusObserver,
               public AutoLogQuestion,
               public MergeQuestion
{
    Q_OBJECT
public:
    // programFile: the program's own file, whose folder holds "Dravik.ini", "Kestrum.ini" and
    // "Mendrel.exe"; empty for the running program's file.
    // The program's own key: its identity under HKEY_LOCAL_MACHINE, the window's position under
    // HKEY_CURRENT_USER.
    static constexpr const char *ProgramKey = "Software\\Quorvane\\Kestrum\\Dravik";

    explicit TfMain(const std::string &programFile = {}, QWidget *parent = nullptr);
    ~TfMain() override;

    // Fields that the run, the settings and the log list share.
    bool FirstActivate = false;
    bool Processing = false;
    bool StopRequested = false;
    bool CloseWhenDone = false;
    CharacterFacts facts;
    StatusList status;
    std::string LogsFolder;
    std::string GameFolder;
    std::string ProgramFolder;
    std::string LogName;
    std::string LogNameTxt;
    std::string LogExtension = ".txt";

    StatTables tables;
    OptionStates options;
    LanguageList languages; // cLangs

    // Components.
    QTabWidget *TabbedNotebook1;
    QLineEdit *eName;
    QLineEdit *eClass;
    QLineEdit *eLevel;
    QLineEdit *eRace;
    QLineEdit *eGuild;
    QLineEdit *eBound;
    QLineEdit *eZone;
    QLineEdit *ePlayed;
    QLineEdit *eAsOf;
    QLineEdit *eFrom;
    QLineEdit *eTo;
    QListWidget *cStatus;
    StatGrid *gSkills;
    StatGrid *gAttempts;
    StatGrid *gZones;
    StatGrid *gFactions;
    StatGrid *gCons;
    StatGrid *gMobs;
    StatGrid *gVendors;
    StatGrid *gLoot;
    StatGrid *gFocus;
    StatGrid *gYAttacks;
    StatGrid *gMAttacks;
    StatGrid *gSpells;
    StatGrid *gResults;
    StatGrid *gActions;
    StatGrid *gEvents;
    StatGrid *gGuild;
    QLabel *Label1;
    QLabel *Label12;
    QLabel *Label13;
    QLabel *Label14;
    QLabel *Label15;
    QFrame *Bevel1;
    QRadioButton *xReadOnly;
    QRadioButton *xCompatible;
    QRadioButton *xSmallest;
    QComboBox *cLogs;
    QToolButton *bText;
    QToolButton *bValue;
    QPushButton *bOpts;
    QPushButton *bProc;
    QPushButton *bStop;
    QPushButton *bReport;
    QPushButton *bExit;
    QProgressBar *gGraph;
    QStatusBar *gStatus;
    kst::TBrowseForFolderDialog *dPath;
    TfAuto *fAuto = nullptr;
    TfOpts *fOpts = nullptr;

    // The grids in the order in which sorts, the report and the records walk them.
    StatGrid *grid(TableId id) const { return m_grids[static_cast<std::size_t>(id)]; }

    std::string ResolveGameFolder();
    void ListLogFiles(
        const std::string &folderLabel, const std::string &entryToSelect, const std::string &mergeParameters);
    void LoadLanguages();
    std::string GetLanguage(const std::string &text) const { return languages.GetLanguage(text); }
    void ShowModeInfo();
    void SaveLogSettings();
    void SaveOptions();

    // Handlers.
    void FormCreate();
    void FormActivate();
    void bProcClick();
    void bStopClick();
    void bReportClick();
    void bExitClick();
    void bOptsClick();
    void cLogsChange();
    void bTextClick();
    void bValueClick();
    void xReadOnlyClick();
    void gMobsSelectCell(int row);
    void gFactionsSelectCell(int row);
    void gLootSelectCell(int row);
    void gVendorsSelectCell(int row);

    // The text of the log list (the selected entry), as bytes.
    std::string cLogsText() const;

    // The least time between two event rounds of a run; zero handles events at every place the run
    // offers (tests and benchmarks).
    void setEventInterval(std::chrono::nanoseconds interval) { m_eventInterval = interval; }

    // RunHost
    void processEvents() override;
    std::chrono::nanoseconds eventInterval() const override;
    bool stopRequested() const override { return StopRequested; }
    void setTitle(const std::string &title) override;
    void runStarted() override;
    void saveLogSettings() override { SaveLogSettings(); }
    void factsChanged() override;
    void repaintStatus() override;
    void showProgressBar(bool shown) override;
    void setProgress(std::int64_t position, std::int64_t maximum) override;
    void runEnded(const RunOutcome &outcome) override;

    // StatusObserver
    void statusCleared() override;
    void statusLineAdded(const std::string &line) override;

    // AutoLogQuestion, MergeQuestion
    AutoLogReply askAutoLog() override;
    bool askRunMendrel(const std::string &message) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Builds the components (DXmain_form.cpp).
    void createComponents();
    void createInfoPage(QWidget *page);
    void createGridPages();
    void createControls();
    void connectHandlers();

    void FormCloseQuery(bool &canClose);
    void FormClose();

    // The application title, which error boxes and questions carry.
    static QString applicationTitle();
    void showError(const QString &text);
    void checkModeButton(ProcessMode mode);
    void showModeButtons();
    void setColumnWidths();
    void showZone(QLabel *label, TableId table, int row, int column);
    void showFacts(bool force);
    void refreshGrids(bool visibleOnly);
    void sortAllTables(bool byValue);
    void setProcHint();
    // Shows what a run changed since the last event round: grids, facts, progress and title.
    void showRunDisplay();
    // The folder label and merge parameters of ListLogFiles by the command line.
    void listLogFilesForCommandLine(const std::string &entryToSelect);

    std::string m_programFile;
    std::chrono::nanoseconds m_eventInterval;
    QString m_caption = QStringLiteral("Dravik");
    std::array<StatGrid *, TableCount> m_grids {};
    CharacterFacts m_shownFacts; // what the edits showed last, so typing stays until a run changes it
    kst::FormActivation m_activation;
    bool m_busyCursor = false;
    std::int64_t m_progressPosition = 0;
    std::int64_t m_progressMaximum = 0;
    bool m_progressChanged = false;
    QString m_runTitle;
    bool m_titleChanged = false;
    std::chrono::steady_clock::time_point m_lastDisplay;
};

} // namespace dravik
