#pragma once

// The values of one processing run, the files it reads and writes, and the write helpers through
// which every rule keeps a line. Every rule block and end-phase step gets the run state; nothing of
// a run lives elsewhere.

#include "dravik/core/character_facts.h"
#include "dravik/core/language_list.h"
#include "dravik/core/log_lines.h"
#include "dravik/core/player_list.h"
#include "dravik/core/process_options.h"
#include "dravik/core/rule_text.h"
#include "dravik/core/run_files.h"
#include "dravik/core/run_host.h"
#include "dravik/core/run_progress.h"
#include "dravik/core/stat_tables.h"
#include "dravik/core/status_list.h"

#include "platform/text_file.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dravik {

// Copies source to destination (overwriting unless failIfExists); true when copied.
using FileCopyFunction
    = bool (*)(const std::string &source, const std::string &destination, bool failIfExists);

class RunState
{
public:
    RunState(const ProcessOptions &options, CharacterFacts &facts, StatTables &tables, StatusList &status,
        RunHost &host);
    RunState(const RunState &) = delete;
    RunState &operator=(const RunState &) = delete;

    const ProcessOptions options;
    CharacterFacts &facts;
    StatTables &tables;
    StatusList &status;
    RunHost &host;

    // Where the run works (folders with their trailing "/") and what it reads.
    std::string LogsFolder;
    std::string GameFolder;
    std::string ProgramFolder;
    std::string SelectedEntry; // the text of the log list: a character key
    std::string LogName; // with the parse extension
    std::string LogNameTxt; // always ".txt"
    RunFiles Files;
    // The player list of the selected character's server, opened at the first who list. Once a
    // write to it failed the run goes on without it.
    std::optional<PlayerList> Players;
    bool PlayerListFailed = false;

    std::string TimeStamp; // first 26 characters of the last line that had them not all blank
    std::string FirstTimeStamp;
    // The current line after its time stamp, set through setLineText or setPreparedLineText: a view
    // of the log's bytes, which hold until the log reads on (logAtEnd, takeLine, readNextLine), or
    // of the run's own copy. A block that reads lines itself and still needs the text calls
    // keepLineText first.
    std::string_view LineText;
    std::string CurrentLanguage;
    std::int64_t LinesRead = 0;
    std::int64_t LinesWritten = 0;
    std::int64_t ChatLinesWritten = 0;
    bool StartOfFileWritten = false;
    bool EndOfFileSeen = false;
    bool BackupAppend = false;
    bool SavedLineWritten = false;
    bool CompatibleWarned = false;
    // Set by a failed open or copy, or taken over from the host after events were handled.
    bool StopRequested = false;
    std::string QuotedItem;
    std::int64_t QuotedPrice = 0;
    std::string SpecialAttack;
    // The languages of "Dravik.ini" (cLangs), as the window had them when the run started.
    LanguageList Languages;

    // LineText := a copy of text.
    void setLineText(std::string_view text)
    {
        m_ownLineText.assign(text);
        LineText = m_ownLineText;
        m_lineChanged = true;
        m_preparedAhead = false;
    }
    // LineText := the text of the line the log gave last, whose preparation was done ahead; the
    // log's bytes are not copied, since most lines are only read by the rules' tests.
    void setPreparedLineText(std::string_view text)
    {
        LineText = text;
        m_lineChanged = true;
        m_preparedAhead = true;
    }
    // LineText as a copy of its own, which outlives further reads of the log.
    void keepLineText()
    {
        // The rule line is prepared anew from the copy when asked for.
        if (LineText.data() != m_ownLineText.data() || LineText.size() != m_ownLineText.size())
            setLineText(LineText);
    }
    // TimeStamp + " " + LineText: the line as the game wrote it.
    std::string stampedLine() const
    {
        std::string line;
        line.reserve(TimeStamp.size() + 1 + LineText.size());
        line.append(TimeStamp).append(" ").append(LineText);
        return line;
    }
    // LineText prepared for the phrase rules, once per line whichever block asks first.
    const RuleLine &ruleLine()
    {
        if (m_lineChanged && m_preparedAhead) {
            const PreparedLine &prepared = Log.prepared();
            m_ruleLine.adopt(LineText,
                std::string_view(Log.lowerOfPrepared() + prepared.textStart, LineText.size()),
                prepared.apostrophe == PreparedLine::None ? std::string_view::npos : prepared.apostrophe,
                prepared.unquoted, prepared.soughtKnown ? &prepared.sought : nullptr,
                prepared.aheadKnown ? &prepared.ahead : nullptr, facts.CharacterName);
            m_lineChanged = false;
        } else if (m_lineChanged || m_ruleLine.text().data() != LineText.data()
            || m_ruleLine.text().size() != LineText.size()) {
            m_ruleLine.prepare(LineText, facts.CharacterName);
            m_lineChanged = false;
            m_preparedAhead = false;
        }
        return m_ruleLine;
    }
    // *language name*: "Language : " + text when the text is a listed language, else the text.
    std::string languageName(std::string_view text) const
    {
        return Languages.contains(text) ? "Language : " + std::string(text) : std::string(text);
    }

