/*
 * Takes game texts apart and builds display texts from them, working in 1-based positions through
 * platform::copy and platform::pos and the kst case-ignoring searches. The View functions return
 * slices of the caller's text, so the caller must keep that text alive while it uses them. Any
 * rest of a text is cut to 255 characters (MaxRestLength for views), so long inputs lose their
 * tail just as the rest of the program's texts do.
 */
#include "dravik/core/text_helpers.h"

#include "dravik/core/rule_text.h"

#include "common/text_helpers.h"
#include "platform/text.h"

#include <algorithm>
#include <array>

namespace dravik {

namespace {

// Character 18, which opens and closes an item link.
constexpr char LinkMark = '\x12';

bool isOneOf(const std::string &word, std::initializer_list<const char *> words)
{
    for (const char *w : words) {
        if (word == w)
            return true;
    }
    return false;
}

} // namespace

std::string StripItemLink(const std::string &text)
{
    if (text.empty() || text.front() != LinkMark)
        return text;
    // Position 9 skips the mark at position 1 and the seven link-data characters at 2 to 8, so
    // mark, seven bytes, "Sword", mark gives "Sword" plus mark, and the trailing mark is dropped
    // below.
    std::string work = platform::copy(text, 9, 255);
    if (!work.empty() && work.back() == LinkMark)
        work.pop_back();
    return work;
}

std::string_view StripItemLinkView(std::string_view text)
{
    if (text.empty() || text.front() != LinkMark)
        return text;
    std::string_view work = FromCharacterView(text, 9);
    if (!work.empty() && work.back() == LinkMark)
        work.remove_suffix(1);
    return work;
}

std::int64_t MoneyToCopper(std::string_view text)
{
    struct Unit
    {
        const char *word;
        std::int64_t worth;
        // The length of the unit word plus one, so the comma after it is skipped as well: "
        // Platinum" is 9 characters, hence 10.
        int next; // where the rest starts, counted from the unit word
    };
    static const std::array<Unit, 4> units = { {
        { " Platinum", 1000, 10 },
        { " Gold", 100, 6 },
        { " Silver", 10, 8 },
        { " Copper", 1, 8 },
    } };
    std::int64_t total = 0;
    std::string_view work = text; // the rest of the text after each unit found
    for (const Unit &unit : units) {
        const int p = kst::PosNoCaseUnquoted(unit.word, work);
        if (p < 1)
            continue;
        // The amount is everything before the unit word, so "about 12 Platinum" fails to read and
        // adds 0. In "12 Platinum, 3 Gold", p is 3, the amount "12" adds 12000, and the rest
        // starts at position 13, " 3 Gold".
        total += unit.worth * platform::strToIntDef(work.substr(0, static_cast<std::size_t>(p - 1)), 0);
        work = FromCharacterView(work, p + unit.next);
    }
    return total;
}

std::int64_t UnitPrice(std::string_view text, std::int64_t divisor)
{
    // Guards the division below; a non-zero divisor truncates toward zero.
    if (divisor == 0)
        return 0;
    return MoneyToCopper(text) / divisor;
}

std::string FormatLogDate(const std::string &text)
{
    if (text.empty() || text.front() != '[')
        return text;
    // platform::copy's pieces, put together in one string.
    const auto piece = [&text](std::size_t index, std::size_t count) {
        // A piece whose start lies past the end is empty, and substr shortens a count that runs
        // past the end. The stamp's day is at 10-11, its month at 6-8, its year at 22-25 and its
        // hour:minute at 13-17.
        return index <= text.size() ? std::string_view(text).substr(index - 1, count) : std::string_view();
    };
    std::string date;
    date.reserve(24);
    date.append(piece(10, 2)).append("-").append(piece(6, 3)).append("-").append(piece(22, 4)).append(" (");
    date.append(piece(13, 5)).append(")");
    return date;
}

bool IsWholeTimeStamp(std::string_view line)
{
    static constexpr char Shape[] = "[aaa aaa 9d dd:dd:dd dddd]"; // a: letter, d: digit, 9: digit or blank
    // The 26 characters of the shape without its terminating zero; only this prefix of line is
    // checked, so longer lines can match.
    constexpr std::size_t Length = sizeof(Shape) - 1;
    if (line.size() < Length)
        return false;
    for (std::size_t i = 0; i < Length; ++i) {
        const char c = line[i];
        const bool digit = c >= '0' && c <= '9';
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool fits = Shape[i] == 'a' ? letter
            : Shape[i] == 'd'             ? digit
            : Shape[i] == '9'             ? digit || c == ' '
                                          : c == Shape[i];
        if (!fits)
            return false;
    }
    return true;
}

std::string RemoveBlanks(const std::string &text)
{
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (c != ' ')
            result += c;
    }
    // A text of blanks only would leave nothing, so it comes back as it is.
    return result.empty() ? text : result;
}

std::string LastWord(const std::string &text)
{
    const std::size_t p = text.rfind(' ');
    if (p == std::string::npos || p + 1 == text.size())
        return text;
    return text.substr(p + 1);
}

