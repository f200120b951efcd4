// The auto-log question and the options dialog as the user answers them.

#include "window_fixture.h"
#include "window_test_registry.h"

#include "dravik/ui/DXauto.h"
#include "dravik/ui/DXopts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <QScopeGuard>

#include <cstdlib>

#include <unistd.h>

using namespace dravik_ui_tests;

class SettingsTest : public QObject
{
    Q_OBJECT
private slots:
    void autoLogAnswer_data();
    void autoLogAnswer();
    void autoLogWriteRefused();
    void storedShrinkModeIsOverruled();
    void optionsCancelPutsStatesBack();
    void optionsOkWithAlternateFiles();
};

void SettingsTest::autoLogAnswer_data()
{
    QTest::addColumn<QString>("answer"); // the button pressed, or "close" for Esc
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QString>("autoLog");
    QTest::addColumn<bool>("logOn");
    QTest::addColumn<bool>("warned");
    // AutoLog is stored as 1 only for Yes with the box ticked, -1 for No or Esc with it ticked,
    // and 0 otherwise; only Yes turns the game's logging on, and the warning appears whenever
    // logging stays off.
    QTest::newRow("yes") << "Button1" << false << "0" << true << false;
    QTest::newRow("yes, don't ask again") << "Button1" << true << "1" << true << false;
    QTest::newRow("no, don't ask again") << "Button2" << true << "-1" << false << true;
    QTest::newRow("closed") << "close" << false << "0" << false << true;
    QTest::newRow("closed, don't ask again") << "close" << true << "-1" << false << true;
}

