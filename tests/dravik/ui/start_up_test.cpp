// Program entry, window identity and position, the command line and the game folder at the first
// activation, and the one-time set-up going on past a failing step.

#include "window_fixture.h"
#include "window_position_checks.h"
#include "window_test_registry.h"

#include "dravik/ui/stat_grid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>

using namespace dravik_ui_tests;
using platform::RootKey;

namespace {

// Key of the program's own values: identity under the machine root, position under the user root.
constexpr char ProgramKey[] = "Software\\Quorvane\\Kestrum\\Dravik";

// frameGeometry includes the window frame, so this is the top-left that pos() reports for a window
// whose frame is centred on the screen's available area.
QPoint centredPosition(const QWidget &window)
{
    QRect frame = window.frameGeometry();
    frame.moveCenter(window.screen()->availableGeometry().center());
    return frame.topLeft();
}

} // namespace

class StartUpTest : public QObject
{
    Q_OBJECT
private slots:
    void firstStartWithEmptyStore();
    void storedPosition_data();
    void storedPosition();
    void storedPositionKeptOnScreen_data();
    void storedPositionKeptOnScreen();
    void positionStoredAsNumber();
    void closingStoresPosition();
    void commandLine_data();
    void commandLine();
    void missingFolderGivenWithP();
    void namesThatAreNotUtf8ShowAsEscapes();
    void noGameFolderAtAll();
    void storedFolderOfTheWrongType();
    void setUpGoesOnPastAFailingStep();
    void gridsShowTheirTables();
    void labelsShowTheirWholeText();
    void secondInstanceEndsAtOnce();
};

void StartUpTest::firstStartWithEmptyStore()
{
    WindowFixture f;
    writeFile(f.game.file("eqclient.ini"), ClientIniLogOff);
    f.writeLog("eqlog_Bob_tunare.txt");
    // The auto-log question comes; No, without ticking the box.
    QString question;
    // Takes whichever dialog comes so the check can name it; without a Button2 it rejects rather
    // than hang.
    whenModal<QDialog>([&](QDialog *dialog) {
        question = dialog->objectName() + "|" + dialog->windowTitle();
        if (auto *no = dialog->findChild<QPushButton *>(QStringLiteral("Button2")))
            no->click();
        else
            dialog->reject();
    });
    dravik::TfMain &w = f.start();
    QVERIFY(f.setUpFinished);
    // objectName, then title, joined by "|".
    QCOMPARE(question, QStringLiteral("fAuto|Auto Log?"));

    QCOMPARE(w.windowTitle(), QStringLiteral("Dravik 1.3"));
    QCOMPARE(w.size(), QSize(632, 453));
    // Start-up writes the program's identity under the machine root: name as default value,
    // version and build.
    QCOMPARE(f.stored(RootKey::LocalMachine, ProgramKey, ""), std::string("Dravik"));
    QCOMPARE(f.stored(RootKey::LocalMachine, ProgramKey, "Version"), std::string("1.3"));
    QCOMPARE(f.stored(RootKey::LocalMachine, ProgramKey, "Build"), std::string("1.3.1.2"));
    const std::string appPaths = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Dravik.exe";
    // The App Paths entry maps the executable name to the program file and its folder.
    QCOMPARE(f.stored(RootKey::LocalMachine, appPaths, ""), f.program.file("dravik"));
    QCOMPARE(f.stored(RootKey::LocalMachine, appPaths, "Path"), f.program.folder());
    QCOMPARE(w.ProgramFolder, f.program.folder());
    QCOMPARE(w.GameFolder, f.game.folder());
    QCOMPARE(w.LogsFolder, f.game.folder() + "logs/");

    // Defaults stored at a first start; read-only processing is on, so CompatibleFile is stored as
    // N/A.
    const std::pair<const char *, const char *> firstStart[] = {
        { "LogFile", "" },
        { "ReadOnly", "1" },
        { "CompatibleFile", "N/A" },
        { "AutoLog", "0" },
        { "CreateBackup", "1" },
        { "SaveChat", "1" },
        { "SaveTell", "1" },
        { "SaveSay", "1" },
        { "SaveGroupsay", "1" },
        { "SaveGuildsay", "1" },
        { "SaveShout", "0" },
        { "SaveOOC", "0" },
        { "SaveAuction", "0" },
        { "GenerateReport", "1" },
        { "ReportSkills", "1" },
        { "ReportZones", "1" },
        { "ReportFactions", "1" },
        { "ReportMobs", "1" },
        { "ReportLoot", "1" },
        { "ReportVendors", "1" },
        { "ReportCombat", "1" },
        { "ReportSpells", "1" },
        { "ReportMisc", "1" },
        { "ReportGuild", "1" },
        { "ParseFileType", ".txt" },
    };
    for (const auto &[value, expected] : firstStart)
        QVERIFY2(f.setting(value) == expected, value);

    // In order: the game folder in use, the logging-off warning and the read-only line.
    const std::vector<std::string> expected = {
        "Processing alternate EQ folder (" + f.game.folder() + ")",
        "WARNING: EQ's Auto Logging is OFF! To use Dravik, /LOG each EQ session or turn EQ's Auto Logging "
        "on.",
        "No changes will be written to log file.",
    };
    QCOMPARE(f.statusLines(), expected);
    QCOMPARE(w.status.WarningCount(), 1);
    QCOMPARE(w.status.ErrorCount(), 0);
    QCOMPARE(w.cLogs->currentText(), QStringLiteral("tunare_Bob"));
    QCOMPARE(w.LogName, std::string("eqlog_Bob_tunare.txt"));
    QCOMPARE(w.bProc->toolTip(), QStringLiteral("Process Log File for Bob on Tunare"));
    QVERIFY(w.bProc->isEnabled());
    QVERIFY(f.boxes.calls().empty());
}

