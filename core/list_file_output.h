#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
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
/// kept and later text is dropped. Without a file, the text is kept in memory in large pieces
/// until another output takes it (append), so that two parts of one file can be made at once.
class Utf16Output final {
public:
    explicit Utf16Output(int fd);
    Utf16Output();
    Utf16Output(const Utf16Output&) = delete;
    Utf16Output& operator=(const Utf16Output&) = delete;
    ~Utf16Output();

    /// Where the next `units` units (at most) go; pass the end of what was put there to commit.
    char16_t* room(size_t units) {
        if (units > static_cast<size_t>(m_buffer + m_capacity - m_pos))
            makeRoom(units);
        return m_pos;
    }
    void commit(char16_t* end) { m_pos = end; }

    void flush();
    /// Puts the text `kept` (an output without a file) holds after this one's; `kept` is left
    /// empty. Throws std::bad_alloc.
    void append(Utf16Output& kept);
    /// The errno of the first failed write, 0 when none failed.
    int error() const { return m_error; }

private:
    struct Piece {
        char16_t* units;
        size_t size;
        size_t capacity;
    };

    void makeRoom(size_t units);
    void write(char16_t* units, size_t size);
    void replaceBuffer(size_t capacity);

    int m_fd;
    int64_t m_written = 0;
    int64_t m_writebackFrom = 0; ///< what was written before this is on its way to the disk
    size_t m_capacity = 0;
    char16_t* m_buffer = nullptr;
    char16_t* m_pos = nullptr;
    std::vector<Piece> m_kept; ///< without a file: the text before m_buffer's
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
    /// Waits until the writers of the first `count` files started (all when fewer were started)
    /// have made their text or failed, so that what they read may change from then on; their
    /// syncs may still run. Whether each made its text; what they threw is thrown by
    /// finishWrites().
    bool awaitText(size_t count);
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
        std::mutex mutex;
        std::condition_variable textEnded;
        bool ended = false; ///< the writer returned or threw, or was never called
        bool made = false;  ///< the writer returned
        void endText(bool madeText);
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
