// Program entry, window identity and position, the game folder at the first activation with its
// status-bar and error-box texts, and the sample game folder.

#include "window_fixture.h"
#include "window_position_checks.h"
#include "window_test_registry.h"

#include <QProcess>
#include <QPushButton>
#include <QScreen>

using namespace skorn_ui_tests;
using platform::RootKey;

namespace {

// Where the window's frame would stand if it were centred on the available area of its own screen.
// The result is compared with pos(), the frame's top-left.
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
    void firstStartListsTheFirstCharacter();
    void storedPosition_data();
    void storedPosition();
    void storedPositionKeptOnScreen_data();
    void storedPositionKeptOnScreen();
    void closingStoresPosition();
    void storeFailuresAreShownAndTheSetUpGoesOn();
    void missingFolderGivenWithP();
    void noGameFolderAtAll();
    void storedFolderOfTheWrongType();
    void invalidGameFolderListsNothing();
    void sampleGameFolder();
    void secondInstanceEndsAtOnce();
};

// A plain start with the fixture folder given by -p: the window, the values written to the store,
// and the first character's lists.
void StartUpTest::firstStartListsTheFirstCharacter()
{
    WindowFixture f;
    skorn::TfMain &w = f.start();
    QVERIFY(f.setUpFinished);
    QCOMPARE(w.windowTitle(), QStringLiteral("Skorn 1.3"));
    // The window keeps a fixed size.
    QCOMPARE(w.size(), QSize(632, 453));
    // The program's identity is written under ProgramKey in the machine root during the first
    // activation.
    QCOMPARE(f.stored(RootKey::LocalMachine, ProgramKey, ""), std::string("Skorn"));
    QCOMPARE(f.stored(RootKey::LocalMachine, ProgramKey, "Version"), std::string("1.3"));
    QCOMPARE(f.stored(RootKey::LocalMachine, ProgramKey, "Build"), std::string("1.3.1.1"));
    // The App Paths entry for the program is expected to name the program file, with its folder
    // under "Path".
    const std::string appPaths = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Skorn.exe";
    QCOMPARE(f.stored(RootKey::LocalMachine, appPaths, ""), f.program.file("skorn"));
    QCOMPARE(f.stored(RootKey::LocalMachine, appPaths, "Path"), f.program.folder());
    QCOMPARE(w.cleaner.GameFolder, f.game.folder());
    QCOMPARE(w.cleaner.ProgramFolder, f.program.folder());
    QCOMPARE(w.cChar->toolTip(), QString::fromStdString(f.game.folder()));

    // Characters are listed by server and then by name, so every tarew entry comes before any
    // tarewx entry.
    QCOMPARE(f.characters(),
        QStringList(
            { "tarew_Bob", "tarew_Bobby", "tarew_Jimbob", "tarewx_Bob", "tarewx_Bobby", "tarewx_Jimbob" }));
    QCOMPARE(w.cChar->currentText(), QStringLiteral("tarew_Bob"));
    // File names are ordered without regard to letter case; "BZR_" sorts between "Bob_" and
    // "bzrlog_".
    QCOMPARE(f.files(),
        QStringList({ "Bob_tarew.ini", "Bob_tarew.ini.bak", "BZR_Bob_tarew.ini", "bzrlog_tarew_Bob.txt",
            "CHAT_eqlog_Bob_tarew.txt", "eqlog_Bob_tarew.html", "eqlog_Bob_tarew.txt", "UI_Bob_tarew.ini" }));
    QCOMPARE(w.Label5->text(), QStringLiteral("8 files"));
    // No file is selected yet, so only the actions for all of the character's files are enabled.
    QVERIFY(!w.bDel->isEnabled());
    QVERIFY(!w.Delete1->isEnabled());
    QVERIFY(w.bDelAll->isEnabled());
    QVERIFY(w.DeleteAll1->isEnabled());
    QVERIFY(!w.bMerge->isVisible());
    QCOMPARE(w.Label3->text(),
        QStringLiteral(
            "This list contains files associated with the character Bob on Tarew Marr.\n\nClick on any "
            "file for more information."));
    QCOMPARE(w.bDelAll->toolTip(), QStringLiteral("Delete all files for Bob on Tarew Marr"));
    QCOMPARE(w.DeleteAll1->text(), QStringLiteral("Delete &all files for Bob on Tarew Marr"));
    QCOMPARE(w.Delete1->text(), QStringLiteral("&Delete file"));
    // A clean start asks nothing and shows no box.
    QVERIFY(f.boxes.calls().empty());
}

