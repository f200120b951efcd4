/*
 * Keeps an ordered list of row ids in blocks. m_order gives the blocks' sequence and m_starts each
 * block's first position. m_orderOf is the inverse of m_order, and m_blockOf gives the block of
 * each id. Positions are found by a binary search over m_starts, and ids by their block plus a
 * scan inside it. insert shifts the later starts and splits a block that grows past MaxBlockSize,
 * while assign rebuilds everything in half-full blocks.
 */
#include "dravik/core/row_sequence.h"

#include <algorithm>
#include <cassert>

namespace dravik {

namespace {
// Large enough to keep the block list short for a few hundred thousand rows, small enough that
// moving ids inside one block stays cheap.
constexpr std::size_t MaxBlockSize = 1024;
}

void RowSequence::clear()
{
    m_blocks.clear();
    m_order.clear();
    m_orderOf.clear();
    m_starts.clear();
    m_blockOf.clear();
    m_size = 0;
}

RowSequence::Place RowSequence::locate(int index) const
{
    assert(index >= 0 && index < m_size);
    if (m_starts.size() == 1) // most tables never grow past one block
        return { 0, static_cast<std::size_t>(index) };
    // upper_bound finds the first start past index, and the block before it holds index: with
    // starts {0, 512, 1024}, index 600 gives order 1, offset 88.
    const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), index) - 1;
    const auto order = static_cast<std::size_t>(it - m_starts.begin());
    return { order, static_cast<std::size_t>(index - *it) };
}

RowSequence::RowId RowSequence::at(int index) const
{
    const Place place = locate(index);
    return m_blocks[m_order[place.order]][place.offset];
}

int RowSequence::indexOf(RowId id) const
{
    // The id must be in the sequence: m_blockOf has no mark for absent ids, and the scan of its
    // block would run off the end.
    const std::size_t block = m_blockOf[id];
    const std::vector<RowId> &ids = m_blocks[block];
    const auto offset = std::find(ids.begin(), ids.end(), id) - ids.begin();
    return m_starts[m_orderOf[block]] + static_cast<int>(offset);
}

void RowSequence::insert(int index, RowId id)
{
    assert(index >= 0 && index <= m_size);
    // Growing to at least double keeps resizes rare when ids arrive in rising order.
    if (m_blockOf.size() <= id)
        m_blockOf.resize(std::max<std::size_t>(id + 1, m_blockOf.size() * 2));
    if (m_order.empty()) {
        m_blocks.assign(1, { id });
        m_order.assign(1, 0);
        m_orderOf.assign(1, 0);
        m_starts.assign(1, 0);
        m_blockOf[id] = 0;
        m_size = 1;
        return;
    }
    Place place;
    // Appending is handled apart, because locate only accepts positions below m_size.
    if (index == m_size) {
        place.order = m_order.size() - 1;
        place.offset = m_blocks[m_order.back()].size();
    } else {
        place = locate(index);
    }
    const std::size_t block = m_order[place.order];
    std::vector<RowId> &ids = m_blocks[block];
    ids.insert(ids.begin() + static_cast<std::ptrdiff_t>(place.offset), id);
    m_blockOf[id] = static_cast<std::uint32_t>(block);
    // Every block after the one that grew now starts one position later.
    for (std::size_t o = place.order + 1; o < m_starts.size(); ++o)
        ++m_starts[o];
    ++m_size;
    // A block of 1025 ids becomes one of 512 followed by one of 513.
    if (ids.size() > MaxBlockSize)
        splitBlock(place.order);
}

void RowSequence::splitBlock(std::size_t order)
{
    const std::size_t block = m_order[order];
    const std::size_t half = m_blocks[block].size() / 2;
    // The new block is numbered at the end of m_blocks but sits right after the old one in
    // m_order, so every later order index moves up by one.
    const std::size_t newBlock = m_blocks.size();
    std::vector<RowId> tail(
        m_blocks[block].begin() + static_cast<std::ptrdiff_t>(half), m_blocks[block].end());
    m_blocks[block].resize(half);
    for (RowId id : tail)
        m_blockOf[id] = static_cast<std::uint32_t>(newBlock);
    m_blocks.push_back(std::move(tail));
    const auto at = static_cast<std::ptrdiff_t>(order + 1);
    m_order.insert(m_order.begin() + at, newBlock);
    m_starts.insert(m_starts.begin() + at, m_starts[order] + static_cast<int>(half));
    m_orderOf.resize(m_blocks.size());
    // renumberOrder then repairs m_orderOf for those later blocks.
    renumberOrder(order + 1);
}

void RowSequence::renumberOrder(std::size_t from)
{
    for (std::size_t o = from; o < m_order.size(); ++o)
        m_orderOf[m_order[o]] = o;
}

void RowSequence::swap(int a, int b)
{
    if (a == b)
        return;
    const Place pa = locate(a);
    const Place pb = locate(b);
    RowId &x = m_blocks[m_order[pa.order]][pa.offset];
    RowId &y = m_blocks[m_order[pb.order]][pb.offset];
    std::swap(x, y);
    // Block sizes are unchanged, so m_starts stays valid, but both ids may have changed blocks.
    m_blockOf[x] = static_cast<std::uint32_t>(m_order[pa.order]);
    m_blockOf[y] = static_cast<std::uint32_t>(m_order[pb.order]);
}

void RowSequence::assign(const std::vector<RowId> &ids)
{
    clear();
    if (ids.empty())
        return;
    RowId maxId = 0;
    for (RowId id : ids)
        maxId = std::max(maxId, id);
    // m_blockOf is indexed by id, so it needs room for the largest one.
    m_blockOf.resize(std::size_t(maxId) + 1);
    // Half-full blocks leave room for later inserts before the first split.
    const std::size_t chunk = MaxBlockSize / 2;
    for (std::size_t first = 0; first < ids.size(); first += chunk) {
        const std::size_t last = std::min(ids.size(), first + chunk);
        const std::size_t block = m_blocks.size();
        m_blocks.emplace_back(ids.begin() + static_cast<std::ptrdiff_t>(first),
            ids.begin() + static_cast<std::ptrdiff_t>(last));
        for (std::size_t i = first; i < last; ++i)
            m_blockOf[ids[i]] = static_cast<std::uint32_t>(block);
        m_order.push_back(block);
        // Here block numbers equal their order index, so m_orderOf mirrors m_order.
        m_orderOf.push_back(block);
        m_starts.push_back(static_cast<int>(first));
    }
    m_size = static_cast<int>(ids.size());
}

std::vector<RowSequence::RowId> RowSequence::toVector() const
{
    std::vector<RowId> result;
    result.reserve(static_cast<std::size_t>(m_size));
    for (std::size_t block : m_order)
        result.insert(result.end(), m_blocks[block].begin(), m_blocks[block].end());
    return result;
}

} // namespace dravik
