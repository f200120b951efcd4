// The confirmations before deleting, deleting one file or all of a character's files, failures
// that are reported, and starting Mendrel.

#include "folder_swap.h"
#include "window_fixture.h"
#include "window_test_registry.h"

#include "skorn/core/deletion.h"

#include "platform/ui/message_box_factory.h"

#include <QAction>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTimer>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <map>
#include <utility>

using namespace skorn_ui_tests;
using Kind = FakeMessageBoxes::Kind;

// Qt test class for the main window's delete and Mendrel actions. Each private slot is one test,
// and a slot ending in _data supplies rows for the slot of the same name. Most tests build a
// WindowFixture, start the window and queue answers on the fake message boxes. They then click a
// control and check the status bar, the boxes shown and the files on disk.
class DeleteTest : public QObject
{
    Q_OBJECT
private slots:
    void questionFollowsTheAdviceLevel_data();
    void questionFollowsTheAdviceLevel();
    void answeringNoDeletesNothing();
    void readOnlyFileIsReportedAndStaysListed();
    void deleteAllLeavesTheOthersByteForByte();
    void deleteAllOfTheLastCharacter();
    void deleteAllOfManyUnwritableFilesStaysResponsiveAndBounded();
    void failureBoxOfLongNamesFitsASmallScreen();
    void questionsShowLongNamesCutInTheMiddle();
    void closingDuringDeleteAllStopsIt();
    void laterDeleteClearsAnError();
    void folderNoLongerValidIsSaid();
    void namesAreShownEscapedAndDeletedByTheirBytes();
    void deletesStayInTheFolderListed_data();
    void deletesStayInTheFolderListed();
    void listingLetsTheWindowWorkWithItsControlsOff();
    void mendrelGetsTheCommandLine();
    void mendrelThatCannotStartIsReported();
};

// One row per advice level: the file decides whether the question is a plain confirmation, a
// warning or an error-styled question. %1 is later filled with the file's full path.
void DeleteTest::questionFollowsTheAdviceLevel_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("may delete") << "eqlog_Bob_tarew.html" << int(Kind::Confirm) << "Confirm"
                                << "Are you sure you want to delete the file %1?";
    QTest::newRow("caution")
        << "eqlog_Bob_tarew.txt" << int(Kind::WarningQuestion) << "Warning"
        << "The file %1 may contain important character information.\n\nAre you sure you "
           "want to delete it?";
    QTest::newRow("keep")
        << "Bob_tarew.ini" << int(Kind::ErrorQuestion) << "Error"
        << "WARNING: The file %1 contains important character data.\n\nThis file should NOT "
           "be deleted if this is an active character!\n\nAre you sure you want to delete it?";
}

void DeleteTest::questionFollowsTheAdviceLevel()
{
    QFETCH(QString, file);
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QString, text);
    WindowFixture f;
    skorn::TfMain &w = f.start();
    f.selectFile(file);
    // A single yes answers the only question asked.
    f.boxes.queueAnswers({ true });
    w.bDel->click();
    QCOMPARE(f.boxes.calls().size(), std::size_t(1));
    const FakeMessageBoxes::Call &call = f.boxes.calls().front();
    QCOMPARE(int(call.kind), kind);
    QCOMPARE(call.title, title);
    const QString path = QString::fromStdString(f.game.file(file.toStdString()));
    // The question shows the full path, the game folder plus the name, not the bare name in the
    // list.
    QCOMPARE(call.text, text.arg(path));
    // Yes removes the file from disk and from the list, and the list is read again, so no row
    // stays selected.
    QVERIFY(!std::filesystem::exists(path.toStdString()));
    QVERIFY(!f.files().contains(file));
    QVERIFY(w.cList->selectedItems().isEmpty());
}

