#pragma once

// Memory taken from the system in whole pages and given back to it when released, for buffers of
// megabytes whose bytes a caller counts: an allocator keeps the room a thread freed for that thread
// and hands out room written before, so what the process holds would no longer be what was counted.
// A page never written takes no memory.

#include <cstddef>

namespace platform {

class PageMemory
{
public:
    PageMemory() = default;
    ~PageMemory();
    PageMemory(PageMemory &&other) noexcept;
    PageMemory &operator=(PageMemory &&other) noexcept;
    PageMemory(const PageMemory &) = delete;
    PageMemory &operator=(const PageMemory &) = delete;

    char *data() const { return m_data; }
    std::size_t size() const { return m_size; } // bytes held: whole pages

    // Holds room for bytes (in whole pages). keep: the bytes held stay, as far as they fit (their
    // pages move without a copy); else every page is new and unwritten. Throws std::bad_alloc
    // when the system has no room; what was held is then given back.
    void resize(std::size_t bytes, bool keep);
    void release();

    // bytes rounded up to whole pages.
    static std::size_t pagesFor(std::size_t bytes);

private:
    char *m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace platform
