// Program entry, layout, identity and position, the game-folder search and its status texts, and
// closing with and without unsaved edits.

#include "window_fixture.h"
#include "window_position_checks.h"
#include "window_test_registry.h"

#include "caption_layout.h"

#include "vantor/ui/chat_label.h"
#include "vantor/ui/scene_picture.h"

#include "common/already_running.h"
#include "common/ui/folder_dialog.h"
#include "platform/ini_file.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>

#include <filesystem>

#include <sys/stat.h>

using namespace vantor_ui_tests;
using platform::RootKey;

namespace {

// Registry key for the program's own values. The tests read the unnamed value, Version and Build
// from it under LocalMachine, and the window's Left and Top under CurrentUser.
constexpr char ProgramKey[] = "Software\\Quorvane\\Kestrum\\Vantor";
// Parent key of the program's key. Its stored game-folder value is one place the folder search
// looks, and the tests check whether start-up writes that value.
constexpr char SuiteKey[] = "Software\\Quorvane\\Kestrum";

// Gives the position the window takes when no usable one is stored. The frame rectangle, which
// includes the title bar, is centred on the available area of the window's screen, and its
// top-left point is what pos() reports for a top-level window.
QPoint centredPosition(const QWidget &window)
{
    QRect frame = window.frameGeometry();
    frame.moveCenter(window.screen()->availableGeometry().center());
    return frame.topLeft();
}

} // namespace

// Each private slot is one Qt Test case. A slot with a _data partner runs once for each row the
// partner adds, and reads that row's columns with QFETCH.
class StartUpTest : public QObject
{
    Q_OBJECT
private slots:
    void firstStart();
    void layout();
    void captionsShowWhole_data();
    void captionsShowWhole();
    void longChannelListShownFromItsStart();
    void storedPosition_data();
    void storedPosition();
    void storedPositionKeptOnScreen_data();
    void storedPositionKeptOnScreen();
    void closingStoresPosition();
    void folderWarnings_data();
    void folderWarnings();
    void namesThatAreNotUtf8ShowAsEscapes();
    void noGameFolderAtAll();
    void folderWithoutTheGameProgram();
    void setUpRunsOncePastAFailingStep();
    void storedFolderOfTheWrongType_data();
    void storedFolderOfTheWrongType();
    void programFolderThatCannotBeWritten();
    void closeQuestion_data();
    void closeQuestion();
    void closeWithSaveThatFails();
    void secondInstanceEndsAtOnce();
    void backgroundPicture();
};

// A clean start needs no message box. It registers the program and its path, shows the fixture's
// settings, and leaves nothing to save.
void StartUpTest::firstStart()
{
    WindowFixture f;
    // This value is stored before start-up, and the check further down expects it to be gone
    // afterwards, so start-up removes it.
    f.store(RootKey::CurrentUser, "Software\\Quorvane\\Kestrum\\Vantor\\Settings", "View", "1");
    vantor::TfMain &w = f.start();
    QVERIFY(f.setUpFinished);
    QVERIFY(f.boxes.calls().empty());
    QCOMPARE(w.windowTitle(), QStringLiteral("Vantor 1.3"));
    // The window's client size, without the frame. The layout test checks every widget inside it
    // against this size.
    QCOMPARE(w.size(), QSize(632, 453));
    QCOMPARE(f.stored(RootKey::LocalMachine, ProgramKey, ""), std::string("Vantor"));
    QCOMPARE(f.stored(RootKey::LocalMachine, ProgramKey, "Version"), std::string("1.3"));
    QCOMPARE(f.stored(RootKey::LocalMachine, ProgramKey, "Build"), std::string("1.3.1.1"));
    const std::string appPaths = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Vantor.exe";
    // Both App Paths values come from the fixture's program folder, so they follow wherever the
    // test placed it.
    QCOMPARE(f.stored(RootKey::LocalMachine, appPaths, ""), f.program.file("vantor"));
    QCOMPARE(f.stored(RootKey::LocalMachine, appPaths, "Path"), f.program.folder());
    QCOMPARE(f.stored(RootKey::CurrentUser, "Software\\Quorvane\\Kestrum\\Vantor\\Settings", "View"),
        std::string("<missing>"));
    QCOMPARE(w.ProgramFolder, f.program.folder());
    QCOMPARE(w.GameFolder, f.game.folder());
    QVERIFY(w.OverlayView);
    // A valid "-p" folder: the status bar keeps its first text; the suite key is not written.
    QCOMPARE(w.gStatus->currentMessage(), QStringLiteral(" Ready"));
    QCOMPARE(w.gStatus->toolTip(), QString::fromStdString("EverQuest folder = " + f.game.folder()));
    QCOMPARE(f.stored(RootKey::LocalMachine, SuiteKey, "EverQuestPath"), std::string("<missing>"));

    // The loaded settings are shown, and nothing is waiting to be saved.
    QVERIFY(!w.xLog->isChecked());
    QVERIFY(w.xRun->isChecked());
    QVERIFY(!w.xAttack->isChecked());
    QVERIFY(w.xEffects->isChecked());
    QCOMPARE(w.eAutoJoin->text(), QStringLiteral("kelethin, rangers"));
    QCOMPARE(w.eAutoJoin->toolTip(), QStringLiteral("kelethin, rangers"));
    QCOMPARE(w.cScheme->count(), 3);
    QCOMPARE(w.cScheme->currentText(), QStringLiteral("Soft Tones"));
    QVERIFY(!w.bSave->isEnabled());
    QVERIFY(!w.bCancel->isEnabled());
    QVERIFY(w.bReset->isEnabled());
    QVERIFY(!w.bSaveS->isEnabled());
    QVERIFY(w.bDeleteS->isEnabled());
    QCOMPARE(w.zScroll->maximum(), 69);
    QCOMPARE(w.zScroll->value(), 0);
    // Lines and chatLabels hold the same label objects, so code may reach a chat line through
    // either.
    QCOMPARE(w.Lines[0], w.chatLabels[0]);
    QCOMPARE(w.chatLabels[0]->text(), QStringLiteral("Soandso says, 'Hail Watchman Dreeb'"));
    // The tooltip gives the chat type, counted from 1, and its description. At scroll 0, label 0
    // shows type 1.
    QCOMPARE(w.chatLabels[0]->toolTip(), QStringLiteral("1 - Say"));
    // Black over the picture is drawn white.
    QCOMPARE(w.chatLabels[0]->palette().color(QPalette::WindowText), QColor(Qt::white));
    QCOMPARE(w.chatLabels[1]->palette().color(QPalette::WindowText), QColor(255, 96, 255));
    QVERIFY(w.iBack->isVisible());
    QVERIFY(f.client() == fixture("eqclient.ini"));
    QVERIFY(f.vantorIni() == fixture("Vantor.ini"));
}