void DeleteTest::answeringNoDeletesNothing()
{
    WindowFixture f;
    skorn::TfMain &w = f.start();
    const auto before = f.snapshot();
    f.selectFile(QStringLiteral("eqlog_Bob_tarew.html"));
    // The pop-up menu items ask first as well; two no answers leave the folder byte for byte as
    // before and all 8 files listed.
    f.boxes.queueAnswers({ false, false });
    w.Delete1->trigger(); // the pop-up item runs the same handler
    w.DeleteAll1->trigger();
    QCOMPARE(f.boxes.calls().size(), std::size_t(2));
    QCOMPARE(f.snapshot(), before);
    QCOMPARE(f.files().size(), 8);
}

void DeleteTest::readOnlyFileIsReportedAndStaysListed()
{
    WindowFixture f;
    // Mode 0444 is set before the window lists the file; the failure reason expected below is that
    // the file is read-only.
    QCOMPARE(::chmod(f.game.file("eqlog_Bob_tarew.html").c_str(), 0444), 0);
    skorn::TfMain &w = f.start();
    f.selectFile(QStringLiteral("eqlog_Bob_tarew.html"));
    f.boxes.queueAnswers({ true });
    w.bDel->click();
    const std::string failure
        = "Unable to delete " + f.game.file("eqlog_Bob_tarew.html") + ": the file is read-only.";
    // The status bar keeps the full path, while the error box names the folder once on its own
    // line and the file by its name alone.
    QCOMPARE(f.status(), QString::fromStdString(" ERROR: " + failure));
    const auto errors = f.boxes.callsOf(Kind::Error);
    QCOMPARE(errors.size(), std::size_t(1));
    QCOMPARE(errors.front().title, QStringLiteral("Error"));
    QCOMPARE(errors.front().text,
        QString::fromStdString("EverQuest folder: " + f.game.folder()
            + "\n\nUnable to delete eqlog_Bob_tarew.html: the file is read-only."));
    // A file that could not be deleted stays in the list.
    QVERIFY(f.files().contains(QStringLiteral("eqlog_Bob_tarew.html")));
}

void DeleteTest::deleteAllLeavesTheOthersByteForByte()
{
    WindowFixture f;
    // Taken before start, the snapshot holds every file in the game folder, listed or not.
    auto before = f.snapshot();
    skorn::TfMain &w = f.start();
    const QStringList listed = f.files();
    f.boxes.queueAnswers({ true });
    w.bDelAll->click();
    QCOMPARE(f.boxes.calls().size(), std::size_t(1));
    // Delete all asks at the error level, naming the character and its server's name.
    QCOMPARE(int(f.boxes.calls().front().kind), int(Kind::ErrorQuestion));
    QCOMPARE(f.boxes.calls().front().title, QStringLiteral("Error"));
    QCOMPARE(f.boxes.calls().front().text,
        QStringLiteral("WARNING: This will delete ALL files associated with character Bob on Tarew Marr!!\n\n"
                       "These files should NOT be deleted if this is an active character!\n\n"
                       "Are you sure you want to delete ALL files for this character?"));
    // Only the listed files may go: dropping them from the first snapshot must give exactly what
    // is left, names and bytes.
    for (const QString &name : listed)
        before.erase(name.toStdString());
    QCOMPARE(f.snapshot(), before);
    QCOMPARE(f.status(),
        QStringLiteral(" 8 of 8 files deleted. The character Bob on Tarew Marr is no longer listed."));
    // Not the next character, which now stands in Bob's place of the list.
    QCOMPARE(w.cChar->currentIndex(), -1);
    QCOMPARE(f.files(), QStringList());
}

void DeleteTest::deleteAllOfTheLastCharacter()
{
    WindowFixture f;
    skorn::TfMain &w = f.start();
    // Jimbob is the only character on tarewx. Deleting all its files removes it, leaving 5, and
    // clears the selection, the file list, the labels and the delete-all controls.
    f.selectCharacter(QStringLiteral("tarewx_Jimbob"));
    f.boxes.queueAnswers({ true });
    w.DeleteAll1->trigger();
    QCOMPARE(w.cChar->count(), 5);
    QCOMPARE(w.cChar->currentIndex(), -1);
    QCOMPARE(w.cList->count(), 0);
    QCOMPARE(w.Label5->text(), QStringLiteral("0 files"));
    QVERIFY(!w.bDelAll->isEnabled());
    QVERIFY(!w.DeleteAll1->isEnabled());
    QCOMPARE(w.Label3->text(), QString());
    // tarewx has no entry in the fixture's server names, so it shows as "Server tarewx", while
    // tarew shows as "Tarew Marr".
    QCOMPARE(f.status(),
        QStringLiteral(" 1 of 1 files deleted. The character Jimbob on Server tarewx is no longer listed."));
}

