/*
 * Builds the run's plain-text dump in three parts: the Info facts as caption-tab-text lines, each
 * of the TableCount tables under a "## " heading with its rows of tab-joined cells, then "##
 * Status" and the status lines.
 */
#include "dravik/core/run_dump.h"

#include <utility>

namespace dravik {

std::string RunDump(const CharacterFacts &facts, const StatTables &tables, const StatusList &status)
{
    std::string dump;
    // The array order is the order of the dump's lines; pointers let the loop read each fact
    // without copying it in.
    const std::pair<const char *, const std::string *> info[] = {
        { "Character's Name", &facts.eName },
        { "Class", &facts.eClass },
        { "Level", &facts.eLevel },
        { "Race", &facts.eRace },
        { "Guild", &facts.eGuild },
        { "Bound in", &facts.eBound },
        { "Last Zone Entered", &facts.eZone },
        { "Total Time Played", &facts.ePlayed },
        { "as of", &facts.eAsOf },
        { "Log entries from", &facts.eFrom },
        { "to", &facts.eTo },
    };
    for (const auto &[caption, text] : info)
        dump += std::string(caption) + "\t" + *text + "\n";
    for (int index = 0; index < TableCount; ++index) {
        const StatTable &table = tables.at(index);
        dump += "## " + table.name() + "\n";
        for (int row = 0; row < table.rowCount(); ++row) {
            for (int column = 0; column < table.columnCount(); ++column) {
                // Tabs go only between cells: cells "a", "b", "c" give "a\tb\tc\n", with no
                // trailing tab.
                if (column > 0)
                    dump += '\t';
                dump += table.cell(row, column);
            }
            dump += '\n';
        }
    }
    dump += "## Status\n";
    for (const std::string &line : status.lines())
        dump += line + "\n";
    return dump;
}

} // namespace dravik