void StartUpTest::storedPosition_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("top");
    QTest::addColumn<bool>("centred");
    // Only a position with both values stored and both above zero is used as it stands. Zero, a
    // negative value, or a missing value makes the window centred.
    QTest::newRow("both stored") << "100"
                                 << "50" << false;
    QTest::newRow("left missing") << QString() << "200" << true;
    QTest::newRow("left zero") << "0"
                               << "200" << true;
    QTest::newRow("top negative") << "300"
                                  << "-5" << true;
}

void StartUpTest::storedPosition()
{
    QFETCH(QString, left);
    QFETCH(QString, top);
    QFETCH(bool, centred);
    WindowFixture f;
    // isNull tells a missing value (QString()) apart from a stored one, so "left missing" writes
    // no Left at all.
    if (!left.isNull())
        f.store(RootKey::CurrentUser, ProgramKey, "Left", left.toStdString());
    if (!top.isNull())
        f.store(RootKey::CurrentUser, ProgramKey, "Top", top.toStdString());
    skorn::TfMain &w = f.start();
    QCOMPARE(w.pos(), centred ? centredPosition(w) : QPoint(100, 50));
}

void StartUpTest::storedPositionKeptOnScreen_data()
{
    // The rows are shared with other windows' tests, which check the same rule.
    testing_support::addOffScreenPositionRows();
}

// A position stored on a larger screen, or at a smaller scale: the whole window, frame included,
// is moved onto the screen as little as needed, so that its buttons stay in reach.
void StartUpTest::storedPositionKeptOnScreen()
{
    QFETCH(QString, left);
    QFETCH(QString, top);
    WindowFixture f;
    // Both values are always written here; it is the rows that put them beyond the screen.
    f.store(RootKey::CurrentUser, ProgramKey, "Left", left.toStdString());
    f.store(RootKey::CurrentUser, ProgramKey, "Top", top.toStdString());
    testing_support::verifyKeptOnScreen(f.start());
}

void StartUpTest::closingStoresPosition()
{
    WindowFixture f;
    skorn::TfMain &w = f.start();
    // The window is moved so that part of it is beyond the left edge of the screen.
    w.move(-50, 30);
    w.bExit->click();
    QVERIFY(!w.isVisible());
    // The test expects "1" to be stored for Left rather than -50, while Top keeps 30 as it was.
    QCOMPARE(f.stored(RootKey::CurrentUser, ProgramKey, "Left"), std::string("1"));
    QCOMPARE(f.stored(RootKey::CurrentUser, ProgramKey, "Top"), std::string("30"));
}

void StartUpTest::storeFailuresAreShownAndTheSetUpGoesOn()
{
    WindowFixture f;
    {
        // A Left value written as an integer, where a string is read, makes reading it fail.
        platform::Registry key(RootKey::CurrentUser);
        QVERIFY(key.openKey(ProgramKey, true));
        key.writeInteger("Left", 300);
        // The server names' version stored as a number: refreshing the names fails.
        platform::Registry names(RootKey::LocalMachine);
        QVERIFY(names.openKey("Software\\Quorvane\\Kestrum\\Server Names", true));
        // The default value of the server names key is written as an integer to make the second
        // failure.
        names.writeInteger("", 1);
    }
    skorn::TfMain &w = f.start();
    QVERIFY(f.setUpFinished);
    const auto errors = f.boxes.callsOf(FakeMessageBoxes::Kind::Error);
    // The test expects exactly two error boxes: one for Left and one for the server names.
    QCOMPARE(errors.size(), std::size_t(2));
    QCOMPARE(errors[0].title, QStringLiteral("Skorn"));
    QCOMPARE(errors[0].text, QStringLiteral("Invalid data type for 'Left'"));
    QVERIFY(errors[1].text.contains(QStringLiteral("Invalid data type")));
    // The steps after the failing one ran.
    QCOMPARE(w.cChar->currentText(), QStringLiteral("tarew_Bob"));
    // All eight of Bob's files are listed, so the start-up steps after both failures still ran.
    QCOMPARE(w.cList->count(), 8);
}

