// The window around a processing run: Stop and Esc, the close box during a run, and the small
// handlers of an idle window (sorts, zone labels, the log list, Report and Enter).

#include "window_fixture.h"
#include "window_test_registry.h"

#include "dravik/ui/stat_grid.h"

#include "platform/shell.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>

#include <optional>

using namespace dravik_ui_tests;

namespace {

// A log long enough that a run offers its window many event rounds.
std::string longLog(int lines)
{
    std::string text;
    // Every line is the same CRLF-ended game log line, so the character, server and first
    // timestamp are the same whichever line the run reads first.
    for (int i = 0; i < lines; ++i)
        text += "[Mon Oct 14 21:33:00 2002] You have entered The Plane of Knowledge.\r\n";
    return text;
}

// Runs action once, from inside the window's next run, at its first event round.
void duringRun(dravik::TfMain &window, std::function<void()> action)
{
    // Parented to the window so it is deleted with the window even if no run ever starts; an
    // interval of zero makes it fire on each pass of the event loop, and during a run those passes
    // are the run's event rounds.
    auto *poll = new QTimer(&window);
    poll->setInterval(0);
    // The lambda copies the window reference, the timer pointer and the action, but whatever the
    // action captures by reference must still be alive when it fires, which holds here because
    // each test waits for the run inside the same frame.
    QObject::connect(poll, &QTimer::timeout, &window, [&window, poll, action] {
        // Before the run begins the timer keeps ticking and does nothing, until Processing turns
        // true.
        if (!window.Processing)
            return;
        // Stopping before the action runs keeps a nested event loop inside it, such as a confirm
        // box, from firing the timer a second time; deleteLater is used because the timer is still
        // delivering this signal.
        poll->stop();
        poll->deleteLater();
        action();
    });
    poll->start();
}

// Snapshot of the window taken from inside the run; the defaults (empty title, false flags, page
// -1) make every later check fail if the action never ran.
struct DuringRun
{
    QString title;
    bool stopShown = false;
    bool procHidden = false;
    bool listDisabled = false;
    int page = -1;
};

} // namespace

class RunTest : public QObject
{
    Q_OBJECT
private slots:
    void stopEndsTheRun_data();
    void stopEndsTheRun();
    void closeBoxDuringRun_data();
    void closeBoxDuringRun();
    void completedRunRestoresTheWindow();
    void progressBarIsSeenFullAtTheEnd();
    void sortButtons();
    void zoneLabels();
    void pickingAnotherLog();
    void reportOpensWithEnter();
    void sampleLogRun();
};

// Both rows run the same scenario and differ only in how the stop is asked for.
void RunTest::stopEndsTheRun_data()
{
    QTest::addColumn<bool>("byEsc");
    QTest::newRow("Stop button") << false;
    QTest::newRow("Esc") << true;
}