void StartUpTest::storedPosition_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("top");
    QTest::addColumn<bool>("centred");
    // Only the first row keeps the stored place; a missing value, a negative or non-numeric Left,
    // and a Top of 0 each fall back to centring.
    QTest::newRow("both stored") << "120"
                                 << "40" << false;
    QTest::newRow("left missing") << QString() << "40" << true;
    QTest::newRow("left negative") << "-5"
                                   << "40" << true;
    QTest::newRow("left not a number") << "abc"
                                       << "40" << true;
    QTest::newRow("top missing") << "120" << QString() << true;
    QTest::newRow("top zero") << "120"
                              << "0" << true;
}

void StartUpTest::storedPosition()
{
    QFETCH(QString, left);
    QFETCH(QString, top);
    QFETCH(bool, centred);
    WindowFixture f;
    // A null QString marks a value left out of the store, as distinct from an empty one.
    if (!left.isNull())
        f.store(RootKey::CurrentUser, ProgramKey, "Left", left.toStdString());
    if (!top.isNull())
        f.store(RootKey::CurrentUser, ProgramKey, "Top", top.toStdString());
    dravik::TfMain &w = f.start();
    QCOMPARE(w.pos(), centred ? centredPosition(w) : QPoint(120, 40));
}

void StartUpTest::storedPositionKeptOnScreen_data()
{
    // The rows come from the shared position checks.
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
    testing_support::verifyKeptOnScreen(f.start());
}

void StartUpTest::positionStoredAsNumber()
{
    WindowFixture f;
    f.writeLog("eqlog_Bob_tunare.txt");
    {
        platform::Registry key(RootKey::CurrentUser);
        // Written as an integer through the registry class, while start-up reads Left as text.
        QVERIFY(key.openKey(ProgramKey, true));
        key.writeInteger("Left", 120);
    }
    dravik::TfMain &w = f.start();
    QVERIFY(f.setUpFinished);
    const auto errors = f.boxes.callsOf(FakeMessageBoxes::Kind::Error);
    // One error box naming the value, and set-up still reached the log list.
    QCOMPARE(errors.size(), std::size_t(1));
    QCOMPARE(errors.front().text, QStringLiteral("Invalid data type for 'Left'"));
    QCOMPARE(w.cLogs->currentText(), QStringLiteral("tunare_Bob"));
}

void StartUpTest::closingStoresPosition()
{
    WindowFixture f;
    dravik::TfMain &w = f.start();
    // Left -50 is stored as 1 and Top 30 as is, so a window off the left edge is saved back on
    // screen.
    w.move(-50, 30);
    // close() returns true because no run is going on.
    QVERIFY(w.close());
    QCOMPARE(f.stored(RootKey::CurrentUser, ProgramKey, "Left"), std::string("1"));
    QCOMPARE(f.stored(RootKey::CurrentUser, ProgramKey, "Top"), std::string("30"));
}