void DeleteTest::deleteAllOfManyUnwritableFilesStaysResponsiveAndBounded()
{
    // 300 read-only logs of Bob join the fixture's 8 files, so 308 are listed.
    constexpr int Count = 300;
    WindowFixture f;
    for (int i = 0; i < Count; ++i) {
        const std::string path = f.game.file("eqlog_Bob_tarew.txt." + std::to_string(1000 + i));
        writeFile(path, "x");
        QCOMPARE(::chmod(path.c_str(), 0444), 0);
    }
    skorn::TfMain &w = f.start();
    QCOMPARE(f.files().size(), Count + 8);
    // Records every status message, so a progress message shown only during the delete can still
    // be checked afterwards.
    QSignalSpy statusSpy(w.gStatus, &QStatusBar::messageChanged);
    // Runs once the window handles its events, which it does while deleting.
    bool ranWhileDeleting = false;
    bool controlsOff = false;
    // A zero-delay timer fires only when the event loop runs. If it fires inside the click, the
    // delete handled events, and the timer samples the controls and the progress bar at that
    // moment.
    QTimer::singleShot(0, &w, [&] {
        ranWhileDeleting = w.deleting();
        controlsOff = !w.cChar->isEnabled() && !w.cList->isEnabled() && !w.bDelAll->isEnabled()
            && !w.bExit->isEnabled() && w.pDelete->isVisible();
    });
    f.boxes.queueAnswers({ true });
    w.bDelAll->click();
    QVERIFY(ranWhileDeleting);
    QVERIFY(controlsOff);
    bool progressShown = false;
    for (const QList<QVariant> &signal : statusSpy)
        progressShown
            = progressShown || signal.front().toString().startsWith(QStringLiteral(" Deleting files: "));
    QVERIFY(progressShown);
    // The progress bar is hidden again once the delete ends.
    QVERIFY(!w.pDelete->isVisible());

    const auto errors = f.boxes.callsOf(Kind::Error);
    QCOMPARE(errors.size(), std::size_t(1));
    const QString text = errors.front().text;
    // However many fail, the box lists at most ShownFailures of them, so its line count stays
    // bounded; 300 failures with 290 untold means 10 are shown.
    QVERIFY2(text.count(QLatin1Char('\n')) <= skorn::ShownFailures + 8, qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("\n\n300 could not be deleted:\nUnable to delete ")));
    QVERIFY(text.contains(QStringLiteral("\nand 290 more.\n\n")));
    QVERIFY(text.endsWith(QStringLiteral(
        "Bob_tarew.ini was kept, so that the character and its remaining files stay listed.")));
    QVERIFY(f.status().startsWith(QStringLiteral(" ERROR: ")));
    // The status gives counts rather than naming each failure.
    QVERIFY(f.status().endsWith(QStringLiteral(" files deleted; 300 could not be deleted.")));
    // Bob is still listed, with what is left, and the window works again.
    QCOMPARE(w.cChar->currentText(), QStringLiteral("tarew_Bob"));
    // 301 remain: the 300 unwritable logs and the kept Bob_tarew.ini. The controls are on again.
    QCOMPARE(f.files().size(), Count + 1);
    QVERIFY(f.files().contains(QStringLiteral("Bob_tarew.ini")));
    QVERIFY(w.bDelAll->isEnabled());
    QVERIFY(w.cChar->isEnabled());
    QVERIFY(w.bExit->isEnabled());
}

