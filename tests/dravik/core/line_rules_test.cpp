// The checks every rule table plugs into (line_rule_checks.h), run over the chain: samples,
// differential tests of the dispatch against trying every rule in order, on single lines and on
// whole runs, and a fuzz test of whole runs over garbled lines. KESTRUM_FUZZ_ROUNDS runs the fuzz
// test longer (default 3 rounds; each round has its own fixed seed).

#include "line_rule_checks.h"

#include "dravik/core/process_run.h"
#include "dravik/core/run_dump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace dravik::testing {
namespace {

TEST(LineRules, EverySampleIsTakenFirstByItsOwnRule)
{
    ExpectSamplesTakenByOwnRules();
}

TEST(LineRules, DispatchPicksTheRuleThatTryingEveryRuleInOrderPicks)
{
    std::mt19937 random(9);
    std::vector<std::string> lines;
    for (const std::string &sample : AllRuleSamples()) {
        lines.push_back(sample);
        for (std::string &mutated : MutatedLines(sample, random))
            lines.push_back(std::move(mutated));
    }
    // The rules built from the character's name, for names of every shape.
    for (const char *name : { "Bob", "bob", "", "Ann 'x", "B" }) {
        RuleRun bench(name);
        ExpectDispatchAgrees(bench, lines);
    }
}

class QuietHost : public RunHost
{
public:
    void processEvents() override { }
    bool stopRequested() const override { return false; }
    void setTitle(const std::string &) override { }
};

// What a whole run leaves: the dump (folders replaced by "<GAME>/"), and in the shrink modes the
// log and the chat file as rewritten; files: every file of the game folder (the report, the player
// list, the backup ...) with its bytes.
struct WholeRun
{
    std::string dump;
    std::string log;
    std::string chat;
    std::map<std::string, std::string> files;
};

std::string readIfThere(const std::string &path)
{
    return std::filesystem::exists(path) ? testing_support::readFile(path) : std::string();
}

// threads and blockSize as RunInput has them.
WholeRun runWhole(const std::string &logBytes, const RuleBlockTable &blocks, ProcessMode mode,
    unsigned threads = 0, std::size_t blockSize = 0)
{
    testing_support::TempFolder game;
    std::filesystem::create_directory(game.file("logs"));
    testing_support::writeFile(game.file("logs/eqlog_Bob_tunare.txt"), logBytes);
    testing_support::writeFile(game.file("Dravik.ini"), "[Languages]\r\nElvish=1\r\nDwarvish=1\r\n");

    ProcessOptions options;
    options.mode = mode;
    CharacterFacts facts;
    StatTables tables;
    StatusList status;
    QuietHost host;
    RunInput input;
    input.GameFolder = game.folder();
    input.LogsFolder = game.folder() + "logs/";
    input.ProgramFolder = game.folder();
    input.SelectedEntry = "tunare_Bob";
    input.Languages.LoadLanguages(input.ProgramFolder);
    input.Threads = threads;
    input.BlockSize = blockSize;
    ProcessRun run(options, facts, tables, status, host);
    run.setRuleBlocks(blocks);
    const RunOutcome outcome = run.ProcessLog(input);
    EXPECT_TRUE(outcome.ioError.empty()) << outcome.ioError;

    WholeRun result;
    result.dump = RunDump(facts, tables, status);
    for (std::size_t at; (at = result.dump.find(game.folder())) != std::string::npos;)
        result.dump.replace(at, game.folder().size(), "<GAME>/");
    if (mode != ProcessMode::ReadOnly) {
        result.log = readIfThere(game.file("logs/eqlog_Bob_tunare.txt"));
        result.chat = readIfThere(game.file("logs/CHAT_eqlog_Bob_tunare.txt"));
    }
    for (const auto &entry : std::filesystem::recursive_directory_iterator(game.folder())) {
        if (entry.is_regular_file()) {
            result.files[std::filesystem::relative(entry.path(), game.folder()).string()]
                = testing_support::readFile(entry.path().string());
        }
    }
    return result;
}

void expectSameRuns(const std::string &logBytes, ProcessMode mode)
{
    const WholeRun byDispatch = runWhole(logBytes, DefaultRuleBlocks(), mode);
    const WholeRun inOrder = runWhole(logBytes, RuleBlocksInOrder(), mode);
    EXPECT_EQ(byDispatch.dump, inOrder.dump);
    EXPECT_EQ(byDispatch.log, inOrder.log);
    EXPECT_EQ(byDispatch.chat, inOrder.chat);
}

std::string stamped(int second, const std::string &text)
{
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "[Mon Mar 01 09:%02d:%02d 2004] ", (second / 60) % 60, second % 60);
    return stamp + text + "\r\n";
}

