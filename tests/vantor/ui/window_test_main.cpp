#include "window_test_registry.h"

#include "common/ui/folder_dialog.h"
#include "platform/ui/application.h"

#include "ini_test_clock.h"
#include "test_support.h"

#include <QTest>

namespace vantor_ui_tests {

std::vector<TestFactory> &testFactories()
{
    static std::vector<TestFactory> factories;
    return factories;
}

} // namespace vantor_ui_tests

int main(int argc, char **argv)
{
    // The process's own lock, store, home and temporary folders, for the program it starts as well.
    const testing_support::ProcessFolders folders;
    // The tests write the game's and the editor's files just before a window loads them, which a
    // process that knows no version of a file takes only once it was left alone for the settle
    // limit: the waits pass on a test clock, at once. No test looks at how long they last.
    const testing_support::TestClock iniClock;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application application(argc, argv);
    application.setTitle(QStringLiteral("Vantor"));
    // No test may wait for a person to pick a folder: the chooser picks none.
    kst::TBrowseForFolderDialog::setChooser(
        [](QWidget *, const QString &, QFileDialog::Options) { return QString(); });
    int failures = 0;
    for (const auto &factory : vantor_ui_tests::testFactories()) {
        const std::unique_ptr<QObject> test = factory();
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
