// The save-scheme dialog and the auto-join channels dialog, alone and through the main window.

#include "window_fixture.h"
#include "window_test_registry.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace vantor_ui_tests;

namespace {

// Drives the save-scheme and auto-join channel dialogs with Qt Test: mouse clicks and key presses
// go to the real widgets, and the tests then compare geometry, enabled states, list entries and
// the selected row. Tests that go through the main window use a WindowFixture hook, which receives
// the opened channels dialog and returns whether it was accepted. Data-driven slots pair a _data
// slot, which builds rows, with a slot of the same name that replays each row. Two helpers read
// the list's texts and click a row the way a user would.
QStringList entries(const vantor::TfChannels &dialog)
{
    QStringList list;
    for (int i = 0; i < dialog.cChannels->count(); ++i)
        list << dialog.cChannels->item(i)->text();
    return list;
}

// Clicks the centre of the row's visual rectangle on the viewport, so the list's own mouse
// handling selects it. The row must exist, or item() returns null.
void clickEntry(vantor::TfChannels &dialog, int row)
{
    QListWidgetItem *item = dialog.cChannels->item(row);
    QTest::mouseClick(
        dialog.cChannels->viewport(), Qt::LeftButton, {}, dialog.cChannels->visualItemRect(item).center());
}

} // namespace

// Qt Test runs each private slot as a test and feeds every foo_data slot's rows to foo.
class DialogsTest : public QObject
{
    Q_OBJECT
private slots:
    void saveSchemeDialog();
    void channelsDialogLayout();
    void channelEdits_data();
    void channelEdits();
    void escapeDuringAnEditStillCountsAsAnEdit();
    void cancelLeavesTheWindowAsItWas();
    void removingTheLastEntries();
    void keyboardSelectionActsAsAClick_data();
    void keyboardSelectionActsAsAClick();
    void arrowsAfterTheSelectionWasCleared();
};

void DialogsTest::saveSchemeDialog()
{
    vantor::TfSaveS dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Save Colour Scheme"));
    QCOMPARE(dialog.size(), QSize(264, 114));
    // The edit gives way to its caption's width with the font at hand, keeping its right edge.
    QCOMPARE(dialog.eScheme->y(), 24);
    QCOMPARE(dialog.eScheme->height(), 21);
    QCOMPARE(dialog.eScheme->geometry().right(), 244);
    // The edit's left edge depends on the caption width in the current font, so only a lower bound
    // is checked.
    QVERIFY(dialog.eScheme->x() >= 100);
    QCOMPARE(dialog.bOK->geometry(), QRect(47, 68, 75, 25));
    QCOMPARE(dialog.bCancel->geometry(), QRect(143, 68, 75, 25));
    QVERIFY(!dialog.bOK->isEnabled());
    QVERIFY(dialog.bOK->isDefault());
    dialog.eScheme->setText(QStringLiteral("   "));
    QVERIFY(dialog.bOK->isEnabled()); // blanks count as a name here
    dialog.eScheme->clear();
    QVERIFY(!dialog.bOK->isEnabled());
}