// Ten failures of long names that differ only near their ends, in a deep folder: the box names the
// folder once and each file in it, cut in the middle so that the ends that tell them apart show,
// and the real box fits a 1024x768 screen.
void DeleteTest::failureBoxOfLongNamesFitsASmallScreen()
{
    WindowFixture f;
    std::string folder = f.game.path();
    // Six nested folders of 40 letters each, the last of 'f's, make the folder path far longer
    // than a shown path may be.
    for (int depth = 0; depth < 6; ++depth)
        folder += "/" + std::string(40, char('a' + depth));
    std::filesystem::create_directories(folder);
    std::filesystem::copy(
        std::string(KESTRUM_TEST_DATA) + "/skorn/game", folder, std::filesystem::copy_options::recursive);
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) {
        // Twelve read-only names that share a long head and differ only in their last digits, .100
        // to .111.
        names.push_back("eqlog_Bob_tarew.txt." + std::string(150, 'x') + "." + std::to_string(100 + i));
        writeFile(folder + "/" + names.back(), "x");
        QCOMPARE(::chmod((folder + "/" + names.back()).c_str(), 0444), 0);
    }
    // Folder mode points the window at the deep folder; GameFolder holds it with a trailing slash.
    kst::setCommandLineForTest(kst::CmdModeFolder, folder);
    skorn::TfMain &w = f.start();
    QCOMPARE(w.cleaner.GameFolder, folder + "/");
    f.boxes.queueAnswers({ true });
    w.bDelAll->click();
    // 20 files: the fixture's 8 and the 12 new ones. The 12 fail, Bob_tarew.ini is kept and 7 go.
    QCOMPARE(f.status(), QStringLiteral(" ERROR: 7 of 20 files deleted; 12 could not be deleted."));
    const auto errors = f.boxes.callsOf(Kind::Error);
    QCOMPARE(errors.size(), std::size_t(1));
    const QString text = errors.front().text;
    const QStringList lines = text.split(QLatin1Char('\n'));
    QVERIFY2(lines.front().startsWith(QStringLiteral("EverQuest folder: ")), qPrintable(text));
    // The folder once, cut in its middle too.
    QCOMPARE(text.count(QStringLiteral("ffff/")), 1);
    QVERIFY(text.contains(QStringLiteral("\n7 of 20 files deleted.\n\n12 could not be deleted:\n")));
    // 12 failures with 10 shown leave 2 more.
    QVERIFY(text.contains(QStringLiteral("\nand 2 more.\n\n")));
    QVERIFY(text.endsWith(QStringLiteral(
        "Bob_tarew.ini was kept, so that the character and its remaining files stay listed.")));
    QStringList failures;
    for (const QString &line : lines) {
        if (line.startsWith(QStringLiteral("Unable to delete ")))
            failures << line;
    }
    // Exactly ShownFailures failure lines appear; the rest are only counted.
    QCOMPARE(failures.size(), skorn::ShownFailures);
    for (const QString &failure : failures) {
        QVERIFY2(
            failure.startsWith(QStringLiteral("Unable to delete eqlog_Bob_tarew.txt.")), qPrintable(failure));
        // Each line keeps the end that tells the names apart: x's around the ellipsis, then .100
        // to .111, then the reason.
        QVERIFY2(QRegularExpression(QStringLiteral("xx\u2026xx.*\\.1[01][0-9]: the file is read-only\\.$"))
                     .match(failure)
                     .hasMatch(),
            qPrintable(failure));
    }
    // No two shown lines are alike, since each keeps its own end.
    QCOMPARE(QSet<QString>(failures.begin(), failures.end()).size(), failures.size());

    // The real platform box, not the fake, is shown so it can be measured. The test screen's
    // available area is 1024x768, and the frame must fit inside it.
    std::unique_ptr<QMessageBox> box
        = platform::makeMessageBox(platform::MessageKind::Error, &w, QStringLiteral("Error"), text);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    QCOMPARE(box->screen()->availableGeometry(), QRect(0, 0, 1024, 768));
    const QRect shown = box->frameGeometry();
    QVERIFY2(shown.width() <= 1024 && shown.height() <= 768,
        qPrintable(QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height())));
    box->close();
}

