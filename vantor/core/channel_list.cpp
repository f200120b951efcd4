/*
 * Splits the auto-join channel text at commas into trimmed entries, and joins a list of entries
 * back into one text with ", ".
 */
#include "vantor/core/channel_list.h"

#include "platform/text.h"

namespace vantor {

std::vector<std::string> SplitChannels(const std::string &text)
{
    std::vector<std::string> entries;
    std::string rest = text;
    while (!rest.empty()) {
        const std::int64_t comma = platform::pos(",", rest);
        // pos counts from 1 and gives 0 when no comma is left. For "a, b" it gives 2, so "a" is
        // pushed and rest becomes "b"; the next pass pushes "b" whole.
        if (comma == 0) {
            entries.push_back(platform::trim(rest));
            break;
        }
        entries.push_back(platform::trim(platform::copy(rest, 1, comma - 1)));
        rest = platform::trim(platform::copy(rest, comma + 1, 255));
    }
    return entries;
}

std::string JoinChannels(const std::vector<std::string> &entries)
{
    std::string text;
    for (const std::string &entry : entries) {
        if (!text.empty())
            text += ", ";
        text += platform::trim(entry);
    }
    return text;
}

} // namespace vantor