void StartUpTest::commandLine_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("firstLine");
    // Usage and an unknown flag each put their line first without counting as a warning or an
    // error.
    QTest::newRow("-?") << kst::CmdModeUsage << QString() << "Usage: Dravik [-t] | [-p PATH]";
    QTest::newRow("-x") << kst::CmdModeUnknown << "-x"
                        << "UNKNOWN PARAMETER: -x";
}

void StartUpTest::commandLine()
{
    QFETCH(int, mode);
    QFETCH(QString, argument);
    QFETCH(QString, firstLine);
    WindowFixture f;
    f.writeLog("eqlog_Bob_tunare.txt");
    // The stored path supplies the game folder in both rows.
    f.store(RootKey::LocalMachine, "Software\\Quorvane\\Kestrum", "EverQuestPath", f.game.path());
    // Set before start, since the command line is read at the first activation.
    kst::setCommandLineForTest(mode, argument.toStdString());
    dravik::TfMain &w = f.start();
    QVERIFY(!f.statusLines().empty());
    QCOMPARE(QString::fromStdString(f.statusLines().front()), firstLine);
    QCOMPARE(w.status.WarningCount(), 0);
    QCOMPARE(w.status.ErrorCount(), 0);
    QCOMPARE(w.GameFolder, f.game.folder());
}

// A folder given with "-p" and a settings store whose folder names hold bytes that are not UTF-8:
// the status list and the error box show those bytes as escapes, never as the replacement
// character, and a backslash in a name as an escape too.
void StartUpTest::namesThatAreNotUtf8ShowAsEscapes()
{
    WindowFixture f;
    f.writeLog("eqlog_Bob_tunare.txt");
    f.store(RootKey::LocalMachine, "Software\\Quorvane\\Kestrum", "EverQuestPath", f.game.path());
    // The name holds a literal backslash sequence and a byte that is not UTF-8; the expected line
    // below shows the backslash as a hex escape with the rest after it, and the byte as a hex
    // escape.
    const std::string missing = f.game.file("now\\x41here\xFF");
    kst::setCommandLineForTest(kst::CmdModeFolder, missing);
    // The machine file is copied so it loads, while the user file holds text that is not a store,
    // which raises the error boxes checked below.
    const std::string store = f.game.file("store\xE9");
    std::filesystem::create_directory(store);
    std::filesystem::copy_file(
        f.storeFolder.path() + "/HKEY_LOCAL_MACHINE.reg", store + "/HKEY_LOCAL_MACHINE.reg");
    writeFile(store + "/HKEY_CURRENT_USER.reg", "not a store\n");
    // Points the registry at that folder for the rest of the test.
    const testing_support::ScopedEnv storeEnv("KESTRUM_REGISTRY_DIR", store);
    f.start();
    QVERIFY(f.setUpFinished);
    QVERIFY(contains(f.statusLines(),
        "WARNING: Specified directory (" + f.game.file("now\\x5Cx41here\\xFF") + ") not found!"));
    const auto errors = f.boxes.callsOf(FakeMessageBoxes::Kind::Error);
    QVERIFY(!errors.empty());
    const QString shownStore = QString::fromStdString(f.game.file("store\\xE9") + "/HKEY_CURRENT_USER.reg");
    // Each error box shows the escaped store path and no replacement character.
    for (const auto &error : errors) {
        QVERIFY2(error.text.contains(shownStore), qPrintable(error.text));
        QVERIFY(!error.text.contains(QChar::ReplacementCharacter));
    }
}

void StartUpTest::missingFolderGivenWithP()
{
    WindowFixture f;
    f.writeLog("eqlog_Bob_tunare.txt");
    f.store(RootKey::LocalMachine, "Software\\Quorvane\\Kestrum", "EverQuestPath", f.game.path());
    const std::string missing = f.game.file("nowhere");
    kst::setCommandLineForTest(kst::CmdModeFolder, missing);
    dravik::TfMain &w = f.start();
    // The missing folder warns, then start-up falls back to the stored default path, in this
    // order.
    const std::vector<std::string> expected = {
        "WARNING: Specified directory (" + missing + ") not found!",
        "Using default EverQuest directory",
        "Processing alternate EQ folder (" + f.game.folder() + ")",
        "No changes will be written to log file.",
    };
    QCOMPARE(f.statusLines(), expected);
    QCOMPARE(w.status.WarningCount(), 1);
    QCOMPARE(w.GameFolder, f.game.folder());
    QCOMPARE(w.cLogs->currentText(), QStringLiteral("tunare_Bob"));
}