// Each widget's geometry is compared with the form as drawn, allowing only the growth that fitting
// captions to the font needs. Then its caption and tooltip are checked, then the buddies, the page
// step and the chat-line tags.
void StartUpTest::layout()
{
    WindowFixture f;
    vantor::TfMain &w = f.start();
    // Fixed: as drawn. Grows: at least as wide as drawn, further right at most (captions fitted to the
    // font at hand). GivesWay: its right edge as drawn, its left one further right at most.
    enum Fit { Fixed, Grows, GivesWay };
    // One row per widget: its drawn rectangle, the expected caption and tooltip, and how far its
    // geometry may move. A null caption skips the text checks for that row.
    const struct
    {
        QWidget *widget;
        QRect place;
        const char *caption;
        const char *hint;
        // Rows that give only four values take Fixed, so they must match the drawn rectangle
        // exactly.
        Fit fit = Fixed;
    } places[] = {
        { w.GroupBox1, QRect(8, 4, 309, 125), " &Game Settings ", "", Grows },
        { w.xLog, QRect(11, 20, 150, 17), "&Logging Enabled",
            "Checking this option will turn /log on in every EQ session", Grows },
        { w.xRun, QRect(11, 40, 150, 17), "R&un Mode Enabled",
            "Checking this option will cause your characters to \"run\" by default", Grows },
        { w.xInspectMsg, QRect(11, 60, 150, 17), "Show Inspect &Messages",
            "Checking this option will display a message when others inspect your character", Grows },
        { w.xInspect, QRect(11, 80, 109, 17), "&Inspect Others",
            "Checking this option will allow you to inspect others by right-clicking", Grows },
        { w.xAttack, QRect(11, 100, 109, 17), "A&ttack on Assist",
            "Checking this option will cause your character to AutoAttack whenever you /assist", Grows },
        { w.xLights, QRect(159, 20, 140, 17), "Show D&ynamic Lights",
            "Un-checking this option will turn off dynamic lights, which may reduce lag", Grows },
        { w.xEffects, QRect(159, 40, 140, 17), "Show S&pell Effects",
            "Un-checking this option will turn off the display of spell particle effects, which may reduce "
            "lag",
            Grows },
        { w.xFilter, QRect(159, 60, 140, 17), "Server &Filter Enabled",
            "Checking this option will enable the server-side chat filter, which may reduce lag", Grows },
        { w.Label15, QRect(324, 24, 105, 13), "Auto &Join Channel(s):",
            "Channel(s) that will be automatically joined when entering EQ", Grows },
        { w.eAutoJoin, QRect(436, 20, 133, 21), nullptr, nullptr, GivesWay },
        { w.bEdit, QRect(572, 20, 38, 20), "&Edit...", "Edit Auto Join Channel(s)" },
        { w.cScheme, QRect(465, 68, 145, 21), nullptr, nullptr, GivesWay },
        { w.bSaveS, QRect(486, 93, 60, 20), "Save &As...", "Save Colour Scheme" },
        { w.bDeleteS, QRect(550, 93, 60, 20), "&Delete", "Delete Colour Scheme" },
        { w.Label12, QRect(11, 136, 253, 13), "Colour settings: (double-click chat lines to change)", "",
            Grows },
        { w.gPanel, QRect(8, 152, 616, 241), nullptr, nullptr },
        { w.iBack, QRect(1, 1, 601, 239), nullptr, nullptr },
        { w.zScroll, QRect(602, 1, 13, 239), nullptr, nullptr },
        { w.chatLabels[10], QRect(12, 212, 580, 16), nullptr, nullptr },
        { w.bSave, QRect(9, 404, 75, 25), "&Save", "Save changes to eqclient.ini file" },
        { w.bCancel, QRect(99, 404, 75, 25), "Cancel", "Cancel changes" },
        { w.bReset, QRect(271, 404, 75, 25), "&Reset", "Reset all settings to defaults" },
        { w.bExit, QRect(549, 404, 75, 25), "E&xit", "Exit programme" },
    };
    for (const auto &p : places) {
        const QRect place = p.widget->geometry();
        // The object name goes into each failure message, so a failing row names its widget.
        const QByteArray name = p.widget->objectName().toLocal8Bit();
        switch (p.fit) {
        case Fixed:
            QVERIFY2(place == p.place, name.constData());
            break;
        case Grows:
            // Grows keeps the row and height. The left edge and width may only increase: xLog
            // drawn at x 11, width 150, passes at width 170 but fails at 140.
            QVERIFY2(place.top() == p.place.top() && place.height() == p.place.height(), name.constData());
            QVERIFY2(place.left() >= p.place.left() && place.width() >= p.place.width(), name.constData());
            break;
        case GivesWay:
            QVERIFY2(place.top() == p.place.top() && place.height() == p.place.height(), name.constData());
            // eAutoJoin is drawn from 436 to 568, since QRect's right() is left + width - 1 = 436
            // + 133 - 1. It may start at 460 but must still end at 568.
            QVERIFY2(place.right() == p.place.right() && place.left() >= p.place.left(), name.constData());
            break;
        }
        // Rows without a caption are checked for place only. Their tooltip is not compared.
        if (!p.caption)
            continue;
        QString caption;
        // Captions of checkboxes and push buttons come from QAbstractButton::text(), those of
        // labels from text(), and the group box's from its title.
        if (auto *button = qobject_cast<QAbstractButton *>(p.widget))
            caption = button->text();
        else if (auto *label = qobject_cast<QLabel *>(p.widget))
            caption = label->text();
        else if (auto *group = qobject_cast<QGroupBox *>(p.widget))
            caption = group->title();
        // Captions are compared with their ampersands, so the mnemonic letter of each control is
        // checked too.
        QCOMPARE(caption, QString::fromLatin1(p.caption));
        // An empty hint means the widget must carry no tooltip at all, as GroupBox1 and Label12
        // do.
        QCOMPARE(p.widget->toolTip(), QString::fromLatin1(p.hint));
    }
    QCOMPARE(w.Label13->pos(), QPoint(383, 72));
    QCOMPARE(w.Label13->text(), QStringLiteral("Colo&ur Scheme:"));
    // Each label's mnemonic moves focus to its buddy: Label13's to the scheme list, Label15's to
    // the channel edit.
    QCOMPARE(w.Label13->buddy(), w.cScheme);
    QCOMPARE(w.Label15->buddy(), w.eAutoJoin);
    QVERIFY(w.eAutoJoin->isReadOnly());
    QVERIFY(!w.cScheme->isEditable());
    // Eleven lines show at once, so PageUp moves by eleven: from 69 it reaches 58, as the
    // scrolling test expects.
    QCOMPARE(w.zScroll->pageStep(), 11);
    QCOMPARE(w.gStatus->height(), 19);
    QVERIFY(!w.gStatus->isSizeGripEnabled());
    // The Tag property holds each label's place on screen, 0 to 10, not the chat type it shows,
    // which depends on the scroll value.
    for (int k = 0; k < 11; ++k)
        QCOMPARE(w.chatLabels[std::size_t(k)]->property("Tag").toInt(), k);
}

