#pragma once

// An ordered sequence of row ids that inserts, finds by position and finds the position of an
// id in about the square root of its length or better: ids are kept in blocks of bounded size
// with the start position of every block. Positions are 0-based.

#include <cstdint>
#include <vector>

namespace dravik {

class RowSequence
{
public:
    using RowId = std::uint32_t;

    void clear();
    int size() const { return m_size; }

    RowId at(int index) const;
    // Position of an id that is in the sequence.
    int indexOf(RowId id) const;
    void insert(int index, RowId id);
    void pushBack(RowId id) { insert(m_size, id); }
    void swap(int a, int b);
    void assign(const std::vector<RowId> &ids);
    std::vector<RowId> toVector() const;

    // The first position whose id satisfies pred, pred being false for a head of the sequence
    // and true for the rest; size() when it holds nowhere.
    template<typename Pred> int partitionPoint(Pred pred) const
    {
        std::size_t lo = 0;
        std::size_t hi = m_order.size();
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (pred(m_blocks[m_order[mid]].back()))
                hi = mid;
            else
                lo = mid + 1;
        }
        if (lo == m_order.size())
            return m_size;
        const std::vector<RowId> &block = m_blocks[m_order[lo]];
        std::size_t first = 0;
        std::size_t last = block.size();
        while (first < last) {
            const std::size_t mid = (first + last) / 2;
            if (pred(block[mid]))
                last = mid;
            else
                first = mid + 1;
        }
        return m_starts[lo] + static_cast<int>(first);
    }

private:
    struct Place
    {
        std::size_t order; // index into m_order
        std::size_t offset; // index within the block
    };
    Place locate(int index) const;
    void renumberOrder(std::size_t from);
    void splitBlock(std::size_t order);

    std::vector<std::vector<RowId>> m_blocks; // by block number; never empty while in use
    std::vector<std::size_t> m_order; // block numbers in sequence order
    std::vector<std::size_t> m_orderOf; // index into m_order by block number
    std::vector<int> m_starts; // start position of each block, by order index
    std::vector<std::uint32_t> m_blockOf; // block number by row id
    int m_size = 0;
};

} // namespace dravik