void DialogsTest::channelsDialogLayout()
{
    vantor::TfChannels dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit Auto Join Channel(s)"));
    QCOMPARE(dialog.size(), QSize(267, 201));
    QCOMPARE(dialog.pos(), QPoint(446, 289));
    // Expected geometry, caption and tooltip for each button. An & in a caption marks the mnemonic
    // letter, and the undo button has no caption.
    const struct
    {
        QPushButton *button;
        QRect place;
        const char *caption;
        const char *hint;
    } buttons[] = {
        { dialog.bAdd, QRect(184, 24, 75, 25), "&New", "Add New channel" },
        { dialog.bEdit, QRect(184, 60, 75, 25), "&Edit", "Edit channel" },
        { dialog.bDel, QRect(184, 96, 75, 25), "&Remove", "Remove channel" },
        { dialog.bOK, QRect(8, 168, 75, 25), "&Accept", "Accept all changes" },
        { dialog.bCancel, QRect(108, 168, 75, 25), "&Cancel", "Cancel all changes" },
        { dialog.bUndo, QRect(184, 132, 22, 22), "", "Undo (ESC)" },
    };
    for (const auto &b : buttons) {
        QCOMPARE(b.button->geometry(), b.place);
        QCOMPARE(b.button->text(), QString::fromLatin1(b.caption));
        QCOMPARE(b.button->toolTip(), QString::fromLatin1(b.hint));
        // No button is default or auto-default, so Return has no button to press; this is what
        // keeps the dialog open below.
        QVERIFY(!b.button->isDefault() && !b.button->autoDefault());
    }
    QCOMPARE(dialog.cChannels->geometry(), QRect(8, 24, 173, 101));
    QCOMPARE(dialog.eChannel->geometry(), QRect(8, 132, 173, 21));
    // Enter and Esc never close it.
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QTest::keyClick(&dialog, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
}

// Each row: the channel text, what the user does in the dialog, and the text after Accept.
void DialogsTest::channelEdits_data()
{
    // before is fed to setAutoJoin, actions is a comma-separated script, shown is the list on
    // opening, and after is the main window's text once the dialog is accepted.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("after");
    QTest::newRow("empty text") << ""
                                << "" << QStringList() << "";
    QTest::newRow("blanks around entries") << "a,b,  c"
                                           << "" << QStringList { "a", "b", "c" } << "a, b, c";
    // "a,,b" opens with an empty middle entry. Clicking it removes that entry, so Accept yields
    // "a, b".
    QTest::newRow("empty entry clicked") << "a,,b"
                                         << "click1" << QStringList { "a", "", "b" } << "a, b";
    // On opening, the empty text before the first comma stays as an entry, while the one after the
    // last comma does not. Accept drops the empty entry anyway.
    QTest::newRow("leading and trailing comma") << ",a,"
                                                << "" << QStringList { "", "a" } << "a";
    QTest::newRow("new entry and Enter")
        << "kelethin"
        << "new:guild,enter" << QStringList { "kelethin" } << "kelethin, guild";
    // A new entry left empty still counts, giving the trailing "kelethin, ".
    QTest::newRow("new entry never ended") << "kelethin"
                                           << "new" << QStringList { "kelethin" } << "kelethin, ";
    QTest::newRow("new entry then Esc") << "kelethin"
                                        << "new,esc" << QStringList { "kelethin" } << "kelethin";
    QTest::newRow("edit then Esc") << "a,b"
                                   << "click1,edit:x,esc" << QStringList { "a", "b" } << "a, b";
    QTest::newRow("edit then Enter") << "a,b"
                                     << "click0,edit:x,enter" << QStringList { "a", "b" } << "ax, b";
    QTest::newRow("empty middle entry kept")
        << "a,,b"
        << "click0,edit:,enter" << QStringList { "a", "", "b" } << "a, , b";
    QTest::newRow("remove") << "a,b,c"
                            << "click1,remove" << QStringList { "a", "b", "c" } << "a, c";
}

void DialogsTest::channelEdits()
{
    QFETCH(QString, before);
    QFETCH(QString, actions);
    QFETCH(QStringList, shown);
    QFETCH(QString, after);
    WindowFixture f;
    vantor::TfMain &w = f.start();
    w.editor->setAutoJoin(before.toStdString());
    // Cleared first, so the final check shows that accepting the dialog enabled it again.
    w.bCancel->setEnabled(false);
    QStringList opened;
    bool acceptEnabledAtOpening = true;
    // The hook runs in place of the modal dialog. Returning true acts as Accept, which the cancel
    // test below contrasts by returning false.
    f.dialogs.channels = [&](vantor::TfChannels &dialog) {
        opened = entries(dialog);
        acceptEnabledAtOpening = dialog.bOK->isEnabled();
        // SkipEmptyParts means an empty actions string runs no steps. "click1" gives mid(5) = "1",
        // and "new:guild" types "guild", while plain "new" types nothing.
        for (const QString &action : actions.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (action.startsWith(QLatin1String("click")))
                clickEntry(dialog, action.mid(5).toInt());
            else if (action.startsWith(QLatin1String("new"))) {
                dialog.bAdd->click();
                QTest::keyClicks(dialog.eChannel, action.section(QLatin1Char(':'), 1));
            } else if (action.startsWith(QLatin1String("edit"))) {
                dialog.bEdit->click();
                QTest::keyClicks(dialog.eChannel, action.section(QLatin1Char(':'), 1));
            } else if (action == QLatin1String("enter"))
                QTest::keyClick(dialog.eChannel, Qt::Key_Return);
            else if (action == QLatin1String("esc"))
                QTest::keyClick(dialog.eChannel, Qt::Key_Escape);
            else if (action == QLatin1String("remove"))
                dialog.bDel->click();
        }
        return true;
    };
    w.bEdit->click();
    QCOMPARE(opened, shown);
    // Accept must start disabled whatever the opening text.
    QVERIFY(!acceptEnabledAtOpening);
    QCOMPARE(w.eAutoJoin->text(), after);
    QCOMPARE(w.eAutoJoin->toolTip(), after);
    QVERIFY(w.bSave->isEnabled() && w.bCancel->isEnabled());
}

void DialogsTest::escapeDuringAnEditStillCountsAsAnEdit()
{
    WindowFixture f;
    vantor::TfMain &w = f.start();
    bool acceptEnabled = false;
    bool browsingAgain = false;
    QString whileTyping;
    f.dialogs.channels = [&](vantor::TfChannels &dialog) {
        clickEntry(dialog, 0);
        dialog.bEdit->click();
        QTest::keyClicks(dialog.eChannel, QStringLiteral("zzz"));
        // The list follows every keystroke.
        whileTyping = dialog.cChannels->item(0)->text();
        QTest::keyClick(dialog.eChannel, Qt::Key_Escape);
        // After Esc the dialog is back to browsing: the edit box is off, Edit is on and Undo is
        // off.
        browsingAgain
            = !dialog.eChannel->isEnabled() && dialog.bEdit->isEnabled() && !dialog.bUndo->isEnabled();
        // Accept stays enabled even though Esc undid the typing, yet the text remains the
        // fixture's and saving leaves eqclient.ini as it was.
        acceptEnabled = dialog.bOK->isEnabled();
        return true;
    };
    w.bEdit->click();
    QCOMPARE(whileTyping, QStringLiteral("kelethinzzz"));
    QVERIFY(browsingAgain);
    QVERIFY(acceptEnabled);
    QCOMPARE(w.eAutoJoin->text(), QStringLiteral("kelethin, rangers"));
    QVERIFY(w.bSave->isEnabled() && w.bCancel->isEnabled());
    w.bSave->click();
    QVERIFY(f.client() == fixture("eqclient.ini"));
}

void DialogsTest::cancelLeavesTheWindowAsItWas()
{
    WindowFixture f;
    vantor::TfMain &w = f.start();
    f.dialogs.channels = [](vantor::TfChannels &dialog) {
        dialog.bAdd->click();
        QTest::keyClicks(dialog.eChannel, QStringLiteral("other"));
        // Returning false acts as Cancel, so the typed entry must not reach the window and Save
        // and Cancel stay disabled.
        return false;
    };
    w.bEdit->click();
    QCOMPARE(w.eAutoJoin->text(), QStringLiteral("kelethin, rangers"));
    QVERIFY(!w.bSave->isEnabled());
    QVERIFY(!w.bCancel->isEnabled());
}

void DialogsTest::removingTheLastEntries()
{
    vantor::TfChannels dialog;
    dialog.setEntries({ "a", "b" });
    dialog.show();
    QVERIFY(!dialog.bOK->isEnabled());
    QVERIFY(!dialog.bEdit->isEnabled() && !dialog.bDel->isEnabled());
    // Deleting the last row moves the selection to the one before it and shows that entry's text
    // in the edit box.
    clickEntry(dialog, 1);
    dialog.bDel->click();
    QCOMPARE(dialog.selectedRow(), 0);
    QCOMPARE(dialog.eChannel->text(), QStringLiteral("a"));
    QVERIFY(dialog.bOK->isEnabled());
    // Removing the only entry leaves no selection, disables Edit and Remove, and empties the edit
    // box.
    dialog.bDel->click();
    QCOMPARE(dialog.cChannels->count(), 0);
    QCOMPARE(dialog.selectedRow(), -1);
    QVERIFY(!dialog.bEdit->isEnabled() && !dialog.bDel->isEnabled());
    QCOMPARE(dialog.eChannel->text(), QString());
    // Reopened: Accept is off again and nothing is selected.
    dialog.hide();
    // hide, setEntries and show reset the dialog, as opening it again from the window would.
    dialog.setEntries({ "x" });
    dialog.show();
    QVERIFY(!dialog.bOK->isEnabled());
    QCOMPARE(dialog.selectedRow(), -1);
}

void DialogsTest::keyboardSelectionActsAsAClick_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("selected");
    const QStringList abc { "a", "b", "c" };
    // With nothing selected, Down enters the list at its first entry and Up at its last.
    QTest::newRow("Down") << abc << QList<int> { Qt::Key_Down } << abc << "a";
    QTest::newRow("Up") << abc << QList<int> { Qt::Key_Up } << abc << "c";
    QTest::newRow("Down, Down") << abc << QList<int> { Qt::Key_Down, Qt::Key_Down } << abc << "b";
    QTest::newRow("Home") << abc << QList<int> { Qt::Key_Home } << abc << "a";
    QTest::newRow("End") << abc << QList<int> { Qt::Key_End } << abc << "c";
    QTest::newRow("End, Up") << abc << QList<int> { Qt::Key_End, Qt::Key_Up } << abc << "b";
    QTest::newRow("Home, Down") << abc << QList<int> { Qt::Key_Home, Qt::Key_Down } << abc << "b";
    // As a click on it does, reaching an empty entry removes it and selects its neighbour.
    QTest::newRow("onto an empty entry")
        << QStringList { "a", "", "b" } << QList<int> { Qt::Key_Home, Qt::Key_Down }
        << QStringList { "a", "b" } << "b";
}

