#pragma once

// A main window over a private store, a private game folder (the editor's test files) and a
// private program folder, with the message boxes and the three dialogs answered by the test.

#include "vantor/ui/RMjoin.h"
#include "vantor/ui/RMmain.h"
#include "vantor/ui/RMsave.h"
#include "vantor/ui/dialogs.h"

#include "common/command_line.h"
#include "common/test_hooks.h"
#include "platform/registry.h"

#include "fake_message_boxes.h"
#include "test_support.h"

#include <QTest>

#include <functional>
#include <memory>
#include <string>

namespace vantor_ui_tests {

using testing_support::FakeMessageBoxes;
using testing_support::readFile;
using testing_support::TempFolder;
using testing_support::writeFile;

inline std::string fixture(const std::string &name)
{
    return readFile(std::string(KESTRUM_TEST_DATA) + "/vantor/" + name);
}

// Answers the dialogs with what the test set; unset, a dialog is cancelled.
class FakeDialogs : public vantor::Dialogs
{
public:
    std::function<std::optional<QColor>(const QColor &)> colour;
    std::function<bool(vantor::TfSaveS &)> saveScheme;
    std::function<bool(vantor::TfChannels &)> channels;
    int colourCalls = 0;

    std::optional<QColor> chooseColour(QWidget *, const QColor &initial) override
    {
        ++colourCalls;
        lastInitialColour = initial;
        return colour ? colour(initial) : std::nullopt;
    }
    bool runSaveScheme(vantor::TfSaveS &dialog) override { return saveScheme && run(dialog, saveScheme); }
    bool runChannels(vantor::TfChannels &dialog) override { return channels && run(dialog, channels); }

    QColor lastInitialColour;

private:
    // The dialog is shown (its activation runs) while the test answers it.
    template<typename Dialog> bool run(Dialog &dialog, const std::function<bool(Dialog &)> &answer)
    {
        dialog.show();
        const bool accepted = answer(dialog);
        dialog.hide();
        return accepted;
    }
};

class WindowFixture
{
public:
    WindowFixture()
    {
        writeFile(game.file("EverQuest.exe"), "");
        writeFile(game.file("eqclient.ini"), fixture("eqclient.ini"));
        writeFile(program.file("Vantor.ini"), fixture("Vantor.ini"));
        kst::setCommandLineForTest(kst::CmdModeFolder, game.path());
    }
    ~WindowFixture() { kst::setCommandLineForTest(kst::CmdModeNone, ""); }
    WindowFixture(const WindowFixture &) = delete;
    WindowFixture &operator=(const WindowFixture &) = delete;

    // Creates and shows the window and waits for its first activation to finish.
    vantor::TfMain &start()
    {
        window = std::make_unique<vantor::TfMain>(program.file("vantor"));
        window->setDialogs(&dialogs);
        window->show();
        setUpFinished = QTest::qWaitFor([this] { return !window->FirstActivate; }, 5000);
        return *window;
    }

    std::string client() const { return readFile(game.file("eqclient.ini")); }
    std::string vantorIni() const { return readFile(program.file("Vantor.ini")); }

    static std::string stored(platform::RootKey root, const std::string &key, const std::string &value)
    {
        platform::Registry registry(root);
        if (!registry.openKey(key, false) || !registry.valueExists(value))
            return "<missing>";
        return registry.readString(value);
    }
    static void store(
        platform::RootKey root, const std::string &key, const std::string &value, const std::string &data)
    {
        platform::Registry registry(root);
        if (!registry.openKey(key, true))
            throw std::runtime_error("cannot open " + key);
        registry.writeString(value, data);
    }

    testing_support::ScopedStore storeFolder;
    TempFolder game;
    TempFolder program;
    FakeMessageBoxes boxes;
    FakeDialogs dialogs;
    std::unique_ptr<vantor::TfMain> window;
    bool setUpFinished = false;
};

} // namespace vantor_ui_tests