void StartUpTest::captionsShowWhole_data()
{
    QTest::addColumn<bool>("bold");
    QTest::newRow("the desktop's font") << false;
    QTest::newRow("a wider font") << true;
}

// The desktop's sans-serif font here is a wide one, and a bold one is wider still: every caption of
// the switches, of the labels and of the scheme dialog still shows whole and touches nothing.
void StartUpTest::captionsShowWhole()
{
    QFETCH(bool, bold);
    const QFont desktop = QApplication::font();
    QFont font = desktop;
    font.setBold(bold);
    // The application font is set only while the window is built and is restored at once. Only
    // this window is laid out with it, and later tests get the desktop font back.
    QApplication::setFont(font);
    WindowFixture f;
    vantor::TfMain &w = f.start();
    QApplication::setFont(desktop);
    // A bold xInspectMsg shows that the chosen font reached the widgets themselves.
    QCOMPARE(w.xInspectMsg->font().bold(), bold);
    QList<const QWidget *> captions { w.Label15, w.Label13, w.Label12, w.fSaveS->Label13 };
    for (const QCheckBox *box : w.switchBoxes())
        captions << box;
    // captionProblems returns one text for each caption that does not fit. An empty list passes;
    // otherwise the texts joined by commas become the failure message.
    const QStringList problems = testing_support::captionProblems(captions);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral(", "))));
    // The edits that gave way keep room for their text.
    QVERIFY(w.eAutoJoin->width() >= 60);
    QVERIFY(w.fSaveS->eScheme->width() >= 100);
    // The width stays 632 with either font: widgets fit by moving inside the window, never by
    // widening it.
    QCOMPARE(w.width(), 632);
}

