#include "core/file_bytes.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <new>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "util/file_io.h"

namespace {

constexpr size_t kMappedBytes = size_t{2} << 20;

// Large storage is mapped in whole huge pages, at a huge page's boundary, so that the system
// can back all of it by huge pages: each page faulted in costs a trap, which on a virtual
// machine costs more than zeroing the page.
[[maybe_unused]] constexpr size_t kHugePage = size_t{2} << 20;

// The heap's room made at once for the command line: more than the reading, merging and saving
// of a million occurrences take from it.
[[maybe_unused]] constexpr int kHeapRoom = 512 << 20;

#ifndef _WIN32
size_t wholeHugePages(size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

// `bytes` (whole huge pages) mapped at a huge page's boundary and advised to be backed by huge
// pages; nullptr when the system refuses. A huge page too many is mapped, and what lies before
// the boundary and after the room is given back.
void* mapAtHugePage(size_t bytes, int protection, int flags) {
    void* mapped = ::mmap(nullptr, bytes + kHugePage, protection, MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto at = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (at + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > at)
        ::munmap(mapped, aligned - at);
    ::munmap(reinterpret_cast<void*>(aligned + bytes), at + kHugePage - aligned);
#ifdef MADV_HUGEPAGE
    ::madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE); // advice only: ordinary pages do as well
#endif
    return reinterpret_cast<void*>(aligned);
}

// Large storage comes from one reservation of address space. Released storage is kept, joined
// with released neighbours, for what is asked for next: a page touched once costs nothing to
// touch again, while each fresh page is faulted in and zeroed by the system, which on a
// virtual machine costs more than filling it. The records of a merged open take the storage of
// the tables that read it this way. Beyond kKeepBytes released, the pages of what is released
// go back to the system; the addresses stay for what comes next.
class LargeArena final {
public:
    // `bytes` (whole huge pages) at a huge page's boundary, the smallest released room that
    // holds them first; nullptr when the reservation cannot give them.
    void* take(size_t bytes) {
        std::lock_guard lock(m_mutex);
        if (!reserved())
            return nullptr;
        auto best = m_free.end();
        for (auto room = m_free.begin(); room != m_free.end(); ++room)
            if (room->second >= bytes && (best == m_free.end() || room->second < best->second))
                best = room;
        if (best != m_free.end()) {
            const auto [offset, roomBytes] = *best;
            m_free.erase(best);
            if (roomBytes > bytes)
                m_free.emplace(offset + bytes, roomBytes - bytes);
            m_freeBytes -= bytes;
            return m_base + offset;
        }
        // None holds them: the room at the top grows, taking in released room that ends there.
        size_t offset = m_top;
        size_t taken = 0;
        if (!m_free.empty()) {
            const auto last = std::prev(m_free.end());
            if (last->first + last->second == m_top) {
                offset = last->first;
                taken = last->second;
            }
        }
        if (offset + bytes > kReserveBytes ||
            ::mprotect(m_base + m_top, offset + bytes - m_top, PROT_READ | PROT_WRITE) != 0)
            return nullptr;
        m_top = offset + bytes;
        if (taken > 0) {
            m_free.erase(offset);
            m_freeBytes -= taken;
        }
        return m_base + offset;
    }

    // Whether the storage came from here; then it is kept.
    bool give(void* at, size_t bytes) {
        auto* from = static_cast<char*>(at);
        std::lock_guard lock(m_mutex);
        if (!m_base || from < m_base || from >= m_base + kReserveBytes)
            return false;
        size_t offset = static_cast<size_t>(from - m_base);
        if (m_freeBytes + bytes > kKeepBytes)
            ::madvise(from, bytes, MADV_DONTNEED);
        m_freeBytes += bytes;
        auto next = m_free.lower_bound(offset);
        if (next != m_free.end() && offset + bytes == next->first) {
            bytes += next->second;
            next = m_free.erase(next);
        }
        if (next != m_free.begin()) {
            const auto before = std::prev(next);
            if (before->first + before->second == offset) {
                offset = before->first;
                bytes += before->second;
                m_free.erase(before);
            }
        }
        m_free.emplace(offset, bytes);
        return true;
    }

private:
    // Address space only: nothing is committed until handed out.
    static constexpr size_t kReserveBytes = size_t{16} << 30;
    // About what a million-occurrence list's reading leaves when its records are made.
    static constexpr size_t kKeepBytes = size_t{256} << 20;

    bool reserved() {
        if (m_base || m_failed)
            return m_base != nullptr;
        m_base = static_cast<char*>(mapAtHugePage(kReserveBytes, PROT_NONE, MAP_NORESERVE));
        m_failed = m_base == nullptr;
        return !m_failed;
    }

    std::mutex m_mutex;
    char* m_base = nullptr;
    bool m_failed = false;
    size_t m_top = 0; ///< writable below, never handed out above
    std::map<size_t, size_t> m_free; ///< released rooms by offset, neighbours joined
    size_t m_freeBytes = 0;
};

LargeArena& largeArena() {
    // Never destroyed: storage may be released by the destructors of other statics.
    static LargeArena* arena = new LargeArena;
    return *arena;
}

#endif

} // namespace

namespace core {

void* allocateLarge(size_t bytes) {
    if (bytes < kMappedBytes)
        return ::operator new(bytes);
#ifndef _WIN32
    if (void* taken = largeArena().take(wholeHugePages(bytes)))
        return taken;
#endif
#ifdef _WIN32
    void* mapped = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!mapped)
        throw std::bad_alloc();
#else
    void* mapped = mapAtHugePage(wholeHugePages(bytes), PROT_READ | PROT_WRITE, 0);
    if (!mapped)
        throw std::bad_alloc();
#endif
    return mapped;
}

void KeepReleasedMemory() {
#ifdef __GLIBC__
    // The largest threshold the library takes; above it a block is still a mapping of its own.
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, INT_MAX);
    // The heap grows once by as much as a large list needs, and that room is backed by huge
    // pages, as allocateLarge's mappings are. Only room touched takes memory.
    const auto start = reinterpret_cast<uintptr_t>(::sbrk(0));
    ::mallopt(M_TOP_PAD, kHeapRoom);
    void* volatile grow = ::malloc(1 << 20);
    ::free(grow);
    ::mallopt(M_TOP_PAD, 128 << 10); // the library's own
    const auto end = reinterpret_cast<uintptr_t>(::sbrk(0));
    const uintptr_t from = (start + kHugePage - 1) / kHugePage * kHugePage;
#ifdef MADV_HUGEPAGE
    if (from < end)
        ::madvise(reinterpret_cast<void*>(from), end - from, MADV_HUGEPAGE);
#endif
#endif
}

