/*
 * Saves UTF-16 text by way of temporary files: writeTemporary runs a caller's writer through a
 * buffering Utf16Output and syncs the result, and a rename then puts it over its target.
 * replaceListFile does this for one file. For a group, ListFileSet takes write or startWrite calls
 * first; its commit then joins the threads, gives old files second names, renames, and undoes
 * earlier renames when one fails. A thread reports through its own Started object: the end of its
 * text under a mutex, its file name and error for the owner to read after the join. Failed writes
 * and renames surface as ListFileError.
 */
#include "core/list_file_output.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "core/file_bytes.h"
#include "util/file_io.h"
#include "util/paths.h"

namespace {

// Text reaches the file through a buffer of this many units, so a report of any size needs no
// memory of its own size.
constexpr size_t kWriteBufferUnits = size_t{1} << 16;

// Written text is sent on to the disk in pieces of this many bytes while the rest is still
// being made, so that the sync at the end of a large file waits for little.
constexpr int64_t kWritebackBytes = int64_t{8} << 20;

// Text kept in memory is kept in pieces of this many units: large storage, which the save
// takes from what the reading released.
constexpr size_t kKeptPieceUnits = size_t{1} << 20;

// A temporary file is named ".<name>.cesurix-<pid>-<random>" beside its target, so that a
// later save can tell the leftovers of a killed save (a process that no longer runs) from
// the files of a save still running and from the user's own files.
constexpr std::string_view kTemporaryMark = ".cesurix-";

std::string reasonOf(int error) {
    return std::strerror(error);
}

[[noreturn]] void failWrite(const std::string& path, int error) {
    throw ListFileError("Cannot write \"" + path + "\": " + reasonOf(error));
}

unsigned newFileMode(const std::string& path) {
    util::FileStatus existing;
    if (util::StatusOfPath(path, existing) && existing.regular)
        return existing.mode;
    return util::NewFileMode();
}

// For "/d/words.txt" and process 1234 this gives "/d/.words.txt.cesurix-1234-".
// removeStaleTemporaries takes names of this form apart again, so the two must change together.
std::string temporaryPrefix(const std::string& path) {
    return util::FolderOfPath(path) + "." + std::string(util::fileNameOf(path)) + std::string(kTemporaryMark) +
           std::to_string(util::CurrentProcessId()) + "-";
}

// Writes the text under a temporary name beside `path`, flushed to the disk, and returns that
// name. On failure nothing is left behind and ListFileError names `path`.
std::string writeTemporary(const std::string& path, const Utf16Writer& writeText) {
    // CreateUniqueFile fills in the X's within this string, which from then on is the file's real
    // name.
    std::string temporary = temporaryPrefix(path) + "XXXXXX";
    const int fd = util::CreateUniqueFile(temporary);
    if (fd < 0)
        failWrite(path, errno);

    int writeError = 0;
    if (!util::SetMode(fd, newFileMode(path))) {
        writeError = errno;
    } else {
        try {
            Utf16Output out(fd);
            char16_t* bom = out.room(1);
            *bom = 0xFEFF;
            out.commit(bom + 1);
            writeText(out);
            // The destructor of the output writes nothing, so the text still in the buffer reaches
            // the file only here; error() is read afterwards to cover this last piece too.
            out.flush();
            writeError = out.error();
            if (writeError == 0 && !util::SyncFile(fd))
                writeError = errno;
        } catch (...) {
            util::CloseFile(fd);
            util::RemoveFile(temporary);
            throw;
        }
    }
    // A failed close counts as a failed write. Its errno is copied at once, since removing the
    // file below could change it; an earlier write error is the one reported.
    const int closeError = util::CloseFile(fd) ? 0 : errno;
    if (writeError != 0 || closeError != 0) {
        util::RemoveFile(temporary);
        failWrite(path, writeError != 0 ? writeError : closeError);
    }
    return temporary;
}

void syncFolder(const std::string& path) {
    // The renames are done; a folder that cannot be synced changes nothing.
    util::SyncFolder(util::FolderOfPath(path));
}

bool sameFile(const util::FileStatus& a, const util::FileStatus& b) {
    return a.device == b.device && a.node == b.node;
}

// Gives the file a second name "<path>.damaged" (".damaged.1", ... when taken), never
// replacing a file; by a hard link where the file system has them, else by a copy.
// Returns the new name, empty when none could be made.
std::string keepBeside(const std::string& path) {
    for (int n = 0; n < 1000; ++n) {
        const std::string kept = path + ".damaged" + (n == 0 ? std::string() : "." + std::to_string(n));
        if (util::LinkFile(path, kept))
            return kept;
        // Only a taken name moves on to the next number; any other link failure falls through to
        // copying under this same name.
        if (errno == EEXIST)
            continue;
        // No hard links here: copy the bytes into a new file.
        const int in = util::OpenFile(path, O_RDONLY);
        if (in < 0)
            return {};
        // O_EXCL makes the open fail when the name is taken, so the copy keeps the promise never
        // to replace a file, just as the link does.
        const int out = util::OpenFile(kept, O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (out < 0) {
            const int error = errno;
            util::CloseFile(in);
            if (error == EEXIST)
                continue;
            return {};
        }
        std::vector<char> buffer(size_t{1} << 16);
        bool ok = true;
        for (int64_t got; ok && (got = util::ReadSome(in, buffer.data(), buffer.size())) != 0;) {
            if (got < 0)
                ok = false;
            else
                ok = util::WriteAll(out, buffer.data(), static_cast<size_t>(got));
        }
        ok = util::SyncFile(out) && ok;
        util::CloseFile(in);
        // The close stands first in the condition so that it runs even when the copy has already
        // failed; an incomplete copy is then removed.
        if (!util::CloseFile(out) || !ok) {
            util::RemoveFile(kept);
            return {};
        }
        return kept;
    }
    return {};
}

// Nine digits at most keep stoll within range. Whatever is not a plain number counts as still
// running, as does this process itself, so such files are left alone.
bool isProcessGone(const std::string& digits) {
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int64_t pid = std::stoll(digits);
    return pid != util::CurrentProcessId() && util::ProcessGone(pid);
}

} // namespace

Utf16Output::Utf16Output(int fd) : m_fd(fd) {
    replaceBuffer(kWriteBufferUnits);
}

Utf16Output::Utf16Output() : m_fd(-1) {
    replaceBuffer(kKeptPieceUnits);
}

// Releases the storage without writing: a caller that wants the last text in the file has to call
// flush first.
Utf16Output::~Utf16Output() {
    for (const Piece& piece : m_kept)
        core::releaseLarge(piece.units, piece.capacity * sizeof(char16_t));
    core::releaseLarge(m_buffer, m_capacity * sizeof(char16_t));
}

// Allocates before releasing, so a failed allocation leaves the old buffer in place. The old
// contents are not carried over; makeRoom flushes them beforehand.
void Utf16Output::replaceBuffer(size_t capacity) {
    auto* buffer = static_cast<char16_t*>(core::allocateLarge(capacity * sizeof(char16_t)));
    core::releaseLarge(m_buffer, m_capacity * sizeof(char16_t));
    m_buffer = m_pos = buffer;
    m_capacity = capacity;
}

void Utf16Output::makeRoom(size_t units) {
    if (m_fd < 0) {
        // Reserving first means the push_back below cannot throw, which would otherwise lose the
        // piece just allocated.
        m_kept.reserve(m_kept.size() + 1);
        const size_t capacity = std::max(units, kKeptPieceUnits);
        auto* piece = static_cast<char16_t*>(core::allocateLarge(capacity * sizeof(char16_t)));
        m_kept.push_back({m_buffer, static_cast<size_t>(m_pos - m_buffer), m_capacity});
        m_buffer = m_pos = piece;
        m_capacity = capacity;
        return;
    }
    flush();
    // A request larger than the whole buffer grows it for good: 70000 units do not fit 65536, so
    // the buffer becomes 70000 units.
    if (units > m_capacity)
        replaceBuffer(units);
}

// On a big-endian machine the bytes are swapped in place, so the units are spoiled for further
// use; flush and append both discard them after the call. After a first error nothing more is
// written, and the caller learns of it from error().
void Utf16Output::write(char16_t* units, size_t size) {
    if (m_error != 0 || size == 0)
        return;
    if constexpr (std::endian::native == std::endian::big)
        for (char16_t* unit = units; unit != units + size; ++unit)
            *unit = static_cast<char16_t>((*unit << 8) | (*unit >> 8));
    const size_t bytes = size * sizeof(char16_t);
    if (!util::WriteAll(m_fd, units, bytes)) {
        m_error = errno;
        return;
    }
    m_written += static_cast<int64_t>(bytes);
    // Counted in bytes, a full buffer of 65536 units is 128 KiB, so 64 of them reach the 8 MiB at
    // which a stretch is sent on. The next stretch starts where this one ended.
    if (m_written - m_writebackFrom >= kWritebackBytes) {
        util::StartWriteback(m_fd, m_writebackFrom, m_written - m_writebackFrom);
        m_writebackFrom = m_written;
    }
}

// Without a file this does nothing and the text stays in memory. With one, the buffer is emptied
// even when the write failed, so makeRoom gets its space either way.
void Utf16Output::flush() {
    if (m_fd < 0)
        return;
    write(m_buffer, static_cast<size_t>(m_pos - m_buffer));
    m_pos = m_buffer;
}

void Utf16Output::append(Utf16Output& kept) {
    // The reserve is the step that may throw, and at that point `kept` still owns all its storage.
    // After it, the current buffer joins the older pieces as the last one, which keeps the text in
    // order.
    kept.m_kept.reserve(kept.m_kept.size() + 1);
    kept.m_kept.push_back({kept.m_buffer, static_cast<size_t>(kept.m_pos - kept.m_buffer), kept.m_capacity});
    kept.m_buffer = kept.m_pos = nullptr;
    kept.m_capacity = 0;
    // From here this function owns the pieces. `next` is the first one not yet released, so the
    // handler below frees exactly the rest.
    const std::vector<Piece> pieces = std::exchange(kept.m_kept, {});
    size_t next = 0;
    try {
        // This output's own buffered text has to go out first, because the pieces are written
        // straight to the file, past the buffer.
        flush();
        for (; next < pieces.size(); ++next) {
            const Piece& piece = pieces[next];
            if (m_fd >= 0)
                write(piece.units, piece.size);
            else
                commit(std::copy_n(piece.units, piece.size, room(piece.size)));
            core::releaseLarge(piece.units, piece.capacity * sizeof(char16_t));
        }
    } catch (...) {
        for (; next < pieces.size(); ++next)
            core::releaseLarge(pieces[next].units, pieces[next].capacity * sizeof(char16_t));
        throw;
    }
}

namespace core {

void replaceListFile(const std::string& path, const Utf16Writer& writeText) {
    const std::string temporary = writeTemporary(path, writeText);
    if (!util::RenameOver(temporary, path)) {
        const int error = errno;
        util::RemoveFile(temporary);
        failWrite(path, error);
    }
    syncFolder(path);
}

} // namespace core

// Joins each thread before anything else, since it still writes into its Started object. Names
// cleared by a successful rename are skipped, so files already in place are not touched.
ListFileSet::~ListFileSet() {
    for (const std::unique_ptr<Started>& started : m_started) {
        if (started->thread.joinable())
            started->thread.join();
        if (!started->temporary.empty())
            util::RemoveFile(started->temporary);
    }
    for (const Pending& file : m_files)
        if (!file.temporary.empty())
            util::RemoveFile(file.temporary);
}

void ListFileSet::write(const std::string& path, const Utf16Writer& writeText) {
    m_files.push_back({path, writeTemporary(path, writeText), {}});
}

// The first call decides. The thread calls this again with false at its end, which counts only if
// the writer threw or was never reached; waiters are thus released in every case.
void ListFileSet::Started::endText(bool madeText) {
    std::lock_guard lock(mutex);
    if (ended)
        return;
    ended = true;
    made = madeText;
    textEnded.notify_all();
}

void ListFileSet::startWrite(const std::string& path, Utf16Writer writeText) {
    auto started = std::make_unique<Started>();
    // An index rather than a pointer, because m_files may move its elements as more files are
    // added.
    started->file = m_files.size();
    m_files.push_back({path, {}, {}});
    Started* mine = started.get();
    // With the room reserved, the push_back after the thread's start cannot throw; destroying a
    // std::thread that is still joinable would end the program.
    m_started.reserve(m_started.size() + 1);
    started->thread = std::thread([mine, path, writer = std::move(writeText)] {
        try {
            mine->temporary = writeTemporary(path, [&](Utf16Output& out) {
                writer(out);
                // Signalled as soon as the writer returns, before the final flush and the sync, so
                // awaitText does not wait for the disk.
                mine->endText(true);
            });
        } catch (...) {
            mine->error = std::current_exception();
        }
        mine->endText(false);
    });
    m_started.push_back(std::move(started));
}

// Goes on waiting after a failure, since the later writers may still be reading the caller's data.
bool ListFileSet::awaitText(size_t count) {
    bool made = true;
    for (size_t i = 0; i < count && i < m_started.size(); ++i) {
        Started& started = *m_started[i];
        std::unique_lock lock(started.mutex);
        started.textEnded.wait(lock, [&] { return started.ended; });
        made = made && started.made;
    }
    return made;
}

void ListFileSet::finishWrites() {
    std::exception_ptr first;
    for (const std::unique_ptr<Started>& started : m_started) {
        if (started->thread.joinable())
            started->thread.join();
        m_files[started->file].temporary = std::move(started->temporary);
        started->temporary.clear();
        if (started->error && !first)
            first = started->error;
    }
    m_started.clear();
    // A file without a temporary name failed to be written. Dropping it shifts the indices kept in
    // Started::file, so this must follow the loop above.
    std::erase_if(m_files, [](const Pending& file) { return file.temporary.empty(); });
    if (first)
        std::rethrow_exception(first);
}

// Nothing is renamed until every damaged target has been kept, so a failure up to then leaves the
// targets untouched. The set must hold at least one file, as the folder to sync comes from the
// first.
std::string ListFileSet::commit(std::vector<std::string>& damaged) {
    finishWrites();
    std::vector<util::FileStatus> damagedIds(damaged.size());
    std::vector<char> known(damaged.size(), 0);
    std::vector<char> replaced(damaged.size(), 0);
    // Identities are taken before the renames, after which the same paths would lead to the new
    // files.
    for (size_t d = 0; d < damaged.size(); ++d)
        known[d] = util::StatusOfPath(damaged[d], damagedIds[d]);
    std::vector<std::string> kept;
    const auto forgetKept = [&kept] {
        for (const std::string& name : kept)
            util::RemoveFile(name);
    };
    for (Pending& file : m_files) {
        util::FileStatus info;
        if (!util::StatusOfPath(file.target, info, false))
            continue;
        // Set before links and special files are skipped, so that undoing never removes a target
        // that was there before.
        file.existed = true;
        if (!info.regular || info.link)
            continue;
        bool isDamaged = false;
        for (size_t d = 0; d < damaged.size(); ++d) {
            // Two entries of `damaged` may lead to one file; both are marked, while the file is
            // kept only once.
            if (known[d] && sameFile(damagedIds[d], info)) {
                replaced[d] = 1;
                isDamaged = true;
            }
        }
        if (isDamaged) {
            // Cleared so that a value left by an earlier call is not reported as the reason; EIO
            // is used when no call sets one.
            errno = 0;
            std::string name = keepBeside(file.target);
            if (name.empty()) {
                // Never replace it unkept.
                const int error = errno != 0 ? errno : EIO;
                dropPrevious();
                forgetKept();
                failWrite(file.target, error);
            }
            kept.push_back(std::move(name));
        }
        // A second name for the old file, to put it back should a later rename fail.
        const std::string previous = temporaryPrefix(file.target) + "previous";
        // The name holds only the process id, so one left by an earlier commit of this process
        // would make the link fail.
        util::RemoveFile(previous);
        if (util::LinkFile(file.target, previous))
            file.previous = previous;
    }

    for (size_t i = 0; i < m_files.size(); ++i) {
        if (util::RenameOver(m_files[i].temporary, m_files[i].target)) {
            m_files[i].temporary.clear();
            continue;
        }
        const int error = errno;
        // Undoes the renames before i: an old file's second name goes back over its target, and a
        // target that did not exist before is removed.
        for (size_t j = 0; j < i; ++j) {
            if (!m_files[j].previous.empty())
                util::RenameOver(m_files[j].previous, m_files[j].target);
            else if (!m_files[j].existed)
                util::RemoveFile(m_files[j].target);
        }
        dropPrevious();
        forgetKept();
        failWrite(m_files[i].target, error);
    }
    dropPrevious();
    syncFolder(m_files.front().target);
    size_t next = 0;
    for (size_t d = 0; d < damaged.size(); ++d)
        if (!replaced[d])
            damaged[next++] = std::move(damaged[d]);
    damaged.resize(next);
    return kept.empty() ? std::string() : kept.front();
}

void ListFileSet::dropPrevious() {
    for (Pending& file : m_files) {
        if (!file.previous.empty())
            util::RemoveFile(file.previous);
        file.previous.clear();
    }
}

namespace core {

// Names are gathered first and removed afterwards. `folder` must be empty or end in its separator,
// because the names are joined straight onto it.
void removeStaleTemporaries(const std::string& folder, std::initializer_list<std::string_view> targets) {
    std::vector<std::string> stale;
    for (const std::string& entry : util::FolderEntries(folder.empty() ? "." : folder)) {
        const std::string_view name = entry;
        for (const std::string_view target : targets) {
            const std::string prefix = "." + std::string(target) + std::string(kTemporaryMark);
            if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
                continue;
            // For ".words.txt.cesurix-1234-Ab12Cd" the rest is "1234-Ab12Cd": the dash at 4 ends
            // the process id, and something must follow it. Names ending in "previous", made by
            // commit, fit the pattern too.
            const std::string_view rest = name.substr(prefix.size());
            const size_t dash = rest.find('-');
            if (dash == std::string_view::npos || dash + 1 == rest.size() ||
                !isProcessGone(std::string(rest.substr(0, dash))))
                continue;
            stale.emplace_back(name);
        }
    }
    for (const std::string& name : stale) {
        const std::string path = folder + name;
        util::FileStatus info;
        if (util::StatusOfPath(path, info, false) && info.regular && !info.link)
            util::RemoveFile(path);
    }
}

} // namespace core