void SettingsTest::autoLogAnswer()
{
    QFETCH(QString, answer);
    QFETCH(bool, tick);
    QFETCH(QString, autoLog);
    QFETCH(bool, logOn);
    QFETCH(bool, warned);
    WindowFixture f;
    writeFile(f.game.file("eqclient.ini"), ClientIniLogOff);
    f.writeLog("eqlog_Bob_tunare.txt");
    // Set up before start(), since the auto-log dialog opens during start-up and the callback runs
    // once it is shown.
    whenModal<dravik::TfAuto>([answer, tick](dravik::TfAuto *dialog) {
        // The box is ticked before answering so the choice is stored with it.
        if (tick)
            dialog->CheckBox1->click();
        if (answer == QLatin1String("close"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->findChild<QPushButton *>(answer)->click();
    });
    dravik::TfMain &w = f.start();
    QVERIFY(f.setUpFinished);
    QCOMPARE(QString::fromStdString(f.setting("AutoLog")), autoLog);
    // Switching the game's logging on changes that one line and nothing else of the file.
    QCOMPARE(readFile(f.game.file("eqclient.ini")),
        std::string(logOn ? "[Defaults]\r\nSound=TRUE\r\nLog=TRUE\r\nRunMode=TRUE\r\n" : ClientIniLogOff));
    const bool warning = contains(f.statusLines(),
        "WARNING: EQ's Auto Logging is OFF! To use Dravik, /LOG each EQ "
        "session or turn EQ's Auto Logging on.");
    QCOMPARE(warning, warned);
    // The warning is counted once, matching its single status line.
    QCOMPARE(w.status.WarningCount(), warned ? 1 : 0);
}

void SettingsTest::autoLogWriteRefused()
{
    WindowFixture f;
    writeFile(f.game.file("eqclient.ini"), ClientIniLogOff);
    f.writeLog("eqlog_Bob_tunare.txt");
    // AutoLog 1 has start-up turn logging on without asking, so the ini write is tried with no
    // dialog.
    f.store(platform::RootKey::CurrentUser, "Software\\Quorvane\\Kestrum\\Dravik\\Settings", "AutoLog", "1");
    // The game folder refuses new files, so the ini's atomic replace fails; for root, who may write
    // anyway, the folder is made immutable for the test.
    const std::string folder = f.game.path();
    std::filesystem::permissions(
        folder, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    // chattr is tried only as root; if it fails, immutable stays false and the write check below
    // decides.
    const bool immutable
        = geteuid() == 0 && std::system(("chattr +i '" + folder + "' 2>/dev/null").c_str()) == 0;
    // The guard clears the flag on every way out, a QSKIP or a failed check included, so the
    // folder can be removed afterwards.
    const auto restore = qScopeGuard([&] {
        if (immutable)
            std::system(("chattr -i '" + folder + "'").c_str());
    });
    // A user who can still write would see the replace succeed, so the test is skipped instead of
    // failed.
    if (access(folder.c_str(), W_OK) == 0 && !immutable)
        QSKIP("this user may write into a write-protected folder");
    dravik::TfMain &w = f.start();
    QVERIFY(f.setUpFinished);
    const auto errors = f.boxes.callsOf(FakeMessageBoxes::Kind::Error);
    // One error box, and the ini left byte for byte as it was.
    QCOMPARE(errors.size(), std::size_t(1));
    QVERIFY(errors.front().text.startsWith(QStringLiteral("Unable to write to ")));
    QCOMPARE(readFile(f.game.file("eqclient.ini")), std::string(ClientIniLogOff));
    // The set-up went on: the log list is there.
    QCOMPARE(w.cLogs->currentText(), QStringLiteral("tunare_Bob"));
}

void SettingsTest::storedShrinkModeIsOverruled()
{
    WindowFixture f;
    f.writeLog("eqlog_Bob_tunare.txt");
    // A stored writing mode, ReadOnly 0 with CompatibleFile 1, which start-up does not keep.
    f.store(platform::RootKey::CurrentUser, "Software\\Quorvane\\Kestrum\\Dravik\\Settings", "ReadOnly", "0");
    f.store(platform::RootKey::CurrentUser, "Software\\Quorvane\\Kestrum\\Dravik\\Settings", "CompatibleFile",
        "1");
    dravik::TfMain &w = f.start();
    // The shrink mode was applied and listed, then read-only processing was forced, which lists its
    // line again, and the set-up adds its own: the earlier lines are gone.
    const std::vector<std::string> expected
        = { "No changes will be written to log file.", "No changes will be written to log file." };
    QCOMPARE(f.statusLines(), expected);
    QVERIFY(w.xReadOnly->isChecked());
    QVERIFY(!w.xCompatible->isChecked());
    QVERIFY(!w.xCompatible->isEnabled());
    // The forced mode is stored back with the same values a first start writes.
    QCOMPARE(f.setting("ReadOnly"), std::string("1"));
    QCOMPARE(f.setting("CompatibleFile"), std::string("N/A"));
    // Chat and tell saving are greyed in the options dialog, since nothing is written to the log.
    QVERIFY(!w.fOpts->xChat->isEnabled());
    QVERIFY(!w.fOpts->xTell->isEnabled());
}

void SettingsTest::optionsCancelPutsStatesBack()
{
    WindowFixture f;
    f.writeLog("eqlog_Bob_tunare.txt");
    dravik::TfMain &w = f.start();
    const std::vector<std::string> linesBefore = f.statusLines();
    bool sectionsDisabledMeanwhile = false;
    whenModal<dravik::TfOpts>([&](dravik::TfOpts *dialog) {
        // Unticking reports greys the report sections inside the dialog.
        dialog->xReports->click();
        sectionsDisabledMeanwhile = !dialog->xZones->isEnabled() && !dialog->xGuild2->isEnabled();
        dialog->bCan->click();
    });
    // The callback runs inside click while the dialog is modal; when click returns the dialog is
    // gone.
    w.bOpts->click();
    QVERIFY(sectionsDisabledMeanwhile);
    // Cancel restores the tick, the sections' enabled state, the option, the stored settings and
    // the status list.
    QVERIFY(w.fOpts->xReports->isChecked());
    QVERIFY(w.fOpts->xZones->isEnabled());
    QVERIFY(w.options.checked(dravik::Option::xReports));
    QCOMPARE(f.setting("GenerateReport"), std::string("1"));
    QCOMPARE(f.setting("ReportZones"), std::string("1"));
    QCOMPARE(f.statusLines(), linesBefore);
    QCOMPARE(w.cLogs->currentText(), QStringLiteral("tunare_Bob"));
}

void SettingsTest::optionsOkWithAlternateFiles()
{
    WindowFixture f;
    f.writeLog("eqlog_Bob_tunare.txt");
    f.writeLog("eqlog_Eve_xegony.log");
    f.writeLog("eqlog_Ann_bertox.log");
    dravik::TfMain &w = f.start();
    // Only the .txt log is listed while the parse type is .txt.
    QCOMPARE(w.cLogs->count(), 1);
    bool chatChoice = true;
    bool alternateChecked = false;
    whenModal<dravik::TfOpts>([&](dravik::TfOpts *dialog) {
        // Read-only processing: no chat or backup choices.
        chatChoice = dialog->xChat->isEnabled() || dialog->xBackup->isEnabled();
        // An accelerator clicks its button after the button's short press animation.
        QTest::keyClick(dialog->windowHandle(), Qt::Key_N, Qt::AltModifier);
        // Waits up to 2 seconds for the animated click to tick the alternate-files box.
        alternateChecked = QTest::qWaitFor([dialog] { return dialog->xLog->isChecked(); }, 2000);
        // Return accepts the dialog; if it is still open afterwards it is rejected so the test
        // cannot hang.
        QTest::keyClick(dialog, Qt::Key_Return);
        if (dialog->isVisible())
            dialog->reject();
    });
    w.bOpts->click();
    QVERIFY(!chatChoice);
    QVERIFY(alternateChecked);
    const std::vector<std::string> expected
        = { "No changes will be written to log file.", "Alternate (.log) files will be parsed." };
    // After OK the status list holds exactly these two lines.
    QCOMPARE(f.statusLines(), expected);
    QCOMPARE(f.setting("ParseFileType"), std::string(".log"));
    QCOMPARE(w.LogExtension, std::string(".log"));
    // The list is rebuilt from the .log files in sorted order, bertox_Ann before xegony_Eve, and
    // the .txt log drops out.
    QCOMPARE(w.cLogs->count(), 2);
    QCOMPARE(w.cLogs->itemText(0), QStringLiteral("bertox_Ann"));
    QCOMPARE(w.cLogs->itemText(1), QStringLiteral("xegony_Eve"));
    // No message box was raised at any point.
    QVERIFY(f.boxes.calls().empty());
}

static RegisterTest<SettingsTest> registration;

#include "settings_test.moc"
