#pragma once

// fMain, Vantor's main window: the eight game switches, the auto-join channel list, the colour
// schemes and the chat colour view over the editor's core, which holds the working copy of the
// settings between loading and saving.

#include "vantor/core/editor.h"

#include "common/ui/form_activation.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QStatusBar;

namespace kst {
class TBrowseForFolderDialog;
}

namespace vantor {

class ChatLabel;
class Dialogs;
class TfChannels;
class TfSaveS;

// A tool tip that shows text as it stands, also where it looks like markup.
QString plainHint(const QString &hint);

class TfMain : public QWidget, private SchemeQuestions
{
    Q_OBJECT
public:
    static constexpr const char *ProgramKey = "SOFTWARE\\Quorvane\\Kestrum\\Vantor";
    static constexpr const char *SettingsKey = "SOFTWARE\\Quorvane\\Kestrum\\Vantor\\Settings";

    // programFile: the program's own file, whose folder holds "Vantor.ini"; empty for the running
    // program's file.
    explicit TfMain(const std::string &programFile = {}, QWidget *parent = nullptr);
    ~TfMain() override;

    // The dialogs in use (not owned); nullptr restores the real ones.
    void setDialogs(Dialogs *dialogs);

    bool FirstActivate = false;
    std::string ProgramFolder;
    std::string GameFolder;
    bool OverlayView = false;
    // The working copy and its operations.
    std::unique_ptr<Editor> editor;
    // The chat lines in display order, set once the first activation found "eqclient.ini".
    std::array<ChatLabel *, VisibleLines> Lines {};

    // Components.
    QGroupBox *GroupBox1;
    QCheckBox *xLog;
    QCheckBox *xRun;
    QCheckBox *xInspectMsg;
    QCheckBox *xInspect;
    QCheckBox *xAttack;
    QCheckBox *xLights;
    QCheckBox *xEffects;
    QCheckBox *xFilter;
    QLabel *Label15;
    QLineEdit *eAutoJoin;
    QPushButton *bEdit;
    QLabel *Label13;
    QComboBox *cScheme;
    QPushButton *bSaveS;
    QPushButton *bDeleteS;
    QLabel *Label12;
    QWidget *gPanel;
    QLabel *iBack;
    std::array<ChatLabel *, VisibleLines> chatLabels {}; // Label1 .. Label11
    QScrollBar *zScroll;
    QPushButton *bSave;
    QPushButton *bCancel;
    QPushButton *bReset;
    QPushButton *bExit;
    QStatusBar *gStatus;
    kst::TBrowseForFolderDialog *dPath;
    TfSaveS *fSaveS = nullptr;
    TfChannels *fChannels = nullptr;

    // Handlers.
    void FormCreate();
    void FormActivate();
    void bExitClick();
    void LoadSettings();
    // False when a write was refused (the error was shown).
    bool bSaveClick();
    void bCancelClick();
    void bResetClick();
    void xLogClick(int which);
    void eAutoJoinChange();
    void bEditClick();
    void cSchemeChange(int index);
    void bSaveSClick();
    void bDeleteSClick();
    void zScrollChange(int position);
    void Label1DblClick(int tag);
    void EditLineColour(int line);
    void ShowChatLines();

    // The switch check boxes in the order of Switch.
    std::array<QCheckBox *, SwitchCount> switchBoxes() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createComponents();
    void connectHandlers();
    void FormCloseQuery(bool &canClose);
    void FormClose();
    // Runs an editing operation; a refused write is shown. False when it failed.
    bool runEdit(const std::function<void()> &operation);
    // The application title, which error boxes and questions carry.
    static QString applicationTitle();
    void showError(const QString &text);
    // Shows the core's state: switches, channel text, scheme list, buttons, chat lines.
    void showState();
    void showButtons();
    void enableEditing(bool enabled);

    // SchemeQuestions
    bool askSchemeName(std::string &name) override;
    void schemeError(const std::string &text) override;
    bool confirmScheme(const std::string &text) override;

    Dialogs &dialogs();

    std::string m_programFile;
    QString m_caption = QStringLiteral("Vantor");
    Dialogs *m_dialogs = nullptr;
    std::unique_ptr<Dialogs> m_widgetDialogs;
    kst::FormActivation m_activation;
    // Set while the window copies the core's state into its controls, so that no handler runs.
    bool m_showing = false;
};

} // namespace vantor