// Copies the rows into std::string form, which setEntries takes, then sends the keys to the list
// itself.
void DialogsTest::keyboardSelectionActsAsAClick()
{
    QFETCH(QStringList, before);
    QFETCH(QList<int>, keys);
    QFETCH(QStringList, after);
    QFETCH(QString, selected);
    vantor::TfChannels dialog;
    std::vector<std::string> list;
    for (const QString &entry : before)
        list.push_back(entry.toStdString());
    dialog.setEntries(list);
    dialog.show();
    for (const int key : keys)
        QTest::keyClick(dialog.cChannels, Qt::Key(key));
    QCOMPARE(entries(dialog), after);
    // Every row ends with a selection, so item() below is never given -1.
    QVERIFY(dialog.selectedRow() >= 0);
    QCOMPARE(dialog.cChannels->item(dialog.selectedRow())->text(), selected);
    QCOMPARE(dialog.eChannel->text(), selected);
    QVERIFY(dialog.bEdit->isEnabled() && dialog.bDel->isEnabled());
    QVERIFY(!dialog.eChannel->isEnabled());
    // Accept turns on only when the keys changed the list, which here is only when an empty entry
    // was removed.
    QCOMPARE(dialog.bOK->isEnabled(), after != before);
    // Edit then works on the entry chosen with the keyboard.
    dialog.bEdit->click();
    QTest::keyClicks(dialog.eChannel, QStringLiteral("x"));
    QTest::keyClick(dialog.eChannel, Qt::Key_Return);
    QCOMPARE(dialog.cChannels->item(dialog.selectedRow())->text(), selected + QStringLiteral("x"));
}