// Two long names that differ only near their ends, in a deep folder, and a character with a long
// name: each question shows the folder and the names cut in their middle, so that the ends show,
// and the real box fits a 1024x768 screen.
void DeleteTest::questionsShowLongNamesCutInTheMiddle()
{
    WindowFixture f;
    std::string folder = f.game.path();
    for (int depth = 0; depth < 6; ++depth)
        folder += "/" + std::string(40, char('a' + depth));
    std::filesystem::create_directories(folder);
    std::filesystem::copy(
        std::string(KESTRUM_TEST_DATA) + "/skorn/game", folder, std::filesystem::copy_options::recursive);
    // A 154-character name gives the delete-all question a long character name to cut.
    const std::string longName = "Bob" + std::string(150, 'o') + "b";
    for (const char *end : { ".101", ".102" })
        writeFile(folder + "/eqlog_Bob_tarew.txt." + std::string(150, 'x') + end, "x");
    writeFile(folder + "/" + longName + "_tarew.ini", "x");
    kst::setCommandLineForTest(kst::CmdModeFolder, folder);
    skorn::TfMain &w = f.start();
    // Every question is answered no, so nothing is deleted and the list keeps its rows while the
    // loop clicks through them.
    f.boxes.setDefaultAnswer(false);
    for (int row = 0; row < w.cList->count(); ++row) {
        if (w.cList->item(row)->text().startsWith(QStringLiteral("eqlog_Bob_tarew.txt.xxx"))) {
            w.cList->setCurrentRow(row);
            w.bDel->click();
        }
    }
    f.selectCharacter(QString::fromStdString("tarew_" + longName));
    w.bDelAll->click();
    const auto questions = f.boxes.calls();
    QCOMPARE(questions.size(), std::size_t(3));
    const QString ellipsis = QStringLiteral("\u2026");
    for (int i = 0; i < 2; ++i) {
        const QString &text = questions[std::size_t(i)].text;
        // The folder's head and tail, then the name's.
        const QString form
            = QStringLiteral(R"(^The file /[^\x{2026}]+\x{2026}f+/eqlog_Bob_tarew\.txt\.x+\x{2026}x+\.10)")
            + QString::number(i + 1) + QStringLiteral(" may contain ");
        // The rows are met in the order .101 then .102, so question i ends in .10 followed by i+1.
        QVERIFY2(QRegularExpression(form).match(text).hasMatch(), qPrintable(text));
    }
    // The delete-all question cuts the character name too, keeping "Bobooo" at its head and "ooob"
    // at its tail.
    QVERIFY2(questions[2].text.contains(QStringLiteral(" character Bobooo"))
            && questions[2].text.contains(ellipsis)
            && questions[2].text.contains(QStringLiteral("ooob on Tarew Marr!!")),
        qPrintable(questions[2].text));
    for (const FakeMessageBoxes::Call &question : questions) {
        // Each question text is shown in a real box to check that its frame fits the 1024x768
        // screen.
        std::unique_ptr<QMessageBox> box = platform::makeMessageBox(
            platform::MessageKind::WarningQuestion, &w, question.title, question.text);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        const QRect shown = box->frameGeometry();
        QVERIFY2(shown.width() <= 1024 && shown.height() <= 768,
            qPrintable(QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height())));
        box->close();
    }
}

void DeleteTest::closingDuringDeleteAllStopsIt()
{
    WindowFixture f;
    skorn::TfMain &w = f.start();
    const auto before = f.snapshot();
    // The close is queued before the click, so it runs at the first event handling inside the
    // delete, before any file is removed.
    QTimer::singleShot(0, &w, [&] { w.close(); });
    f.boxes.queueAnswers({ true });
    w.bDelAll->click();
    QVERIFY(!w.isVisible());
    // Asked before the first file: nothing went, and nothing more is shown.
    QCOMPARE(f.snapshot(), before);
    // Only the delete-all question was shown: no error or summary box follows the stopped delete.
    QCOMPARE(f.boxes.calls().size(), std::size_t(1));
}

