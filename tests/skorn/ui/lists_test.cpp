// The character and file lists, the explanation of the selected file, the buttons and the pop-up
// menu that follow them.

#include "window_fixture.h"
#include "window_test_registry.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>

using namespace skorn_ui_tests;

// Each private slot is a separate test case, and each one builds its own WindowFixture, so no
// window, files or answers pass from one test to the next.
class ListsTest : public QObject
{
    Q_OBJECT
private slots:
    void selectingAFileExplainsIt();
    void pickingACharacterListsItsFiles();
    void oldLogsShowMerge();
    void numericServerOverview();
    void markupAndAmpersandsInNamesStayText();
    void namesAreShownAlikeInTheListThePanelAndTheQuestion_data();
    void namesAreShownAlikeInTheListThePanelAndTheQuestion();
    void longNamesInTheFileListAreCutInTheMiddle();
};

void ListsTest::selectingAFileExplainsIt()
{
    WindowFixture f;
    skorn::TfMain &w = f.start();
    f.selectFile(QStringLiteral("Bob_tarew.ini"));
    QVERIFY(w.Label3->text().startsWith(QStringLiteral(
        "Bob_tarew.ini contains character information and options for the character Bob on Tarew "
        "Marr.\n\n")));
    // Selecting the character options file gives AdviceLevel 0, while selecting the html log below
    // gives 2, so the test fixes the advice level for each kind of file.
    QCOMPARE(w.cleaner.AdviceLevel, 0);
    QVERIFY(w.bDel->isEnabled());
    QVERIFY(w.Delete1->isEnabled());
    QCOMPARE(w.bDel->toolTip(), QStringLiteral("Delete file Bob_tarew.ini"));
    QCOMPARE(w.Delete1->text(), QStringLiteral("&Delete file Bob_tarew.ini"));

    f.selectFile(QStringLiteral("eqlog_Bob_tarew.html"));
    QCOMPARE(w.cleaner.AdviceLevel, 2);
    QVERIFY(w.Label3->text().startsWith(QStringLiteral("eqlog_Bob_tarew.html contains the html log report")));

    // Choosing the character again re-reads the list: nothing selected, the overview shown, the
    // hint of Delete kept.
    f.selectCharacter(QStringLiteral("tarewx_Bob"));
    // Selecting the same character that is already selected would not re-read the list, so the
    // test first picks tarewx_Bob and then comes back.
    f.selectCharacter(QStringLiteral("tarew_Bob"));
    QVERIFY(w.cList->selectedItems().isEmpty());
    QVERIFY(w.Label3->text().startsWith(QStringLiteral("This list contains files")));
    QVERIFY(!w.bDel->isEnabled());
    QCOMPARE(w.Delete1->text(), QStringLiteral("&Delete file"));
    // Even though the button is disabled and the menu entry no longer names a file, the tooltip
    // still names the file that was selected last.
    QCOMPARE(w.bDel->toolTip(), QStringLiteral("Delete file eqlog_Bob_tarew.html"));
}

void ListsTest::pickingACharacterListsItsFiles()
{
    WindowFixture f;
    skorn::TfMain &w = f.start();
    f.selectCharacter(QStringLiteral("tarewx_Bob"));
    // The files are listed in case-insensitive order, so eqlog_ comes before UI_, and below,
    // eqlog_Jimbob_tarew.txt comes before Jimbob_tarew.ini.
    QCOMPARE(f.files(), QStringList({ "Bob_tarewx.ini", "eqlog_Bob_tarewx.txt", "UI_Bob_tarewx.ini" }));
    QCOMPARE(w.Label5->text(), QStringLiteral("3 files"));
    // The tarewx server has no display name here, so the hint says "Server tarewx", whereas tarew
    // is shown as Tarew Marr.
    QCOMPARE(w.bDelAll->toolTip(), QStringLiteral("Delete all files for Bob on Server tarewx"));
    f.selectCharacter(QStringLiteral("tarew_Jimbob"));
    QCOMPARE(f.files(), QStringList({ "eqlog_Jimbob_tarew.txt", "Jimbob_tarew.ini", "UI_Jimbob_tarew.ini" }));
    f.selectCharacter(QStringLiteral("tarewx_Bobby"));
    QCOMPARE(f.files(), QStringList({ "Bobby_tarewx.ini", "eqlog_Bobby_tarewx.html" }));
}

