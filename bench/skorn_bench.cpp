// Figures for the folder cleaner on a large game folder: building the character list and listing
// one character's files. Creates the folder when it is empty. Prints milliseconds; asserts nothing.
// Usage: skorn-bench FOLDER [CHARACTERS]

#include "skorn/core/character_files.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace skorn;

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Three files for each character: its option file, its interface file and its log.
void makeFolder(const std::string &folder, int characters)
{
    std::ofstream(folder + "EverQuest.exe");
    std::ofstream(folder + "eqclient.ini") << "[Defaults]\r\n";
    for (int i = 0; i < characters; ++i) {
        const std::string name = "Char" + std::to_string(i);
        for (const std::string &file :
            { name + "_tarew.ini", "UI_" + name + "_tarew.ini", "eqlog_" + name + "_tarew.txt" })
            std::ofstream(folder + file) << file << "\r\n";
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: skorn-bench FOLDER [CHARACTERS]\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const int characters = argc > 2 ? std::atoi(argv[2]) : 100000;
    std::filesystem::create_directories(folder);
    if (std::filesystem::is_empty(folder))
        makeFolder(folder, characters);

    auto start = Clock::now();
    const CharacterList list = ListCharacters(folder, folder + "no-Kestrum.ini");
    std::printf("%-44s %9.1f ms (%zu option files, %zu characters)\n", "character list",
        millisecondsSince(start), list.optionFiles.size(), list.characters.size());

    start = Clock::now();
    const std::vector<std::string> files = ListCharacterFiles(folder, { "tarew", "Char1" }, "");
    std::printf(
        "%-44s %9.1f ms (%zu files)\n", "files of one character", millisecondsSince(start), files.size());
    return 0;
}
