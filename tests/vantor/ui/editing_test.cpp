// The main window's edits: switches, Save, Cancel (and Esc), Reset, recolouring a chat line,
// scrolling, and the colour schemes through their buttons and dialog.

#include "window_fixture.h"
#include "window_test_registry.h"

#include "vantor/ui/chat_label.h"

#include "platform/ini_file.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTextDocumentFragment>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

using namespace vantor_ui_tests;

namespace {

std::string clientValue(const WindowFixture &f, const std::string &section, const std::string &key)
{
    return platform::IniFile(f.game.file("eqclient.ini")).readString(section, key, "<missing>");
}

QColor lineColour(const vantor::TfMain &w, int line)
{
    return w.chatLabels[std::size_t(line)]->palette().color(QPalette::WindowText);
}

// Picks an item of the scheme list as a user would.
void pickScheme(vantor::TfMain &w, int index)
{
    w.cScheme->setCurrentIndex(index);
    emit w.cScheme->activated(index);
}

} // namespace

class EditingTest : public QObject
{
    Q_OBJECT
private slots:
    void switchSaveAndCancel();
    void failedSaveCanBeTriedAgain_data();
    void failedSaveCanBeTriedAgain();
    void failureNamesAFolderThatIsNotUtf8ByEscapes();
    void escapeReloads();
    void resetThenSave();
    void recolourALine();
    void cancelledColourDialogChangesNothing();
    void scrolling();
    void markupInTextsIsShownLiterally();
    void schemes();
    void saveSchemeRefusals();
    void editingStaysOffWithoutALoad();
    void loadOfAFileBeingWrittenIsShownAndSavesNothing();
};

void EditingTest::switchSaveAndCancel()
{
    WindowFixture f;
    vantor::TfMain &w = f.start();
    w.xLog->click();
    QVERIFY(w.bSave->isEnabled() && w.bCancel->isEnabled() && w.bReset->isEnabled());
    QVERIFY(f.client() == fixture("eqclient.ini"));
    w.bSave->click();
    QVERIFY(!w.bSave->isEnabled());
    QVERIFY(!w.bCancel->isEnabled());
    QCOMPARE(clientValue(f, "Defaults", "Log"), std::string("TRUE"));
    QVERIFY(f.vantorIni() == fixture("Vantor.ini"));
    w.xLog->click();
    w.xFilter->click();
    w.bCancel->click();
    QVERIFY(w.xLog->isChecked());
    QVERIFY(!w.xFilter->isChecked());
    QVERIFY(!w.bSave->isEnabled());
    QVERIFY(f.boxes.calls().empty());
}

void EditingTest::failedSaveCanBeTriedAgain_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("game's file") << "eqclient.ini";
    QTest::newRow("program's file") << "Vantor.ini";
}

// A save that cannot write one of the files (here a folder stands in its place for a moment) shows
// the failure, naming the file. When it is the game's file nothing counts as saved: Save stays
// enabled and a later Save writes everything. When it is the program's file the game's settings are
// saved: the message says so, nothing is left to ask about on closing, and the next save writes the
// scheme's name.
void EditingTest::failedSaveCanBeTriedAgain()
{
    QFETCH(QString, file);
    WindowFixture f;
    vantor::TfMain &w = f.start();
    w.xLog->click();
    pickScheme(w, 0);
    const bool gameFile = file == QLatin1String("eqclient.ini");
    const std::string path = gameFile ? f.game.file("eqclient.ini") : f.program.file("Vantor.ini");
    const std::string before = readFile(path);
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    w.bSave->click();
    auto errors = f.boxes.callsOf(FakeMessageBoxes::Kind::Error);
    QCOMPARE(errors.size(), std::size_t(1));
    if (gameFile) {
        QCOMPARE(errors.front().text, QString::fromStdString("Unable to write to " + path));
        QVERIFY(w.bSave->isEnabled() && w.bCancel->isEnabled());
        // The game's file is written first: when it fails, neither file has changed.
        QVERIFY(f.vantorIni() == fixture("Vantor.ini"));
    } else {
        QCOMPARE(errors.front().text,
            QString::fromStdString("Unable to write to " + path + "\n\nThe EverQuest settings were saved in "
                + f.game.file("eqclient.ini")
                + "; only the colour scheme's name and the chat line texts were not."));
        QVERIFY(!w.bSave->isEnabled() && !w.bCancel->isEnabled());
        QCOMPARE(clientValue(f, "Defaults", "Log"), std::string("TRUE"));
        w.xFilter->click();
    }

    std::filesystem::remove(path);
    writeFile(path, before);
    w.bSave->click();
    QCOMPARE(f.boxes.callsOf(FakeMessageBoxes::Kind::Error).size(), std::size_t(1));
    QVERIFY(!w.bSave->isEnabled() && !w.bCancel->isEnabled());
    QCOMPARE(clientValue(f, "Defaults", "Log"), std::string("TRUE"));
    QCOMPARE(platform::IniFile(f.program.file("Vantor.ini")).readString("Global", "Scheme", ""),
        std::string("Default"));
}

