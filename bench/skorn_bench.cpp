// Figures for the folder cleaner on a large game folder. Prints milliseconds; asserts nothing.
// Usage: skorn-bench FOLDER [CHARACTERS]
//   Building the character list and listing one character's files; creates the folder when it is
//   empty.
// Usage: skorn-bench --delete FOLDER [FILES]
//   Delete All of one character with FILES read-only files (which stay) beside its option file,
//   then of the same files made writable. FOLDER must be new or empty. Reports the time, the
//   longest time the window would go without handling its events, and the size of the report.

#include "skorn/core/character_files.h"
#include "skorn/core/deletion.h"
#include "skorn/core/folder_cleaner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

using namespace skorn;

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void makeValidGame(const std::string &folder)
{
    std::ofstream(folder + "EverQuest.exe");
    std::ofstream(folder + "eqclient.ini") << "[Defaults]\r\n";
}

// Three files for each character: its option file, its interface file and its log.
void makeFolder(const std::string &folder, int characters)
{
    makeValidGame(folder);
    for (int i = 0; i < characters; ++i) {
        const std::string name = "Char" + std::to_string(i);
        for (const std::string &file :
            { name + "_tarew.ini", "UI_" + name + "_tarew.ini", "eqlog_" + name + "_tarew.txt" })
            std::ofstream(folder + file) << file << "\r\n";
    }
}

int lists(const std::string &folder, int characters)
{
    std::filesystem::create_directories(folder);
    if (std::filesystem::is_empty(folder))
        makeFolder(folder, characters);

    auto start = Clock::now();
    const CharacterList list = ListCharacters(folder, folder + "no-Kestrum.ini");
    std::printf("%-44s %9.1f ms (%zu option files, %zu characters)\n", "character list",
        millisecondsSince(start), list.optionFiles.size(), list.characters.size());

    start = Clock::now();
    const std::vector<std::string> files = ListCharacterFiles(folder, Character { "tarew", "Char1" }, "");
    std::printf(
        "%-44s %9.1f ms (%zu files)\n", "files of one character", millisecondsSince(start), files.size());
    return 0;
}

// The window's budget, measuring the gaps between two calls.
class TimingHost : public DeleteHost
{
public:
    void progress(int, int) override
    {
        const Clock::time_point now = Clock::now();
        if (calls > 0)
            longestGap = std::max(longestGap, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        ++calls;
    }
    std::chrono::nanoseconds eventInterval() const override { return std::chrono::milliseconds(30); }

    int calls = 0;
    double longestGap = 0;
    Clock::time_point last;
};

void deleteAllOnce(FolderCleaner &cleaner, const char *label)
{
    auto start = Clock::now();
    cleaner.RefreshCharacters(0);
    std::printf("%-44s %9.1f ms (%zu files)\n", "list the character's files", millisecondsSince(start),
        cleaner.files().size());
    TimingHost host;
    start = Clock::now();
    const DeleteReport report = cleaner.deleteAll(&host);
    const double deleting = millisecondsSince(start);
    const DeleteAllResult shown = DeleteAllMessages(report);
    std::printf("%-44s %9.1f ms (%d deleted, %d failed, %zu kept)\n", label, deleting, report.deleted,
        report.failed, report.kept.size());
    std::printf(
        "%-44s %9.1f ms (%d calls)\n", "  longest gap between two event rounds", host.longestGap, host.calls);
    std::printf("%-44s %9zu bytes, %lld lines\n", "  error box", shown.error.size(),
        static_cast<long long>(
            std::count(shown.error.begin(), shown.error.end(), '\n') + (shown.error.empty() ? 0 : 1)));
}

int deletes(const std::string &folder, int count)
{
    std::filesystem::create_directories(folder);
    if (!std::filesystem::is_empty(folder)) {
        std::fprintf(stderr, "skorn-bench: %s is not empty\n", folder.c_str());
        return 2;
    }
    makeValidGame(folder);
    std::ofstream(folder + "Bob_tarew.ini") << "[Defaults]\r\n";
    auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        const std::string path = folder + "eqlog_Bob_tarew.txt." + std::to_string(i);
        std::ofstream(path) << "x";
        ::chmod(path.c_str(), 0444);
    }
    std::printf("%-44s %9.1f ms (%d files)\n", "make read-only files", millisecondsSince(start), count);

    FolderCleaner cleaner;
    cleaner.GameFolder = folder;
    cleaner.ProgramFolder = folder;
    deleteAllOnce(cleaner, "Delete All, every file read-only");

    for (int i = 0; i < count; ++i)
        ::chmod((folder + "eqlog_Bob_tarew.txt." + std::to_string(i)).c_str(), 0644);
    deleteAllOnce(cleaner, "Delete All, every file writable");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--delete") == 0)
        return deletes(std::string(argv[2]) + "/", argc > 3 ? std::atoi(argv[3]) : 100000);
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(
            stderr, "usage: skorn-bench FOLDER [CHARACTERS]\n       skorn-bench --delete FOLDER [FILES]\n");
        return 2;
    }
    return lists(std::string(argv[1]) + "/", argc > 2 ? std::atoi(argv[2]) : 100000);
}