// A selection cleared with Ctrl and a click leaves the list's current entry in the middle: the
// arrows still start from the ends.
void DialogsTest::arrowsAfterTheSelectionWasCleared()
{
    vantor::TfChannels dialog;
    dialog.setEntries({ "a", "b", "c" });
    dialog.show();
    // Runs twice from the same state: Down must give "a" and Up must give "c", not the neighbours
    // of current row 1.
    for (const auto &[key, selected] : { std::pair { Qt::Key_Down, "a" }, std::pair { Qt::Key_Up, "c" } }) {
        clickEntry(dialog, 1);
        QListWidgetItem *item = dialog.cChannels->item(1);
        // A Ctrl-click on the selected row clears the selection, while the list keeps row 1 as its
        // current row.
        QTest::mouseClick(dialog.cChannels->viewport(), Qt::LeftButton, Qt::ControlModifier,
            dialog.cChannels->visualItemRect(item).center());
        QCOMPARE(dialog.selectedRow(), -1);
        QCOMPARE(dialog.cChannels->currentRow(), 1);
        QTest::keyClick(dialog.cChannels, key);
        QCOMPARE(dialog.cChannels->item(dialog.selectedRow())->text(), QString::fromLatin1(selected));
        QCOMPARE(dialog.eChannel->text(), QString::fromLatin1(selected));
    }
}

// A static object, so its constructor runs before main, with DialogsTest as the template argument.
static RegisterTest<DialogsTest> registerDialogsTest;

#include "dialogs_test.moc"
