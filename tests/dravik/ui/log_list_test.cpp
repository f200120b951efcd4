// The log list at the first activation: which files give entries, the entry selected, and the
// offer to run Mendrel when old-format logs lie beside the new ones.

#include "window_fixture.h"
#include "window_test_registry.h"

#include "dravik/core/log_names.h"
#include "dravik/ui/DXopts.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

using namespace dravik_ui_tests;

namespace {

// Collects the item texts in index order, so comparing against a list checks the order of the
// entries as well as which ones are present.
QStringList entries(const QComboBox &list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.itemText(i);
    return texts;
}

} // namespace

class LogListTest : public QObject
{
    Q_OBJECT
private slots:
    void whichFilesAreListed();
    void storedEntrySelected_data();
    void storedEntrySelected();
    void mergeQuestionAnsweredNo();
    void mergeQuestionWithoutMendrel();
    void mergeQuestionStartsMendrel();
    void onlyOldFormatLogs();
    void processFollowsTheListAfterOptions();
};

void LogListTest::whichFilesAreListed()
{
    WindowFixture f;
    // Each name is written as an empty log before the window starts. The expected list below shows
    // which of these names produce entries and how each one is shown.
    for (const char *name : { "eqlog_Bob_tunare.txt", "eqlog_Ann_xegony.txt", "eqlog_Bob_prelogin.txt",
             "eqlog_Cid_PRELOGIN.txt", "eqlog_Bob_tunare_old.txt", "eqlog_Bob_.txt", "eqlog__tunare.txt",
             "eqlog_Dan_tunare.old.txt", "eqlog_Eve_bertox.log" })
        f.writeLog(name);
    dravik::TfMain &w = f.start();
    // Each entry puts the part after the second underscore first, then the part before it. For
    // example, "eqlog_Ann_xegony.txt" is shown as "xegony_Ann", and "eqlog__tunare.txt" is shown
    // as "tunare_".
    const QStringList expected = { "PRELOGIN_Cid", "tunare_", "tunare_Bob", "tunare_Dan", "xegony_Ann" };
    QCOMPARE(entries(*w.cLogs), expected);
    // The list's tooltip must show the folder the logs were read from.
    QCOMPARE(w.cLogs->toolTip(), QString::fromStdString(f.logs()));
    QCOMPARE(w.cLogs->currentIndex(), 0);
    // With only new-format names, no message box is shown and no error is counted.
    QVERIFY(f.boxes.calls().empty());
    QCOMPARE(w.status.ErrorCount(), 0);
}

void LogListTest::storedEntrySelected_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("selected");
    QTest::newRow("as listed") << "xegony_Ann"
                               << "xegony_Ann";
    QTest::newRow("other letter case") << "XEGONY_ann"
                                       << "xegony_Ann";
    // When the stored name is no longer listed, the first entry is chosen. "tunare_Bob" sorts
    // before "xegony_Ann".
    QTest::newRow("no longer listed") << "tunare_Zed"
                                      << "tunare_Bob";
}

void LogListTest::storedEntrySelected()
{
    QFETCH(QString, stored);
    QFETCH(QString, selected);
    WindowFixture f;
    f.writeLog("eqlog_Bob_tunare.txt");
    f.writeLog("eqlog_Ann_xegony.txt");
    // The stored value is written before start(), so the window reads it when it is first
    // activated.
    f.store(platform::RootKey::CurrentUser, "Software\\Quorvane\\Kestrum\\Dravik\\Settings", "LogFile",
        stored.toStdString());
    dravik::TfMain &w = f.start();
    QCOMPARE(w.cLogs->currentText(), selected);
    // The selected entry is turned back into a file name with the ".txt" ending.
    QCOMPARE(w.LogName, dravik::LogFileName(selected.toStdString(), ".txt"));
}

void LogListTest::mergeQuestionAnsweredNo()
{
    WindowFixture f;
    f.writeLog("eqlog_Bob_tunare.txt");
    f.writeLog("eqlog_Bob_12.txt");
    // The queued false answers the single merge question with No.
    f.boxes.queueAnswers({ false });
    dravik::TfMain &w = f.start();
    const auto questions = f.boxes.callsOf(FakeMessageBoxes::Kind::WarningQuestion);
    QCOMPARE(questions.size(), std::size_t(1));
    QCOMPARE(questions.front().text,
        QStringLiteral("specified folder contains both old format and new format "
                       "logs.\nDo you want to run Mendrel?"));
    QCOMPARE(questions.front().title, QStringLiteral("Dravik"));
    QVERIFY(contains(
        f.statusLines(), "WARNING: Log file may contain some older logged data! Run Mendrel to merge logs."));
    QCOMPARE(w.status.WarningCount(), 1);
    // The old-format file gives no entry, so only "tunare_Bob" is listed.
    QCOMPARE(w.cLogs->count(), 1);

    // Later listings never ask again.
    whenModal<QDialog>([](QDialog *dialog) { dialog->reject(); });
    w.bOpts->click();
    QCOMPARE(f.boxes.callsOf(FakeMessageBoxes::Kind::WarningQuestion).size(), std::size_t(1));
}