// "EverQuestPath" stored as a number: its error is shown once, and the search goes on to the game's
// registration as if nothing were stored.
void StartUpTest::storedFolderOfTheWrongType()
{
    WindowFixture f;
    f.writeLog("eqlog_Bob_tunare.txt");
    kst::setCommandLineForTest(kst::CmdModeNone, "");
    {
        platform::Registry key(RootKey::LocalMachine);
        QVERIFY(key.openKey("Software\\Quorvane\\Kestrum", true));
        key.writeInteger("EverQuestPath", 1);
    }
    // The game's App Paths entry is where the folder comes from once the stored value is rejected.
    f.store(RootKey::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Everquest.exe",
        "Path", f.game.path());
    dravik::TfMain &w = f.start();
    QVERIFY(f.setUpFinished);
    const auto errors = f.boxes.callsOf(FakeMessageBoxes::Kind::Error);
    QCOMPARE(errors.size(), std::size_t(1));
    QCOMPARE(errors.front().text, QStringLiteral("Invalid data type for 'EverQuestPath'"));
    QCOMPARE(w.GameFolder, f.game.folder());
    QCOMPARE(w.cLogs->currentText(), QStringLiteral("tunare_Bob"));
}

void StartUpTest::noGameFolderAtAll()
{
    WindowFixture f;
    // No -p and nothing stored, so no game folder is found.
    kst::setCommandLineForTest(kst::CmdModeNone, "");
    dravik::TfMain &w = f.start();
    QVERIFY(f.setUpFinished);
    // The status bar message starts with a space before the error text.
    QCOMPARE(w.gStatus->currentMessage(), QStringLiteral(" ERROR: EverQuest directory not found!"));
    QCOMPARE(w.GameFolder, std::string());
    // With an empty game folder the logs folder is just "/logs/".
    QCOMPARE(w.LogsFolder, std::string("/logs/"));
    const std::vector<std::string> lines = f.statusLines();
    QVERIFY(contains(lines, "ERROR: EverQuest directory not found!"));
    QVERIFY(contains(lines, "ERROR: No log files in EverQuest directory!"));
    QCOMPARE(w.cLogs->count(), 0);
    QVERIFY(!w.bProc->isEnabled());
    // At least the two errors above; more may follow.
    QVERIFY(w.status.ErrorCount() >= 2);
    // Without a game folder no client ini is looked for in the current folder.
    QVERIFY(contains(lines,
        "WARNING: Unable to access EQCLIENT.INI! To use Dravik, /LOG each EQ session or turn "
        "EQ's Auto Logging on."));
}

void StartUpTest::setUpGoesOnPastAFailingStep()
{
    WindowFixture f;
    f.writeLog("eqlog_Bob_tunare.txt");
    // The server names' version stored as a number: refreshing the names fails.
    {
        platform::Registry key(RootKey::LocalMachine);
        QVERIFY(key.openKey("Software\\Quorvane\\Kestrum\\Server Names", true));
        // The key's default value is written as an integer.
        key.writeInteger("", 1);
    }
    dravik::TfMain &w = f.start();
    QVERIFY(f.setUpFinished);
    const auto errors = f.boxes.callsOf(FakeMessageBoxes::Kind::Error);
    QVERIFY(!errors.empty());
    QCOMPARE(errors.front().title, QStringLiteral("Dravik"));
    QVERIFY(errors.front().text.contains(QStringLiteral("Invalid data type")));
    // The steps after the failing one ran: languages, the log list, the tables.
    QVERIFY(!w.languages.names().empty());
    QCOMPARE(w.cLogs->currentText(), QStringLiteral("tunare_Bob"));
    QCOMPARE(w.LogName, std::string("eqlog_Bob_tunare.txt"));
    // 184 is the first column's width from the program's ini, so the table step ran.
    QCOMPARE(w.gSkills->columnWidth(0), 184);
    // The first-activation flag is cleared even though a step failed.
    QVERIFY(!w.FirstActivate);

    // A later activation does not run the set-up again.
    const std::size_t lines = f.statusLines().size();
    f.boxes.clear();
    // Calling FormActivate directly acts as a later activation; it must add no status lines and no
    // boxes.
    w.FormActivate();
    QCOMPARE(f.statusLines().size(), lines);
    QVERIFY(f.boxes.calls().empty());
}

