#include "dravik/core/who_entry.h"

#include "dravik/core/rule_text.h"

#include "platform/text.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace dravik {

namespace {

constexpr std::int64_t MaxRest = MaxRestLength;

// 1-based position of sub in text, letter case ignored, quoted speech not searched; 0 = absent.
std::int64_t at(std::string_view sub, const std::string &text)
{
    return PosUnquoted(sub, text);
}

char folded(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

// at(sub, text) == 1, looking at the text's start only (nearly every line of a log is asked):
// sub begins the text, letter case ignored, and no quoted speech (a blank-apostrophe pair) begins
// before sub ends, unless sub holds an apostrophe itself.
bool startsWith(std::string_view sub, std::string_view text)
{
    if (sub.empty() || sub.size() > text.size())
        return false;
    for (std::size_t i = 0; i < sub.size(); ++i) {
        if (folded(text[i]) != folded(sub[i]))
            return false;
    }
    if (sub.find('\'') != std::string_view::npos)
        return true;
    for (std::size_t i = 0; i < sub.size(); ++i) {
        if (text[i] == ' ' && i + 1 < text.size() && text[i + 1] == '\'')
            return false;
    }
    return true;
}

// The characters strictly between the sub-texts that start at first (of firstLength characters)
// and at last, as the cut-by-length reading gives them: nothing when last is before the end of first.
std::string between(std::string_view text, std::int64_t first, std::int64_t firstLength, std::int64_t last)
{
    return platform::copy(text, first + firstLength, last - first - firstLength);
}

} // namespace

bool IsWhoHeader(std::string_view text)
{
    // Nearly every line of a log comes here, so a line whose first letter fits no header costs one test.
    if (text.empty())
        return false;
    const char first = platform::lowerChar(text.front());
    if (first != 'p' && first != 'f')
        return false;
    static constexpr std::array<std::string_view, 3> Headers
        = { "Players in EverQuest:", "Players on EverQuest:", "Friends currently on EverQuest:" };
    for (const std::string_view header : Headers) {
        if (startsWith(header, text))
            return true;
    }
    return false;
}

bool ReadWhoEntry(std::string &text, WhoEntry &entry)
{
    if (!startsWith("[", text) && !startsWith("AFK [", text) && !startsWith("LD [", text)
        && !startsWith("* ", text))
        return false;

    std::string gm;
    if (startsWith("* ", text)) {
        std::int64_t g = at(" *[", text);
        if (g == 0)
            g = at(" *", text);
        if (g == 0)
            g = at("[", text);
        if (g == 0)
            return false;
        gm = platform::copy(text, 3, g - 3);
    }

    // From the first "[" on, at most 255 characters; a line with no "[" at all keeps its start,
    // as a copy from position 0 does.
    if (const std::size_t open = text.find('['); open != std::string::npos)
        text.erase(0, open);
    if (text.size() > static_cast<std::size_t>(MaxRest))
        text.resize(static_cast<std::size_t>(MaxRest));
    const std::string_view s = text;

    // The marks sought below hold neither letters nor apostrophes: each is found as it is, in the
    // text before its quoted speech, which is looked for once.
    std::size_t apostrophe = 0;
    std::size_t quoteCut = 0;
    FindQuoteCut(s, apostrophe, quoteCut);
    const std::string_view unquoted = s.substr(0, quoteCut);
    const auto mark = [unquoted](std::string_view sub) -> std::int64_t {
        const std::size_t p = unquoted.find(sub);
        return p == std::string_view::npos ? 0 : static_cast<std::int64_t>(p) + 1;
    };

    entry = WhoEntry();
    entry.gm = std::move(gm);
    const std::int64_t bracket = mark("] ");
    const std::int64_t guildOpen = mark(" <");
    entry.guild = guildOpen == 0 ? std::string(" ") : between(s, guildOpen, 2, mark(">"));

    if (s.substr(std::min<std::size_t>(1, s.size()), 9) == "ANONYMOUS") {
        entry.anonymous = true;
        entry.level = " ";
        entry.title = "ANONYMOUS";
        entry.race = " ";
        entry.name = platform::trim(
            guildOpen == 0 ? platform::copy(s, bracket + 2, MaxRest) : between(s, bracket, 2, guildOpen));
        return true;
    }

    const std::int64_t raceOpen = mark(" (");
    entry.level = platform::trim(platform::copy(s, 2, 2));
    entry.title = between(s, mark(" "), 1, bracket);
    entry.name = platform::trim(between(s, bracket, 2, raceOpen));
    entry.race = between(s, raceOpen, 2, mark(")"));
    return true;
}

void TakeMarkerFromName(WhoEntry &entry)
{
    std::string &name = entry.name;
    if (!startsWith("* ", name))
        return;
    if (const std::int64_t g = at(" *", name); g > 0) {
        entry.gm = platform::copy(name, 3, g - 3);
        name = platform::copy(name, g + 3, MaxRest);
        return;
    }
    // Not closed by a blank and a star: the marker ends at the next star, the name follows it.
    const std::size_t star = name.find('*', 2);
    if (star == std::string::npos) {
        entry.gm = platform::trim(platform::copyFrom(name, 3));
        name.clear();
        return;
    }
    entry.gm = name.substr(2, star - 2);
    name = platform::trim(std::string_view(name).substr(star + 1));
}

} // namespace dravik