// Two game folders whose names differ only in bytes that are not UTF-8 are told apart in the
// error box: each such byte shows as an escape, none as the replacement character.
void EditingTest::failureNamesAFolderThatIsNotUtf8ByEscapes()
{
    WindowFixture f;
    const std::string folder = f.game.file("EQ\xE9\xFF");
    std::filesystem::create_directory(folder);
    writeFile(folder + "/EverQuest.exe", "");
    writeFile(folder + "/eqclient.ini", fixture("eqclient.ini"));
    kst::setCommandLineForTest(kst::CmdModeFolder, folder);
    vantor::TfMain &w = f.start();
    QCOMPARE(w.GameFolder, folder + "/");
    QCOMPARE(w.gStatus->toolTip(),
        QString::fromStdString("EverQuest folder = " + f.game.file("EQ\\xE9\\xFF") + "/"));
    w.xLog->click();
    std::filesystem::remove(folder + "/eqclient.ini");
    std::filesystem::create_directory(folder + "/eqclient.ini");
    w.bSave->click();
    const auto errors = f.boxes.callsOf(FakeMessageBoxes::Kind::Error);
    QCOMPARE(errors.size(), std::size_t(1));
    QCOMPARE(errors.front().text,
        QString::fromStdString("Unable to write to " + f.game.file("EQ\\xE9\\xFF") + "/eqclient.ini"));
}

void EditingTest::escapeReloads()
{
    WindowFixture f;
    vantor::TfMain &w = f.start();
    w.zScroll->setValue(7);
    w.xRun->click();
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(w.xRun->isChecked());
    QVERIFY(!w.bCancel->isEnabled());
    QVERIFY(w.isVisible());
    // A reload keeps the scroll position.
    QCOMPARE(w.zScroll->value(), 7);
    QCOMPARE(w.chatLabels[0]->toolTip(), QStringLiteral("8 - Emote"));
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(w.isVisible());
}

void EditingTest::resetThenSave()
{
    WindowFixture f;
    vantor::TfMain &w = f.start();
    w.bReset->click();
    QVERIFY(!w.xRun->isChecked());
    QVERIFY(w.xAttack->isChecked());
    QCOMPARE(w.eAutoJoin->text(), QString());
    QCOMPARE(w.cScheme->currentIndex(), 0);
    QVERIFY(!w.bSaveS->isEnabled() && !w.bDeleteS->isEnabled());
    QVERIFY(w.bSave->isEnabled() && w.bCancel->isEnabled());
    QVERIFY(!w.bReset->isEnabled());
    QCOMPARE(lineColour(w, 1), QColor(128, 0, 128));
    QVERIFY(f.client() == fixture("eqclient.ini"));
    w.bSave->click();
    QVERIFY(
        f.client() == readFile(std::string(KESTRUM_TEST_DATA) + "/vantor/golden/reset_saved.eqclient.ini"));
    QVERIFY(
        f.vantorIni() == readFile(std::string(KESTRUM_TEST_DATA) + "/vantor/golden/reset_saved.Vantor.ini"));
}

// Double-clicking Label4 at scroll position 10 edits chat type 14.
void EditingTest::recolourALine()
{
    WindowFixture f;
    vantor::TfMain &w = f.start();
    w.zScroll->setValue(10);
    QColor barDuringDialog;
    f.dialogs.colour = [&](const QColor &) -> std::optional<QColor> {
        barDuringDialog = w.chatLabels[3]->autoFillBackground()
            ? w.chatLabels[3]->palette().color(QPalette::Window)
            : QColor();
        return QColor(Qt::black);
    };
    QTest::mouseDClick(w.chatLabels[3], Qt::LeftButton);
    QCOMPARE(f.dialogs.colourCalls, 1);
    QCOMPARE(f.dialogs.lastInitialColour, QColor(255, 255, 0));
    QCOMPARE(barDuringDialog, QColor(Qt::black));
    QVERIFY(!w.chatLabels[3]->autoFillBackground());
    QCOMPARE(w.editor->Colours[13], 0);
    QCOMPARE(lineColour(w, 3), QColor(Qt::white)); // black is drawn white over the picture
    QCOMPARE(w.cScheme->currentIndex(), -1);
    QVERIFY(w.bSaveS->isEnabled());
    QVERIFY(!w.bDeleteS->isEnabled());
    QVERIFY(w.bSave->isEnabled() && w.bCancel->isEnabled() && w.bReset->isEnabled());
    w.bSave->click();
    QCOMPARE(clientValue(f, "TextColors", "User_14_Red"), std::string("0"));
    QCOMPARE(clientValue(f, "TextColors", "User_14_Green"), std::string("0"));
    QCOMPARE(
        platform::IniFile(f.program.file("Vantor.ini")).readString("Global", "Scheme", "?"), std::string());
}