void DeleteTest::laterDeleteClearsAnError()
{
    WindowFixture f;
    QCOMPARE(::chmod(f.game.file("eqlog_Bob_tarew.html").c_str(), 0444), 0);
    skorn::TfMain &w = f.start();
    f.boxes.setDefaultAnswer(true);
    f.selectFile(QStringLiteral("eqlog_Bob_tarew.html"));
    w.bDel->click();
    // The read-only file's failure leaves an error in the status bar.
    QVERIFY(f.status().startsWith(QStringLiteral(" ERROR: Unable to delete ")));
    f.selectFile(QStringLiteral("eqlog_Bob_tarew.txt"));
    w.bDel->click();
    QVERIFY(!std::filesystem::exists(f.game.file("eqlog_Bob_tarew.txt")));
    // A later delete that succeeds leaves the status empty, so the old error does not linger.
    QCOMPARE(f.status(), QString());
}

void DeleteTest::folderNoLongerValidIsSaid()
{
    WindowFixture f;
    skorn::TfMain &w = f.start();
    // Removing eqclient.ini after the lists were filled leaves a folder the window no longer
    // accepts.
    std::filesystem::remove(f.game.file("eqclient.ini"));
    const auto before = f.snapshot();
    const QString invalid = QStringLiteral(" ERROR: EverQuest directory is not valid!");
    const QString gone = QStringLiteral(" The character Bob on Tarew Marr is no longer listed.");
    f.boxes.setDefaultAnswer(true);
    f.selectFile(QStringLiteral("eqlog_Bob_tarew.html"));
    w.bDel->click();
    // Deleting one file in that state deletes nothing, says the folder is invalid and drops the
    // character.
    QCOMPARE(f.status(), invalid + gone);
    // Forgets the calls so far, so only the delete-all boxes are counted below.
    f.boxes.clear();
    // The lists are empty now; they were filled when the folder was still valid.
    QCOMPARE(w.cList->count(), 0);
    writeFile(f.game.file("eqclient.ini"), "[Defaults]\r\n");
    // With eqclient.ini back, the lists are filled again so delete all has a character to act on;
    // then the file is removed once more.
    w.RefreshCharacters(0);
    std::filesystem::remove(f.game.file("eqclient.ini"));
    w.bDelAll->click();
    QCOMPARE(f.status(), invalid + gone);
    const auto errors = f.boxes.callsOf(Kind::Error);
    QCOMPARE(errors.size(), std::size_t(1));
    // The error box carries the same text as the status, leading space included.
    QCOMPARE(errors.front().text, invalid);
    QCOMPARE(f.snapshot(), before);
}

void DeleteTest::namesAreShownEscapedAndDeletedByTheirBytes()
{
    WindowFixture f;
    // Names holding raw bytes and a newline, each file with its own content so they can be told
    // apart after the delete.
    writeFile(f.game.file("x\xFE_Bob_tarew.txt"), "fe");
    writeFile(f.game.file("x\xFF_Bob_tarew.txt"), "ff");
    writeFile(f.game.file("a\nb_Bob_tarew.txt"), "lf");
    skorn::TfMain &w = f.start();
    const QStringList files = f.files();
    // The list shows each such byte as a four-character escape.
    QVERIFY(files.contains(QStringLiteral("x\\xFE_Bob_tarew.txt")));
    QVERIFY(files.contains(QStringLiteral("x\\xFF_Bob_tarew.txt")));
    QVERIFY(files.contains(QStringLiteral("a\\x0Ab_Bob_tarew.txt")));
    f.selectFile(QStringLiteral("x\\xFE_Bob_tarew.txt"));
    QVERIFY(w.Label3->text().startsWith(QStringLiteral("x\\xFE_Bob_tarew.txt ")));
    f.boxes.queueAnswers({ true });
    w.bDel->click();
    QCOMPARE(f.boxes.calls().size(), std::size_t(1));
    QVERIFY(f.boxes.calls().front().text.contains(
        QString::fromStdString(" file " + f.game.folder() + "x\\xFE_Bob_tarew.txt")));
    // Deleting the escaped entry removes the file with the real byte, while the neighbour that
    // differs in one byte keeps its content.
    QVERIFY(!std::filesystem::exists(f.game.file("x\xFE_Bob_tarew.txt")));
    QCOMPARE(readFile(f.game.file("x\xFF_Bob_tarew.txt")), std::string("ff"));
    QVERIFY(!f.files().contains(QStringLiteral("x\\xFE_Bob_tarew.txt")));
}

