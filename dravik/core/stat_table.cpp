#include "dravik/core/stat_table.h"

#include "platform/text.h"

#include <algorithm>
#include <utility>

namespace dravik {

namespace {

const std::string NoText;

char folded(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

// Whether name lower-cased is key.
bool equalsFolded(const std::string &key, std::string_view name)
{
    if (key.size() != name.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (key[i] != folded(name[i]))
            return false;
    }
    return true;
}

// The first eight bytes of a key, big-endian, zero-padded: most key comparisons end here, without
// touching the key text. Equal prefixes say nothing and leave the decision to the whole keys.
std::uint64_t prefixOf(const std::string &key)
{
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return prefix;
}

} // namespace

StatTable::StatTable(std::string name, std::vector<std::string> headers)
    : m_name(std::move(name))
    , m_headers(std::move(headers))
    , m_columns(static_cast<int>(m_headers.size()))
{
    reset();
}

const std::string &StatTable::header(int column) const
{
    if (column < 0 || column >= designColumnCount())
        return NoText;
    return m_headers[static_cast<std::size_t>(column)];
}

void StatTable::reset()
{
    m_rows.clear();
    m_keys.clear();
    m_prefixes.clear();
    m_sequence.clear();
    m_keyIndex.clear();
    m_keyIndexBuilt = false;
    m_ordered = true;
    m_hasRows = false;
    m_headerRow = m_headers;
    m_sequence.pushBack(newRow());
    ++m_version;
    ++m_layout;
}

void StatTable::cutColumns(int columns)
{
    columns = std::max(columns, 1);
    if (columns >= m_columns)
        return;
    m_columns = columns;
    for (std::vector<std::string> &cells : m_rows)
        cells.resize(static_cast<std::size_t>(m_columns));
    ++m_version;
}

StatTable::RowId StatTable::newRow()
{
    const auto id = static_cast<RowId>(m_rows.size());
    m_rows.emplace_back(static_cast<std::size_t>(m_columns));
    m_keys.emplace_back();
    m_prefixes.push_back(0);
    return id;
}

StatTable::RowId StatTable::idOfRow(int row) const
{
    if (row == m_recentRow && m_recentLayout == m_layout)
        return m_recentId;
    return m_sequence.at(row - 1);
}

const std::string &StatTable::cell(int row, int column) const
{
    if (column < 0 || column >= m_columns || row < 0 || row > dataRowCount())
        return NoText;
    if (row == 0)
        return m_headerRow[static_cast<std::size_t>(column)];
    return m_rows[idOfRow(row)][static_cast<std::size_t>(column)];
}

void StatTable::setCell(int row, int column, std::string_view text)
{
    if (column < 0 || column >= m_columns || row < 0 || row > dataRowCount())
        return;
    ++m_version;
    if (row == 0)
        m_headerRow[static_cast<std::size_t>(column)] = text;
    else if (column == 0)
        setFirstCell(row, text);
    else
        m_rows[idOfRow(row)][static_cast<std::size_t>(column)] = text;
}

std::string *StatTable::cellToChange(int row, int column)
{
    if (column < 1 || column >= m_columns || row < 1 || row > dataRowCount())
        return nullptr;
    ++m_version;
    return &m_rows[idOfRow(row)][static_cast<std::size_t>(column)];
}

std::vector<std::string> StatTable::rowCells(int row) const
{
    if (row < 0 || row > dataRowCount())
        return {};
    if (row == 0)
        return { m_headerRow.begin(), m_headerRow.begin() + m_columns };
    return m_rows[idOfRow(row)];
}

std::vector<const std::vector<std::string> *> StatTable::dataRows() const
{
    std::vector<const std::vector<std::string> *> rows;
    rows.reserve(static_cast<std::size_t>(dataRowCount()));
    for (RowId id : m_sequence.toVector())
        rows.push_back(&m_rows[id]);
    return rows;
}

void StatTable::setFirstCell(int row, std::string_view text)
{
    const RowId id = idOfRow(row);
    // Writers rewrite a found row's name with the spelling they hold, mostly the same one: then
    // neither the key nor the rows change, and what lookups found still holds.
    if (m_rows[id][0] == text)
        return;
    m_rows[id][0] = text;
    ++m_layout;
    std::string key = platform::lowerCase(text);
    if (key == m_keys[id])
        return;
    if (m_ordered) {
        // A respelled name may keep its place between its neighbours; otherwise the rows no
        // longer stand in key order and inserts must follow the exchange procedure.
        const bool afterPrevious = row == 1 || m_keys[idOfRow(row - 1)] < key;
        const bool beforeNext = row == dataRowCount() || key < m_keys[idOfRow(row + 1)];
        if (afterPrevious && beforeNext) {
            setKey(id, std::move(key));
            return;
        }
        leaveOrdered();
    }
    unindexKey(id);
    setKey(id, std::move(key));
    indexKey(id);
}

void StatTable::setKey(RowId id, std::string key)
{
    m_prefixes[id] = prefixOf(key);
    m_keys[id] = std::move(key);
}

int StatTable::compareKey(RowId id, const std::string &key, std::uint64_t prefix) const
{
    if (m_prefixes[id] != prefix)
        return m_prefixes[id] < prefix ? -1 : 1;
    return m_keys[id].compare(key);
}

int StatTable::lowerBound(const std::string &key, std::uint64_t prefix) const
{
    return m_sequence.partitionPoint([&](RowId id) { return compareKey(id, key, prefix) >= 0; });
}

void StatTable::indexKey(RowId id)
{
    if (m_keyIndexBuilt)
        m_keyIndex[m_keys[id]].push_back(id);
}

void StatTable::unindexKey(RowId id)
{
    if (!m_keyIndexBuilt)
        return;
    const auto it = m_keyIndex.find(m_keys[id]);
    if (it == m_keyIndex.end())
        return;
    std::vector<RowId> &ids = it->second;
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
    if (ids.empty())
        m_keyIndex.erase(it);
}

void StatTable::buildKeyIndex() const
{
    if (m_keyIndexBuilt)
        return;
    m_keyIndex.clear();
    for (RowId id : m_sequence.toVector())
        m_keyIndex[m_keys[id]].push_back(id);
    m_keyIndexBuilt = true;
}

void StatTable::leaveOrdered()
{
    if (!m_ordered)
        return;
    m_ordered = false;
    // Built at the first lookup: a sorted table is mostly only shown.
    m_keyIndex.clear();
    m_keyIndexBuilt = false;
}

void StatTable::checkOrdered()
{
    const std::vector<RowId> ids = m_sequence.toVector();
    bool ascending = true;
    for (std::size_t i = 1; i < ids.size() && ascending; ++i)
        ascending = m_keys[ids[i - 1]] < m_keys[ids[i]];
    if (ascending) {
        m_ordered = true;
        m_keyIndex.clear();
        m_keyIndexBuilt = false;
    } else {
        leaveOrdered();
    }
}

int StatTable::rowOfKey(const std::string &key) const
{
    if (m_ordered) {
        const std::uint64_t prefix = prefixOf(key);
        const int index = lowerBound(key, prefix);
        if (index < m_sequence.size() && compareKey(m_sequence.at(index), key, prefix) == 0)
            return index + 1;
        // A writer that finds nothing adds the name next: keep where it goes.
        m_missKey = key;
        m_missIndex = index;
        m_missVersion = m_version;
        return 0;
    }
    buildKeyIndex();
    const auto it = m_keyIndex.find(key);
    if (it == m_keyIndex.end())
        return 0;
    int first = 0;
    for (RowId id : it->second) {
        const int row = m_sequence.indexOf(id) + 1;
        if (first == 0 || row < first)
            first = row;
    }
    return first;
}

int StatTable::findRow(std::string_view name) const
{
    // Rules look the same few names up again and again, with only cells written in between; the
    // name is compared with the key found before as it is, folding as it goes.
    FoundRow &slot = m_found[slotOf(name)];
    if (slot.layout == m_layout && slot.row > 0 && equalsFolded(slot.key, name)) {
        m_recentRow = slot.row;
        m_recentId = slot.id;
        m_recentLayout = m_layout;
        return slot.row;
    }
    // Lower-cased into a buffer the table keeps: a lookup allocates nothing once it has grown.
    m_lookupKey.assign(name);
    for (char &c : m_lookupKey)
        c = folded(c);
    const int row = rowOfKey(m_lookupKey);
    if (row > 0) {
        slot.key = m_lookupKey;
        slot.row = row;
        slot.id = m_sequence.at(row - 1);
        slot.layout = m_layout;
        m_recentRow = row;
        m_recentId = slot.id;
        m_recentLayout = m_layout;
    }
    return row;
}

std::size_t StatTable::slotOf(std::string_view name)
{
    if (name.empty())
        return 0;
    // The size and three folded bytes, mixed by a multiplication whose top bits pick the slot.
    const auto byte = [](char c) { return static_cast<std::uint32_t>(static_cast<unsigned char>(folded(c))); };
    const std::uint32_t mix = static_cast<std::uint32_t>(name.size()) | byte(name.front()) << 8
        | byte(name[name.size() / 2]) << 16 | byte(name.back()) << 24;
    return (mix * 0x9E3779B1u) >> (32 - FoundSlotBits);
}

void StatTable::setLastRowCell(int column, std::string_view text)
{
    setCell(rowCount() - 1, column, text);
}

void StatTable::appendRow(const std::vector<std::string> &cells)
{
    appendRange(cells.data(), cells.data() + cells.size());
}

void StatTable::appendCells(std::initializer_list<std::string_view> cells)
{
    appendRange(cells.begin(), cells.end());
}

template<typename Cell> void StatTable::appendRange(const Cell *first, const Cell *last)
{
    const auto count = static_cast<std::size_t>(last - first);
    const std::string name = count == 0 ? std::string() : std::string(first[0]);
    if (m_hasRows && m_ordered) {
        std::string key = platform::lowerCase(name);
        const std::uint64_t prefix = prefixOf(key);
        const bool known = m_missVersion == m_version && m_missKey == key;
        const int index = known ? m_missIndex : lowerBound(key, prefix);
        if (known || index == m_sequence.size() || compareKey(m_sequence.at(index), key, prefix) != 0) {
            // Added at the bottom and exchanged forward, the entry ends in front of the first row
            // that sorts after it: insert it there directly.
            const RowId id = newRow();
            std::vector<std::string> &row = m_rows[id];
            for (std::size_t c = 0; c < count && c < row.size(); ++c)
                row[c] = first[c];
            setKey(id, std::move(key));
            m_sequence.insert(index, id);
            ++m_version;
            ++m_layout;
            return;
        }
        // The name is there already (the writer did not look it up): the new row stays behind
        // the old one, out of key order.
        leaveOrdered();
    }
    if (m_hasRows) {
        // Only reached out of key order (see above): the new bottom row joins the key index.
        const RowId id = newRow();
        m_sequence.pushBack(id);
        indexKey(id);
        ++m_version;
        ++m_layout;
    }
    for (std::size_t c = 0; c < count; ++c)
        setLastRowCell(static_cast<int>(c), first[c]);
    placeRow(name);
    m_hasRows = true;
}

void StatTable::placeRow(std::string_view name)
{
    const std::string key = platform::lowerCase(name);
    const int r = rowOfKey(key);
    // In key order every earlier row sorts before the placed one: nothing moves.
    if (r < 2 || m_ordered)
        return;
    std::string carried = key;
    for (int b = 1; b < r; ++b) {
        const std::string &other = m_keys[idOfRow(b)];
        if (carried < other) {
            carried = other;
            m_sequence.swap(r - 1, b - 1);
            ++m_layout; // before any further row lookup
        }
    }
    ++m_version;
    ++m_layout;
}

void StatTable::reorderRows(const std::vector<int> &order)
{
    const std::vector<RowId> ids = m_sequence.toVector();
    if (order.size() != ids.size())
        return;
    std::vector<bool> taken(ids.size());
    std::vector<RowId> reordered;
    reordered.reserve(ids.size());
    for (int row : order) {
        const auto index = static_cast<std::size_t>(row - 1);
        if (row < 1 || index >= ids.size() || taken[index])
            return;
        taken[index] = true;
        reordered.push_back(ids[index]);
    }
    m_sequence.assign(reordered);
    checkOrdered();
    ++m_version;
    ++m_layout;
}

} // namespace dravik
