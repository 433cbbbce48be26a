#include "core/file_bytes.h"

#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Larger than any list a book can give; a bigger file is refused rather than read whole.
constexpr off_t kMaxWorkFileBytes = off_t{1} << 30;

constexpr size_t kMappedBytes = size_t{4} << 20;

char* map(size_t capacity) {
    void* mapped = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(mapped, capacity, MADV_HUGEPAGE); // advice only: ordinary pages do as well
#endif
    return static_cast<char*>(mapped);
}

void release(char* data, size_t capacity) {
    if (!data)
        return;
    if (capacity < kMappedBytes)
        delete[] reinterpret_cast<char16_t*>(data);
    else
        ::munmap(data, capacity);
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
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxWorkFileBytes;
    if (!ok) {
        ::close(fd);
        return false;
    }
    try {
        // One byte more than the file holds, so its end is seen without growing the storage.
        file.reserve(static_cast<size_t>(info.st_size) + 1);
        while (ok) {
            if (file.size == file.capacity())
                file.reserve(file.capacity() * 2);
            const ssize_t got = ::read(fd, file.data() + file.size, file.capacity() - file.size);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                ok = got == 0;
                break;
            }
            file.size += static_cast<size_t>(got);
            ok = file.size <= static_cast<size_t>(kMaxWorkFileBytes);
        }
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return ok;
}

} // namespace core