void DeleteTest::deletesStayInTheFolderListed_data()
{
    // Delete one file or all, with the folder either moved away or replaced at its path by a link
    // to an untouched copy.
    QTest::addColumn<bool>("all");
    QTest::addColumn<bool>("link");
    QTest::newRow("delete, a link to a copy put at the path") << false << true;
    QTest::newRow("delete, the folder renamed") << false << false;
    QTest::newRow("delete all, a link to a copy put at the path") << true << true;
    QTest::newRow("delete all, the folder renamed") << true << false;
}

// The game folder is renamed (and a link to a copy of it put at its path) while the question is
// open: nothing is deleted, in either folder, and the message says why.
void DeleteTest::deletesStayInTheFolderListed()
{
    QFETCH(bool, all);
    QFETCH(bool, link);
    WindowFixture f;
    TempFolder backup;
    std::filesystem::copy(f.game.path(), backup.path(), std::filesystem::copy_options::recursive);
    // The game folder is to be renamed to the ".old" path given here; moved is checked at the end.
    const FolderPutBack putBack { f.game.path(), f.game.path() + ".old" };
    const auto gameBefore = f.snapshot();
    const auto backupBefore = folderSnapshot(backup.path());
    skorn::TfMain &w = f.start();
    // These boxes run whileAsked while a question is open, so the swap falls between listing and
    // deleting.
    BoxesWithAStep boxes;
    boxes.setDefaultAnswer(true);
    // With link, the path is made to lead to the backup copy; without it, the path leads to
    // nothing.
    boxes.whileAsked = [&] { putBack.swap(link ? backup.path() : std::string()); };
    const QString changed
        = QStringLiteral("the game folder has changed since it was listed (it was moved or replaced)");
    // Bob stays selected in the copy; nothing is listed where the path leads nowhere.
    const QString gone
        = link ? QString() : QStringLiteral(" The character Bob on Tarew Marr is no longer listed.");
    if (all) {
        w.bDelAll->click();
        // Delete all stops before its first file: 0 of 8 deleted, with the reason in the status.
        QCOMPARE(f.status(),
            QStringLiteral(" ERROR: 0 of 8 files deleted; the game folder has changed since it was listed.")
                + gone);
        const auto errors = boxes.callsOf(Kind::Error);
        QCOMPARE(errors.size(), std::size_t(1));
        QCOMPARE(errors.front().text,
            QStringLiteral(
                "0 of 8 files deleted.\n\nThe game folder has changed since it was listed (it was moved or "
                "replaced), so nothing more was deleted."));
    } else {
        f.selectFile(QStringLiteral("eqlog_Bob_tarew.html"));
        w.bDel->click();
        // A single delete names the file by its old full path and gives the folder change as the
        // reason.
        const QString failure
            = QString::fromStdString("Unable to delete " + f.game.file("eqlog_Bob_tarew.html"))
            + QStringLiteral(": ") + changed + QStringLiteral(".");
        QCOMPARE(f.status(), QStringLiteral(" ERROR: ") + failure + gone);
        const auto errors = boxes.callsOf(Kind::Error);
        QCOMPARE(errors.size(), std::size_t(1));
        QCOMPARE(errors.front().text,
            QString::fromStdString(
                "EverQuest folder: " + f.game.folder() + "\n\nUnable to delete eqlog_Bob_tarew.html: ")
                + changed + QStringLiteral("."));
    }
    // Neither the moved folder nor the copy lost or changed a file.
    QCOMPARE(folderSnapshot(putBack.moved), gameBefore);
    QCOMPARE(folderSnapshot(backup.path()), backupBefore);
    // The lists show what the path leads to now.
    QCOMPARE(f.files().size(), link ? 8 : 0);
}