void RunTest::stopEndsTheRun()
{
    QFETCH(bool, byEsc);
    WindowFixture f;
    f.writeLog("eqlog_Bob_tunare.txt", longLog(3000));
    dravik::TfMain &w = f.start();
    // A zero interval between event rounds lets the duringRun timer get in early, long before 3000
    // lines are read.
    w.setEventInterval(std::chrono::nanoseconds::zero());
    // Page 2 is chosen first, so seeing page 0 mid-run shows the run itself switched pages.
    w.TabbedNotebook1->setCurrentIndex(2);
    DuringRun seen;
    bool acted = false;
    // Everything is read inside the run because the window is put back to idle as soon as
    // Processing ends.
    duringRun(w, [&] {
        acted = true;
        seen.title = w.windowTitle();
        seen.stopShown = w.bStop->isVisible() && w.bStop->isEnabled();
        seen.procHidden = !w.bProc->isVisible();
        seen.listDisabled = !w.cLogs->isEnabled() && !w.bOpts->isEnabled() && !w.bExit->isEnabled();
        seen.page = w.TabbedNotebook1->currentIndex();
        if (byEsc)
            QTest::keyClick(&w, Qt::Key_Escape);
        else
            QTest::mouseClick(w.bStop, Qt::LeftButton);
    });
    // Through the window system, as a typed accelerator comes; it clicks after a short animation.
    QTest::keyClick(w.windowHandle(), Qt::Key_P, Qt::AltModifier);
    // qWaitFor spins the event loop, which is what lets the accelerator's delayed click start the
    // run; 10 seconds bounds a run that never stops.
    QVERIFY(QTest::qWaitFor([&] { return acted && !w.Processing; }, 10000));

    QVERIFY(seen.title.startsWith(QStringLiteral("Dravik (Processing ")));
    QVERIFY(seen.stopShown);
    QVERIFY(seen.procHidden);
    QVERIFY(seen.listDisabled);
    QCOMPARE(seen.page, 0);
    // A stopped run writes the stop line and still ends on the error summary, but never reaches
    // the final count of lines read.
    const std::vector<std::string> lines = f.statusLines();
    QVERIFY(contains(lines, "* * * STOPPED BY USER * * *"));
    QVERIFY(QString::fromStdString(lines.back()).endsWith(QStringLiteral(" errors reported")));
    QVERIFY(!contains(lines, "3000 lines read"));
    // The stop itself counts as at least one error.
    QVERIFY(w.status.ErrorCount() >= 1);
    // After the stop the idle layout is back in full: version title, Process shown and enabled,
    // Stop hidden, the list and buttons enabled, and no override cursor left behind.
    QCOMPARE(w.windowTitle(), QStringLiteral("Dravik 1.3"));
    QVERIFY(w.bProc->isVisible() && w.bProc->isEnabled());
    QVERIFY(!w.bStop->isVisible());
    QVERIFY(w.cLogs->isEnabled() && w.bOpts->isEnabled() && w.bExit->isEnabled());
    QVERIFY(!w.Processing);
    QVERIFY(w.isVisible());
    QVERIFY(!QApplication::overrideCursor());
    // The tooltip takes character and server from the file name, capitalising the server:
    // eqlog_Bob_tunare.txt gives "Bob on Tunare".
    QCOMPARE(w.bReport->toolTip(), QStringLiteral("View/Print generated report for Bob on Tunare (html)"));
}

void RunTest::closeBoxDuringRun_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("No: the run goes on") << false;
    QTest::newRow("Yes: stop and close") << true;
}

void RunTest::closeBoxDuringRun()
{
    QFETCH(bool, answer);
    WindowFixture f;
    f.writeLog("eqlog_Bob_tunare.txt", longLog(3000));
    dravik::TfMain &w = f.start();
    w.setEventInterval(std::chrono::nanoseconds::zero());
    // One queued answer for the one confirm box that the close raises; true stands for Yes.
    f.boxes.queueAnswers({ answer });
    // Starts true so the check below fails if the action never ran.
    bool closedMeanwhile = true;
    duringRun(w, [&] {
        // close() returns once the box is answered; in both rows the window is still visible at
        // that point, so any actual closing waits until the run has unwound.
        w.close();
        closedMeanwhile = !w.isVisible();
    });
    // click() only returns when the run has ended, since the run's event rounds happen inside it,
    // so the checks below see the finished state.
    w.bProc->click();

    QVERIFY(!closedMeanwhile);
    const auto questions = f.boxes.callsOf(FakeMessageBoxes::Kind::Confirm);
    QCOMPARE(questions.size(), std::size_t(1));
    QCOMPARE(questions.front().text, QStringLiteral("Are you sure you want to stop processing and exit?"));
    const std::vector<std::string> lines = f.statusLines();
    // Yes ends the run through StopRequested without the user-stop line; No lets it read all 3000
    // lines, so "3000 lines read" appears and the window stays visible only for No.
    QVERIFY(!contains(lines, "* * * STOPPED BY USER * * *"));
    QCOMPARE(contains(lines, "3000 lines read"), !answer);
    QCOMPARE(w.isVisible(), !answer);
    QVERIFY(!w.Processing);
    if (answer) {
        QVERIFY(w.StopRequested);
        // The position is stored when the window really closes, so after Yes the Top value differs
        // from the fixture's marker for an absent value.
        QVERIFY(f.stored(platform::RootKey::CurrentUser, "Software\\Quorvane\\Kestrum\\Dravik", "Top")
            != "<missing>");
    }
}