std::string Capitalize(const std::string &text)
{
    if (text.empty())
        return text;
    // The first character raised and the next 255 after it, in one string.
    std::string result(text, 0, std::min<std::size_t>(text.size(), 256));
    result.front() = platform::upperChar(result.front());
    return result;
}

std::string TitleCase(const std::string &text)
{
    // Word by word; each rest after a blank is cut to 255 characters, as the helper that takes
    // one word at a time does.
    std::string result;
    std::string rest = text;
    for (;;) {
        const auto p = platform::pos(" ", rest);
        // With no blank left, this is the last word, and it is capitalised even when it is "a",
        // "an" or "the".
        if (p == 0)
            return result + Capitalize(rest);
        const std::string word = platform::copy(rest, 1, p - 1);
        result += isOneOf(word, { "a", "an", "the" }) ? word : Capitalize(word);
        result += ' ';
        // Each rest is re-cut to 255 characters, so words past that point are lost.
        rest = platform::copy(rest, p + 1, 255);
    }
}

bool IsProperName(std::string_view text)
{
    const auto p = platform::pos(" ", text);
    if (p == 0)
        return false;
    if (isOneOf(platform::lowerCase(platform::copy(text, 1, p - 1)), { "a", "the" }))
        return false;
    // A blank at the very end has no character after it: nothing there is a lower-case letter.
    const char first = text.front();
    // p is the 1-based position of the blank, so as a 0-based index it points at the character
    // after it.
    const char second = static_cast<std::size_t>(p) < text.size() ? text[static_cast<std::size_t>(p)] : '\0';
    // A character that upper-casing leaves unchanged (digit, mark or capital) passes, so only a
    // lower-case letter fails.
    return platform::upperChar(first) == first && platform::upperChar(second) == second;
}

std::string NumberOrUnknown(const std::string &text)
{
    // strToIntDef gives 0 both for "0" and for unreadable text; only the exact text "0" is kept,
    // so "00" becomes "?".
    if (platform::strToIntDef(text, 0) == 0 && text != "0")
        return "?";
    return text;
}

std::string SkillRank(const std::string &text)
{
    const std::string value = NumberOrUnknown(text);
    if (value == "?")
        return "unknown";
    struct Band
    {
        int upTo;
        const char *rank;
    };
    static const std::array<Band, 9> bands = { {
        { 10, "Awful" },
        { 20, "Feeble" },
        { 30, "Very Bad" },
        { 40, "Bad" },
        { 50, "Below Average" },
        { 70, "Average" },
        { 80, "Good" },
        { 90, "Very Good" },
        { 100, "Excellent" },
    } };
    const int n = platform::strToIntDef(value, 0);
    for (const Band &band : bands) {
        // The bands are in ascending order and the first bound not below n wins: 55 gives
        // "Average" and any negative value gives "Awful".
        if (n <= band.upTo)
            return band.rank;
    }
    return "Master";
}

std::string StripExtension(const std::string &fileName)
{
    // The last dot, slash, backslash or colon; only a dot marks an extension, so "dir.x\log" is
    // left whole.
    const std::size_t dot = fileName.find_last_of(".\\/:");
    if (dot == std::string::npos || fileName[dot] != '.')
        return fileName;
    // The first occurrence found decides the cut, so "a.TXT.txt" gives "a".
    const int p = kst::PosNoCaseUnquoted(fileName.substr(dot), fileName);
    return p > 0 ? platform::copy(fileName, 1, p - 1) : fileName;
}

bool PlayedIsStale(const std::string &asOfDate, const std::string &lastDate)
{
    // Display dates read as "01-Mar-2004": day at 1-2, month at 4-6, year at 8-11. An unreadable
    // asOf day of -255 makes the difference exceed 3, which is stale. "01-Mar-2004" to
    // "04-Mar-2004" is fresh; "05-Mar-2004" is stale.
    const int asOfDay = platform::strToIntDef(platform::copy(asOfDate, 1, 2), -255);
    const int lastDay = platform::strToIntDef(platform::copy(lastDate, 1, 2), 0);
    const bool sameYear = platform::copy(asOfDate, 8, 4) == platform::copy(lastDate, 8, 4);
    const bool sameMonth = platform::copy(asOfDate, 4, 3) == platform::copy(lastDate, 4, 3);
    return !(sameYear && sameMonth && lastDay - asOfDay <= 3);
}

std::string_view FromCharacterView(std::string_view text, int n)
{
    // At most 255 characters, as every rest of a text.
    const std::size_t from = n < 1 ? 0 : static_cast<std::size_t>(n - 1);
    // A start at or past the end gives an empty view; n below 1 counts as 1.
    return from >= text.size() ? std::string_view() : text.substr(from, MaxRestLength);
}

std::string_view CutAtView(std::string_view text, std::string_view d)
{
    const int p = kst::PosNoCaseUnquoted(d, text);
    // When d is absent, the whole text is returned.
    return p > 0 ? text.substr(0, static_cast<std::size_t>(p - 1)) : text;
}

std::string_view UpToWholeView(std::string_view text, std::string_view d)
{
    const int p = kst::PosNoCase(d, text);
    // Unlike CutAtView, an absent d gives an empty view.
    return p > 0 ? text.substr(0, static_cast<std::size_t>(p - 1)) : std::string_view();
}

} // namespace dravik
