// dravik-dump from the outside, and the golden files of whole runs that it prints: the sample log
// and one small log per group of line rules (made from the rules' samples). After a change that
// is meant to change them, regenerate the golden files with
//     KESTRUM_REGENERATE_GOLDEN=1 build/bin/dravik_core_tests --gtest_filter='DravikDump.*'
// and review the difference before committing it.

#include "line_rule_checks.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

// The test process's own environment, passed unchanged to each spawned dravik-dump.
extern char **environ;

namespace dravik::testing {
namespace {

// exitCode stays -1 when the spawn fails or the child ends without a normal exit; out holds only
// what the child wrote to standard output, since standard error is not redirected.
struct DumpResult
{
    int exitCode = -1;
    std::string out;
};

// Spawns KESTRUM_BIN_DIR/dravik-dump with its standard output sent into a pipe, reads that pipe to
// its end, then waits for the child and records its exit status.
DumpResult runDump(const std::vector<std::string> &arguments)
{
    const std::string program = std::string(KESTRUM_BIN_DIR) + "/dravik-dump";
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("cannot create a pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, the pipe's write end becomes standard output and both original ends are
    // closed, so the child holds no spare copy of either end.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<std::string> all = { program };
    all.insert(all.end(), arguments.begin(), arguments.end());
    // argv points into the strings of all, which must stay alive and unchanged until posix_spawn
    // returns.
    std::vector<char *> argv;
    for (std::string &argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end first; if it kept that end open, read would never see
    // end-of-file.
    close(fds[1]);
    DumpResult result;
    if (error != 0) {
        close(fds[0]);
        return result;
    }
    // Reading everything before waitpid lets output larger than the pipe's buffer through; waiting
    // first could block both processes.
    char buffer[65536];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        result.out.append(buffer, std::size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal is reported as -1, the same as a failed spawn.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string goldenPath(const std::string &name)
{
    return std::string(KESTRUM_TEST_DATA) + "/dravik/dump/" + name;
}

// Compares with the golden file, or writes it when KESTRUM_REGENERATE_GOLDEN is set.
void expectGolden(const std::string &name, const std::string &dump)
{
    if (std::getenv("KESTRUM_REGENERATE_GOLDEN")) {
        testing_support::writeFile(goldenPath(name), dump);
        return;
    }
    // The ASSERT returns early, so a missing golden file fails plainly instead of being compared
    // with an empty text.
    ASSERT_TRUE(std::filesystem::exists(goldenPath(name)))
        << name << ": no golden file; see the top of this file";
    EXPECT_EQ(dump, testing_support::readFile(goldenPath(name))) << name;
}

class DravikDump : public ::testing::Test
{
protected:
    DravikDump() { std::filesystem::create_directory(m_game.file("logs")); }

    // dravik-dump of bytes as the log of character on tarew; the game folder reads "<GAME>/".
    DumpResult dumpOf(const std::string &bytes, const std::string &character)
    {
        // The log is named eqlog_<character>_tarew.txt; the name carries the character, as the
        // Character's Name line in BadArgumentsAndAMissingLog shows.
        const std::string log = m_game.file("logs/eqlog_" + character + "_tarew.txt");
        testing_support::writeFile(log, bytes);
        DumpResult result = runDump({ log });
        // Each occurrence of the temporary folder's path, slash included, becomes "<GAME>/" so
        // that golden files do not depend on where the folder was made; the search restarts from
        // the start after each replacement.
        for (std::size_t at; (at = result.out.find(m_game.folder())) != std::string::npos;)
            result.out.replace(at, m_game.folder().size(), "<GAME>/");
        return result;
    }

    testing_support::ScopedStore m_store;
    testing_support::TempFolder m_game;
};

// Usage errors exit with 2: no argument, the mode "fast", a file not named like a log, and an
// extra argument. A log that cannot be read exits with 1, and the output still starts with the
// character taken from the file name.
TEST_F(DravikDump, BadArgumentsAndAMissingLog)
{
    EXPECT_EQ(runDump({}).exitCode, 2);
    EXPECT_EQ(runDump({ "--mode", "fast", m_game.file("logs/eqlog_Bob_tarew.txt") }).exitCode, 2);
    EXPECT_EQ(runDump({ m_game.file("logs/notalog.txt") }).exitCode, 2);
    EXPECT_EQ(runDump({ m_game.file("logs/eqlog_Bob_tarew.txt"), "extra" }).exitCode, 2);

    const DumpResult missing = runDump({ m_game.file("logs/eqlog_Bob_tarew.txt") });
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.out.find("\nERROR: Unable to read log file!\n"), std::string::npos) << missing.out;
    // rfind at position 0 tests that the output starts with this line.
    EXPECT_EQ(missing.out.rfind("Character's Name\tBob\n", 0), 0u) << missing.out;
}

// A FIFO with no writer would block a plain open for reading; both modes must give up at once and
// report the log as unreadable.
TEST_F(DravikDump, FifoLogEndsTheRunWithoutWaiting)
{
    const std::string log = m_game.file("logs/eqlog_Bob_tarew.txt");
    ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
    for (const char *mode : { "read-only", "compatible" }) {
        SCOPED_TRACE(mode);
        testing_support::FifoWatch watch(log);
        const DumpResult fifo = runDump({ "--mode", mode, log });
        EXPECT_FALSE(watch.rescued()) << "dravik-dump waited for a writer";
        EXPECT_EQ(fifo.exitCode, 1);
        EXPECT_NE(fifo.out.find("\nERROR: Unable to read log file!\n"), std::string::npos) << fifo.out;
    }
}

TEST_F(DravikDump, SampleLogMatchesItsGoldenFile)
{
    const std::string sample = testing_support::readFile(
        std::string(KESTRUM_TEST_DATA) + "/../../sample/logs/eqlog_Kaelin_tarew.txt");
    const DumpResult result = dumpOf(sample, "Kaelin");
    EXPECT_EQ(result.exitCode, 0);
    expectGolden("eqlog_Kaelin_tarew.txt", result.out);
}

TEST_F(DravikDump, EachGroupOfRulesMatchesItsGoldenFile)
{
    // The groups of the rule tables, by rule numbers; each log holds its rules' samples twice, so
    // that found rows are updated as well as new rows made.
    struct Group
    {
        const char *name;
        int first;
        int last;
    };
    // The ranges run from 1 to 125 without gap or overlap.
    const Group groups[] = {
        { "rules-01-03-languages", 1, 3 },
        { "rules-04-06-zones-played", 4, 6 },
        { "rules-07-12-kills-trade-loot", 7, 12 },
        { "rules-13-16-name-bind", 13, 16 },
        { "rules-17-18-spells", 17, 18 },
        { "rules-19-21-skills", 19, 21 },
        { "rules-22-factions", 22, 22 },
        { "rules-23-32-experience-deaths", 23, 32 },
        { "rules-33-44-actions-events", 33, 44 },
        { "rules-45-56-spell-results-events", 45, 56 },
        { "rules-57-84-skill-attempts", 57, 84 },
        { "rules-85-90-actions", 85, 90 },
        { "rules-91-100-own-chat-and-melee", 91, 100 },
        { "rules-101-110-considers", 101, 110 },
        { "rules-111-113-melee-by-mobs", 111, 113 },
        { "rules-114-116-vendor-talk", 114, 116 },
        { "rules-117-125-chat-of-others", 117, 125 },
    };
    for (const Group &group : groups) {
        std::string log;
        // second counts lines across both passes, so each line gets a later stamp: second 74 gives
        // 09:01:14.
        int second = 0;
        for (int pass = 0; pass < 2; ++pass) {
            for (const RuleTableInChain &table : LineRuleChain()) {
                for (const LineRule &rule : table.rules) {
                    if (rule.number < group.first || rule.number > group.last)
                        continue;
                    for (std::string_view sample : rule.samples) {
                        if (sample.empty())
                            continue;
                        // The stamp "[Mon Mar 01 09:MM:SS 2004] " takes 27 characters plus the
                        // terminating NUL.
                        char stamp[40];
                        std::snprintf(
                            stamp, sizeof stamp, "[Mon Mar 01 09:%02d:%02d 2004] ", second / 60, second % 60);
                        ++second;
                        log += stamp + std::string(sample) + "\r\n";
                    }
                }
            }
        }
        // The samples are read as the log of RuleSampleCharacter, the character RuleRun uses when
        // the rules are checked on single lines.
        const DumpResult result = dumpOf(log, std::string(RuleSampleCharacter));
        EXPECT_EQ(result.exitCode, 0) << group.name;
        expectGolden(std::string(group.name) + ".txt", result.out);
    }
}

} // namespace
} // namespace dravik::testing