void LogListTest::mergeQuestionWithoutMendrel()
{
    WindowFixture f;
    f.writeLog("eqlog_Bob_tunare.txt");
    f.writeLog("eqlog_12_tunare.txt");
    // The answer is Yes, but no Mendrel.exe was written to the program folder, so starting it
    // fails. The window stays open and counts one error.
    f.boxes.queueAnswers({ true });
    dravik::TfMain &w = f.start();
    QVERIFY(
        contains(f.statusLines(), "ERROR: Unable to run Mendrel (" + f.program.folder() + "Mendrel.exe)."));
    QCOMPARE(w.status.ErrorCount(), 1);
    QVERIFY(w.isVisible());
}

void LogListTest::mergeQuestionStartsMendrel()
{
    WindowFixture f;
    f.writeLog("eqlog_Bob_tunare.txt");
    f.writeLog("eqlog_Bob_12.txt");
    // A stand-in Mendrel that writes down where and how it was started.
    const std::string record = f.program.file("mendrel-started");
    // The script writes its working directory and its arguments, joined by "|", into the record
    // file.
    writeFile(f.program.file("Mendrel.exe"), "#!/bin/sh\necho \"$PWD|$*\" > '" + record + "'\n");
    // The execute bit must be set, or the script could not be started.
    std::filesystem::permissions(f.program.file("Mendrel.exe"), std::filesystem::perms::owner_exec,
        std::filesystem::perm_options::add);
    f.boxes.queueAnswers({ true });
    dravik::TfMain &w = f.start();
    QVERIFY(f.setUpFinished);
    // The window closed itself once its set-up was done, storing its position.
    QVERIFY(!w.isVisible());
    // The window position must have been written to the settings.
    QVERIFY(f.stored(platform::RootKey::CurrentUser, "Software\\Quorvane\\Kestrum\\Dravik", "Left")
        != "<missing>");
    QVERIFY(f.boxes.callsOf(FakeMessageBoxes::Kind::WarningQuestion).size() == 1);
    // Mendrel runs as a separate process, so the test polls for up to 5000 ms until the record
    // file is no longer empty.
    QVERIFY(QTest::qWaitFor([&] { return !readFile(record).empty(); }, 5000));
    // Mendrel must have been started in the game folder, with "-p" followed by that same folder.
    QCOMPARE(readFile(record), f.game.path() + "|-p " + f.game.path() + "\n");
    // The set-up ran to its end all the same.
    QCOMPARE(w.LogName, std::string("eqlog_Bob_tunare.txt"));
}

void LogListTest::onlyOldFormatLogs()
{
    WindowFixture f;
    f.writeLog("eqlog_Bob_12.txt");
    f.boxes.queueAnswers({ false });
    // The merge question is still asked here. After No, no entries remain, an error is shown, and
    // Process is disabled.
    dravik::TfMain &w = f.start();
    QVERIFY(contains(f.statusLines(), "ERROR: No log files in specified directory!"));
    QVERIFY(!w.bProc->isEnabled());
    QCOMPARE(f.boxes.callsOf(FakeMessageBoxes::Kind::WarningQuestion).size(), std::size_t(1));
}

void LogListTest::processFollowsTheListAfterOptions()
{
    WindowFixture f;
    // A ".log" file is not listed under the default options.
    f.writeLog("eqlog_Eve_xegony.log");
    dravik::TfMain &w = f.start();
    QCOMPARE(w.cLogs->count(), 0);
    QVERIFY(!w.bProc->isEnabled());

    // The options choose the alternate files: logs appear, and Process with them.
    const auto chooseAlternate = [&w](bool alternate) {
        whenModal<dravik::TfOpts>([alternate](dravik::TfOpts *dialog) {
            (alternate ? dialog->xLog : dialog->xTxt)->click();
            dialog->bOK->click();
        });
        w.bOpts->click();
    };
    chooseAlternate(true);
    QCOMPARE(w.cLogs->count(), 1);
    QVERIFY(w.bProc->isEnabled());

    chooseAlternate(false);
    QCOMPARE(w.cLogs->count(), 0);
    QVERIFY(!w.bProc->isEnabled());
}

// This static object registers the test class with the registry when the program starts.
static RegisterTest<LogListTest> registration;

#include "log_list_test.moc"