// The channel list is longer than the edit can show. The cursor stays at 0 after the load, after
// the channel dialog adds a name, and after Cancel, so the list's start stays in view.
void StartUpTest::longChannelListShownFromItsStart()
{
    WindowFixture f;
    const std::string channels = "kelethin, rangers, firiona, druids, paineel, traders, raidforce, nightly";
    platform::IniFile(f.game.file("eqclient.ini")).writeString("Defaults", "ChannelAutoJoin", channels);
    vantor::TfMain &w = f.start();
    QCOMPARE(w.eAutoJoin->text(), QString::fromStdString(channels));
    QCOMPARE(w.eAutoJoin->cursorPosition(), 0);
    // The fake dialog presses Add, types a name and returns true as OK would. The window then
    // appends the name after a comma and a space.
    f.dialogs.channels = [](vantor::TfChannels &dialog) {
        dialog.bAdd->click();
        QTest::keyClicks(dialog.eChannel, QStringLiteral("zeal"));
        return true;
    };
    w.bEdit->click();
    QCOMPARE(w.eAutoJoin->text(), QString::fromStdString(channels + ", zeal"));
    QCOMPARE(w.eAutoJoin->cursorPosition(), 0);
    // Cancel reloads the file, so the added channel is gone and the stored list is shown again.
    w.bCancel->click();
    QCOMPARE(w.eAutoJoin->text(), QString::fromStdString(channels));
    QCOMPARE(w.eAutoJoin->cursorPosition(), 0);
}

// Left and Top must both be stored, be numbers and be above zero. Each row but the first breaks
// one of these and expects the window centred. A null QString marks a value not stored at all.
void StartUpTest::storedPosition_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("top");
    QTest::addColumn<bool>("centred");
    QTest::newRow("both stored") << "120"
                                 << "40" << false;
    QTest::newRow("left missing") << QString() << "40" << true;
    QTest::newRow("left negative") << "-5"
                                   << "40" << true;
    QTest::newRow("left not a number") << "abc"
                                       << "40" << true;
    QTest::newRow("top missing") << "300" << QString() << true;
    QTest::newRow("top zero") << "300"
                              << "0" << true;
}

void StartUpTest::storedPosition()
{
    QFETCH(QString, left);
    QFETCH(QString, top);
    QFETCH(bool, centred);
    WindowFixture f;
    // A null string skips storing the value, which is not the same as storing an empty one.
    if (!left.isNull())
        f.store(RootKey::CurrentUser, ProgramKey, "Left", left.toStdString());
    if (!top.isNull())
        f.store(RootKey::CurrentUser, ProgramKey, "Top", top.toStdString());
    vantor::TfMain &w = f.start();
    // 120,40 is the frame's top-left, which pos() reports, so the stored values place the frame
    // and not the client area.
    QCOMPARE(w.pos(), centred ? centredPosition(w) : QPoint(120, 40));
}

void StartUpTest::storedPositionKeptOnScreen_data()
{
    testing_support::addOffScreenPositionRows();
}

// A position stored on a larger screen, or at a smaller scale: the whole window, frame included,
// is moved onto the screen as little as needed, so that its buttons stay in reach.
void StartUpTest::storedPositionKeptOnScreen()
{
    QFETCH(QString, left);
    QFETCH(QString, top);
    WindowFixture f;
    f.store(RootKey::CurrentUser, ProgramKey, "Left", left.toStdString());
    f.store(RootKey::CurrentUser, ProgramKey, "Top", top.toStdString());
    // verifyKeptOnScreen does the checks for each off-screen row that addOffScreenPositionRows
    // supplies.
    testing_support::verifyKeptOnScreen(f.start());
}

