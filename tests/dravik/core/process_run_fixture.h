#pragma once

// A game folder with a logs folder, a fake window and the values a processing run fills, shared by
// the tests of the run.

#include "dravik/core/process_run.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace dravik::testing {

// Stands in for the main window: counts what the run asks of it, and presses Stop (as bStopClick
// does) when events are handled for the stopAtEvent-th time. With interval 0 events are handled
// before and after each line, so stopAtEvent 2n + 1 stops after n lines.
class FakeHost : public RunHost
{
public:
    explicit FakeHost(StatusList &status)
        : m_status(status)
    { }

    void processEvents() override
    {
        ++events;
        if (stopAtEvent > 0 && events == stopAtEvent) {
            stop = true;
            m_status.error(StopLine);
        }
        if (onEvents)
            onEvents();
    }
    std::chrono::nanoseconds eventInterval() const override { return interval; }
    // With a tick, a clock of its own that moves by tick each time it is read.
    std::chrono::steady_clock::time_point now() const override
    {
        if (tick == std::chrono::nanoseconds::zero())
            return RunHost::now();
        clock += tick;
        return clock;
    }
    bool stopRequested() const override { return stop; }
    void setTitle(const std::string &title) override { titles.push_back(title); }
    void runStarted() override { ++started; }
    void saveLogSettings() override { ++settingsSaved; }
    void setProgress(std::int64_t position, std::int64_t maximum) override
    {
        lastPosition = position;
        lastMaximum = maximum;
    }
    void runEnded(const RunOutcome &outcome) override
    {
        ++ended;
        lastOutcome = outcome;
    }

    int stopAtEvent = 0;
    int events = 0;
    std::function<void()> onEvents;
    std::chrono::nanoseconds interval {};
    std::chrono::nanoseconds tick {};
    mutable std::chrono::steady_clock::time_point clock {};
    bool stop = false;
    std::vector<std::string> titles;
    int started = 0;
    int ended = 0;
    int settingsSaved = 0;
    std::int64_t lastPosition = -1;
    std::int64_t lastMaximum = -1;
    RunOutcome lastOutcome;

private:
    StatusList &m_status;
};

// Lines joined with CR LF after each.
inline std::string crlf(std::initializer_list<std::string> lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "\r\n";
    return text;
}

class ProcessRunTest : public ::testing::Test
{
protected:
    ProcessRunTest()
    {
        std::filesystem::create_directory(m_game.file("logs"));
        std::filesystem::create_directory(m_program.file("bin"));
    }

    std::string logs() const { return m_game.folder() + "logs/"; }
    std::string inLogs(const std::string &name) const { return logs() + name; }
    std::string logPath() const { return inLogs("eqlog_Bob_tunare.txt"); }
    void writeLog(const std::string &name, const std::string &bytes) const
    {
        testing_support::writeFile(inLogs(name), bytes);
    }
    std::string readLog(const std::string &name) const { return testing_support::readFile(inLogs(name)); }
    bool inLogsExists(const std::string &name) const { return std::filesystem::exists(inLogs(name)); }

    // Every file of the logs folder with its bytes.
    std::map<std::string, std::string> snapshot() const
    {
        std::map<std::string, std::string> files;
        for (const auto &entry : std::filesystem::directory_iterator(logs()))
            files[entry.path().filename().string()] = testing_support::readFile(entry.path().string());
        return files;
    }

    RunInput input() const
    {
        RunInput in;
        in.LogsFolder = logs();
        in.GameFolder = m_game.folder();
        in.ProgramFolder = m_program.folder() + "bin/";
        in.SelectedEntry = "tunare_Bob";
        in.Threads = threads;
        in.BlockSize = blockSize;
        return in;
    }

    // One run with the options of the fixture; blocks, steps and copy stay as the engine has them
    // unless given.
    RunOutcome process(const RuleBlockTable *blocks = nullptr, const EndPhaseSteps *steps = nullptr,
        FileCopyFunction copy = nullptr)
    {
        ProcessRun run(options, facts, tables, status, host);
        if (blocks)
            run.setRuleBlocks(*blocks);
        if (steps)
            run.setEndPhaseSteps(*steps);
        if (copy)
            run.setFileCopy(copy);
        run.setFileStepHook(fileSteps);
        const RunOutcome outcome = run.ProcessLog(input());
        linesRead = run.state().LinesRead;
        linesWritten = run.state().LinesWritten;
        return outcome;
    }

    bool hasStatus(const std::string &line) const
    {
        for (const std::string &l : status.lines()) {
            if (l == line)
                return true;
        }
        return false;
    }
    bool hasStatusEnding(const std::string &tail) const
    {
        for (const std::string &l : status.lines()) {
            if (l.size() >= tail.size() && l.compare(l.size() - tail.size(), tail.size(), tail) == 0)
                return true;
        }
        return false;
    }
    bool hasStatusStarting(const std::string &head) const
    {
        for (const std::string &l : status.lines()) {
            if (l.rfind(head, 0) == 0)
                return true;
        }
        return false;
    }

    testing_support::TempFolder m_game;
    testing_support::TempFolder m_program;
    ProcessOptions options;
    CharacterFacts facts;
    StatTables tables;
    StatusList status;
    FakeHost host { status };
    FileStepHook fileSteps; // for the run's steps of its files, when set
    unsigned threads = 0; // as RunInput has them
    std::size_t blockSize = 0;
    std::int64_t linesRead = -1;
    std::int64_t linesWritten = -1;
};

// The character records that a shrink run writes when it learnt nothing of the character.
inline std::string unknownCharacterRecords(const std::string &stamp)
{
    std::string text = stamp + " {Dravik} Surname: \r\n";
    for (const char *key : { "Class", "Level", "Race", "Guild", "Zone", "Played", "As of" })
        text += stamp + " {Dravik} " + key + ": unknown\r\n";
    return text;
}

// A small log in the game's form, with CR LF line ends.
inline std::string sampleLog()
{
    return crlf({
        "[Mon Mar 01 09:05:33 2004] Welcome to EverQuest!",
        "[Mon Mar 01 09:05:34 2004] You have entered Qeynos Hills.",
        "[Mon Mar 01 09:05:40 2004] You hit a gnoll for 12 points of damage.",
        "[Mon Mar 01 09:05:41 2004] Ann tells you, 'hello there'",
        "[Mon Mar 01 09:06:02 2004] You have slain a gnoll!",
    });
}

// Stand-in blocks: one that keeps tells as chat, one that takes no line.
inline bool saveTell(RunState &run)
{
    if (run.LineText.find(" tells you, '") == std::string::npos)
        return false;
    run.WriteChat(run.NewChat, run.options.xTell, run.stampedLine(), run.ChatLinesWritten);
    return true;
}

inline bool takeNothing(RunState &)
{
    return false;
}

} // namespace dravik::testing