void EditingTest::cancelledColourDialogChangesNothing()
{
    WindowFixture f;
    vantor::TfMain &w = f.start();
    const auto colours = w.editor->Colours;
    QTest::mouseDClick(w.chatLabels[0], Qt::LeftButton);
    QCOMPARE(f.dialogs.colourCalls, 1);
    QCOMPARE(w.editor->Colours, colours);
    QCOMPARE(w.cScheme->currentText(), QStringLiteral("Soft Tones"));
    QVERIFY(!w.bSave->isEnabled());
    QVERIFY(!w.bSaveS->isEnabled());
    QVERIFY(!w.chatLabels[0]->autoFillBackground());
}

void EditingTest::scrolling()
{
    WindowFixture f;
    vantor::TfMain &w = f.start();
    w.zScroll->setValue(w.zScroll->maximum());
    QCOMPARE(w.zScroll->maximum(), 69);
    QCOMPARE(w.chatLabels[10]->toolTip(), QStringLiteral("80 - System Messages"));
    QCOMPARE(w.chatLabels[0]->text(), QStringLiteral("-unused-"));
    QCOMPARE(w.chatLabels[0]->toolTip(), QStringLiteral("70 - Unused at this time"));
    w.zScroll->setFocus();
    QTest::keyClick(w.zScroll, Qt::Key_PageUp);
    QCOMPARE(w.zScroll->value(), 58);
    QCOMPARE(w.chatLabels[0]->toolTip(), QStringLiteral("59 - Emote echo"));
}

// Texts from the files that look like markup are shown as they stand.
void EditingTest::markupInTextsIsShownLiterally()
{
    WindowFixture f;
    std::string text = fixture("Vantor.ini");
    text.replace(text.find("Description=Say"), 15, "Description=<b>Say</b>");
    writeFile(f.program.file("Vantor.ini"), text);
    vantor::TfMain &w = f.start();
    QCOMPARE(QTextDocumentFragment::fromHtml(w.chatLabels[0]->toolTip()).toPlainText(),
        QStringLiteral("1 - <b>Say</b>"));
    QCOMPARE(w.chatLabels[0]->textFormat(), Qt::PlainText);
}

void EditingTest::schemes()
{
    WindowFixture f;
    vantor::TfMain &w = f.start();
    // Picking a scheme shows its colours and counts as an edit.
    pickScheme(w, 1);
    QCOMPARE(lineColour(w, 0), QColor(230, 230, 230));
    QVERIFY(!w.bSaveS->isEnabled() && w.bDeleteS->isEnabled());
    QVERIFY(w.bSave->isEnabled() && w.bCancel->isEnabled());
    pickScheme(w, 0);
    QVERIFY(!w.bSaveS->isEnabled() && !w.bDeleteS->isEnabled());
    QCOMPARE(lineColour(w, 1), QColor(128, 0, 128));

    // Save As a new name: appended and selected; the dialog keeps the name for next time.
    f.dialogs.saveScheme = [](vantor::TfSaveS &dialog) {
        QTest::keyClicks(dialog.eScheme, QStringLiteral("Evening"));
        return dialog.bOK->isEnabled();
    };
    w.bSaveS->setEnabled(true);
    w.bSaveS->click();
    QCOMPARE(w.cScheme->count(), 4);
    QCOMPARE(w.cScheme->currentText(), QStringLiteral("Evening"));
    QVERIFY(!w.bSaveS->isEnabled() && w.bDeleteS->isEnabled());
    QCOMPARE(platform::IniFile(f.program.file("Vantor.ini")).readString("Scheme.Evening", "User_2_Red", "?"),
        std::string("128"));
    QCOMPARE(w.fSaveS->eScheme->text(), QStringLiteral("Evening"));

    // Deleting it asks first; No keeps it, Yes removes it and leaves no selection.
    f.boxes.queueAnswers({ false, true });
    w.bDeleteS->click();
    QCOMPARE(w.cScheme->count(), 4);
    w.bDeleteS->click();
    QCOMPARE(w.cScheme->count(), 3);
    QCOMPARE(w.cScheme->currentIndex(), -1);
    const auto questions = f.boxes.callsOf(FakeMessageBoxes::Kind::Confirm);
    QCOMPARE(questions.size(), std::size_t(2));
    QCOMPARE(questions.back().text,
        QStringLiteral("Are you sure you want to delete the Colour Scheme \"Evening\"?"));
    QCOMPARE(platform::IniFile(f.program.file("Vantor.ini")).readSection("Schemes"),
        (std::vector<std::string> { "Night Hunter", "Soft Tones" }));
}