void StartUpTest::closingStoresPosition()
{
    WindowFixture f;
    vantor::TfMain &w = f.start();
    // The window is moved partly off the left edge, but Left is stored as 1, not -5. A stored -5
    // would make the next start centre the window, as the storedPosition rows show, while Top
    // keeps 30.
    w.move(-5, 30);
    w.bExit->click();
    QVERIFY(!w.isVisible());
    QCOMPARE(f.stored(RootKey::CurrentUser, ProgramKey, "Left"), std::string("1"));
    QCOMPARE(f.stored(RootKey::CurrentUser, ProgramKey, "Top"), std::string("30"));
    // Closing with nothing edited asks no question and shows no box.
    QVERIFY(f.boxes.calls().empty());
}

// A folder given with "-p" and a settings store whose folder names hold bytes that are not UTF-8:
// the status bar and the error box show those bytes as escapes, never as the replacement
// character, and a backslash in a name as an escape too.
void StartUpTest::namesThatAreNotUtf8ShowAsEscapes()
{
    WindowFixture f;
    // A stored folder that exists, so the search has a folder to fall back to once the -p folder
    // is found missing.
    f.store(RootKey::LocalMachine, SuiteKey, "EverQuestPath", f.game.path());
    // The name holds a literal backslash before x41 and a raw byte. The backslash is escaped too,
    // so the shown name cannot be taken for an escaped byte.
    const std::string missing = f.game.file("now\\x41here\xFF");
    kst::setCommandLineForTest(kst::CmdModeFolder, missing);
    const std::string store = f.game.file("store\xE9");
    std::filesystem::create_directory(store);
    // The machine hive is copied, so its values still read. The user hive is replaced with text
    // that cannot be parsed, which makes start-up show errors naming that file.
    std::filesystem::copy_file(
        f.storeFolder.path() + "/HKEY_LOCAL_MACHINE.reg", store + "/HKEY_LOCAL_MACHINE.reg");
    writeFile(store + "/HKEY_CURRENT_USER.reg", "not a store\n");
    // Points the settings store at the new folder for the rest of the test.
    const testing_support::ScopedEnv storeEnv("KESTRUM_REGISTRY_DIR", store);
    vantor::TfMain &w = f.start();
    QVERIFY(f.setUpFinished);
    QCOMPARE(w.gStatus->currentMessage(),
        QString::fromStdString(
            " WARNING: Specified directory (" + f.game.file("now\\x5Cx41here\\xFF") + ") not found!"));
    const auto errors = f.boxes.callsOf(FakeMessageBoxes::Kind::Error);
    QVERIFY(!errors.empty());
    const QString shownStore = QString::fromStdString(f.game.file("store\\xE9") + "/HKEY_CURRENT_USER.reg");
    // Every error must name the store file with its escape, and none may contain U+FFFD, the
    // character a lossy UTF-8 conversion inserts.
    for (const auto &error : errors) {
        QVERIFY2(error.text.contains(shownStore), qPrintable(error.text));
        QVERIFY(!error.text.contains(QChar::ReplacementCharacter));
    }
}

// Command-line modes that give a folder that is missing or give none. Each row ends on the stored
// folder.
void StartUpTest::folderWarnings_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("argumentMissing");
    QTest::addColumn<QString>("status");
    QTest::newRow("-p missing") << kst::CmdModeFolder << true << "";
    QTest::newRow("-t without a test folder")
        << kst::CmdModeTestInstall << false << " WARNING: EverQuest Test directory not found!";
    QTest::newRow("-?") << kst::CmdModeUsage << false << " Ready";
    QTest::newRow("unknown") << kst::CmdModeUnknown << false << " Ready";
}

void StartUpTest::folderWarnings()
{
    QFETCH(int, mode);
    QFETCH(bool, argumentMissing);
    QFETCH(QString, status);
    WindowFixture f;
    f.store(RootKey::LocalMachine, SuiteKey, "EverQuestPath", f.game.path());
    const std::string missing = f.game.file("nowhere");
    // Only the -p row gets the missing folder as its argument; the other modes get -x.
    kst::setCommandLineForTest(mode, argumentMissing ? missing : std::string("-x"));
    // The -p row's expected text holds the fixture's path, which is known only here, so it is
    // built here and not in the data row.
    if (argumentMissing)
        status = QString::fromStdString(" WARNING: Specified directory (" + missing + ") not found!");
    vantor::TfMain &w = f.start();
    QCOMPARE(w.gStatus->currentMessage(), status);
    // Every mode loads the stored folder's settings and shows no box; only the status text
    // differs.
    QCOMPARE(w.GameFolder, f.game.folder());
    QVERIFY(w.editor->loaded());
    QVERIFY(f.boxes.calls().empty());
}

