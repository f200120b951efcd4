#pragma once

// A private store, a program folder with its own "Kestrum.ini", and a game folder: empty, or a copy
// of the fixture folder whose characters' names contain each other (Bob, Jimbob, Bobby) on two
// servers whose keys contain each other (tarew, tarewx).

#include "common/server_names.h"

#include "test_support.h"

#include <filesystem>
#include <map>
#include <string>

namespace skorn_tests {

using testing_support::readFile;
using testing_support::TempFolder;
using testing_support::writeFile;

inline constexpr char ServerNames[] = "[ServerData]\r\nVersion=1\r\n[ServerNames]\r\ntarew=Tarew Marr\r\n";

class SkornFixture
{
public:
    // serverTables: the [ServerNumbers] and [ServerFiles] sections, as lines.
    explicit SkornFixture(const std::string &serverTables = {})
    {
        writeFile(program.file("Kestrum.ini"), std::string(ServerNames) + serverTables);
        kst::UpdateServerNames(program.folder());
    }

    void copyFixtureGame()
    {
        std::filesystem::copy(std::string(KESTRUM_TEST_DATA) + "/skorn/game", game.path(),
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
    void makeValidGame()
    {
        writeFile(game.file("EverQuest.exe"), "");
        writeFile(game.file("eqclient.ini"), "[Defaults]\r\n");
    }
    void touch(std::initializer_list<const char *> names)
    {
        for (const char *name : names)
            writeFile(game.file(name), name);
    }

    // Every file of the game folder with its bytes.
    std::map<std::string, std::string> snapshot() const
    {
        std::map<std::string, std::string> files;
        for (const auto &entry : std::filesystem::directory_iterator(game.path()))
            files[entry.path().filename().string()] = readFile(entry.path().string());
        return files;
    }

    testing_support::ScopedStore store;
    TempFolder program;
    // Deletes that root could do anyway are tried as an unprivileged user: a folder that user reaches.
    TempFolder game { testing_support::Reach::OtherUsers };
};

} // namespace skorn_tests