void ListsTest::oldLogsShowMerge()
{
    // The option text maps tarew to 7 under [ServerFiles], so eqlog_Bob_7.txt counts as an old log
    // of Bob on tarew and shows the Merge button as soon as the window starts.
    WindowFixture f("[ServerFiles]\r\ntarew=7\r\n");
    writeFile(f.game.file("eqlog_Bob_7.txt"), "old");
    skorn::TfMain &w = f.start();
    QVERIFY(w.bMerge->isVisible());
    QVERIFY(f.files().contains(QStringLiteral("eqlog_Bob_7.txt")));
    QVERIFY(w.Label3->text().endsWith(QStringLiteral(
        "\n\n\nThis character appears to have one or more old log files.\n\n It is recommended that "
        "you run the Mendrel in order to  merge the older information with the character's current "
        "data.")));
    f.selectFile(QStringLiteral("eqlog_Bob_7.txt"));
    QVERIFY(
        w.Label3->text().startsWith(QStringLiteral("eqlog_Bob_7.txt contains an older primary log file")));

    // Bob on tarewx has no numbered log, so moving to that character hides Merge again.
    f.selectCharacter(QStringLiteral("tarewx_Bob"));
    QVERIFY(!w.bMerge->isVisible());
}

void ListsTest::numericServerOverview()
{
    // No [ServerFiles] entry names 12, so the files make a character listed as 12_Ann.
    WindowFixture f;
    writeFile(f.game.file("Ann_12.ini"), "x");
    writeFile(f.game.file("eqlog_Ann_12.txt"), "x");
    skorn::TfMain &w = f.start();
    f.selectCharacter(QStringLiteral("12_Ann"));
    QCOMPARE(f.files(), QStringList({ "Ann_12.ini", "eqlog_Ann_12.txt" }));
    // The overview calls this numeric server obsolete, yet Merge stays hidden because nothing maps
    // 12 to another server.
    QVERIFY(!w.bMerge->isVisible());
    QVERIFY(w.Label3->text().contains(
        QStringLiteral("\n\n\nThis server number for this character appears to be obsolete.\n\n")));
}

void ListsTest::markupAndAmpersandsInNamesStayText()
{
    WindowFixture f;
    writeFile(f.game.file("<b>A&b_tarew.ini"), "x");
    skorn::TfMain &w = f.start();
    f.selectCharacter(QStringLiteral("tarew_<b>A&b"));
    QCOMPARE(f.files(), QStringList({ "<b>A&b_tarew.ini" }));
    // Label3 is set to plain text, so the <b> in the name is shown as written and not taken as
    // markup.
    QCOMPARE(w.Label3->textFormat(), Qt::PlainText);
    f.selectFile(QStringLiteral("<b>A&b_tarew.ini"));
    QVERIFY(w.Label3->text().startsWith(QStringLiteral("<b>A&b_tarew.ini contains character information")));
    // In action text a lone & marks the shortcut key, so the & in the name appears doubled, while
    // the shortcut markers in "&Delete" and "&all" stay single.
    QCOMPARE(w.Delete1->text(), QStringLiteral("&Delete file <b>A&&b_tarew.ini"));
    QCOMPARE(w.DeleteAll1->text(), QStringLiteral("Delete &all files for <b>A&&b on Tarew Marr"));
}

void ListsTest::namesAreShownAlikeInTheListThePanelAndTheQuestion_data()
{
    // Each row writes one option file whose name holds an unusual byte, and gives the list entry,
    // the name and the server as they should be shown, with that byte escaped.
    QTest::addColumn<QByteArray>("optionFile");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("server");
    // clang-format off
    QTest::newRow("control at the server's end")
        << QByteArray("Bob_tarew\x01.ini") << "tarew\\x01_Bob" << "Bob" << "Server tarew\\x01";
    QTest::newRow("control at the name's end")
        << QByteArray("Bob\x01_tarew.ini") << "tarew_Bob\\x01" << "Bob\\x01" << "Tarew Marr";
    QTest::newRow("control at the name's start")
        << QByteArray("\x1F" "Bob_tarew.ini") << "tarew_\\x1FBob" << "\\x1FBob" << "Tarew Marr";
    // A trailing blank is shown as \x20 instead of being trimmed, so "Bob " and "Bob" stay apart
    // everywhere they appear.
    QTest::newRow("blank at the name's end")
        << QByteArray("Bob _tarew.ini") << "tarew_Bob\\x20" << "Bob\\x20" << "Tarew Marr";
    // clang-format on
}