// Nothing found and the dialog cancelled: the error, the box, and the window closes without having
// read or written any "eqclient.ini", also not one in the current folder.
void StartUpTest::noGameFolderAtAll()
{
    WindowFixture f;
    kst::setCommandLineForTest(kst::CmdModeNone, "");
    const std::filesystem::path current = std::filesystem::current_path();
    // The game folder, which holds an eqclient.ini, becomes the current folder, to show the load
    // does not fall back to it. It is restored right after start-up, before any check can return
    // early.
    std::filesystem::current_path(f.game.path());
    vantor::TfMain &w = f.start();
    std::filesystem::current_path(current);
    QVERIFY(f.setUpFinished);
    QCOMPARE(w.gStatus->currentMessage(), QStringLiteral(" ERROR: EverQuest directory not found!"));
    QCOMPARE(w.GameFolder, std::string());
    const auto errors = f.boxes.callsOf(FakeMessageBoxes::Kind::Error);
    QCOMPARE(errors.size(), std::size_t(1));
    QCOMPARE(errors.front().title, QStringLiteral("Error"));
    QCOMPARE(errors.front().text, QStringLiteral("Unable to access eqclient.ini!"));
    // The window closes and its editing controls stay off.
    QVERIFY(!w.isVisible());
    QVERIFY(!w.editor->loaded());
    QVERIFY(!w.xLog->isEnabled());
    QVERIFY(!w.bReset->isEnabled());
    QVERIFY(!w.bEdit->isEnabled());
    QVERIFY(f.client() == fixture("eqclient.ini"));
    // Closing after the failed load asks no save question.
    QVERIFY(f.boxes.callsOf(FakeMessageBoxes::Kind::ConfirmWithCancel).empty());
}

// The stored folder lacks the game's program file. The status bar reports the folder as not valid,
// yet the window opens and loads that folder's settings.
void StartUpTest::folderWithoutTheGameProgram()
{
    WindowFixture f;
    std::filesystem::remove(f.game.file("EverQuest.exe"));
    f.store(RootKey::LocalMachine, SuiteKey, "EverQuestPath", f.game.path());
    kst::setCommandLineForTest(kst::CmdModeNone, "");
    vantor::TfMain &w = f.start();
    QCOMPARE(w.gStatus->currentMessage(), QStringLiteral(" ERROR: EverQuest directory is not valid!"));
    QVERIFY(w.isVisible());
    QVERIFY(w.editor->loaded());
    QCOMPARE(w.eAutoJoin->text(), QStringLiteral("kelethin, rangers"));
}

// The user's hive cannot be parsed: reading the window position and opening the Settings key fail,
// each failure is shown, and the rest of the set-up still runs, once.
void StartUpTest::setUpRunsOncePastAFailingStep()
{
    WindowFixture f;
    // A user hive with an unclosed section and an unclosed string, so it cannot be parsed.
    writeFile(f.storeFolder.path() + "/HKEY_CURRENT_USER.reg", "[Software\\Quorvane\n\"Left\"=\"unclosed\n");
    vantor::TfMain &w = f.start();
    QVERIFY(f.setUpFinished);
    const auto errors = f.boxes.callsOf(FakeMessageBoxes::Kind::Error);
    // There are two errors, for reading the position and for opening Settings, and both have the
    // same text because both fail on the same file.
    QCOMPARE(errors.size(), std::size_t(2));
    QCOMPARE(errors[1].text, errors[0].text);
    QCOMPARE(w.windowTitle(), QStringLiteral("Vantor 1.3"));
    // OverlayView, set in firstStart, stays off when the Settings key cannot be opened.
    QVERIFY(!w.OverlayView);
    QVERIFY(w.editor->loaded());
    QVERIFY(w.isVisible());
    // FirstActivate is already cleared, so calling FormActivate again repeats no set-up step: the
    // title and the error count stay as they were.
    QVERIFY(!w.FirstActivate);
    w.FormActivate();
    QCOMPARE(w.windowTitle(), QStringLiteral("Vantor 1.3"));
    QCOMPARE(f.boxes.callsOf(FakeMessageBoxes::Kind::Error).size(), std::size_t(2));
}

void StartUpTest::storedFolderOfTheWrongType_data()
{
    QTest::addColumn<bool>("registered");
    QTest::newRow("the game's registration") << true;
    QTest::newRow("the folder dialog") << false;
}