void StartUpTest::gridsShowTheirTables()
{
    // With the ini the skills grid has 4 columns at 184, 118, 118 and 118; without it, 3 at 272,
    // 77 and 188; the rest of the look holds either way.
    for (const bool withIni : { true, false }) {
        WindowFixture f;
        if (!withIni)
            std::filesystem::remove(f.program.file("Dravik.ini"));
        dravik::TfMain &w = f.start();
        dravik::StatGrid *skills = w.gSkills;
        QVERIFY(skills->verticalHeader()->isHidden());
        QCOMPARE(skills->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(skills->verticalHeader()->defaultSectionSize(), 18);
        QCOMPARE(skills->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(skills->width(), 560);
        QCOMPARE(skills->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Skill"));
        if (withIni) {
            QCOMPARE(skills->model()->columnCount(), 4);
            for (const auto &[column, width] : { std::pair { 0, 184 }, { 1, 118 }, { 2, 118 }, { 3, 118 } })
                QCOMPARE(skills->columnWidth(column), width);
            QCOMPARE(w.gFocus->columnWidth(0), 462);
            QCOMPARE(w.gGuild->columnWidth(4), 154);
            QCOMPARE(w.gAttempts->columnWidth(1), 178);
        } else {
            QCOMPARE(skills->model()->columnCount(), 3);
            for (const auto &[column, width] : { std::pair { 0, 272 }, { 1, 77 }, { 2, 188 } })
                QCOMPARE(skills->columnWidth(column), width);
            QCOMPARE(w.gFocus->columnWidth(0), 460);
        }
        // One header row and the one blank row of a reset table.
        QCOMPARE(w.gMobs->model()->rowCount(), 1);
    }
}

void StartUpTest::secondInstanceEndsAtOnce()
{
    WindowFixture f;
    // A runtime folder of its own gives both processes a lock location shared with no other run.
    TempFolder runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the processes run with no display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.path()));
    const QStringList arguments = { QStringLiteral("-p"), QString::fromStdString(f.game.path()) };

    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(QStringLiteral(DRAVIK_PROGRAM), arguments);
    QVERIFY(first.waitForStarted());
    // The program's identity is written once it holds the single-instance lock.
    QVERIFY(QTest::qWaitFor(
        [&] { return f.stored(RootKey::LocalMachine, ProgramKey, "Build") == "1.3.1.2"; }, 10000));

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(DRAVIK_PROGRAM), arguments);
    // The second process ends within 5 seconds with code 0 and prints nothing, while the first
    // keeps running.
    QVERIFY(second.waitForFinished(5000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(second.readAllStandardOutput().isEmpty());
    QCOMPARE(first.state(), QProcess::Running);

    // The first process is killed, as nothing else ends it here.
    first.kill();
    first.waitForFinished();
}

void StartUpTest::labelsShowTheirWholeText()
{
    // The desktop's sans-serif font here is a wide one; a label sized for a narrower font is cut.
    WindowFixture f;
    dravik::TfMain &w = f.start();
    for (const QLabel *label : w.findChildren<QLabel *>()) {
        // Labels with no text have nothing to cut.
        if (label->text().isEmpty())
            continue;
        const QString name = label->objectName();
        // sizeHint is the width the text needs; a narrower label cuts its text.
        QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(name));
        // Nothing beside it covers its text.
        const QRect text = label->geometry().adjusted(0, 0, label->sizeHint().width() - label->width(), 0);
        for (const QWidget *other :
            label->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // Only visible direct siblings that are not labels are compared against the text.
            if (other != label && !other->isHidden() && !qobject_cast<const QLabel *>(other))
                QVERIFY2(!other->geometry().intersects(text), qPrintable(name + " / " + other->objectName()));
        }
    }
}

static RegisterTest<StartUpTest> registration;

#include "start_up_test.moc"
