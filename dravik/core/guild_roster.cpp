/*
 * Reads the roster file that the game writes into gGuild. Each tab-separated line is split into
 * name, level, class, rank and date; the rank letter is spelled out, the date reformatted, and the
 * member's row added or updated by name. The file name comes from the guild name with blanks made
 * "_", and it is refused when it could leave the game folder.
 */
#include "dravik/core/guild_roster.h"

#include "dravik/core/run_state.h"
#include "dravik/core/stat_table.h"
#include "dravik/core/status_list.h"

#include "platform/files.h"
#include "platform/text.h"
#include "platform/text_reader.h"

#include <array>

namespace dravik {

namespace {

constexpr std::size_t RestLength = 255;

const std::array<const char *, 12> MonthNames = { "January", "February", "March", "April", "May", "June",
    "July", "August", "September", "October", "November", "December" };

// Splits at the first tab: the text before it, and the rest after it (at most 255 characters).
// Without a tab the whole text is the field and the rest is empty.
std::string_view takeField(std::string_view &text)
{
    const std::size_t tab = text.find('\t');
    const std::string_view field = text.substr(0, tab);
    // The rest is capped at 255 characters. Without a tab the rest becomes empty, so every later
    // field of the line comes out empty.
    text = tab == std::string_view::npos ? std::string_view() : text.substr(tab + 1, RestLength);
    return field;
}

} // namespace

std::string BlanksToUnderscores(std::string text)
{
    for (char &c : text) {
        if (c == ' ')
            c = '_';
    }
    return text;
}

std::string GuildDate(const std::string &text)
{
    std::string_view month;
    std::string_view day;
    std::string_view year;
    const std::size_t first = text.find('/');
    if (first != std::string::npos) {
        month = std::string_view(text).substr(0, first);
        const std::size_t second = text.find('/', first + 1);
        if (second != std::string::npos) {
            day = std::string_view(text).substr(first + 1, second - first - 1);
            year = std::string_view(text).substr(second + 1);
        }
    }
    // A part that is missing or is no number reads as 0.
    const std::int32_t m = platform::strToIntDef(month, 0);
    const std::int32_t d = platform::strToIntDef(day, 0);
    const std::int32_t y = platform::strToIntDef(year, 0);
    // For example "3/7" has no second "/", so the day stays empty, d is 0 and the text comes back
    // unchanged.
    if (d == 0 || m == 0)
        return text;

    // Traced for "3/7/04": m 3, d 7, y 4 gives "7 " + "March" + ", " + "20" + "04", that is "7
    // March, 2004".
    std::string result = platform::intToStr(d) + " ";
    if (m >= 1 && m <= 12)
        result += MonthNames[std::size_t(m - 1)];
    else
        result += month;
    result += ", ";
    // A four-digit year is a year already; only a two-digit one takes its century.
    if (y >= 100)
        result += year;
    else
        result += (y <= 90 ? "20" : "19") + std::string(year);
    return result;
}

std::string RosterFileName(const std::string &gameFolder, const std::string &guild)
{
    // The guild name comes from the log: other players' text. It must name a file in the game
    // folder, not one beside or above it.
    if (gameFolder.empty() || guild.find('/') != std::string::npos || guild.find('\0') != std::string::npos
        || (!guild.empty() && guild.front() == '.'))
        return {};
    return platform::resolveNoCase(gameFolder, BlanksToUnderscores(guild) + ".txt");
}

void SetGuildRow(StatTable &guild, const std::string &name, const std::string &level,
    const std::string &charClass, const std::string &rank, const std::string &lastOn)
{
    if (name.empty())
        return;
    // A 0 from findRow is taken as no row for this member, so a new row is appended in column
    // order name, level, class, rank, last on.
    const int row = guild.findRow(name);
    if (row == 0) {
        guild.appendRow({ name, level, charClass, rank, lastOn });
        return;
    }
    // Columns 1 to 4 take the same order as the cells of appendRow; column 0 is left untouched.
    guild.setCell(row, 1, level);
    guild.setCell(row, 2, charClass);
    guild.setCell(row, 3, rank);
    guild.setCell(row, 4, lastOn);
}

void ParseGuildLine(StatTable &guild, std::string_view line)
{
    std::string_view rest = line;
    const std::string name(takeField(rest));
    const std::string level(takeField(rest));
    const std::string charClass(takeField(rest));
    std::string rank(takeField(rest));
    const std::string lastOn(takeField(rest));

    // The letter is compared ignoring case; any other text, a longer word included, stays as
    // written.
    const std::string letter = platform::upperCase(rank);
    if (letter == "L")
        rank = "Leader";
    else if (letter == "O")
        rank = "Officer";
    else if (letter == "M")
        rank = "Member";
    SetGuildRow(guild, name, level, charClass, rank, GuildDate(lastOn));
}

void ImportGuildRoster(
    StatTable &guild, StatusList &status, const std::string &gameFolder, const std::string &guildName)
{
    if (guildName.empty())
        return;
    const std::string fileName = RosterFileName(gameFolder, guildName);
    platform::TextReader roster;
    // A missing name, a missing file and a failed open all lead to the same warning.
    if (fileName.empty() || !platform::fileExists(fileName) || !roster.open(fileName)) {
        // With no usable file name, the warning shows the name the file would have had, built
        // without resolving letter case.
        const std::string shown
            = fileName.empty() ? gameFolder + BlanksToUnderscores(guildName) + ".txt" : fileName;
        status.warning("WARNING: " + shown + " not found! Dump guild list in game to log guild info.");
        return;
    }
    std::string_view line;
    // Each line goes straight into the table, so a later line for the same member overwrites the
    // earlier one.
    while (roster.readLine(line))
        ParseGuildLine(guild, line);
    roster.close();
}

void ImportGuildRoster(RunState &run)
{
    ImportGuildRoster(run.tables[TableId::gGuild], run.status, run.GameFolder, run.facts.eGuild);
}

} // namespace dravik
