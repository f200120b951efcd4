// Figures for the statistics tables: inserting many distinct names, looking each up, counting
// again, and both sorts. Prints milliseconds; asserts nothing.

#include "dravik/core/table_ops.h"
#include "dravik/core/table_sort.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

using namespace dravik;

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed wall time in milliseconds, read from the steady clock so that changes to the system
// clock do not affect the figures.
double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Distinct names ignoring letter case, in random order, of the length of mob and item names.
std::vector<std::string> distinctNames(int count, unsigned seed)
{
    // Names come from the seed alone, so every run with the same count times the same names.
    std::mt19937 random(seed);
    // Blanks, an apostrophe and a backtick are included among the letters.
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ    '`";
    std::uniform_int_distribution<std::size_t> letter(0, letters.size() - 1);
    // Both bounds are inclusive, so each name has 4 to 20 characters.
    std::uniform_int_distribution<int> length(4, 20);
    std::unordered_set<std::string> seen;
    std::vector<std::string> names;
    names.reserve(std::size_t(count));
    // A candidate that clashes with an earlier name is thrown away and drawn again, so the loop
    // ends only once count distinct names exist.
    while (int(names.size()) < count) {
        std::string name;
        for (int i = length(random); i > 0; --i)
            name += letters[letter(random)];
        // The clash test uses a lower-case copy: 'A' (65) plus 32 gives 'a' (97). "Abc" and "aBC"
        // therefore count as one name, and only the first is kept.
        std::string folded = name;
        for (char &c : folded)
            c = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
        if (seen.insert(folded).second)
            names.push_back(name);
    }
    return names;
}

void report(const char *what, double ms)
{
    std::printf("%-44s %9.1f ms\n", what, ms);
}

} // namespace

int main(int argc, char **argv)
{
    // Without an argument, 200,000 names are used.
    const int count = argc > 1 ? std::atoi(argv[1]) : 200000;
    std::printf("statistics tables, %d distinct names\n", count);
    const std::vector<std::string> names = distinctNames(count, 7);

    StatTable table("gMobs", { "Name", "Killed by", "Killed", "Zones" });
    auto start = Clock::now();
    for (const std::string &name : names)
        SetRowZones3(table, name, "0", "1", "Qeynos");
    const double insert = millisecondsSince(start);
    report("insert (lookup + new row)", insert);

    start = Clock::now();
    long long found = 0;
    // A name counts as found when FindRow returns a row above zero.
    for (const std::string &name : names)
        found += FindRow(table, name) > 0;
    report("FindRow of each name", millisecondsSince(start));

    start = Clock::now();
    // A second seed picks the rows independently of the insertion order, and names may be picked
    // more than once.
    std::mt19937 random(11);
    std::uniform_int_distribution<std::size_t> pick(0, names.size() - 1);
    for (int i = 0; i < count; ++i) {
        const std::string &name = names[pick(random)];
        const int row = FindRow(table, name);
        // Columns 2 and 1 are "Killed" and "Killed by" in the header above.
        table.setCell(row, 2, std::to_string(i % 97));
        table.setCell(row, 1, std::to_string(i % 13));
    }
    report("FindRow + two cell writes, random rows", millisecondsSince(start));

    start = Clock::now();
    SortTable(table, 0);
    const double byName = millisecondsSince(start);
    report("SortTable mode 0 (by name)", byName);

    start = Clock::now();
    SortTable(table, 3);
    const double byValue = millisecondsSince(start);
    report("SortTable mode 3 (Killed - Killed by)", byValue);

    start = Clock::now();
    long long cells = 0;
    // The name lengths are summed so that the walk produces a result that is printed.
    for (const auto *row : table.dataRows())
        cells += static_cast<long long>((*row)[0].size());
    report("walk of all rows", millisecondsSince(start));

    StatTable events("gEvents", { "Event", "Times" });
    start = Clock::now();
    for (int i = 0; i < count; ++i)
        CountOne(events, names[std::size_t(i) % 500]);
    report("CountOne, 500 names, same count of calls", millisecondsSince(start));

    // Inserting and both sorts together, added from the three timings measured above.
    report("insert + both sorts", insert + byName + byValue);
    std::printf("(%lld found, %d rows, %lld name bytes)\n", found, table.dataRowCount(), cells);
    // The exit status is 1 unless every name was found.
    return found == count ? 0 : 1;
}
