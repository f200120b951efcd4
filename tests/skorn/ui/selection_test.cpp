// The lists are built anew after every delete, and when a character is picked after the game folder
// was moved or replaced: the selection follows the character, never its place in the list.

#include "folder_swap.h"
#include "window_fixture.h"
#include "window_test_registry.h"

#include <QPushButton>

using namespace skorn_ui_tests;

class SelectionTest : public QObject
{
    Q_OBJECT
private slots:
    void afterADeleteTheSameCharacterIsSelected_data();
    void afterADeleteTheSameCharacterIsSelected();
    void pickingAfterTheFolderWasSwappedListsTheNewOne_data();
    void pickingAfterTheFolderWasSwappedListsTheNewOne();
    void mergeAfterTheFolderWasSwappedListsTheNewOne();
};

namespace {

// Status text shown, after any other message, when the character that was selected no longer
// appears in the rebuilt list.
const QString Gone = QStringLiteral(" The character Bobby on Tarew Marr is no longer listed.");
// Status text shown when the game folder at the path is no longer the one listed, so its lists
// were built again.
const QString Relisted = QStringLiteral(
    " WARNING: The game folder has changed since it was listed (it was moved or replaced), so it was "
    "listed again.");
// Bobby's three files in the fixture folder, in the order the file list shows them.
const QStringList BobbysFiles { "Bobby_tarew.ini", "bzrlog_tarew_Bobby.txt", "UI_Bobby_tarew.ini" };

// A copy of the fixture game folder, less one file and with one more.
void makeCopy(const TempFolder &copy, const QString &removed, const QString &added = {})
{
    // Every test here starts from a fresh copy of the fixture folder. Only the copy is altered, so
    // rows cannot affect each other.
    std::filesystem::copy(std::string(KESTRUM_TEST_DATA) + "/skorn/game", copy.path(),
        std::filesystem::copy_options::recursive);
    // An empty name leaves the copy with the fixture's full set of files.
    if (!removed.isEmpty())
        std::filesystem::remove(copy.file(removed.toStdString()));
    if (!added.isEmpty())
        writeFile(copy.file(added.toStdString()), "new");
}

} // namespace

void SelectionTest::afterADeleteTheSameCharacterIsSelected_data()
{
    // When this is empty, Delete All is clicked instead of selecting a file and clicking Delete.
    QTest::addColumn<QString>("file"); // empty: Delete All
    QTest::addColumn<QString>("added"); // to the game folder while the question is open
    QTest::addColumn<bool>("swapped"); // the folder replaced meanwhile by a link to a copy
    QTest::addColumn<QString>("removedInCopy");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("status"); // %1: the game folder

    // %1 is replaced with the game folder's text at the end of the test, once the fixture exists.
    const QString refused = QStringLiteral(
        " ERROR: Unable to delete %1bzrlog_tarew_Bobby.txt: the game folder has changed since it was listed "
        "(it was moved or replaced).");
    // Abe's option file appears while the question is open and sorts before Bobby, so Bobby moves
    // from second to third. Only the log is deleted, and Bobby stays selected with his other two
    // files.
    QTest::newRow("a character added before it")
        << "bzrlog_tarew_Bobby.txt"
        << "Abe_tarew.ini" << false << QString() << "tarew_Bobby"
        << QStringList { "Bobby_tarew.ini", "UI_Bobby_tarew.ini" } << QString();
    // Deleting the option file removes the character itself, so nothing is selected and the list
    // is empty.
    QTest::newRow("its option file deleted")
        << "Bobby_tarew.ini" << QString() << false << QString() << QString() << QStringList() << Gone;
    // Bobby's three files are deleted, the count is reported, and then Bobby is gone.
    QTest::newRow("all its files deleted") << QString() << QString() << false << QString() << QString()
                                           << QStringList() << " 3 of 3 files deleted." + Gone;
    // The copy lacks Bob's option file, so Bob drops out and Bobby becomes first. The delete is
    // refused, yet Bobby stays selected with all three files.
    QTest::newRow("refused, a character before it not in the new folder")
        << "bzrlog_tarew_Bobby.txt" << QString() << true << "Bob_tarew.ini"
        << "tarew_Bobby" << BobbysFiles << refused;
    // The refusal message is followed by the Gone text, because the new folder has no option file
    // for Bobby.
    QTest::newRow("refused, it is not in the new folder")
        << "bzrlog_tarew_Bobby.txt" << QString() << true << "Bobby_tarew.ini" << QString() << QStringList()
        << refused + Gone;
    // Delete All reports the refusal as a count of 0 deleted, and the character is kept.
    QTest::newRow("all refused, a character before it not in the new folder")
        << QString() << QString() << true << "Bob_tarew.ini"
        << "tarew_Bobby" << BobbysFiles
        << " ERROR: 0 of 3 files deleted; the game folder has changed since it was listed.";
}

