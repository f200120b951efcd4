// dravik-bench [--threads N] [--unwritable-list] [--stop-at MS] FILE: runs the processing engine
// headless over FILE in read-only mode with the default options, as the window would, with N
// threads reading and preparing the lines (default: one for each core), and reports how long it
// took and the peak memory. With --stop-at, Stop is pressed MS milliseconds into the run, and the
// bench reports how long the run took to let the window work after that (to answer Stop) and to
// end. FILE is linked under a log's name into a private logs folder, so nothing beside FILE is
// touched. The run writes its player list there too; with --unwritable-list a folder in the list's
// place refuses that (one error line), for the time of the same run without the list.
// The last line: "dravik-bench: L lines, B bytes, S seconds, M MB peak".

#include "dravik/core/character_facts.h"
#include "dravik/core/process_run.h"
#include "dravik/core/stat_tables.h"
#include "dravik/core/status_list.h"

#include "platform/files.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Pumps on a time budget, as the window does; with a stop time, Stop is pressed then, and the
// first events handled after it are noted (a window would handle the press there).
class BenchHost : public dravik::RunHost
{
public:
    void processEvents() override
    {
        ++events;
        if (stopAt && !answered && Clock::now() >= *stopAt)
            answered = Clock::now();
    }
    std::chrono::nanoseconds eventInterval() const override { return std::chrono::milliseconds(20); }
    bool stopRequested() const override { return answered.has_value(); }
    void setTitle(const std::string &) override { ++titles; }

    long events = 0;
    long titles = 0;
    std::optional<Clock::time_point> stopAt;
    std::optional<Clock::time_point> answered;
};

// VmHWM of /proc/self/status in MiB, or -1.
double peakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    bool unwritableList = false;
    const auto usage = [] {
        std::fprintf(stderr, "usage: dravik-bench [--threads N] [--unwritable-list] [--stop-at MS] FILE\n");
        return 2;
    };
    unsigned threads = 0;
    long stopAtMs = -1;
    const char *file = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
            char *end = nullptr;
            const unsigned long count = std::strtoul(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || count < 1 || count > 1024)
                return usage();
            threads = static_cast<unsigned>(count);
        } else if (std::strcmp(argv[i], "--stop-at") == 0 && i + 1 < argc) {
            char *end = nullptr;
            stopAtMs = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || stopAtMs < 0)
                return usage();
        } else if (std::strcmp(argv[i], "--unwritable-list") == 0) {
            unwritableList = true;
        } else if (file == nullptr && argv[i][0] != '-') {
            file = argv[i];
        } else {
            return usage();
        }
    }
    if (file == nullptr)
        return usage();
    std::error_code error;
    const std::filesystem::path log = std::filesystem::canonical(file, error);
    if (error || !platform::fileExists(log.string())) {
        std::fprintf(stderr, "dravik-bench: no such file: %s\n", file);
        return 1;
    }

    std::string pattern = (std::filesystem::temp_directory_path() / "dravik-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("dravik-bench");
        return 1;
    }
    const std::filesystem::path game = pattern;
    std::filesystem::create_directory(game / "logs", error);
    if (!error)
        std::filesystem::create_symlink(log, game / "logs" / "eqlog_Bench_bench.txt", error);
    if (!error && unwritableList)
        std::filesystem::create_directory(game / "Fenmark_bench.lst", error);
    if (error) {
        std::fprintf(stderr, "dravik-bench: %s\n", error.message().c_str());
        std::filesystem::remove_all(game, error);
        return 1;
    }

    dravik::ProcessOptions options;
    dravik::CharacterFacts facts;
    dravik::StatTables tables;
    dravik::StatusList status;
    BenchHost host;
    dravik::RunInput input;
    input.GameFolder = game.string() + "/";
    input.LogsFolder = input.GameFolder + "logs/";
    input.ProgramFolder = platform::programFolder();
    input.SelectedEntry = "bench_Bench";
    input.Threads = threads;

    dravik::ProcessRun run(options, facts, tables, status, host);
    const auto start = Clock::now();
    if (stopAtMs >= 0)
        host.stopAt = start + std::chrono::milliseconds(stopAtMs);
    const dravik::RunOutcome outcome = run.ProcessLog(input);
    const auto end = Clock::now();
    const std::chrono::duration<double> seconds = end - start;
    std::filesystem::remove_all(game, error);

    for (const std::string &line : status.lines())
        std::printf("  %s\n", line.c_str());
    std::printf("events handled %ld times, title set %ld times\n", host.events, host.titles);
    if (host.stopAt) {
        const auto ms
            = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
        if (host.answered)
            std::printf("Stop pressed at %ld ms: answered after %.1f ms, the run ended %.1f ms after it\n",
                stopAtMs, ms(*host.answered - *host.stopAt), ms(end - *host.stopAt));
        else
            std::printf("Stop pressed at %ld ms: the run ended first\n", stopAtMs);
    }
    if (!outcome.ioError.empty()) {
        std::fprintf(stderr, "dravik-bench: %s\n", outcome.ioError.c_str());
        return 1;
    }
    std::printf("dravik-bench: %lld lines, %lld bytes, %.3f seconds, %.1f MB peak\n",
        static_cast<long long>(run.state().LinesRead),
        static_cast<long long>(platform::fileSize(log.string())), seconds.count(), peakMegabytes());
    return 0;
}
