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

// Larger than any list a book can give; a bigger file is refused rather than read whole.
constexpr int64_t kMaxWorkFileBytes = int64_t{1} << 30;

constexpr size_t kMappedBytes = size_t{4} << 20;

char* map(size_t capacity) {
#ifdef _WIN32
    void* mapped = ::VirtualAlloc(nullptr, capacity, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!mapped)
        throw std::bad_alloc();
#else
    void* mapped = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(mapped, capacity, MADV_HUGEPAGE); // advice only: ordinary pages do as well
#endif
#endif
    return static_cast<char*>(mapped);
}

void release(char* data, size_t capacity) {
    if (!data)
        return;
    if (capacity < kMappedBytes)
        delete[] reinterpret_cast<char16_t*>(data);
    else
#ifdef _WIN32
        ::VirtualFree(data, 0, MEM_RELEASE);
#else
        ::munmap(data, capacity);
#endif
}

} // namespace

FileBytes::~FileBytes() {
    release(m_data, m_capacity);
}

void FileBytes::reserve(size_t capacity) {
    char* grown = capacity < kMappedBytes ? reinterpret_cast<char*>(new char16_t[(capacity + 1) / 2]) : map(capacity);
    if (size > 0)
        std::memcpy(grown, m_data, size);
    release(m_data, m_capacity);
    m_data = grown;
    m_capacity = capacity;
}

namespace core {

bool readWholeFile(const std::string& path, FileBytes& file) {
    // Without blocking: a named pipe would wait in open() for a writer.
    const int fd = util::OpenFile(path, O_RDONLY | util::kOpenNoWait);
    if (fd < 0)
        return false;
    util::FileStatus info;
    bool ok = util::StatusOf(fd, info) && info.regular && info.size <= kMaxWorkFileBytes;
    if (!ok) {
        util::CloseFile(fd);
        return false;
    }
    try {
        // One byte more than the file holds, so its end is seen without growing the storage.
        file.reserve(static_cast<size_t>(info.size) + 1);
        while (ok) {
            if (file.size == file.capacity())
                file.reserve(file.capacity() * 2);
            const int64_t got = util::ReadSome(fd, file.data() + file.size, file.capacity() - file.size);
            if (got <= 0) {
                ok = got == 0;
                break;
            }
            file.size += static_cast<size_t>(got);
            ok = file.size <= static_cast<size_t>(kMaxWorkFileBytes);
        }
    } catch (...) {
        util::CloseFile(fd);
        throw;
    }
    util::CloseFile(fd);
    return ok;
}

} // namespace core