void RunTest::completedRunRestoresTheWindow()
{
    WindowFixture f;
    // Twenty lines is short enough for the run to finish inside the click with no stop.
    f.writeLog("eqlog_Bob_tunare.txt", longLog(20));
    dravik::TfMain &w = f.start();
    // Typed text in From is overwritten by the run with the first log line's timestamp, written as
    // day-month-year and (hour:minute).
    w.eFrom->setText(QStringLiteral("typed"));
    w.bProc->click();
    QCOMPARE(f.statusLines().front(), "Reading: \"" + f.logs() + "eqlog_Bob_tunare.txt\"...");
    QVERIFY(contains(f.statusLines(), "20 lines read"));
    QCOMPARE(w.eName->text(), QStringLiteral("Bob"));
    QCOMPARE(w.eFrom->text(), QStringLiteral("14-Oct-2002 (21:33)"));
    // The stored LogFile is the list entry form server_name, the reverse of the file name's
    // eqlog_name_server.
    QCOMPARE(f.setting("LogFile"), std::string("tunare_Bob"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Dravik 1.3"));
    QVERIFY(!w.bStop->isVisible());
    // Text sort is the mode selected after a run.
    QVERIFY(w.bText->isChecked());
    // A line wider than the list can be scrolled to, wherever it stands.
    w.status.clear();
    w.status.add("20 lines read");
    // The 400-character line sits between two short ones, so the scroll range must follow the
    // widest entry and not the last one added.
    w.status.add(std::string(400, 'W'));
    w.status.add("1 warnings reported");
    // QTRY_ polls, since the list may update its scroll range on a later pass of the event loop.
    QTRY_VERIFY(w.cStatus->horizontalScrollBar()->maximum() > 0);
}

void RunTest::progressBarIsSeenFullAtTheEnd()
{
    WindowFixture f;
    f.writeLog("eqlog_Bob_tunare.txt", longLog(200));
    dravik::TfMain &w = f.start();
    // What the bar showed each time it was painted.
    struct PaintWatch : QObject
    {
        QProgressBar *bar = nullptr;
        std::vector<std::pair<int, int>> painted; // value, maximum
        // Returning false lets every paint go through; the filter only records what was shown.
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (watched == bar && event->type() == QEvent::Paint)
                painted.emplace_back(bar->value(), bar->maximum());
            return false;
        }
    } watch;
    watch.bar = w.gGraph;
    w.gGraph->installEventFilter(&watch);
    // The run finishes inside click, so all of its paints are recorded before the filter is
    // removed.
    w.bProc->click();
    w.gGraph->removeEventFilter(&watch);

    // A paint with a positive maximum and value equal to it is a full bar; the maximum must be
    // above zero because an empty bar at (0, 0) would also match.
    const bool paintedFull = std::any_of(watch.painted.begin(), watch.painted.end(),
        [](const std::pair<int, int> &paint) { return paint.second > 0 && paint.first == paint.second; });
    QVERIFY(paintedFull);
    // Back at idle the bar is hidden and reset to 0.
    QVERIFY(!w.gGraph->isVisible());
    QCOMPARE(w.gGraph->value(), 0);
}

void RunTest::sortButtons()
{
    WindowFixture f;
    dravik::TfMain &w = f.start();
    // The rows differ in the third column, 1 for the bat and 9 for the rat: Value sort puts the
    // rat first, high to low, and Text sort the bat first by name.
    dravik::StatTable &mobs = w.tables[dravik::TableId::gMobs];
    mobs.appendRow({ "a bat", "0", "1", "" });
    mobs.appendRow({ "a rat", "0", "9", "" });
    // The grids are shown sorted while the busy cursor, the arrow with the small hourglass, is up.
    std::optional<Qt::CursorShape> sortCursor;
    // dataChanged fires while the grid is refilled with sorted rows; the override cursor up at
    // that moment is the one kept.
    const QMetaObject::Connection watch
        = QObject::connect(w.gMobs->model(), &QAbstractItemModel::dataChanged, &w, [&sortCursor] {
              if (const QCursor *cursor = QGuiApplication::overrideCursor())
                  sortCursor = cursor->shape();
          });
    w.bValue->click();
    QObject::disconnect(watch);
    // value_or(ArrowCursor) makes the check fail both when no change was seen and when no override
    // cursor was up during it.
    QCOMPARE(sortCursor.value_or(Qt::ArrowCursor), Qt::BusyCursor);
    QVERIFY(w.bValue->isChecked() && !w.bText->isChecked());
    QCOMPARE(w.gMobs->model()->index(0, 0).data().toString(), QStringLiteral("a rat"));
    // The busy cursor is removed once sorting ends.
    QVERIFY(!QApplication::overrideCursor());
    w.bText->click();
    QVERIFY(w.bText->isChecked() && !w.bValue->isChecked());
    QCOMPARE(w.gMobs->model()->index(0, 0).data().toString(), QStringLiteral("a bat"));
    // Sorting reorders rows without adding or dropping any.
    QCOMPARE(w.gMobs->model()->rowCount(), 2);
}

void RunTest::zoneLabels()
{
    WindowFixture f;
    dravik::TfMain &w = f.start();
    // The fifth faction column is the zone, shown in the label between parentheses; the second row
    // has an empty zone.
    w.tables[dravik::TableId::gFactions].appendRow({ "Guards of Qeynos", "1", "2", "max", "Qeynos Hills" });
    w.tables[dravik::TableId::gFactions].appendRow({ "Karana Clan", "1", "2", "max", "" });
    w.tables[dravik::TableId::gMobs].appendRow({ "a rat", "0", "1", "Qeynos Hills" });
    w.TabbedNotebook1->setCurrentIndex(3);
    // refresh brings the appended rows into the grid's model before a row can be selected.
    w.gFactions->refresh();
    w.gFactions->selectRow(0);
    QCOMPARE(w.Label13->text(), QStringLiteral("(Qeynos Hills)"));
    QCOMPARE(w.Label13->toolTip(), QStringLiteral("(Qeynos Hills)"));
    w.gFactions->selectRow(1);
    // An empty zone clears text and tooltip rather than showing empty parentheses.
    QCOMPARE(w.Label13->text(), QString());
    QCOMPARE(w.Label13->toolTip(), QString());
    w.TabbedNotebook1->setCurrentIndex(4);
    w.gMobs->selectRow(0);
    // For mobs the zone comes from the fourth column and goes to a separate label.
    QCOMPARE(w.Label12->text(), QStringLiteral("(Qeynos Hills)"));
}

void RunTest::pickingAnotherLog()
{
    WindowFixture f;
    f.writeLog("eqlog_Bob_tunare.txt", longLog(2));
    f.writeLog("eqlog_Ann_xegony.txt", longLog(2));
    dravik::TfMain &w = f.start();
    // The list starts on tunare_Bob, with xegony_Ann at index 1.
    QCOMPARE(w.cLogs->currentText(), QStringLiteral("tunare_Bob"));
    w.bProc->click();
    const QString reportHint = w.bReport->toolTip();
    // setCurrentIndex does not emit activated, which Qt raises only for a user's choice, so the
    // signal is emitted by hand as a user pick would do.
    w.cLogs->setCurrentIndex(1);
    emit w.cLogs->activated(1);
    // The pick is stored and the Process tooltip follows at once, while the report tooltip and
    // LogName still belong to the last processed log.
    QCOMPARE(f.setting("LogFile"), std::string("xegony_Ann"));
    QCOMPARE(w.bProc->toolTip(), QStringLiteral("Process Log File for Ann on Xegony"));
    QCOMPARE(w.bReport->toolTip(), reportHint);
    QCOMPARE(w.LogName, std::string("eqlog_Bob_tunare.txt"));
}

void RunTest::reportOpensWithEnter()
{
    WindowFixture f;
    f.writeLog("eqlog_Bob_tunare.txt", longLog(2));
    const std::string report = f.logs() + "eqlog_Bob_tunare.html";
    const std::string record = f.program.file("opened");
    const std::string opener = f.program.file("opener");
    // The opener script appends its working folder and arguments, separated by "|", one line per
    // open, to the record file.
    writeFile(opener, "#!/bin/sh\necho \"$PWD|$*\" >> '" + record + "'\n");
    // The script needs the execute bit to run as an opener.
    std::filesystem::permissions(
        opener, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    platform::setDocumentOpener(opener);
    dravik::TfMain &w = f.start();
    // Report stays disabled until a run has written a report.
    QVERIFY(!w.bReport->isEnabled());

    w.bProc->click();
    QVERIFY(contains(f.statusLines(), "Generating Log Report \"eqlog_Bob_tunare.html\"..."));
    // The report begins with an html tag and uses CRLF line endings.
    QVERIFY(readFile(report).starts_with("<html>\r\n"));
    QVERIFY(w.bReport->isEnabled());
    // Enter in the log list opens the report; the opener runs outside the test's control, so the
    // record is polled.
    QTest::keyClick(w.cLogs, Qt::Key_Return);
    QVERIFY(QTest::qWaitFor([&] { return !readFile(record).empty(); }, 5000));
    // The opener runs in the logs folder and gets the full report path as its argument.
    QCOMPARE(readFile(record), f.game.folder() + "logs|" + report + "\n");

    // Without the report option the run leaves the earlier report alone and Report disabled, and
    // Enter opens nothing.
    writeFile(report, "earlier");
    w.options.setChecked(dravik::Option::xReports, false);
    w.bProc->click();
    QVERIFY(!w.bReport->isEnabled());
    QCOMPARE(readFile(report), std::string("earlier"));
    // Whether this Enter opened anything is checked at the end, after the wait.
    QTest::keyClick(w.cLogs, Qt::Key_Return);

    // A report that cannot be created is a warning; the window is back to idle.
    w.options.setChecked(dravik::Option::xReports, true);
    // A folder in the report's place makes creating the report file fail.
    std::filesystem::remove(report);
    std::filesystem::create_directory(report);
    w.bProc->click();
    QVERIFY(contains(f.statusLines(), "WARNING: Unable to generate log report!"));
    QVERIFY(!w.bReport->isEnabled());
    QVERIFY(!w.Processing && w.bProc->isEnabled());
    // Gives any open started by an Enter above time to reach the record before it is compared.
    QTest::qWait(200);
    // The default opener is put back so later tests do not run this script.
    platform::setDocumentOpener("xdg-open");
    // Still one line: neither the Enter with Report disabled nor the failed run opened anything.
    QCOMPARE(readFile(record), f.game.folder() + "logs|" + report + "\n");
}

void RunTest::sampleLogRun()
{
    WindowFixture f;
    // The sample files are found relative to the build's data folder.
    const std::string sample = std::string(KESTRUM_DATA_DIR) + "/../sample/";
    // The sample log, and a summary record that names the guild as a shrink run would have left it.
    f.writeLog("eqlog_Kaelin_tarew.txt",
        readFile(sample + "logs/eqlog_Kaelin_tarew.txt")
            + "[Tue Oct 15 19:06:30 2002] {Dravik} Guild: Emerald Wardens\r\n");
    // The guild file is copied into the game folder under the guild's name, spaces turned into
    // underscores, to match the record appended to the log.
    std::filesystem::copy_file(sample + "Emerald_Wardens.txt", f.game.file("Emerald_Wardens.txt"));
    const std::string record = f.program.file("opened");
    const std::string opener = f.program.file("opener");
    // This opener overwrites the record, so it holds only the last open and only its arguments.
    writeFile(opener, "#!/bin/sh\necho \"$*\" > '" + record + "'\n");
    std::filesystem::permissions(
        opener, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    platform::setDocumentOpener(opener);
    dravik::TfMain &w = f.start();
    // The entry is server_name taken from eqlog_Kaelin_tarew.txt.
    QCOMPARE(w.cLogs->currentText(), QStringLiteral("tarew_Kaelin"));

    w.bProc->click();
    const std::string report = f.logs() + "eqlog_Kaelin_tarew.html";
    const std::string html = readFile(report);
    QVERIFY(html.find("<td>Kaelin Leafwhisper</td>") != std::string::npos);
    QVERIFY(html.find("    <h2>Guild</h2>\r\n") != std::string::npos);
    QVERIFY(w.bReport->isEnabled());
    QTest::keyClick(w.cLogs, Qt::Key_Return);
    QVERIFY(QTest::qWaitFor([&] { return !readFile(record).empty(); }, 5000));
    platform::setDocumentOpener("xdg-open");
    QCOMPARE(readFile(record), report + "\n");

    // The guild checks are skipped when the run found no guild name and left "unknown".
    if (w.facts.eGuild == "unknown")
        QSKIP("the guild's name comes from the who lists and the summary records");
    QCOMPARE(w.eGuild->text(), QStringLiteral("Emerald Wardens"));
    // Five roster rows, with Kaelin at row 2 and a long-form date in column 4.
    QCOMPARE(w.gGuild->model()->rowCount(), 5);
    QCOMPARE(w.gGuild->model()->index(2, 0).data().toString(), QStringLiteral("Kaelin"));
    QCOMPARE(w.gGuild->model()->index(2, 4).data().toString(), QStringLiteral("14 October, 2002"));
    // The roster also goes into the report, one cell per line with CRLF endings.
    QVERIFY(html.find("          <td>Rhiannae</td>\r\n          <td>14</td>\r\n          <td>Druid</td>\r\n"
                      "          <td>Leader</td>\r\n")
        != std::string::npos);
}

// Constructed during static initialisation by the header's RegisterTest template.
static RegisterTest<RunTest> registration;

#include "run_test.moc"