// A byte that the list shows as an escape is shown so in the explanation, the hints and the
// question too, never trimmed away.
void ListsTest::namesAreShownAlikeInTheListThePanelAndTheQuestion()
{
    QFETCH(QByteArray, optionFile);
    QFETCH(QString, entry);
    QFETCH(QString, name);
    QFETCH(QString, server);
    WindowFixture f;
    writeFile(f.game.file(optionFile.toStdString()), "x");
    skorn::TfMain &w = f.start();
    // If the entry is missing, the failure message lists every character entry that was found.
    QVERIFY2(f.characters().contains(entry), qPrintable(f.characters().join(QLatin1Char(' '))));
    f.selectCharacter(entry);
    QCOMPARE(f.files().size(), 1);
    const QString shown = name + QStringLiteral(" on ") + server;
    QVERIFY2(w.Label3->text().startsWith(
                 QStringLiteral("This list contains files associated with the character ") + shown + ".\n\n"),
        qPrintable(w.Label3->text()));
    QCOMPARE(w.bDelAll->toolTip(), QStringLiteral("Delete all files for ") + shown);
    QCOMPARE(w.DeleteAll1->text(), QStringLiteral("Delete &all files for ") + shown);
    // Answering false declines the question, so clicking Delete all only asks and deletes nothing,
    // and the first recorded call holds the text of the question.
    f.boxes.queueAnswers({ false });
    w.bDelAll->click();
    QVERIFY(
        f.boxes.calls().front().text.contains(QStringLiteral(" character ") + shown + QStringLiteral("!!")));
}

// The list draws each name as its delegate gives it: long ones cut in their middle to the list's
// width, so that names that differ near their ends look different.
void ListsTest::longNamesInTheFileListAreCutInTheMiddle()
{
    WindowFixture f;
    // The 150 x's make each name much wider than the list, so the delegate has to shorten it.
    const std::string head = "eqlog_Bob_tarew.txt." + std::string(150, 'x');
    // The three names differ only in their last bytes, and the last one is not valid UTF-8.
    for (const char *end : { ".101", ".102", ".10\xFF" })
        writeFile(f.game.file(head + end), "x");
    skorn::TfMain &w = f.start();
    const auto *delegate = qobject_cast<QStyledItemDelegate *>(w.cList->itemDelegate());
    QVERIFY(delegate);
    const QFontMetrics metrics(w.cList->font());
    // The width allowed for the text is the viewport width minus the focus-frame margin plus one
    // pixel, taken on both sides.
    const int margin = w.cList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w.cList) + 1;
    QStringList drawn;
    for (int row = 0; row < w.cList->count(); ++row) {
        const QListWidgetItem *item = w.cList->item(row);
        // displayText returns the string the delegate would draw, after any shortening.
        const QString text = delegate->displayText(item->data(Qt::DisplayRole), QLocale());
        QVERIFY2(
            metrics.horizontalAdvance(text) <= w.cList->viewport()->width() - 2 * margin, qPrintable(text));
        // Only the three long names share head; every other file in the fixture must be drawn
        // unchanged.
        if (item->text().startsWith(QString::fromStdString(head)))
            drawn << text;
        else
            QCOMPARE(text, item->text()); // short enough as it is
    }
    // The escape of a byte that is not UTF-8 shows whole.
    QCOMPARE(drawn.size(), 3);
    // These are the expected ends in row order: the byte 0xFF appears as the four characters \xFF,
    // kept whole at the end.
    const QStringList ends { ".101", ".102", ".10\\xFF" };
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(drawn[i].startsWith(QStringLiteral("eqlog_Bob_")), qPrintable(drawn[i]));
        // An ellipsis followed by an x shows that the cut fell inside the run of x's, so the
        // shared start and the distinct end both stay visible.
        QVERIFY2(drawn[i].contains(QStringLiteral("\u2026x")), qPrintable(drawn[i]));
        QVERIFY2(drawn[i].endsWith(ends[i]), qPrintable(drawn[i]));
    }
}

// This static object is constructed before main runs and registers ListsTest with the test
// registry.
static RegisterTest<ListsTest> registration;

#include "lists_test.moc"