// "EverQuestPath" stored as a number: its error is shown once, and the search goes on as if nothing
// were stored; a folder chosen in the dialog takes the number's place.
void StartUpTest::storedFolderOfTheWrongType()
{
    QFETCH(bool, registered);
    WindowFixture f;
    kst::setCommandLineForTest(kst::CmdModeNone, "");
    {
        // A number is written where a folder name is expected. The Registry object is scoped so
        // that it is gone before start-up reads the key.
        platform::Registry key(RootKey::LocalMachine);
        QVERIFY(key.openKey(SuiteKey, true));
        key.writeInteger("EverQuestPath", 1);
    }
    const std::string appPaths = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Everquest.exe";
    // With the game's App Paths entry present the search finds the folder there and never asks;
    // without it the folder chooser is called once.
    if (registered)
        f.store(RootKey::LocalMachine, appPaths, "Path", f.game.path());
    int asked = 0;
    // Replaces the folder dialog with a function that counts its calls and answers with the game
    // folder.
    kst::TBrowseForFolderDialog::setChooser([&](QWidget *, const QString &, QFileDialog::Options) {
        ++asked;
        return QString::fromStdString(f.game.path());
    });
    vantor::TfMain &w = f.start();
    // Resets the chooser to one that answers with an empty string, the cancelled answer, so later
    // tests are not handed this folder.
    kst::TBrowseForFolderDialog::setChooser(
        [](QWidget *, const QString &, QFileDialog::Options) { return QString(); });
    QVERIFY(f.setUpFinished);
    const auto errors = f.boxes.callsOf(FakeMessageBoxes::Kind::Error);
    QCOMPARE(errors.size(), std::size_t(1));
    QCOMPARE(errors[0].text, QStringLiteral("Invalid data type for 'EverQuestPath'"));
    QCOMPARE(asked, registered ? 0 : 1);
    QCOMPARE(w.GameFolder, f.game.folder());
    QCOMPARE(w.gStatus->currentMessage(), QStringLiteral(" Ready"));
    QVERIFY(w.isVisible());
    QVERIFY(w.editor->loaded());
    QCOMPARE(w.eAutoJoin->text(), QStringLiteral("kelethin, rangers"));
    platform::Registry key(RootKey::LocalMachine);
    QVERIFY(key.openKey(SuiteKey, false));
    // A folder picked in the dialog is written back as a string over the number. When the folder
    // came from the registration, the number is left as it was.
    QCOMPARE(key.valueType("EverQuestPath"),
        std::optional(registered ? platform::ValueType::DWord : platform::ValueType::String));
    if (!registered)
        QCOMPARE(key.readString("EverQuestPath"), f.game.path());
}

// The program's own file cannot be written (here a folder stands in its place): the editor works on
// the game's file, and every failed write of the program's file is shown when it happens (the first
// load's, Cancel's reload and Save's). Save's message says that the game's settings were saved, and
// closing then asks nothing: they are saved.
void StartUpTest::programFolderThatCannotBeWritten()
{
    WindowFixture f;
    std::filesystem::remove(f.program.file("Vantor.ini"));
    // A folder in place of the file makes every write of it fail.
    std::filesystem::create_directory(f.program.file("Vantor.ini"));
    const QString refused = QString::fromStdString("Unable to write to " + f.program.file("Vantor.ini"));
    vantor::TfMain &w = f.start();
    // The first load already tries to write the program's file and fails once.
    QCOMPARE(f.boxes.callsOf(FakeMessageBoxes::Kind::Error).size(), std::size_t(1));
    QVERIFY(w.editor->loaded());
    QCOMPARE(w.zScroll->maximum(), 69);
    QCOMPARE(w.chatLabels[0]->text(), QStringLiteral("-unused-"));
    w.xLog->click();
    w.bCancel->click();
    // Cancel's reload tries the write again and fails a second time.
    QCOMPARE(f.boxes.callsOf(FakeMessageBoxes::Kind::Error).size(), std::size_t(2));
    w.xLog->click();
    w.bSave->click();
    const auto errors = f.boxes.callsOf(FakeMessageBoxes::Kind::Error);
    QCOMPARE(errors.size(), std::size_t(3));
    QCOMPARE(errors[0].text, refused);
    QCOMPARE(errors[1].text, refused);
    QCOMPARE(errors[2].text,
        refused
            + QString::fromStdString("\n\nThe EverQuest settings were saved in " + f.game.file("eqclient.ini")
                + "; only the colour scheme's name and the chat line texts were not."));
    // Save ends disabled after this partial save, and the game's file holds the edit.
    QVERIFY(!w.bSave->isEnabled());
    QCOMPARE(platform::IniFile(f.game.file("eqclient.ini")).readString("Defaults", "Log", ""),
        std::string("TRUE"));
    w.bExit->click();
    QVERIFY(!w.isVisible());
    QVERIFY(f.boxes.callsOf(FakeMessageBoxes::Kind::ConfirmWithCancel).empty());
    // Closing asks nothing and adds no error.
    QCOMPARE(f.boxes.callsOf(FakeMessageBoxes::Kind::Error).size(), std::size_t(3));
}

// Cancel keeps the window open and writes nothing; No closes without saving; Yes saves, then
// closes. The answer travels as an int, so the data table needs no registered type.
void StartUpTest::closeQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("cancel") << int(platform::Answer::Cancel) << false << false;
    QTest::newRow("no") << int(platform::Answer::No) << true << false;
    QTest::newRow("yes") << int(platform::Answer::Yes) << true << true;
}