// A log of the rules' samples and their garbled forms in random order, with zone changes, chat and
// who lists between them, as the game would interleave them.
std::string generatedLog(unsigned seed, int lineCount, bool garbled)
{
    std::mt19937 random(seed);
    const std::vector<std::string> samples = AllRuleSamples();
    const std::vector<std::string> extra
        = { "You have entered Qeynos Hills.", "You have entered Blackburrow.",
              "Ann tells the group, in Elvish, 'hi'", "Ann says, in Dwarvish, 'hello'",
              "Ann tells you, 'hello'", "Players on EverQuest:", "---------------------------",
              "[50 Cleric] Cal (Dwarf) <Knights of Dawn>", "There are 1 players in Blackburrow.",
              "{Dravik} not a record", "You hit a gnoll for 3 points of damage." };
    std::string log;
    for (int i = 0; i < lineCount; ++i) {
        const bool fromExtra = random() % 5 == 0;
        std::string text = fromExtra ? extra[random() % extra.size()] : samples[random() % samples.size()];
        if (garbled && random() % 2 == 0) {
            std::vector<std::string> mutated = MutatedLines(text, random);
            text = mutated[random() % mutated.size()];
        }
        log += stamped(i, text);
    }
    return log;
}

std::string sampleLogBytes()
{
    std::ifstream file(
        std::string(KESTRUM_TEST_DATA) + "/../../sample/logs/eqlog_Kaelin_tarew.txt", std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

TEST(LineRules, WholeRunsByDispatchLeaveWhatTryingEveryRuleInOrderLeaves)
{
    const std::string sample = sampleLogBytes();
    ASSERT_FALSE(sample.empty());
    expectSameRuns(sample, ProcessMode::ReadOnly);
    expectSameRuns(generatedLog(1, 20000, false), ProcessMode::ReadOnly);
    expectSameRuns(generatedLog(2, 5000, true), ProcessMode::ReadOnly);
    expectSameRuns(generatedLog(3, 3000, true), ProcessMode::Compatible);
    expectSameRuns(generatedLog(4, 3000, true), ProcessMode::Smallest);
}

// Lines that no game writes: random bytes (NUL and bytes above 127 included), 100 KB lines, lines
// of only a time stamp, time stamps without text, garbled samples.
std::string hostileLog(unsigned seed, int lineCount)
{
    std::mt19937 random(seed);
    const std::vector<std::string> samples = AllRuleSamples();
    std::string log;
    for (int i = 0; i < lineCount; ++i) {
        switch (random() % 8) {
        case 0: {
            std::string bytes(random() % 120, '\0');
            for (char &c : bytes)
                c = char(random() % 256);
            log += bytes + "\r\n";
            break;
        }
        case 1:
            log += stamped(i, std::string(100 * 1024, char('a' + random() % 26)));
            break;
        case 2:
            log += "[Mon Mar 01 09:05:33 2004]\r\n";
            break;
        case 3:
            log += random() % 2 ? "[Mon Mar 01 09:05:33 2004] \r\n" : "[Mon Mar\r\n";
            break;
        default: {
            std::vector<std::string> mutated = MutatedLines(samples[random() % samples.size()], random);
            log += stamped(i, mutated[random() % mutated.size()]);
            break;
        }
        }
    }
    return log;
}

TEST(LineRules, HostileLinesAreTakenOrDroppedWithoutHarm)
{
    int rounds = 3;
    if (const char *wanted = std::getenv("KESTRUM_FUZZ_ROUNDS"))
        rounds = std::max(1, std::atoi(wanted));
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string log = hostileLog(1000 + unsigned(round), 400);
        expectSameRuns(log, ProcessMode::ReadOnly);
        runWhole(log, DefaultRuleBlocks(), ProcessMode::Compatible);
        runWhole(log, DefaultRuleBlocks(), ProcessMode::Smallest);
    }
}

} // namespace
} // namespace dravik::testing