void StartUpTest::missingFolderGivenWithP()
{
    WindowFixture f;
    // The stored folder value points at the valid fixture folder, giving the search something to
    // fall back on.
    f.store(RootKey::LocalMachine, "Software\\Quorvane\\Kestrum", "EverQuestPath", f.game.path());
    const std::string notGame = f.program.path();
    // -p names the program folder, which has no game files.
    kst::setCommandLineForTest(kst::CmdModeFolder, notGame);
    skorn::TfMain &w = f.start();
    QCOMPARE(
        f.status(), QString::fromStdString(" WARNING: Specified directory (" + notGame + ") not found!"));
    QVERIFY(f.boxes.calls().empty());
    QCOMPARE(w.cleaner.GameFolder, f.game.folder());
    QCOMPARE(w.cChar->currentText(), QStringLiteral("tarew_Bob"));
}

// "EverQuestPath" stored as a number: its error is shown once, and the search goes on to the game's
// registration as if nothing were stored.
void StartUpTest::storedFolderOfTheWrongType()
{
    WindowFixture f;
    // Nothing is given on the command line, so the search begins with the stored value.
    kst::setCommandLineForTest(kst::CmdModeNone, "");
    {
        platform::Registry key(RootKey::LocalMachine);
        QVERIFY(key.openKey("Software\\Quorvane\\Kestrum", true));
        key.writeInteger("EverQuestPath", 1);
    }
    // The App Paths entry of the game's executable names the fixture folder, and the search finds
    // it there.
    f.store(RootKey::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Everquest.exe",
        "Path", f.game.path());
    skorn::TfMain &w = f.start();
    QVERIFY(f.setUpFinished);
    const auto errors = f.boxes.callsOf(FakeMessageBoxes::Kind::Error);
    // The wrong-type error is shown once and no "not found" error follows.
    QCOMPARE(errors.size(), std::size_t(1));
    QCOMPARE(errors.front().text, QStringLiteral("Invalid data type for 'EverQuestPath'"));
    QCOMPARE(w.cleaner.GameFolder, f.game.folder());
    QCOMPARE(w.cChar->currentText(), QStringLiteral("tarew_Bob"));
}

void StartUpTest::noGameFolderAtAll()
{
    WindowFixture f;
    // With no command line and nothing stored, no folder is found.
    kst::setCommandLineForTest(kst::CmdModeNone, "");
    skorn::TfMain &w = f.start();
    QVERIFY(f.setUpFinished);
    // The same text appears in the status bar and in the error box, whose title is "Error", not
    // the program's name.
    const QString error = QStringLiteral(" ERROR: EverQuest directory not found!");
    QCOMPARE(f.status(), error);
    const auto errors = f.boxes.callsOf(FakeMessageBoxes::Kind::Error);
    QCOMPARE(errors.size(), std::size_t(1));
    QCOMPARE(errors.front().title, QStringLiteral("Error"));
    QCOMPARE(errors.front().text, error);
    QCOMPARE(w.windowTitle(), QStringLiteral("Skorn 1.3"));
    // The folder stays empty, both lists stay empty, and the delete actions stay disabled.
    QCOMPARE(w.cleaner.GameFolder, std::string());
    QCOMPARE(w.cChar->count(), 0);
    QCOMPARE(w.cList->count(), 0);
    QCOMPARE(w.Label5->text(), QStringLiteral("0 files"));
    QVERIFY(!w.bDelAll->isEnabled());
    QVERIFY(!w.bDel->isEnabled());
}