void StartUpTest::closeQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    WindowFixture f;
    vantor::TfMain &w = f.start();
    w.xLog->click();
    QVERIFY(w.bSave->isEnabled());
    // The queued answer is given to the next three-way question.
    f.boxes.queueThreeWayAnswers({ platform::Answer(answer) });
    w.close();
    const auto asked = f.boxes.callsOf(FakeMessageBoxes::Kind::ConfirmWithCancel);
    QCOMPARE(asked.size(), std::size_t(1));
    QCOMPARE(asked.front().text,
        QStringLiteral("You have made modified your EQ Settings. Do you want to save changes?"));
    QCOMPARE(!w.isVisible(), closed);
    QCOMPARE(f.client() != fixture("eqclient.ini"), saved);
    // The switch stays checked whatever the answer, and the position is stored only when the
    // window really closes.
    QCOMPARE(w.xLog->isChecked(), true);
    QCOMPARE(f.stored(RootKey::CurrentUser, ProgramKey, "Left") != "<missing>", closed);
}

void StartUpTest::closeWithSaveThatFails()
{
    WindowFixture f;
    vantor::TfMain &w = f.start();
    w.xLog->click();
    // The game's file has become a folder: it cannot be replaced.
    std::filesystem::remove(f.game.file("eqclient.ini"));
    // The game's file is replaced by a folder of the same name, so the save that the close
    // question triggers cannot write it.
    std::filesystem::create_directory(f.game.file("eqclient.ini"));
    f.boxes.queueThreeWayAnswers({ platform::Answer::Yes });
    w.close();
    // A save that fails while closing keeps the window open with its edit still pending. The
    // program's file is not written, because the game's file comes first.
    QVERIFY(w.isVisible());
    QVERIFY(w.bSave->isEnabled());
    const auto errors = f.boxes.callsOf(FakeMessageBoxes::Kind::Error);
    QCOMPARE(errors.size(), std::size_t(1));
    QCOMPARE(
        errors.front().text, QString::fromStdString("Unable to write to " + f.game.file("eqclient.ini")));
    QCOMPARE(f.vantorIni(), fixture("Vantor.ini"));
    // The folder is removed and No is queued, so the last close ends without saving.
    std::filesystem::remove(f.game.file("eqclient.ini"));
    f.boxes.queueThreeWayAnswers({ platform::Answer::No });
    w.close();
}

void StartUpTest::secondInstanceEndsAtOnce()
{
    // A settings store of the test's own, so the store-file check at the end looks only at this
    // run.
    testing_support::ScopedStore store;
    // A lock folder of the test's own: a copy of the program open on this desktop, or another test
    // run, holds the lock in its own folder and cannot answer for this process.
    const TempFolder runtime;
    const testing_support::ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime.path());
    // This process holds the program's lock now, as a running copy would.
    QVERIFY(!kst::AlreadyRunning(kst::VantorMutexName));
    QProcess second;
    second.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    // The built program is started while the lock is held. It must end by itself within ten
    // seconds, normally and with exit code 0.
    second.start(QStringLiteral(VANTOR_PROGRAM), {});
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // The second copy ends before writing any settings: no machine hive appears in the store.
    QVERIFY(!std::filesystem::exists(store.path() + "/HKEY_LOCAL_MACHINE.reg"));
}

// Our own drawing: the same every time, of its size, and in mid tones behind both the white and the
// darker default lines.
void StartUpTest::backgroundPicture()
{
    const QImage picture = vantor::DrawOutdoorScene();
    // 601 by 239 is iBack's rectangle in the layout test.
    QCOMPARE(picture.size(), QSize(601, 239));
    // Two drawings compare equal, so nothing in the picture varies between calls.
    QCOMPARE(picture, vantor::DrawOutdoorScene());
    double sum = 0;
    int darkest = 255;
    int lightest = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const int grey = qGray(picture.pixel(x, y));
            sum += grey;
            darkest = std::min(darkest, grey);
            lightest = std::max(lightest, grey);
        }
    // The mean grey over all 601 × 239 = 143,639 pixels must lie between 90 and 160, and every
    // pixel between 31 and 219. This keeps both white and darker chat lines readable over it.
    const double mean = sum / (picture.width() * picture.height());
    QVERIFY2(mean > 90 && mean < 160, qPrintable(QString::number(mean)));
    QVERIFY2(darkest > 30 && lightest < 220, qPrintable(QStringLiteral("%1 %2").arg(darkest).arg(lightest)));
    // Sky above, ground below.
    QVERIFY(qBlue(picture.pixel(300, 5)) > qGreen(picture.pixel(300, 5)));
    QVERIFY(qGreen(picture.pixel(590, 230)) > qBlue(picture.pixel(590, 230)));
}

// This object is constructed before main runs and hands StartUpTest to RegisterTest, as the
// editing tests do for EditingTest.
static RegisterTest<StartUpTest> registerStartUpTest;

#include "start_up_test.moc"