void releaseLarge(void* storage, size_t bytes) noexcept {
    if (!storage)
        return;
    if (bytes < kMappedBytes)
        ::operator delete(storage);
    else
#ifdef _WIN32
        ::VirtualFree(storage, 0, MEM_RELEASE);
#else
        if (!largeArena().give(storage, wholeHugePages(bytes)))
            ::munmap(storage, wholeHugePages(bytes));
#endif
}

} // namespace core

FileBytes::~FileBytes() {
    core::releaseLarge(m_data, m_capacity);
}

void FileBytes::reserve(size_t capacity) {
    auto* grown = static_cast<char*>(core::allocateLarge(capacity));
    if (size > 0)
        std::memcpy(grown, m_data, size);
    core::releaseLarge(m_data, m_capacity);
    m_data = grown;
    m_capacity = capacity;
}

namespace core {

ListFileHandle::~ListFileHandle() {
    if (m_fd >= 0)
        util::CloseFile(m_fd);
}

bool ListFileHandle::open(const std::string& path) {
    // Without blocking: a named pipe would wait in open() for a writer.
    m_fd = util::OpenFile(path, O_RDONLY | util::kOpenNoWait);
    if (m_fd < 0)
        return false;
    util::FileStatus info;
    if (!util::StatusOf(m_fd, info) || !info.regular || info.size > kMaxListFileBytes)
        return false;
    m_size = info.size;
    return true;
}

bool readWholeFile(const ListFileHandle& handle, FileBytes& file) {
    // One byte more than the file holds, so its end is seen without growing the storage.
    file.reserve(static_cast<size_t>(handle.size()) + 1);
    for (;;) {
        if (file.size == file.capacity())
            file.reserve(file.capacity() * 2);
        const int64_t got = util::ReadAt(handle.fd(), file.data() + file.size, file.capacity() - file.size,
                                         static_cast<int64_t>(file.size));
        if (got <= 0)
            return got == 0;
        file.size += static_cast<size_t>(got);
        if (file.size > static_cast<size_t>(kMaxListFileBytes))
            return false;
    }
}

bool readWholeFile(const std::string& path, FileBytes& file) {
    ListFileHandle handle;
    return handle.open(path) && readWholeFile(handle, file);
}

} // namespace core
