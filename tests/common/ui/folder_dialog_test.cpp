/*
 * Tests TBrowseForFolderDialog, which asks a chooser function for a folder and keeps the answer as
 * Directory and DisplayName. Most tests install a fake chooser in SetUp that records the owner,
 * title and Qt options it gets and returns a set answer; TearDown clears it again. The last test
 * keeps the real chooser and answers Qt's own QFileDialog from a timer. All of them share one
 * QApplication on the offscreen platform.
 */
#include "common/ui/folder_dialog.h"
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace kst;

namespace {

QApplication &application()
{
    // These are static because QApplication keeps argc and argv by reference for its whole
    // lifetime.
    static int argc = 1;
    static char name[] = "common_ui_tests";
    static char *argv[] = {name, nullptr};
    // This is set before the application exists, since the platform is chosen when it is built; a
    // platform chosen from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Built once on the first call and shared by every test.
    static QApplication app(argc, argv);
    return app;
}

// Stands in for the folder chooser and remembers how it was asked.
struct FakeChooser {
    QString answer;
    int calls = 0;
    QWidget *owner = nullptr;
    QString title;
    QFileDialog::Options options;
};

class FolderDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        application();
        // The lambda captures this, so TearDown must remove it before the fixture goes away.
        TBrowseForFolderDialog::setChooser(
            [this](QWidget *owner, const QString &title, QFileDialog::Options options) {
                ++m_chooser.calls;
                m_chooser.owner = owner;
                m_chooser.title = title;
                m_chooser.options = options;
                return m_chooser.answer;
            });
    }
    // An empty function brings back the real chooser, which the last test relies on.
    void TearDown() override { TBrowseForFolderDialog::setChooser({}); }

    FakeChooser m_chooser;
};

} // namespace

TEST_F(FolderDialogTest, StartsEmpty)
{
    TBrowseForFolderDialog dialog;
    EXPECT_EQ(dialog.Title(), "");
    EXPECT_EQ(dialog.Options(), TBrowseForFolderDialogOptions());
    EXPECT_EQ(dialog.Directory(), "");
    EXPECT_EQ(dialog.DisplayName(), "");
    EXPECT_EQ(m_chooser.calls, 0);
}

TEST_F(FolderDialogTest, ChosenFolderAndCancel)
{
    TBrowseForFolderDialog dialog;
    m_chooser.answer = "/games/Ever Quest";
    dialog.Execute();
    EXPECT_EQ(dialog.Directory(), "/games/Ever Quest");
    EXPECT_EQ(dialog.DisplayName(), "Ever Quest");

    // A cancel empties both results, also after an earlier choice.
    m_chooser.answer.clear();
    dialog.Execute();
    EXPECT_EQ(dialog.Directory(), "");
    EXPECT_EQ(dialog.DisplayName(), "");
    EXPECT_EQ(m_chooser.calls, 2);

    m_chooser.answer = "/";
    dialog.Execute();
    EXPECT_EQ(dialog.Directory(), "/");
    // The root keeps "/" as its display name instead of an empty last part.
    EXPECT_EQ(dialog.DisplayName(), "/");
}

TEST_F(FolderDialogTest, NonAsciiFolderNamesKeepTheirBytes)
{
    TBrowseForFolderDialog dialog;
    m_chooser.answer = QString::fromUtf8("/games/\xc3\x89verQuest");
    dialog.Execute();
    // The results hold the chosen path in the file system's 8-bit encoding, as QFile::encodeName
    // gives it.
    EXPECT_EQ(dialog.Directory(), QFile::encodeName(m_chooser.answer).toStdString());
    EXPECT_EQ(dialog.DisplayName(), QFile::encodeName(QString::fromUtf8("\xc3\x89verQuest")).toStdString());
}