void EditingTest::saveSchemeRefusals()
{
    WindowFixture f;
    vantor::TfMain &w = f.start();
    QTest::mouseDClick(w.chatLabels[0], Qt::LeftButton); // cancelled: nothing changes
    f.dialogs.colour = [](const QColor &) { return std::optional<QColor>(QColor(1, 2, 3)); };
    QTest::mouseDClick(w.chatLabels[0], Qt::LeftButton);
    QString typed;
    f.dialogs.saveScheme = [&](vantor::TfSaveS &dialog) {
        dialog.eScheme->setText(typed);
        return true;
    };
    for (const QString &name :
        { QStringLiteral("DeFault"), QStringLiteral("a=b"), QStringLiteral(" lead") }) {
        typed = name;
        w.bSaveS->click();
    }
    const auto errors = f.boxes.callsOf(FakeMessageBoxes::Kind::Error);
    QCOMPARE(errors.size(), std::size_t(3));
    QCOMPARE(errors.front().text, QStringLiteral("The Default Colour Scheme can not be overwritten."));
    QCOMPARE(w.cScheme->count(), 3);
    QVERIFY(w.bSaveS->isEnabled());
    QVERIFY(f.vantorIni() == fixture("Vantor.ini"));
    // Replacing asks with the stored spelling; No writes nothing.
    typed = QStringLiteral("soft tones");
    f.boxes.queueAnswers({ false });
    w.bSaveS->click();
    QCOMPARE(f.boxes.callsOf(FakeMessageBoxes::Kind::Confirm).back().text,
        QStringLiteral("Are you sure you want to replace the Colour Scheme \"Soft Tones\"?"));
    QCOMPARE(w.cScheme->currentIndex(), -1);
    QVERIFY(f.vantorIni() == fixture("Vantor.ini"));
}

// Until the settings are loaded the editing controls stay disabled, so nothing can be saved, reset
// or recoloured.
void EditingTest::editingStaysOffWithoutALoad()
{
    WindowFixture f;
    vantor::TfMain w(f.program.file("vantor"));
    w.setDialogs(&f.dialogs);
    for (QWidget *control : std::initializer_list<QWidget *> { w.xLog, w.xFilter, w.bEdit, w.bReset, w.bSave,
             w.bCancel, w.cScheme, w.bSaveS, w.bDeleteS, w.gPanel })
        QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
    QVERIFY(w.bExit->isEnabled());
    w.Label1DblClick(0);
    w.bResetClick();
    w.bSaveClick();
    QCOMPARE(f.dialogs.colourCalls, 0);
    QVERIFY(f.client() == fixture("eqclient.ini"));
}

// The game truncated eqclient.ini and has not written it again within the wait: the load's failure
// is shown, naming the file and why, and nothing can be saved over the game's file; at Cancel's
// reload the edits stay as they were, still to be saved.
void EditingTest::loadOfAFileBeingWrittenIsShownAndSavesNothing()
{
    const auto quiet = platform::iniQuietTime();
    const auto limit = platform::iniSettleLimit();
    platform::setIniSettleTimes(std::chrono::milliseconds(20), std::chrono::milliseconds(300));
    WindowFixture f;
    const std::string path = f.game.file("eqclient.ini");
    const auto unableToRead = [&] {
        const auto errors = f.boxes.callsOf(FakeMessageBoxes::Kind::Error);
        return !errors.empty()
            && errors.back().text.startsWith(QString::fromStdString(
                "Unable to read " + path + ": another program, perhaps the game, is writing it"));
    };
    int game = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    QVERIFY(game >= 0);
    vantor::TfMain &w = f.start();
    QVERIFY(unableToRead());
    QVERIFY(!w.bSave->isEnabled() && !w.xLog->isEnabled());
    w.bSaveClick();
    QVERIFY(f.client().empty());
    ::close(game);
    f.window.reset();
    writeFile(path, fixture("eqclient.ini"));

    vantor::TfMain &again = f.start();
    again.xLog->click();
    const bool log = again.xLog->isChecked();
    game = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    QVERIFY(game >= 0);
    again.bCancel->click();
    QVERIFY(unableToRead());
    QCOMPARE(again.xLog->isChecked(), log);
    QVERIFY(again.bSave->isEnabled());
    ::close(game);
    platform::setIniSettleTimes(quiet, limit);
}

static RegisterTest<EditingTest> registerEditingTest;

#include "editing_test.moc"
