/*
 * Hands out memory for PageMemory straight from mmap and gives it back with munmap, so the bytes
 * held are whole pages of the process's own. resize rounds the request up with pagesFor. When the
 * bytes are kept, it moves them with mremap; otherwise it drops the old pages before mapping fresh
 * ones. release is the one path that unmaps.
 */
#include "platform/page_memory.h"

#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

std::size_t pageSize()
{
    static const std::size_t size = [] {
        const long page = ::sysconf(_SC_PAGESIZE);
        // A page size the system cannot report is taken as 4096.
        return page > 0 ? static_cast<std::size_t>(page) : std::size_t(4096);
    }();
    return size;
}

} // namespace

PageMemory::~PageMemory()
{
    release();
}

PageMemory::PageMemory(PageMemory &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
{ }

PageMemory &PageMemory::operator=(PageMemory &&other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

std::size_t PageMemory::pagesFor(std::size_t bytes)
{
    const std::size_t page = pageSize();
    // Rounds up. With 4096-byte pages, 5000 bytes give (5000 + 4095) / 4096 = 2 pages, or 8192
    // bytes, and 0 bytes give 0.
    return (bytes + page - 1) / page * page;
}

void PageMemory::resize(std::size_t bytes, bool keep)
{
    const std::size_t size = pagesFor(bytes);
    // Pages already of that size are left as they are; without keep the call still maps fresh,
    // unwritten ones.
    if (keep && size == m_size)
        return;
    if (size == 0) {
        release();
        return;
    }
    void *moved = MAP_FAILED;
    if (keep && m_data != nullptr) {
        moved = ::mremap(m_data, m_size, size, MREMAP_MAYMOVE);
    } else {
        // The old pages go first: they and the new ones are never held at once.
        release();
        moved = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    }
    // A failed remap leaves nothing held, as the header promises.
    if (moved == MAP_FAILED) {
        release();
        throw std::bad_alloc();
    }
    m_data = static_cast<char *>(moved);
    m_size = size;
}

void PageMemory::release()
{
    if (m_data != nullptr)
        ::munmap(m_data, m_size);
    m_data = nullptr;
    m_size = 0;
}

} // namespace platform