namespace dravik::testing {
namespace {

// Who lists of many players one after another and between other lines, a record that starts the
// working backup, and every kind of line end, with lines cut short and a last line without its end.
std::string edgesLog()
{
    std::string log = "[Mon Mar 01 09:00:00 2004] {Dravik} End of File\r\n";
    for (int list = 0; list < 40; ++list) {
        log += stamped(list, "Players on EverQuest:");
        log += stamped(list, "---------------------------");
        for (int player = 0; player <= list % 7; ++player)
            log += stamped(list,
                "[" + std::to_string(10 + player) + " Cleric] P" + std::to_string(list * 7 + player)
                    + " (Dwarf) <Knights of Dawn>");
        if (list % 3 != 0)
            log += stamped(list, "There are 2 players in Blackburrow.");
        log += stamped(list, "You hit a gnoll for 3 points of damage.");
    }
    const char *ends[] = { "\r", "\n", "\r\n", "\n\r", "\r\r\n" };
    for (int i = 0; i < 200; ++i) {
        log += "[Mon Mar 01 09:05:33 2004] Ann tells you, 'line " + std::to_string(i) + "'";
        log += ends[i % 5];
        if (i % 17 == 0)
            log += "[Mon Mar";
    }
    log += "[Mon Mar 01 09:05:33 2004] You have entered Qeynos Hills.";
    return log;
}

TEST(LineRules, WholeRunsLeaveTheSameWhateverTheThreadsAndTheBlocks)
{
    // Blocks of a few bytes end inside lines, inside CR LF pairs and inside who lists; the lines
    // come in order all the same.
    const std::string sample = sampleLogBytes();
    ASSERT_FALSE(sample.empty());
    const std::vector<std::string> logs
        = { sample, generatedLog(5, 4000, true), hostileLog(77, 120), edgesLog(), std::string(), "\r\n\n\r" };
    struct Way
    {
        unsigned threads;
        std::size_t blockSize;
    };
    for (std::size_t l = 0; l < logs.size(); ++l) {
        for (const ProcessMode mode :
            { ProcessMode::ReadOnly, ProcessMode::Compatible, ProcessMode::Smallest }) {
            SCOPED_TRACE("log " + std::to_string(l) + ", mode " + std::to_string(static_cast<int>(mode)));
            const WholeRun one = runWhole(logs[l], DefaultRuleBlocks(), mode, 1);
            EXPECT_FALSE(one.files.empty());
            for (const Way way :
                { Way { 1, 1 }, Way { 2, 64 }, Way { 3, 7 }, Way { 8, 1000 }, Way { 0, 0 } }) {
                SCOPED_TRACE(
                    std::to_string(way.threads) + " threads, blocks of " + std::to_string(way.blockSize));
                const WholeRun other
                    = runWhole(logs[l], DefaultRuleBlocks(), mode, way.threads, way.blockSize);
                EXPECT_EQ(other.dump, one.dump);
                EXPECT_EQ(other.files, one.files);
            }
        }
    }
}

} // namespace
} // namespace dravik::testing
