#pragma once

// A main window over a private store, a private program folder with its own "Kestrum.ini", and a
// copy of the fixture game folder (Bob, Jimbob and Bobby on tarew and tarewx), with the message
// boxes answered by the test. The command line is "-p <game folder>".

#include "skorn/ui/RMmain.h"

#include "common/command_line.h"
#include "common/test_hooks.h"
#include "platform/registry.h"

#include "fake_message_boxes.h"
#include "test_support.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <QTest>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace skorn_ui_tests {

using testing_support::FakeMessageBoxes;
using testing_support::readFile;
using testing_support::TempFolder;
using testing_support::writeFile;

inline constexpr char ProgramKey[] = "Software\\Quorvane\\Kestrum\\Skorn";

class WindowFixture
{
public:
    explicit WindowFixture(const std::string &serverTables = {})
    {
        writeFile(program.file("Kestrum.ini"),
            "[ServerData]\r\nVersion=1\r\n[ServerNames]\r\ntarew=Tarew Marr\r\n" + serverTables);
        std::filesystem::copy(std::string(KESTRUM_TEST_DATA) + "/skorn/game", game.path(),
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        kst::setCommandLineForTest(kst::CmdModeFolder, game.path());
    }
    ~WindowFixture() { kst::setCommandLineForTest(kst::CmdModeNone, ""); }
    WindowFixture(const WindowFixture &) = delete;
    WindowFixture &operator=(const WindowFixture &) = delete;

    // Creates and shows the window and waits for its first activation to finish.
    skorn::TfMain &start()
    {
        window = std::make_unique<skorn::TfMain>(program.file("skorn"));
        window->show();
        setUpFinished = QTest::qWaitFor([this] { return !window->FirstActivate; }, 5000);
        return *window;
    }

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

    // Every file of the game folder with its bytes.
    std::map<std::string, std::string> snapshot() const
    {
        std::map<std::string, std::string> files;
        for (const auto &entry : std::filesystem::directory_iterator(game.path()))
            files[entry.path().filename().string()] = readFile(entry.path().string());
        return files;
    }

    QStringList characters() const
    {
        QStringList items;
        for (int i = 0; i < window->cChar->count(); ++i)
            items << window->cChar->itemText(i);
        return items;
    }
    QStringList files() const
    {
        QStringList items;
        for (int i = 0; i < window->cList->count(); ++i)
            items << window->cList->item(i)->text();
        return items;
    }
    // Selects a file as a click would.
    void selectFile(const QString &name)
    {
        const QList<QListWidgetItem *> found = window->cList->findItems(name, Qt::MatchExactly);
        if (!found.isEmpty())
            window->cList->setCurrentItem(found.front());
    }
    void selectCharacter(const QString &key) { window->cChar->setCurrentIndex(window->cChar->findText(key)); }
    QString status() const { return window->gStatus->currentMessage(); }

    testing_support::ScopedStore storeFolder;
    TempFolder game;
    TempFolder program;
    FakeMessageBoxes boxes;
    std::unique_ptr<skorn::TfMain> window;
    bool setUpFinished = false;
};

} // namespace skorn_ui_tests