TEST_F(FolderDialogTest, AsksOverTheOwningFormWithTitleAndFoldersOnly)
{
    auto form = std::make_unique<QWidget>();
    TBrowseForFolderDialog *dPath = createGameFolderDialog(form.get());
    EXPECT_EQ(dPath->parent(), form.get());
    EXPECT_EQ(form->findChild<TBrowseForFolderDialog *>("dPath"), dPath);
    EXPECT_EQ(dPath->Title(), "Please Select the Folder where EverQuest is Installed:");
    // bfoDriveOnly is what becomes QFileDialog::ShowDirsOnly below.
    EXPECT_EQ(dPath->Options(), TBrowseForFolderDialogOptions(bfoDriveOnly));

    dPath->Execute();
    EXPECT_EQ(m_chooser.owner, form.get());
    EXPECT_EQ(m_chooser.title, "Please Select the Folder where EverQuest is Installed:");
    EXPECT_TRUE(m_chooser.options.testFlag(QFileDialog::ShowDirsOnly));

    dPath->setOptions({});
    dPath->Execute();
    EXPECT_FALSE(m_chooser.options.testFlag(QFileDialog::ShowDirsOnly));
}

TEST_F(FolderDialogTest, OwnerThatIsNoWidgetGivesNoOwnerWindow)
{
    QWidget form;
    (new TBrowseForFolderDialog(&form))->Execute();
    ASSERT_EQ(m_chooser.owner, &form);

    QObject owner;
    (new TBrowseForFolderDialog(&owner))->Execute();
    // A QObject parent that is not a widget still leads to a call, but with no owner window.
    EXPECT_EQ(m_chooser.owner, nullptr);
    EXPECT_EQ(m_chooser.calls, 2);
}

TEST_F(FolderDialogTest, ShellFlagsOfTheOptions)
{
    struct Case {
        TBrowseForFolderDialogOptions options;
        unsigned flags;
    };
    // Each option's own bit, read from the rows: drive only 1, below domain 2, status text 4 (5
    // less 1), drive server 8, computer 0x1000, printer 0x2000. Together they OR to 0x300F.
    const Case cases[] = {
        {{}, 0},
        {bfoDriveOnly, 1},
        {bfoDriveOnly | bfoStatusText, 5},
        {bfoDriveServerOnly, 8},
        {bfoDontGoBelowDomain, 2},
        {bfoComputerOnly, 0x1000},
        {bfoPrinterOnly, 0x2000},
        {bfoDriveServerOnly | bfoDriveOnly | bfoDontGoBelowDomain | bfoComputerOnly | bfoPrinterOnly
             | bfoStatusText,
         0x300F},
    };
    TBrowseForFolderDialog dialog;
    for (const Case &c : cases) {
        dialog.setOptions(c.options);
        EXPECT_EQ(dialog.shellFlags(), c.flags) << c.options.toInt();
    }
}

// The real chooser: Qt's own folder dialog, answered from a timer as a user would.
TEST(FolderDialogQt, RealChooserCancelAndChoose)
{
    application();
    // Elsewhere a native dialog may open that no widget of this process can answer.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        GTEST_SKIP() << "needs the offscreen platform";
    testing_support::TempFolder folder;
    QWidget form;
    TBrowseForFolderDialog *dPath = createGameFolderDialog(&form);

    QString seenTitle;
    QWidget *seenParent = nullptr;
    auto answer = [&](bool accept) {
        // The zero timer fires once Execute's modal loop runs, so the open QFileDialog is the
        // active modal widget.
        QTimer::singleShot(0, [&, accept] {
            auto *chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(chooser, nullptr);
            seenTitle = chooser->windowTitle();
            seenParent = chooser->parentWidget();
            if (accept) {
                // Both the directory and the selected file are set to the temporary folder before
                // accepting, so the dialog returns that folder.
                chooser->setDirectory(QString::fromStdString(folder.path()));
                chooser->selectFile(QString::fromStdString(folder.path()));
                static_cast<QDialog *>(chooser)->accept();
            } else {
                chooser->reject();
            }
        });
    };

    answer(true);
    dPath->Execute();
    EXPECT_EQ(seenTitle, "Please Select the Folder where EverQuest is Installed:");
    EXPECT_EQ(seenParent, &form);
    EXPECT_EQ(dPath->Directory(), folder.path());

    answer(false);
    dPath->Execute();
    // A rejected dialog empties both results, as the fake cancel does.
    EXPECT_EQ(dPath->Directory(), "");
    EXPECT_EQ(dPath->DisplayName(), "");
}
