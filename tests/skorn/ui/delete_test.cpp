// The confirmations before deleting, deleting one file or all of a character's files, failures
// that are reported, and starting Mendrel.

#include "window_fixture.h"
#include "window_test_registry.h"

#include <QAction>
#include <QPushButton>

#include <sys/stat.h>

using namespace skorn_ui_tests;
using Kind = FakeMessageBoxes::Kind;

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
    void mendrelGetsTheCommandLine();
    void mendrelThatCannotStartIsReported();
};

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
    f.boxes.queueAnswers({ true });
    w.bDel->click();
    QCOMPARE(f.boxes.calls().size(), std::size_t(1));
    const FakeMessageBoxes::Call &call = f.boxes.calls().front();
    QCOMPARE(int(call.kind), kind);
    QCOMPARE(call.title, title);
    const QString path = QString::fromStdString(f.game.file(file.toStdString()));
    QCOMPARE(call.text, text.arg(path));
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
    QCOMPARE(::chmod(f.game.file("eqlog_Bob_tarew.html").c_str(), 0444), 0);
    skorn::TfMain &w = f.start();
    f.selectFile(QStringLiteral("eqlog_Bob_tarew.html"));
    f.boxes.queueAnswers({ true });
    w.bDel->click();
    const std::string failure
        = "Unable to delete " + f.game.file("eqlog_Bob_tarew.html") + ": the file is read-only.";
    QCOMPARE(f.status(), QString::fromStdString(" ERROR: " + failure));
    const auto errors = f.boxes.callsOf(Kind::Error);
    QCOMPARE(errors.size(), std::size_t(1));
    QCOMPARE(errors.front().title, QStringLiteral("Error"));
    QCOMPARE(errors.front().text, QString::fromStdString(failure));
    QVERIFY(f.files().contains(QStringLiteral("eqlog_Bob_tarew.html")));
}

void DeleteTest::deleteAllLeavesTheOthersByteForByte()
{
    WindowFixture f;
    auto before = f.snapshot();
    skorn::TfMain &w = f.start();
    const QStringList listed = f.files();
    f.boxes.queueAnswers({ true });
    w.bDelAll->click();
    QCOMPARE(f.boxes.calls().size(), std::size_t(1));
    QCOMPARE(int(f.boxes.calls().front().kind), int(Kind::ErrorQuestion));
    QCOMPARE(f.boxes.calls().front().title, QStringLiteral("Error"));
    QCOMPARE(f.boxes.calls().front().text,
        QStringLiteral("WARNING: This will delete ALL files associated with character Bob on Tarew Marr!!\n\n"
                       "These files should NOT be deleted if this is an active character!\n\n"
                       "Are you sure you want to delete ALL files for this character?"));
    for (const QString &name : listed)
        before.erase(name.toStdString());
    QCOMPARE(f.snapshot(), before);
    QCOMPARE(f.status(), QStringLiteral(" 8 of 8 files deleted."));
    // The same place of the character list now holds the next character.
    QCOMPARE(w.cChar->currentText(), QStringLiteral("tarew_Bobby"));
    QCOMPARE(f.files(), QStringList({ "Bobby_tarew.ini", "bzrlog_tarew_Bobby.txt", "UI_Bobby_tarew.ini" }));
}

void DeleteTest::deleteAllOfTheLastCharacter()
{
    WindowFixture f;
    skorn::TfMain &w = f.start();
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
    QCOMPARE(f.status(), QStringLiteral(" 1 of 1 files deleted."));
}

void DeleteTest::mendrelGetsTheCommandLine()
{
    WindowFixture f("[ServerFiles]\r\ntarew=7\r\n");
    writeFile(f.game.file("eqlog_Bob_7.txt"), "old");
    const std::string record = f.program.file("arguments");
    writeFile(f.program.file("Mendrel.exe"),
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > '" + record + ".part'\npwd >> '" + record
            + ".part'\nmv '" + record + ".part' '" + record + "'\n");
    QCOMPARE(::chmod(f.program.file("Mendrel.exe").c_str(), 0755), 0);
    skorn::TfMain &w = f.start();
    QVERIFY(w.bMerge->isVisible());
    f.selectFile(QStringLiteral("eqlog_Bob_7.txt"));
    w.bMerge->click();
    QVERIFY(QTest::qWaitFor([&] { return std::filesystem::exists(record); }, 5000));
    // The folder as it stood on the command line, after "-p".
    QCOMPARE(QString::fromStdString(readFile(record)),
        QString::fromStdString("-p|" + f.game.path() + "|" + f.game.path() + "\n"));
    QVERIFY(f.boxes.calls().empty());
    // The list was read again: nothing is selected.
    QVERIFY(w.cList->selectedItems().isEmpty());
}

void DeleteTest::mendrelThatCannotStartIsReported()
{
    WindowFixture f("[ServerFiles]\r\ntarew=7\r\n");
    writeFile(f.game.file("eqlog_Bob_7.txt"), "old");
    skorn::TfMain &w = f.start();
    w.bMerge->click();
    const std::string failure = "Unable to run Mendrel (" + f.program.file("Mendrel.exe") + ").";
    QCOMPARE(f.status(), QString::fromStdString(" ERROR: " + failure));
    const auto errors = f.boxes.callsOf(Kind::Error);
    QCOMPARE(errors.size(), std::size_t(1));
    QCOMPARE(errors.front().text, QString::fromStdString(failure));
}

static RegisterTest<DeleteTest> registration;

#include "delete_test.moc"
