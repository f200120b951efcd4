// Figures for the settings store with a large hive: writing it whole, reading one value back (which
// parses the whole file), and changing one value (which re-reads and replaces the whole file),
// beside `wc -l` on the same hive file. Prints seconds; asserts nothing.
//
//     kestrum-store-bench [KEYS]        100,000 keys by default, in a temporary store folder

#include "platform/hive_store.h"
#include "platform/registry.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>

using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;

const std::string benchKey = "Software\\Quorvane\\Kestrum\\Bench";

std::string keyPath(int i)
{
    char name[64];
    std::snprintf(name, sizeof name, "\\Group %03d\\Character %06d", i / 1000, i);
    return benchKey + name;
}

// Best of three runs, in seconds.
double bestOfThree(const std::function<void()> &action)
{
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        const Clock::time_point start = Clock::now();
        action();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

void report(const char *what, double seconds)
{
    std::printf("%-46s %8.3f s\n", what, seconds);
}

} // namespace

int main(int argc, char **argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    if (count < 1) {
        std::fprintf(stderr, "usage: kestrum-store-bench [KEYS]\n");
        return 2;
    }
    std::string folder = (std::filesystem::temp_directory_path() / "kestrum-store-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    ::setenv("KESTRUM_REGISTRY_DIR", folder.c_str(), 1);
    const HiveStore store(RootKey::CurrentUser);
    int status = 0;
    try {
        const double written = bestOfThree([&] {
            std::filesystem::remove(store.fileName());
            store.commit([&](Hive &hive) {
                for (int i = 0; i < count; ++i) {
                    HiveKey &key = hive.createKey(keyPath(i));
                    key.set({ "Server", ValueType::String, "tarew " + std::to_string(i), 0 });
                    key.set({ "Level", ValueType::DWord, std::string(), std::uint32_t(i % 125) });
                }
                return true;
            });
        });
        struct stat info = {};
        ::stat(store.fileName().c_str(), &info);
        std::printf("hive %s: %d keys, %d values, %.1f MB\n", store.fileName().c_str(), count, 2 * count,
            double(info.st_size) / 1e6);
        report("write the whole hive (one commit)", written);

        std::size_t loadedKeys = 0;
        report("read the hive once (HiveStore::load)",
            bestOfThree([&] { loadedKeys = store.load().keys().size(); }));
        if (loadedKeys != std::size_t(count)) {
            std::fprintf(stderr, "read back %zu keys\n", loadedKeys);
            status = 1;
        }
        // Each call of the store reads the hive afresh: opening a key and reading a value read it twice.
        std::string value;
        report("open a key and read one value", bestOfThree([&] {
            Registry registry;
            if (registry.openKey(keyPath(count - 1), false))
                value = registry.readString("Server");
        }));
        if (value != "tarew " + std::to_string(count - 1)) {
            std::fprintf(stderr, "read back \"%s\"\n", value.c_str());
            status = 1;
        }
        int round = 0;
        report("write one value (re-read, replace the file)", bestOfThree([&] {
            Registry registry;
            if (registry.openKey(keyPath(count / 2), true))
                registry.writeInteger("Level", ++round);
        }));

        // The same file through a standard tool, started the same way every run.
        const std::string command = "wc -l < '" + store.fileName() + "'";
        std::string lines;
        report("wc -l on the same hive file", bestOfThree([&] {
            lines.clear();
            if (FILE *pipe = ::popen(command.c_str(), "r")) {
                char buffer[64];
                while (std::fgets(buffer, sizeof buffer, pipe))
                    lines += buffer;
                if (::pclose(pipe) != 0)
                    status = 1;
            }
        }));
        std::printf("wc -l counts %s", lines.c_str());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        status = 1;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
}
