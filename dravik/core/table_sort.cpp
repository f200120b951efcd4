#include "dravik/core/table_sort.h"

#include "platform/text.h"

#include <algorithm>
#include <array>
#include <vector>

namespace dravik {

namespace {

// Ends the key and every cell of a sort line; sorts after every letter, digit and mark.
constexpr unsigned char Separator = 254;

using Cells = std::vector<std::string>;

// The bytes of a sort line from the first byte where two lines can differ: in mode 0 the name
// key, separator, cell 0, separator, ..., the last cell, separator; in the value modes, whose keys
// are equal here and whose next byte is the separator, cell 0 on. The line is never built.
class LineCursor
{
public:
    LineCursor(const Cells &cells, bool withKey)
        : m_cells(cells)
        , m_segments(cells.size() + (withKey ? 1 : 0))
        , m_withKey(withKey)
    { }

    // The next byte, -1 past the end.
    int next()
    {
        if (m_segment >= m_segments)
            return -1;
        const std::string &text = segment();
        if (m_offset < text.size())
            return static_cast<unsigned char>(text[m_offset++]);
        ++m_segment;
        m_offset = 0;
        return Separator;
    }

private:
    const std::string &segment() const
    {
        if (!m_withKey)
            return m_cells[m_segment];
        return m_cells[m_segment == 0 ? 0 : m_segment - 1];
    }

    const Cells &m_cells;
    std::size_t m_segments;
    bool m_withKey;
    std::size_t m_segment = 0;
    std::size_t m_offset = 0;
};

int foldByte(int c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// Compares two rows' lines, folded when fold is set.
int compareLines(const Cells &a, const Cells &b, bool withKey, bool fold)
{
    LineCursor x(a, withKey);
    LineCursor y(b, withKey);
    for (;;) {
        int cx = x.next();
        int cy = y.next();
        if (cx < 0 || cy < 0)
            return cx < 0 ? (cy < 0 ? 0 : -1) : 1;
        if (fold) {
            cx = foldByte(cx);
            cy = foldByte(cy);
        }
        if (cx != cy)
            return cx < cy ? -1 : 1;
    }
}

struct SortItem
{
    std::int64_t value; // the key's value, modes 1 to 6
    std::uint64_t prefix; // the first eight folded bytes of the compared line, zero-padded
    std::uint32_t index; // 0-based data row
};

std::uint64_t linePrefix(const Cells &cells, bool withKey)
{
    LineCursor cursor(cells, withKey);
    std::uint64_t prefix = 0;
    for (int i = 0; i < 8; ++i) {
        const int c = cursor.next();
        prefix = (prefix << 8) | static_cast<std::uint64_t>(c < 0 ? 0 : foldByte(c));
    }
    return prefix;
}

std::int64_t number(const Cells &cells, std::size_t column)
{
    return column < cells.size() ? platform::strToIntDef(cells[column], 0) : 0;
}

// The value behind SortKey's text, so keys compare as numbers.
std::int64_t keyValue(std::int64_t value)
{
    return std::clamp<std::int64_t>(value, -1000000, 1000000);
}

std::int64_t rowValue(const Cells &cells, int mode)
{
    switch (mode) {
    case 1:
        return number(cells, 1);
    case 2:
        return number(cells, 2);
    case 3:
        return number(cells, 2) - number(cells, 1);
    case 4:
        return number(cells, 1) + number(cells, 2);
    case 5:
        return number(cells, 1) + number(cells, 2) + number(cells, 3);
    case 6:
        return ConsiderRank(cells.size() > 1 ? cells[1] : std::string());
    default:
        return 0;
    }
}

} // namespace

void SortTable(StatTable &table, int mode)
{
    const int columns = table.columnCount();
    if (mode < 0 || mode > 6)
        mode = 0;
    if (columns > 4 && mode == 4)
        mode = 5;
    if (columns < 3 && mode >= 2 && mode <= 5)
        mode = 1;
    if (columns < 2 && mode != 0)
        mode = 0;

    const std::vector<const Cells *> cells = table.dataRows();
    if (cells.size() < 2)
        return;
    const bool byName = mode == 0;
    std::vector<SortItem> items;
    items.reserve(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Cells &row = *cells[i];
        items.push_back({ byName ? 0 : keyValue(rowValue(row, mode)), linePrefix(row, byName),
            static_cast<std::uint32_t>(i) });
    }
    // The value keys are seven digits each, so their text order is the order of the values. Lines
    // that are equal byte for byte keep their order, as in a sorted list that adds behind equals.
    std::sort(items.begin(), items.end(), [&cells, byName](const SortItem &a, const SortItem &b) {
        if (a.value != b.value)
            return a.value < b.value;
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        const Cells &x = *cells[a.index];
        const Cells &y = *cells[b.index];
        if (const int folded = compareLines(x, y, byName, true))
            return folded < 0;
        if (const int exact = compareLines(x, y, byName, false))
            return exact < 0;
        return a.index < b.index;
    });
    // The value modes write the ascending lines back from the bottom up.
    if (!byName)
        std::reverse(items.begin(), items.end());
    std::vector<int> order;
    order.reserve(items.size());
    for (const SortItem &item : items)
        order.push_back(static_cast<int>(item.index) + 1);
    table.reorderRows(order);
}

std::string SortKey(std::int64_t value)
{
    if (value < -999999)
        value = -1000000;
    const std::int64_t n = value < 1000000 ? value + 1000000 : 2000000;
    const std::string text = "0000000" + platform::intToStr(n);
    return text.substr(text.size() - 7);
}

int ConsiderRank(const std::string &text)
{
    static const std::array<const char *, 9> words = { "ready to attack", "threateningly", "dubiously",
        "apprehensively", "indifferently", "amiably", "kindly", "warmly", "ally" };
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (platform::sameText(text, words[i]))
            return static_cast<int>(i) + 1;
    }
    return 0;
}

int ValueSortMode(TableId id)
{
    static const std::array<int, TableCount> modes = { 1, 3, 2, 3, 6, 3, 4, 4, 1, 3, 3, 1, 1, 1, 1, 1 };
    return modes.at(static_cast<std::size_t>(id));
}

void SortAllTables(StatTables &tables, bool byValue)
{
    for (int i = 0; i < TableCount; ++i)
        SortTable(tables.at(i), byValue ? ValueSortMode(static_cast<TableId>(i)) : 0);
}

} // namespace dravik
