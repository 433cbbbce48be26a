#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// How the list files reach the disk: UTF-16LE with byte-order mark, each written whole under
// a temporary name beside its target and only then renamed over it, so that a failed save
// leaves the earlier file as it was.

/// A list file that could not be written. The text names the file and the reason.
class ListFileError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Collects UTF-16 text and writes it little-endian to a file whenever the next piece would
/// not fit, so a file of any size passes through the cache once. The first failed write is
/// kept and later text is dropped.
class Utf16Output final {
public:
    explicit Utf16Output(int fd);

    /// Where the next `units` units (at most) go; pass the end of what was put there to commit.
    char16_t* room(size_t units) {
        if (units > static_cast<size_t>(m_buffer.get() + m_capacity - m_pos))
            makeRoom(units);
        return m_pos;
    }
    void commit(char16_t* end) { m_pos = end; }

    void flush();
    /// The errno of the first failed write, 0 when none failed.
    int error() const { return m_error; }

private:
    void makeRoom(size_t units);

    int m_fd;
    int64_t m_written = 0;
    int64_t m_writebackFrom = 0; ///< what was written before this is on its way to the disk
    size_t m_capacity;
    std::unique_ptr<char16_t[]> m_buffer;
    char16_t* m_pos;
    int m_error = 0;
};

/// Puts the text of one file, after the byte-order mark.
using Utf16Writer = std::function<void(Utf16Output&)>;

namespace core {

/// Writes the file under a temporary name beside `path`, flushed to the disk, and renames it
/// over `path`: the target is either the old file or the complete new one. The new file takes
/// the old one's permission bits. Throws ListFileError naming `path`; nothing is left behind.
void replaceListFile(const std::string& path, const Utf16Writer& writeText);

} // namespace core

/// Files that are replaced together or not at all. Each is written in full under a temporary
/// name first; commit() then renames them over their targets, putting back what was renamed
/// when a later rename fails. What is not committed is removed again.
class ListFileSet final {
public:
    ListFileSet() = default;
    ListFileSet(const ListFileSet&) = delete;
    ListFileSet& operator=(const ListFileSet&) = delete;
    ~ListFileSet();

    /// Writes the file under a temporary name beside `path`. Throws ListFileError naming `path`.
    void write(const std::string& path, const Utf16Writer& writeText);
    /// As write, on a thread of its own: the writer reads nothing that the caller changes
    /// before finishWrites(). The file keeps its place among the files written.
    void startWrite(const std::string& path, Utf16Writer writeText);
    /// Waits for the first `count` files started (all when fewer were started); whether each
    /// was written. What they threw is thrown by finishWrites().
    bool awaitStarted(size_t count);
    /// Waits for the files started; throws what the first of them (in the order started)
    /// threw. Those that failed are left out of the set.
    void finishWrites();

    /// Renames the files into place. A target that is the same file (by identity) as one of
    /// `damaged` is first kept beside it as "<name>.damaged" (or "<name>.damaged.N" when that
    /// name is taken), and leaves `damaged` once replaced; returns the name it was kept under
    /// (the first one, when several were kept), empty when none was kept.
    /// Throws ListFileError; the old files and `damaged` are then as they were.
    std::string commit(std::vector<std::string>& damaged);

private:
    struct Pending {
        std::string target;
        std::string temporary;
        std::string previous;
        bool existed = false;
    };

    struct Started {
        size_t file;
        std::thread thread;
        std::string temporary;
        std::exception_ptr error;
    };

    void dropPrevious();

    std::vector<Pending> m_files;
    std::vector<std::unique_ptr<Started>> m_started;
};

namespace core {

/// Removes the temporary files of the named targets (file names in `folder`) that a save of a
/// process that no longer runs left there. Only regular files with exactly this program's
/// temporary names go.
void removeStaleTemporaries(const std::string& folder, std::initializer_list<std::string_view> targets);

} // namespace core