void StartUpTest::invalidGameFolderListsNothing()
{
    WindowFixture f;
    // Without this file the folder is found but judged not valid.
    std::filesystem::remove(f.game.file("eqclient.ini"));
    // The stored folder is what the search falls back on.
    f.store(RootKey::LocalMachine, "Software\\Quorvane\\Kestrum", "EverQuestPath", f.game.path());
    // The command line is cleared so the search uses the stored folder, which still exists.
    kst::setCommandLineForTest(kst::CmdModeNone, "");
    skorn::TfMain &w = f.start();
    const QString error = QStringLiteral(" ERROR: EverQuest directory is not valid!");
    QCOMPARE(f.status(), error);
    const auto errors = f.boxes.callsOf(FakeMessageBoxes::Kind::Error);
    QCOMPARE(errors.size(), std::size_t(1));
    QCOMPARE(errors.front().text, error);
    // The folder is kept, but nothing of it is listed, so nothing can be deleted there.
    QCOMPARE(w.cleaner.GameFolder, f.game.folder());
    QCOMPARE(w.cChar->count(), 0);
    QCOMPARE(w.cList->count(), 0);
    QVERIFY(!w.bDelAll->isEnabled());
}

void StartUpTest::sampleGameFolder()
{
    WindowFixture f;
    // The fixture folder is replaced with the sample one.
    std::filesystem::remove_all(f.game.path());
    std::filesystem::copy(SKORN_SAMPLE_DIR, f.game.path(), std::filesystem::copy_options::recursive);
    // The program's ini is replaced with the one from the build output. The test then expects a
    // character on a server other than tarew, which the fixture's ini does not name.
    std::filesystem::copy_file(std::string(KESTRUM_BIN_DIR) + "/Kestrum.ini", f.program.file("Kestrum.ini"),
        std::filesystem::copy_options::overwrite_existing);
    skorn::TfMain &w = f.start();
    QVERIFY(f.boxes.calls().empty());
    QCOMPARE(f.characters(), QStringList({ "tarew_Brannoc", "tarew_Kaelin", "xegony_Ilsabet" }));
    QCOMPARE(f.files(), QStringList({ "Brannoc_tarew.ini", "UI_Brannoc_tarew.ini" }));
    // Picking a second character checks that switching lists that character's files.
    f.selectCharacter(QStringLiteral("tarew_Kaelin"));
    QVERIFY(f.files().contains(QStringLiteral("Kaelin_tarew.ini")));
    f.selectFile(QStringLiteral("Kaelin_tarew.ini"));
    // Selecting a file shows its description in Label3, which names the character and the server.
    QVERIFY(w.Label3->text().startsWith(QStringLiteral(
        "Kaelin_tarew.ini contains character information and options for the character Kaelin on "
        "Tarew Marr.")));
}

void StartUpTest::secondInstanceEndsAtOnce()
{
    WindowFixture f;
    TempFolder runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both processes run without a display. They share a private runtime folder, so they compete
    // for the same single-instance lock and no other instance can take part.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.path()));
    const QStringList arguments = { QStringLiteral("-p"), QString::fromStdString(f.game.path()) };

    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(QStringLiteral(SKORN_PROGRAM), arguments);
    QVERIFY(first.waitForStarted());
    // The program's identity is written once it holds the single-instance lock.
    QVERIFY(QTest::qWaitFor(
        [&] { return f.stored(RootKey::LocalMachine, ProgramKey, "Build") == "1.3.1.1"; }, 10000));

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(SKORN_PROGRAM), arguments);
    // The second instance must end by itself within five seconds, normally and with code 0, while
    // the first keeps running.
    QVERIFY(second.waitForFinished(5000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);

    // The first instance never exits by itself here, so it is killed and the test waits for it to
    // end.
    first.kill();
    first.waitForFinished();
}

static RegisterTest<StartUpTest> registration;

#include "start_up_test.moc"