    // The log and the working files; a file is open when this run opened it.
    LogLines Log;
    platform::TextWriter NewLog;
    platform::TextWriter NewChat;
    platform::TextWriter WorkingBackup;
    // The HTML report; open from the report's first line to its last.
    platform::TextWriter Report;

    // The file copy of the set-up and the file replacement (kst::FileCopy; tests put in failures).
    FileCopyFunction copyFile;
    // Called once a shrink run has read its log, before the files are put in place (tests change the
    // log there).
    std::function<void()> beforeReplace;
    // Called before each copy, write, sync and rename of a shrink run's files (tests put in failures).
    FileStepHook fileStep;

    // Each writes one line when its condition holds, then adds 1 to the counter. A failed write
    // throws platform::IoError.
    void WriteNewLog(
        platform::TextWriter &file, const std::string &line, std::int64_t &counter); // a shrink mode
    void WriteCompatible(platform::TextWriter &file, const std::string &line, std::int64_t &counter);
    void WriteSmallest(platform::TextWriter &file, const std::string &line, std::int64_t &counter);
    void WriteBackup(platform::TextWriter &file, std::string_view line); // xBackup in a shrink mode
    // chatKind: the state of the line's chat-kind box (xTell, xSay ...).
    void WriteChat(platform::TextWriter &file, bool chatKind, const std::string &line, std::int64_t &counter);

    // Reads the next line of the log as the loop does for a block that reads lines itself: lets
    // the window work, tests Stop, reads the line, passes it to the working backup after an End of
    // File record, moves the progress and counts it in LinesRead. False, and nothing read, at the
    // end of the log or when a stop was asked (the loop then goes to the end phase).
    bool readNextLine(std::string &line);

    // The pieces of readNextLine, for the line loop.
    // Finding the end may move the log to its next block, giving back the bytes of the last line.
    bool logAtEnd()
    {
        m_lineChanged = true;
        m_preparedAhead = false;
        return Log.atEnd();
    }
    void letWindowWork()
    {
        if (m_everyPlace) {
            host.processEvents();
            m_eventsHandled = true;
            if (Players)
                commitPlayersWhenDue(host.now());
        } else if (--m_countdown <= 0) {
            letWindowWorkOnBudget();
        }
    }
    // Stop can only have been asked while the window handled its events, so the host is asked
    // only after it did.
    bool stopTest()
    {
        if (m_eventsHandled) {
            m_eventsHandled = false;
            if (!StopRequested && host.stopRequested())
                StopRequested = true;
        }
        return StopRequested;
    }
    // Reads one line (false at the end of the log) and does the bookkeeping of a line. line shows
    // the reader's bytes: it holds until the next line is read.
    bool takeLine(std::string_view &line)
    {
        // What was prepared for the line before belongs to the reader's bytes, which this read
        // may give back.
        m_lineChanged = true;
        m_preparedAhead = false;
        if (!Log.readLine(line))
            return false;
        if (EndOfFileSeen && BackupAppend)
            WriteBackup(WorkingBackup, line);
        updateProgress();
        ++LinesRead;
        return true;
    }

    // Progress: the maximum is set from the log's size before the loop; updateProgress moves the
    // position after each line and shows a changed percentage in the title.
    std::int64_t progressMaximum() const { return m_progressMaximum; }
    std::int64_t progressPosition() const { return m_progressPosition; }
    void startProgress();
    void updateProgress()
    {
        // One test, rarely true, in place of a test whether the position moved, which is true
        // for about every other line and so costs a misprediction.
        const std::int64_t position = ProgressPosition(Log.position(), Log.size());
        const bool moved = position != m_progressPosition;
        m_progressPosition = position;
        if (moved & (position >= m_nextPercentAt))
            ShowProgress();
    }
    void ShowProgress();
    void setTitle(const std::string &title);

private:
    void letWindowWorkOnBudget();
    // The log's poll while the run waits for it: events on the budget, then the Stop test.
    bool letWindowWorkWhileWaiting();
    void commitPlayersWhenDue(std::chrono::steady_clock::time_point now);

    std::string m_ownLineText; // LineText's bytes when set through setLineText
    RuleLine m_ruleLine;
    bool m_lineChanged = true;
    bool m_preparedAhead = false; // LineText is the text of Log.prepared()

    bool m_everyPlace = true;
    bool m_eventsHandled = true;
    int m_countdown = 0;
    std::chrono::nanoseconds m_interval {};
    std::chrono::steady_clock::time_point m_lastEvents;
    std::int64_t m_progressMaximum = 0;
    std::int64_t m_progressPosition = 0;
    std::int64_t m_nextPercentAt = 0; // the position at which the percentage may change
    int m_percent = -1;
    std::string m_title;
};

} // namespace dravik
