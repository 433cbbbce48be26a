#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A list file read whole into memory in one pass, for the readers that look at all of it.

/// Uninitialised storage for a file's bytes, aligned for UTF-16 units so that a UTF-16LE file
/// needs no second copy. A large one is a mapping of its own, advised onto huge pages: in
/// ordinary pages, faulting in the storage of a million-line work file costs more than parsing.
class FileBytes final {
public:
    FileBytes() = default;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes();

    /// Room for `capacity` bytes, keeping those read so far. Throws std::bad_alloc.
    void reserve(size_t capacity);
    size_t capacity() const { return m_capacity; }
    char* data() const { return m_data; }
    const char16_t* units() const { return reinterpret_cast<const char16_t*>(m_data); }
    std::string_view bytes() const { return {m_data, size}; }

    size_t size = 0;

private:
    char* m_data = nullptr;
    size_t m_capacity = 0;
};

namespace core {

/// Storage for a large buffer that is filled once and dropped whole: below a few megabytes from
/// the heap, above that a mapping of its own, advised onto huge pages, so that touching it first
/// costs a few faults rather than one per page. Aligned for any fundamental type; not zeroed.
/// Throws std::bad_alloc.
void* allocateLarge(size_t bytes);
/// Gives back storage of allocateLarge, with the size it was asked for. nullptr: nothing.
void releaseLarge(void* storage, size_t bytes) noexcept;

/// For a process that ends soon after its work (the command line): the heap keeps what is
/// released, large blocks included, for what is asked for next, instead of giving it back to the
/// system and taking fresh pages that must each be faulted in and zeroed; and the heap's room
/// for a large list is made at once, backed by huge pages. Nothing where the C library has no
/// such setting.
void KeepReleasedMemory();

/// allocateLarge as an allocator, for a vector of a million read items.
template <class T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) {}
    T* allocate(size_t count) { return static_cast<T*>(allocateLarge(count * sizeof(T))); }
    void deallocate(T* storage, size_t count) noexcept { releaseLarge(storage, count * sizeof(T)); }
    friend bool operator==(const LargeAllocator&, const LargeAllocator&) { return true; }
};

/// Larger than any list a book can give: a bigger file is refused rather than read.
inline constexpr int64_t kMaxListFileBytes = int64_t{1} << 30;

/// A list file open for reading, closed with this. Its readers read at offsets (util::ReadAt),
/// so that two threads may read it at once.
class ListFileHandle final {
public:
    ListFileHandle() = default;
    ListFileHandle(const ListFileHandle&) = delete;
    ListFileHandle& operator=(const ListFileHandle&) = delete;
    ~ListFileHandle();

    /// False when the file cannot be opened, is not a regular file (a pipe is refused without
    /// waiting on it) or is larger than kMaxListFileBytes.
    bool open(const std::string& path);
    int fd() const { return m_fd; }
    /// The size when opened.
    int64_t size() const { return m_size; }

private:
    int m_fd = -1;
    int64_t m_size = 0;
};

/// Reads an open list file whole into `file`, from its first byte to its end however it grew.
/// False when a read fails or the file grew beyond kMaxListFileBytes. Throws std::bad_alloc.
bool readWholeFile(const ListFileHandle& handle, FileBytes& file);
/// Opens the file at `path` and reads it whole: false as ListFileHandle::open or
/// readWholeFile gives it. Throws std::bad_alloc.
bool readWholeFile(const std::string& path, FileBytes& file);

} // namespace core
