#include "window_test_registry.h"

#include "common/ui/folder_dialog.h"
#include "platform/ui/application.h"

#include "test_support.h"

#include <QTest>

#include <cstdlib>

namespace skorn_ui_tests {

std::vector<TestFactory> &testFactories()
{
    static std::vector<TestFactory> factories;
    return factories;
}

} // namespace skorn_ui_tests

int main(int argc, char **argv)
{
    // The process's own lock, store, home and temporary folders, for the program it starts as well.
    const testing_support::ProcessFolders folders;
    // One screen of 1024x768, the smallest the window and its boxes are made to fit.
    const std::string screens = std::string(std::getenv("TMPDIR")) + "/screens.json";
    testing_support::writeFile(screens,
        R"({ "screens": [ { "name": "small", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96 } ] })");
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(screens));
    platform::Application application(argc, argv);
    application.setTitle(QStringLiteral("Skorn"));
    // No test may wait for a person to pick a folder: the chooser picks none.
    kst::TBrowseForFolderDialog::setChooser(
        [](QWidget *, const QString &, QFileDialog::Options) { return QString(); });
    int failures = 0;
    for (const auto &factory : skorn_ui_tests::testFactories()) {
        const std::unique_ptr<QObject> test = factory();
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