// A listing that takes long lets the window handle its events, with every control off; a close
// asked meanwhile closes the window once the lists are whole.
void DeleteTest::listingLetsTheWindowWorkWithItsControlsOff()
{
    WindowFixture f;
    skorn::TfMain &w = f.start();
    // A zero event interval lets the timer below run while Bobby's files are being listed.
    w.setEventInterval(std::chrono::nanoseconds::zero());
    bool ranWhileListing = false;
    bool controlsOff = false;
    QTimer::singleShot(0, &w, [&] {
        ranWhileListing = true;
        controlsOff = !w.cChar->isEnabled() && !w.cList->isEnabled() && !w.bDel->isEnabled()
            && !w.bDelAll->isEnabled() && !w.bExit->isEnabled() && !w.bMerge->isEnabled();
        // A close asked here takes effect only after the listing is whole.
        w.close();
    });
    f.selectCharacter(QStringLiteral("tarew_Bobby"));
    QVERIFY(ranWhileListing);
    QVERIFY(controlsOff);
    // Only Bobby's three files are listed, though his name contains Bob's.
    QCOMPARE(f.files(), QStringList({ "Bobby_tarew.ini", "bzrlog_tarew_Bobby.txt", "UI_Bobby_tarew.ini" }));
    QCOMPARE(w.Label5->text(), QStringLiteral("3 files"));
    QVERIFY(w.cChar->isEnabled());
    QVERIFY(w.bDelAll->isEnabled());
    // QTRY_VERIFY polls, since the asked-for close takes effect after the listing returns.
    QTRY_VERIFY(!w.isVisible());
}

void DeleteTest::mendrelGetsTheCommandLine()
{
    // [ServerFiles] maps tarew to 7, so eqlog_Bob_7.txt counts as one of Bob's files.
    WindowFixture f("[ServerFiles]\r\ntarew=7\r\n");
    writeFile(f.game.file("eqlog_Bob_7.txt"), "old");
    const std::string record = f.program.file("arguments");
    // Mendrel.exe is written as a shell script that records each argument followed by '|', then
    // its working folder. It writes a .part file and renames it, so the record appears only when
    // whole.
    writeFile(f.program.file("Mendrel.exe"),
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > '" + record + ".part'\npwd >> '" + record
            + ".part'\nmv '" + record + ".part' '" + record + "'\n");
    QCOMPARE(::chmod(f.program.file("Mendrel.exe").c_str(), 0755), 0);
    skorn::TfMain &w = f.start();
    QVERIFY(w.bMerge->isVisible());
    f.selectFile(QStringLiteral("eqlog_Bob_7.txt"));
    w.bMerge->click();
    // Waits up to 5 seconds for the record, since Mendrel runs as its own process.
    QVERIFY(QTest::qWaitFor([&] { return std::filesystem::exists(record); }, 5000));
    // The folder as it stood on the command line, after "-p".
    QCOMPARE(QString::fromStdString(readFile(record)),
        QString::fromStdString("-p|" + f.game.path() + "|" + f.game.path() + "\n"));
    // Starting Mendrel shows no box.
    QVERIFY(f.boxes.calls().empty());
    // The list was read again: nothing is selected.
    QVERIFY(w.cList->selectedItems().isEmpty());
}

void DeleteTest::mendrelThatCannotStartIsReported()
{
    WindowFixture f("[ServerFiles]\r\ntarew=7\r\n");
    writeFile(f.game.file("eqlog_Bob_7.txt"), "old");
    // No Mendrel.exe was written to the program folder, so starting it fails.
    skorn::TfMain &w = f.start();
    w.bMerge->click();
    const std::string failure = "Unable to run Mendrel (" + f.program.file("Mendrel.exe") + ").";
    QCOMPARE(f.status(), QString::fromStdString(" ERROR: " + failure));
    const auto errors = f.boxes.callsOf(Kind::Error);
    QCOMPARE(errors.size(), std::size_t(1));
    // The box shows the failure without the status bar's " ERROR: " prefix.
    QCOMPARE(errors.front().text, QString::fromStdString(failure));
}

// A static RegisterTest object hands DeleteTest to the test registry when the program starts.
static RegisterTest<DeleteTest> registration;

#include "delete_test.moc"
