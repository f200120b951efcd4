#include "dravik/core/who_lists.h"

#include "dravik/core/player_list.h"
#include "dravik/core/rule_text.h"
#include "dravik/core/run_state.h"
#include "dravik/core/table_ops.h"
#include "dravik/core/text_helpers.h"
#include "dravik/core/who_entry.h"

#include "common/text_helpers.h"
#include "platform/text.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>

namespace dravik {

namespace {

constexpr std::int64_t MaxRest = MaxRestLength;

// The game's own line of dashes is not kept; this one, with the header's time stamp, is.
const char *const DashLine = " ---------------------------";

// The run's player list: opened at the first player, written at the end of a list when the last
// write is long enough ago, and when the run ends.
class ListWriter
{
public:
    explicit ListWriter(RunState &run)
        : m_run(run)
    { }

    void record(const WhoEntry &entry)
    {
        // Without a game folder there is no place for the list (never the current folder).
        if (m_run.PlayerListFailed || m_run.GameFolder.empty())
            return;
        if (!m_run.Players)
            m_run.Players.emplace(PlayerListFileName(m_run.GameFolder, m_run.SelectedEntry),
                kst::ValuePart(m_run.SelectedEntry));
        m_run.Players->record(entry, logDate());
    }

    void commitWhenDue(std::chrono::steady_clock::time_point now)
    {
        if (m_run.Players && m_run.Players->hasPending())
            commit(&PlayerList::commitWhenDue, now);
    }
    void commitNow() { commit(&PlayerList::commit, m_run.host.now()); }

private:
    // A list that cannot be written costs the run its player list, nothing else: one error line,
    // and no further writes.
    void commit(void (PlayerList::*write)(std::chrono::steady_clock::time_point),
        std::chrono::steady_clock::time_point now)
    {
        if (!m_run.Players || m_run.PlayerListFailed)
            return;
        try {
            ((*m_run.Players).*write)(now);
        } catch (const std::exception &failure) {
            m_run.PlayerListFailed = true;
            m_run.status.error(std::string("ERROR: ") + failure.what());
        }
    }

    // The players of a list share their time stamp, mostly: its date is made once.
    const std::string &logDate()
    {
        if (m_dateOf != m_run.TimeStamp || m_logDate.empty()) {
            m_dateOf = m_run.TimeStamp;
            m_logDate = FormatLogDate(m_dateOf);
        }
        return m_logDate;
    }

    RunState &m_run;
    std::string m_dateOf;
    std::string m_logDate;
};

void takeOwnFacts(RunState &run, const WhoEntry &entry)
{
    CharacterFacts &facts = run.facts;
    if (entry.anonymous) {
        if (platform::trim(entry.guild).empty())
            return;
        facts.eGuild = entry.guild;
    } else {
        facts.eClass = entry.title;
        facts.CharacterLevel = entry.level;
        if (facts.eRace == "unknown")
            facts.eRace = entry.race;
        facts.eGuild = entry.guild;
    }
    run.host.factsChanged();
}

// The closing line names the zone as the who list sees it; where that differs from the name the
// zone was entered by, it becomes the zone's alias.
void takeZoneAlias(RunState &run)
{
    const std::optional<std::string> zone = ClosingLineZone(run.LineText);
    if (!zone)
        return;
    const std::string lower = platform::lowerCase(*zone);
    if (lower == "everquest" || lower == platform::lowerCase(run.facts.CurrentZone))
        return;
    StatTable &zones = run.tables[TableId::gZones];
    if (const int row = FindRow(zones, run.facts.CurrentZone); row > 0)
        zones.setCell(row, 1, *zone);
}

void readPlayers(RunState &run, ListWriter &players)
{
    std::string line;
    std::string text;
    while (run.readNextLine(line)) {
        run.WriteCompatible(run.NewLog, line, run.LinesWritten);
        // A cut-off last line changes the stamp only when it starts with a whole one.
        if (run.Log.preparedEnded() || IsWholeTimeStamp(line))
            run.TimeStamp.assign(line, 0, 26);
        text.assign(line, std::min<std::size_t>(line.size(), 27)); // from character 28 on
        WhoEntry entry;
        const bool player = ReadWhoEntry(text, entry);
        run.setLineText(text);
        if (!player)
            return;
        if (entry.name == run.facts.CharacterName)
            takeOwnFacts(run, entry);
        TakeMarkerFromName(entry);
        if (!entry.name.empty())
            players.record(entry);
    }
}

// The list after its header. Kept out of TakeWhoList, which nearly every line of a log reaches and
// which would otherwise set up the list's reading on each of them.
[[gnu::noinline]] void takeList(RunState &run)
{
    run.WriteCompatible(run.NewLog, run.stampedLine(), run.LinesWritten);
    // The log reads on past the header, which stays LineText when no player line follows.
    run.keepLineText();
    if (!run.logAtEnd()) {
        std::string dashes; // read and counted, nothing else
        if (!run.readNextLine(dashes) && run.StopRequested)
            return; // the loop goes on to the end phase
    }
    run.WriteCompatible(run.NewLog, run.TimeStamp + DashLine, run.LinesWritten);

    // A failure while the list is read leaves its players to FinishPlayerList.
    ListWriter players(run);
    readPlayers(run, players);
    players.commitWhenDue(run.host.now());
    takeZoneAlias(run);
}

} // namespace

bool TakeWhoList(RunState &run)
{
    if (!IsWhoHeader(run.LineText))
        return false;
    takeList(run);
    return true;
}

void FinishPlayerList(RunState &run)
{
    ListWriter(run).commitNow();
}

void CommitPlayerListWhenDue(RunState &run, std::chrono::steady_clock::time_point now)
{
    ListWriter(run).commitWhenDue(now);
}

std::optional<std::string> ClosingLineZone(std::string_view text)
{
    if (PosUnquoted("There are ", text) != 1)
        return std::nullopt;
    const std::int64_t players = PosUnquoted(" players in ", text);
    if (players == 0)
        return std::nullopt;
    std::string zone = platform::copy(text, players + 12, MaxRest);
    if (const std::int64_t match = PosUnquoted(" that match those", zone); match > 0)
        zone.resize(static_cast<std::size_t>(match - 1));
    if (const std::int64_t dot = PosUnquoted(".", zone); dot > 0)
        zone.resize(static_cast<std::size_t>(dot - 1));
    return zone;
}

} // namespace dravik
