#pragma once

// fMain, the folder cleaner's one window: the character list, the selected character's files with
// the explanation of the selected one, and the buttons and pop-up menu that delete files and start
// Mendrel. What it shows lives in its FolderCleaner; the window asks the questions.

#include "skorn/core/folder_cleaner.h"

#include "common/ui/form_activation.h"

#include <QPointer>
#include <QWidget>

#include <exception>
#include <string>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace kst {
class TBrowseForFolderDialog;
}

namespace skorn {

class TfMain : public QWidget, private DeleteHost
{
    Q_OBJECT
public:
    // The program's own key: its identity under HKEY_LOCAL_MACHINE, the window's position under
    // HKEY_CURRENT_USER.
    static constexpr const char *ProgramKey = "Software\\Quorvane\\Kestrum\\Skorn";

    // programFile: the program's own file, whose folder holds "Kestrum.ini" and "Mendrel.exe";
    // empty for the running program's file.
    explicit TfMain(const std::string &programFile = {}, QWidget *parent = nullptr);
    ~TfMain() override;

    bool FirstActivate = false;
    FolderCleaner cleaner; // GameFolder, ProgramFolder, AdviceLevel and the lists

    // Components.
    QListWidget *cFiles;
    QComboBox *cChar;
    QLabel *Label1;
    QPushButton *bDel;
    QPushButton *bDelAll;
    QPushButton *bExit;
    QLabel *Label2;
    QLabel *Label5;
    kst::TBrowseForFolderDialog *dPath;
    QListWidget *cList;
    QFrame *Panel1;
    QLabel *Label3;
    QStatusBar *gStatus;
    QMenu *PopupMenu1;
    QAction *Delete1;
    QAction *DeleteAll1;
    QPushButton *bMerge;
    QProgressBar *pDelete; // on the status bar while Delete All runs

    std::string LocateGameFolder();
    // Shows message in the error box titled "Error".
    void ShowError(const std::string &message);

    void RefreshCharacters(int index);
    void UpdateButtons();

    // Handlers.
    void FormCreate();
    void FormActivate();
    void cCharChange();
    void cListChange();
    void bDelClick();
    void bDelAllClick();
    void bMergeClick();
    void bExitClick();

    // The status bar's text, as bytes.
    std::string statusText() const;
    // True while Delete All runs.
    bool deleting() const { return m_deleting; }
    // How long a long listing may go before the window handles its events (30 ms; zero: at every
    // step, as the tests check what the window does meanwhile).
    void setEventInterval(std::chrono::nanoseconds interval);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createComponents();
    void connectHandlers();
    void FormClose();
    void showException(const std::exception &error);
    void setStatus(const std::string &text);
    // Shows the lists as the cleaner built them.
    void showCharacters();
    // Builds the lists anew, selecting character (null: none) wherever the list now has it; the
    // note that says it is no longer listed, or empty.
    std::string relistSelecting(const Character *character);
    // Shows the selected character's files as the cleaner listed them: bMerge, then showFiles.
    void showCharacterFiles();
    // Fills cList from the cleaner with nothing selected, then explains.
    void showFiles();
    // Fills a file list with the names shown for names, letting the window work meanwhile.
    void fillList(QListWidget *list, const std::vector<std::string> &names);
    // Lets the window handle its events during a long listing, its controls off meanwhile.
    void letEventsIn();
    struct Listing;
    // The controls that start work or change the lists, off while Delete All runs.
    void setControlsEnabled(bool enabled);

    // DeleteHost: Delete All shows its progress and lets the window work on a time budget; a
    // close asked meanwhile stops it after the file at hand.
    void progress(int done, int total) override;
    std::chrono::nanoseconds eventInterval() const override;
    bool stopRequested() const override { return m_closeRequested; }

    std::string m_programFile;
    QString m_caption = QStringLiteral("Skorn");
    kst::FormActivation m_activation;
    bool m_deleting = false;
    bool m_listing = false; // the lists are being built
    bool m_listingPaused = false; // and the window handled its events meanwhile
    QPointer<QWidget> m_focusBeforeListing;
    bool m_closeRequested = false;
    // What the game-folder search put on the status bar; shown again once a later action went well.
    std::string m_folderStatus;
};

} // namespace skorn
