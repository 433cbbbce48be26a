#include "core/file_bytes.h"

#include <cstdint>
#include <cstring>
#include <new>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

#include "util/file_io.h"

namespace {

constexpr size_t kMappedBytes = size_t{4} << 20;

} // namespace

namespace core {

void* allocateLarge(size_t bytes) {
    if (bytes < kMappedBytes)
        return ::operator new(bytes);
#ifdef _WIN32
    void* mapped = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!mapped)
        throw std::bad_alloc();
#else
    void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(mapped, bytes, MADV_HUGEPAGE); // advice only: ordinary pages do as well
#endif
#endif
    return mapped;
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
        ::munmap(storage, bytes);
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
