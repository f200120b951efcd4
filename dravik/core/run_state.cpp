#include "dravik/core/run_state.h"

#include "dravik/core/run_progress.h"
#include "dravik/core/who_lists.h"

#include "common/file_and_shell.h"

namespace dravik {

namespace {

// With a time budget for events, the clock is read once per this many calls.
constexpr int CallsPerClockCheck = 256;

} // namespace

RunState::RunState(const ProcessOptions &runOptions, CharacterFacts &runFacts, StatTables &runTables,
    StatusList &runStatus, RunHost &runHost)
    : options(runOptions)
    , facts(runFacts)
    , tables(runTables)
    , status(runStatus)
    , host(runHost)
    , copyFile(&kst::FileCopy)
{
    m_interval = host.eventInterval();
    m_everyPlace = m_interval <= std::chrono::nanoseconds::zero();
    m_countdown = CallsPerClockCheck;
    m_lastEvents = host.now();
    // A window that pumps on a time budget keeps its budget while the run waits for the log (a
    // block of a long line): Stop and the close box are answered there too.
    if (!m_everyPlace)
        Log.setWaitPoll([this] { return letWindowWorkWhileWaiting(); });
}

bool RunState::letWindowWorkWhileWaiting()
{
    const auto now = host.now();
    if (now - m_lastEvents >= m_interval) {
        m_lastEvents = now;
        host.processEvents();
        m_eventsHandled = true;
    }
    return stopTest();
}

void RunState::WriteNewLog(platform::TextWriter &file, const std::string &line, std::int64_t &counter)
{
    if (options.xReadOnly())
        return;
    file.writeLine(line);
    ++counter;
}

void RunState::WriteCompatible(platform::TextWriter &file, const std::string &line, std::int64_t &counter)
{
    if (!options.xCompatible())
        return;
    file.writeLine(line);
    ++counter;
}

void RunState::WriteSmallest(platform::TextWriter &file, const std::string &line, std::int64_t &counter)
{
    if (!options.xSmallest())
        return;
    file.writeLine(line);
    ++counter;
}

void RunState::WriteBackup(platform::TextWriter &file, std::string_view line)
{
    if (!options.xBackup || options.xReadOnly())
        return;
    file.writeLine(line);
}

void RunState::WriteChat(
    platform::TextWriter &file, bool chatKind, const std::string &line, std::int64_t &counter)
{
    if (!chatKind || !options.xChat || options.xReadOnly())
        return;
    file.writeLine(line);
    ++counter;
}

bool RunState::readNextLine(std::string &line)
{
    keepLineText(); // the log's bytes of the current line go with the read
    if (logAtEnd())
        return false;
    letWindowWork();
    if (stopTest())
        return false;
    std::string_view view;
    const bool taken = takeLine(view);
    line.assign(view);
    return taken;
}

void RunState::letWindowWorkOnBudget()
{
    m_countdown = CallsPerClockCheck;
    const auto now = host.now();
    // The player list is written on the clock's checks, not only on the window's turns, so that a
    // long event interval cannot hold it back.
    if (Players)
        commitPlayersWhenDue(now);
    if (now - m_lastEvents < m_interval)
        return;
    m_lastEvents = now;
    host.processEvents();
    m_eventsHandled = true;
}

void RunState::commitPlayersWhenDue(std::chrono::steady_clock::time_point now)
{
    CommitPlayerListWhenDue(*this, now);
}

void RunState::startProgress()
{
    m_progressMaximum = ProgressMaximum(Log.size());
    m_progressPosition = 0;
    m_percent = -1;
    host.setProgress(m_progressPosition, m_progressMaximum);
    ShowProgress();
}

void RunState::ShowProgress()
{
    const int percent = ProgressPercent(m_progressPosition, m_progressMaximum);
    if (percent == m_percent)
        return;
    m_percent = percent;
    m_nextPercentAt = NextPercentPosition(percent, m_progressMaximum);
    host.setProgress(m_progressPosition, m_progressMaximum);
    setTitle(ProgressTitle(percent));
}

void RunState::setTitle(const std::string &title)
{
    if (title == m_title)
        return;
    m_title = title;
    host.setTitle(title);
}

} // namespace dravik
