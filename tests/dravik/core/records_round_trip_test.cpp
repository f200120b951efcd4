// A log shrunk by a Compatible or a Smallest run and read back by a read-only run gives the tables
// and the Info page that the raw log gave, but for the losses of the record format, each applied
// here by name.

#include "process_run_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>

namespace dravik::testing {
namespace {

using Rows = std::vector<std::vector<std::string>>;

struct Snapshot
{
    std::vector<std::string> info;
    std::vector<Rows> tables;
};

std::string trimmed(const std::string &text)
{
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    const auto begin = std::find_if_not(text.begin(), text.end(), blank);
    const auto end
        = std::find_if_not(text.rbegin(), std::string::const_reverse_iterator(begin), blank).base();
    return std::string(begin, end);
}

// A loss of the format: what it does to the snapshot of the raw log.
struct Loss
{
    const char *name;
    bool smallestOnly; // Compatible keeps the raw lines of the tables
    std::function<void(Snapshot &)> apply;
};

bool sameIgnoringCase(const std::string &a, const std::string &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// A row whose name holds " (" is read under the name before it; the text after the " (" takes the
// place of the first number, which so reads as "?" and keeps its cell, and the later numbers
// replace those of the row of the shorter name. Rows are written in table order, so the shorter
// name, which sorts first, is overwritten.
void cutAtParenthesis(Rows &rows)
{
    Rows result;
    for (const auto &row : rows) {
        const std::size_t cut = row[0].find(" (");
        if (cut == std::string::npos) {
            result.push_back(row);
            continue;
        }
        const std::string name = row[0].substr(0, cut);
        auto found = std::find_if(
            result.begin(), result.end(), [&](const auto &r) { return sameIgnoringCase(r[0], name); });
        if (found == result.end()) {
            std::vector<std::string> shorter = row;
            shorter[0] = name;
            shorter[1] = "?";
            result.push_back(shorter);
            continue;
        }
        for (std::size_t c = 2; c < row.size(); ++c) {
            if (row[c] != "?")
                (*found)[c] = row[c];
        }
    }
    rows = result;
}

const Loss Losses[] = {
    { "an attack or skill attempt whose name holds \" (\" lands on the row of the name before it", true,
        [](Snapshot &s) {
            for (const TableId id : { TableId::gAttempts, TableId::gYAttacks, TableId::gMAttacks })
                cutAtParenthesis(s.tables[static_cast<int>(id)]);
        } },
    { "a considering NPC's name loses its surrounding blanks", true,
        [](Snapshot &s) {
            for (auto &row : s.tables[static_cast<int>(TableId::gCons)])
                row[0] = trimmed(row[0]);
        } },
    // The character records of the block come last, so they win also over kept raw lines. The
    // date of "as of" loses its time so.
    { "a character fact holding \" (\" keeps what stands before it", false,
        [](Snapshot &s) {
            for (const int fact : { 1, 2, 3, 4, 6, 7, 8 })
                s.info[fact] = s.info[fact].substr(0, s.info[fact].find(" ("));
        } },
    { "the money rows of the loot ($Platinum, $Gold, $Silver, $Copper) are not read back", true,
        [](Snapshot &s) {
            auto &loot = s.tables[static_cast<int>(TableId::gLoot)];
            std::erase_if(loot, [](const auto &row) {
                return row[0] == "$Platinum" || row[0] == "$Gold" || row[0] == "$Silver"
                    || row[0] == "$Copper";
            });
        } },
};

class RecordsRoundTrip : public ProcessRunTest
{
protected:
    RecordsRoundTrip()
    {
        const std::string source = std::string(KESTRUM_TEST_DATA) + "/../../";
        std::filesystem::copy_file(source + "data/Dravik.ini", input().ProgramFolder + "Dravik.ini");
        writeLog("eqlog_Kaelin_tarew.txt",
            testing_support::readFile(source + "sample/logs/eqlog_Kaelin_tarew.txt"));
        options.xReports = false;
    }

    Snapshot run(ProcessMode mode)
    {
        options.mode = mode;
        RunInput in = input();
        in.SelectedEntry = "tarew_Kaelin";
        in.Languages.LoadLanguages(in.ProgramFolder);
        ProcessRun processRun(options, facts, tables, status, host);
        const RunOutcome outcome = processRun.ProcessLog(in);
        EXPECT_TRUE(outcome.ioError.empty()) << outcome.ioError;
        EXPECT_EQ(status.ErrorCount(), 0);

        Snapshot s;
        s.info = { facts.eName, facts.eClass, facts.eLevel, facts.eRace, facts.eGuild, facts.eBound,
            facts.eZone, facts.ePlayed, facts.eAsOf, facts.eFrom, facts.eTo };
        for (int t = 0; t < TableCount; ++t) {
            Rows rows;
            for (int r = 1; r <= tables.at(t).dataRowCount(); ++r)
                rows.push_back(tables.at(t).rowCells(r));
            s.tables.push_back(rows);
        }
        return s;
    }
};

// Rows in the order in which the reader places them; a sort of the raw log's rows (a trimmed name
// may move) must not count as a difference.
void expectSame(Snapshot expected, Snapshot actual)
{
    EXPECT_EQ(actual.info, expected.info);
    for (int t = 0; t < TableCount; ++t) {
        std::sort(expected.tables[t].begin(), expected.tables[t].end());
        std::sort(actual.tables[t].begin(), actual.tables[t].end());
        EXPECT_EQ(actual.tables[t], expected.tables[t]) << tableName(static_cast<TableId>(t));
    }
}

TEST_F(RecordsRoundTrip, ShrunkLogsReadBackToTheSameTablesButForTheNamedLosses)
{
    Snapshot raw = run(ProcessMode::ReadOnly);
    ASSERT_GT(raw.tables[static_cast<int>(TableId::gZones)].size(), 1u);

    for (const ProcessMode mode : { ProcessMode::Compatible, ProcessMode::Smallest }) {
        SCOPED_TRACE(mode == ProcessMode::Compatible ? "Compatible" : "Smallest");
        run(mode);
        const Snapshot once = run(ProcessMode::ReadOnly);
        Snapshot expected = raw;
        for (const Loss &loss : Losses) {
            if (mode == ProcessMode::Smallest || !loss.smallestOnly)
                loss.apply(expected);
        }
        expectSame(expected, once);

        // A second shrink of the shrunk log loses nothing more.
        run(mode);
        expectSame(once, run(ProcessMode::ReadOnly));
    }
}

// The Info page and the tables out of what dravik-dump prints; the status list is left out.
Snapshot parseDump(const std::string &dump)
{
    Snapshot s;
    std::istringstream in(dump);
    std::string line;
    bool header = false;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) {
            if (line == "## Status")
                break;
            s.tables.emplace_back();
            header = true;
            continue;
        }
        std::vector<std::string> cells;
        std::size_t from = 0;
        for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
            cells.push_back(line.substr(from, tab - from));
        cells.push_back(line.substr(from));
        if (s.tables.empty())
            s.info.push_back(cells.size() > 1 ? cells[1] : std::string());
        else if (!std::exchange(header, false))
            s.tables.back().push_back(cells);
    }
    return s;
}

std::string dump(const std::string &arguments)
{
    const std::string command = std::string(KESTRUM_BIN_DIR) + "/dravik-dump " + arguments;
    std::string output;
    if (FILE *pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        EXPECT_EQ(::pclose(pipe), 0) << command;
    }
    return output;
}

TEST(RecordsRoundTripByTheDriver, DravikDumpShrinksAndReadsBackTheSampleLog)
{
    if (!std::filesystem::exists(std::string(KESTRUM_BIN_DIR) + "/dravik-dump"))
        GTEST_SKIP() << "dravik-dump is not built";
    testing_support::ScopedStore store;
    testing_support::TempFolder game;
    std::filesystem::create_directory(game.file("logs"));
    const std::string log = game.file("logs/eqlog_Kaelin_tarew.txt");
    std::filesystem::copy_file(
        std::string(KESTRUM_TEST_DATA) + "/../../sample/logs/eqlog_Kaelin_tarew.txt", log);

    const Snapshot raw = parseDump(dump("'" + log + "'"));
    ASSERT_EQ(raw.info.size(), 11u);
    ASSERT_EQ(raw.tables.size(), static_cast<std::size_t>(TableCount));
    for (const char *mode : { "compatible", "smallest" }) {
        SCOPED_TRACE(mode);
        dump("--mode " + std::string(mode) + " '" + log + "'");
        Snapshot expected = raw;
        for (const Loss &loss : Losses) {
            if (std::string(mode) == "smallest" || !loss.smallestOnly)
                loss.apply(expected);
        }
        expectSame(expected, parseDump(dump("'" + log + "'")));
    }
}

} // namespace
} // namespace dravik::testing
