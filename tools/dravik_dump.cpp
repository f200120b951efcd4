// dravik-dump [--mode read-only|compatible|smallest] [--threads N] LOG: one processing run of Dravik without
// its window, on LOG (<game folder>/logs/eqlog_<character>_<server>.txt or .log), with the options stored in
// Dravik's settings and the languages of "Dravik.ini" beside this program. It prints the Info page (caption,
// TAB, text), then every statistics table as "## <name>" followed by its rows (header row first, cells joined
// by TAB) in the order the table holds them, then "## Status" and the status list. --threads: the threads
// that read and prepare the log's lines (default: one for each core); the output does not depend on it. Exit
// status: 0 when the run ended normally, 1 when it ended in an error, 2 on bad arguments. A shrink mode
// rewrites LOG as the window's run would.

#include "dravik/core/apply_settings.h"
#include "dravik/core/character_facts.h"
#include "dravik/core/language_list.h"
#include "dravik/core/log_names.h"
#include "dravik/core/process_run.h"
#include "dravik/core/run_dump.h"
#include "dravik/core/stat_tables.h"
#include "dravik/core/status_list.h"

#include "platform/files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

class DumpHost : public dravik::RunHost
{
public:
    void processEvents() override { }
    std::chrono::nanoseconds eventInterval() const override { return std::chrono::milliseconds(50); }
    bool stopRequested() const override { return false; }
    void setTitle(const std::string &) override { }
};

int usage()
{
    std::fprintf(stderr, "usage: dravik-dump [--mode read-only|compatible|smallest] [--threads N] LOG\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    dravik::ProcessMode mode = dravik::ProcessMode::ReadOnly;
    std::string logArgument;
    unsigned threads = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--threads" && i + 1 < argc) {
            char *end = nullptr;
            const unsigned long count = std::strtoul(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || count < 1 || count > 1024)
                return usage();
            threads = static_cast<unsigned>(count);
        } else if (argument == "--mode" && i + 1 < argc) {
            const std::string_view name = argv[++i];
            if (name == "read-only")
                mode = dravik::ProcessMode::ReadOnly;
            else if (name == "compatible")
                mode = dravik::ProcessMode::Compatible;
            else if (name == "smallest")
                mode = dravik::ProcessMode::Smallest;
            else
                return usage();
        } else if (logArgument.empty() && !argument.starts_with("-")) {
            logArgument = argument;
        } else {
            return usage();
        }
    }
    if (logArgument.empty())
        return usage();

    // The character key and the folders from the log's path.
    const std::filesystem::path log = std::filesystem::absolute(logArgument).lexically_normal();
    const std::string fileName = log.filename().string();
    const std::string extension = log.extension().string();
    const std::string stem = log.stem().string();
    const std::string head = "eqlog_";
    const std::size_t nameEnd = stem.find('_', head.size());
    if (!stem.starts_with(head) || nameEnd == std::string::npos
        || (extension != ".txt" && extension != ".log")) {
        std::fprintf(
            stderr, "dravik-dump: not a log name (eqlog_<character>_<server>.txt): %s\n", fileName.c_str());
        return 2;
    }
    const std::string entry
        = stem.substr(nameEnd + 1) + "_" + stem.substr(head.size(), nameEnd - head.size());
    if (dravik::LogFileName(entry, extension) != fileName) {
        std::fprintf(
            stderr, "dravik-dump: a server name with \"_\" cannot be read from: %s\n", fileName.c_str());
        return 2;
    }

    dravik::OptionStates states;
    for (const std::string &failure : dravik::ReadStoredOptions(states))
        std::fprintf(stderr, "dravik-dump: %s\n", failure.c_str());
    dravik::ProcessOptions options = states.processOptions();
    options.mode = mode;
    options.xLog = extension == ".log";
    options.LogExtension = extension;

    dravik::RunInput input;
    input.LogsFolder = log.parent_path().string() + "/";
    input.GameFolder = log.parent_path().parent_path().string() + "/";
    input.ProgramFolder = platform::programFolder();
    input.SelectedEntry = entry;
    input.Threads = threads;
    input.Languages.LoadLanguages(input.ProgramFolder);

    dravik::CharacterFacts facts;
    dravik::StatTables tables;
    dravik::StatusList status;
    DumpHost host;
    dravik::ProcessRun run(options, facts, tables, status, host);
    const dravik::RunOutcome outcome = run.ProcessLog(input);

    const std::string dump = dravik::RunDump(facts, tables, status);
    std::fwrite(dump.data(), 1, dump.size(), stdout);
    std::fflush(stdout);
    return outcome.ioError.empty() && status.ErrorCount() == 0 ? 0 : 1;
}