// Bobby is second in the list; whatever stands second afterwards, Bobby's window never becomes
// another character's.
void SelectionTest::afterADeleteTheSameCharacterIsSelected()
{
    QFETCH(QString, file);
    QFETCH(QString, added);
    QFETCH(bool, swapped);
    QFETCH(QString, removedInCopy);
    QFETCH(QString, selected);
    QFETCH(QStringList, files);
    QFETCH(QString, status);
    WindowFixture f;
    TempFolder copy;
    makeCopy(copy, removedInCopy);
    // putBack is given the game path and a path beside it ending in .old; its swap is what
    // replaces the folder in the swapped rows.
    const FolderPutBack putBack { f.game.path(), f.game.path() + ".old" };
    skorn::TfMain &w = f.start();
    f.selectCharacter(QStringLiteral("tarew_Bobby"));
    // This checks that Bobby starts at index 1, so a selection that followed the index instead of
    // the character would show up after the relisting.
    QCOMPARE(w.cChar->currentIndex(), 1);
    BoxesWithAStep boxes;
    boxes.setDefaultAnswer(true);
    // This runs while the delete question is open. The folder therefore changes after the window
    // listed it but before the delete acts.
    boxes.whileAsked = [&] {
        if (!added.isEmpty())
            writeFile(f.game.file(added.toStdString()), "new");
        if (swapped)
            putBack.swap(copy.path());
    };
    if (file.isEmpty()) {
        w.bDelAll->click();
    } else {
        f.selectFile(file);
        w.bDel->click();
    }
    QVERIFY(!boxes.whileAsked); // the question was asked
    QCOMPARE(w.cChar->currentText(), selected);
    QCOMPARE(f.files(), files);
    // Delete All stays enabled exactly as long as some file is listed.
    QCOMPARE(w.bDelAll->isEnabled(), !files.isEmpty());
    // replace changes status in place. Rows without %1 are compared unchanged.
    QCOMPARE(f.status(), status.replace(QStringLiteral("%1"), QString::fromStdString(f.game.folder())));
}

void SelectionTest::pickingAfterTheFolderWasSwappedListsTheNewOne_data()
{
    // When false, swap is passed an empty path and nothing is left at the game path.
    QTest::addColumn<bool>("linked"); // a link to a copy put at the path; else nothing is there
    QTest::addColumn<QString>("removedInCopy");
    QTest::addColumn<QString>("addedInCopy");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("status");

    // The copy has one extra log file. Picking Bobby lists all four files and shows only the
    // relisted warning.
    QTest::newRow("a file more in the new folder")
        << true << QString() << "eqlog_Bobby_tarew.txt"
        << "tarew_Bobby"
        << QStringList { "Bobby_tarew.ini", "bzrlog_tarew_Bobby.txt", "eqlog_Bobby_tarew.txt",
               "UI_Bobby_tarew.ini" }
        << Relisted;
    // The option file is renamed with the server in capitals. The character is still found, and
    // its entry takes the letters of the new file name.
    QTest::newRow("its option file named in other letter case")
        << true << "Bobby_tarew.ini"
        << "Bobby_TAREW.ini"
        << "TAREW_Bobby" << QStringList { "Bobby_TAREW.ini", "bzrlog_tarew_Bobby.txt", "UI_Bobby_tarew.ini" }
        << Relisted;
    // Bob is still in the copy, but Bobby is not, so the pick ends with nothing selected.
    QTest::newRow("the character not in the new folder")
        << true << "Bobby_tarew.ini" << QString() << QString() << QStringList() << Relisted + Gone;
    // With no folder at the path at all, the lists are emptied, and the status is the same as when
    // the character is missing.
    QTest::newRow("nothing at the path")
        << false << QString() << QString() << QString() << QStringList() << Relisted + Gone;
}

void SelectionTest::pickingAfterTheFolderWasSwappedListsTheNewOne()
{
    QFETCH(bool, linked);
    QFETCH(QString, removedInCopy);
    QFETCH(QString, addedInCopy);
    QFETCH(QString, selected);
    QFETCH(QStringList, files);
    QFETCH(QString, status);
    WindowFixture f;
    TempFolder copy;
    makeCopy(copy, removedInCopy, addedInCopy);
    const FolderPutBack putBack { f.game.path(), f.game.path() + ".old" };
    skorn::TfMain &w = f.start();
    // The swap comes after start and before the pick, so the pick acts on lists built from the old
    // folder.
    putBack.swap(linked ? copy.path() : std::string());
    f.selectCharacter(QStringLiteral("tarew_Bobby"));
    QCOMPARE(w.cChar->currentText(), selected);
    QCOMPARE(f.files(), files);
    QCOMPARE(w.bDelAll->isEnabled(), !files.isEmpty());
    QCOMPARE(f.status(), status);
}

// Merge re-reads the list after Mendrel was started (here: could not be): in the folder at the path.
void SelectionTest::mergeAfterTheFolderWasSwappedListsTheNewOne()
{
    WindowFixture f;
    TempFolder copy;
    // The copy adds a ".new" log for Bob, which can only be listed if the lists are built from the
    // swapped folder.
    makeCopy(copy, {}, "eqlog_Bob_tarew.txt.new");
    const FolderPutBack putBack { f.game.path(), f.game.path() + ".old" };
    skorn::TfMain &w = f.start();
    putBack.swap(copy.path());
    // The handler is called directly instead of clicking, since the test at 256 expects the merge
    // button hidden after start.
    w.bMergeClick();
    // After the relisting, the first character, Bob, is the one selected.
    QCOMPARE(w.cChar->currentText(), QStringLiteral("tarew_Bob"));
    QVERIFY(f.files().contains(QStringLiteral("eqlog_Bob_tarew.txt.new")));
    QCOMPARE(f.status(), Relisted);
}

// Construction at static start-up adds SelectionTest's factory to the list that main runs.
static RegisterTest<SelectionTest> registration;

#include "selection_test.moc"
