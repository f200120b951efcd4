#pragma once

// A main window over a private store, a private game folder and a private program folder, with
// the message boxes answered by the test.

#include "dravik/ui/DXmain.h"

#include "common/command_line.h"
#include "common/test_hooks.h"
#include "platform/registry.h"

#include "fake_message_boxes.h"
#include "test_support.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace dravik_ui_tests {

using testing_support::FakeMessageBoxes;
using testing_support::readFile;
using testing_support::TempFolder;
using testing_support::writeFile;

inline constexpr char ClientIniLogOn[] = "[Defaults]\r\nSound=TRUE\r\nLog=TRUE\r\nRunMode=TRUE\r\n";
inline constexpr char ClientIniLogOff[] = "[Defaults]\r\nSound=TRUE\r\nLog=FALSE\r\nRunMode=TRUE\r\n";

class WindowFixture
{
public:
    // A valid game folder whose client ini has logging on, so that no question is asked, and a
    // program folder with the suite's data files. The command line is "-p <game folder>".
    WindowFixture()
    {
        writeFile(game.file("EverQuest.exe"), "");
        writeFile(game.file("eqclient.ini"), ClientIniLogOn);
        std::filesystem::create_directory(game.file("logs"));
        for (const char *name : { "Dravik.ini", "Kestrum.ini" })
            std::filesystem::copy_file(std::string(KESTRUM_DATA_DIR) + "/" + name, program.file(name));
        kst::setCommandLineForTest(kst::CmdModeFolder, game.path());
    }
    ~WindowFixture() { kst::setCommandLineForTest(kst::CmdModeNone, ""); }
    WindowFixture(const WindowFixture &) = delete;
    WindowFixture &operator=(const WindowFixture &) = delete;

    std::string logs() const { return game.file("logs") + "/"; }
    void writeLog(const std::string &name, const std::string &text = "") { writeFile(logs() + name, text); }

    // Creates and shows the window and waits for its first activation to finish.
    dravik::TfMain &start()
    {
        window = std::make_unique<dravik::TfMain>(program.file("dravik"));
        window->show();
        setUpFinished = QTest::qWaitFor([this] { return !window->FirstActivate; }, 5000);
        // Accelerators reach the active window only.
        if (window->isVisible()) {
            window->activateWindow();
            windowActive = QTest::qWaitForWindowActive(window.get(), 2000);
        }
        return *window;
    }

    static std::string stored(platform::RootKey root, const std::string &key, const std::string &value)
    {
        platform::Registry registry(root);
        if (!registry.openKey(key, false) || !registry.valueExists(value))
            return "<missing>";
        return registry.readString(value);
    }
    static std::string setting(const std::string &value)
    {
        return stored(platform::RootKey::CurrentUser, "Software\\Quorvane\\Kestrum\\Dravik\\Settings", value);
    }
    static void store(
        platform::RootKey root, const std::string &key, const std::string &value, const std::string &data)
    {
        platform::Registry registry(root);
        if (!registry.openKey(key, true))
            throw std::runtime_error("cannot open " + key);
        registry.writeString(value, data);
    }

    std::vector<std::string> statusLines() const { return window->status.lines(); }

    testing_support::ScopedStore storeFolder;
    TempFolder game;
    TempFolder program;
    FakeMessageBoxes boxes;
    std::unique_ptr<dravik::TfMain> window;
    bool setUpFinished = false;
    bool windowActive = false;
};

// Runs action on the first modal dialog of type Dialog once it shows, from inside its event loop.
template<typename Dialog> void whenModal(std::function<void(Dialog *)> action)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    // A dialog that never comes must not be answered in a later test.
    int rounds = 1000;
    QObject::connect(timer, &QTimer::timeout, [timer, action, rounds]() mutable {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (dialog || --rounds <= 0) {
            timer->stop();
            timer->deleteLater();
        }
        if (dialog)
            action(dialog);
    });
    timer->start();
}

inline bool contains(const std::vector<std::string> &lines, const std::string &line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace dravik_ui_tests
