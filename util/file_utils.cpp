#include "util/file_utils.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cwctype>
#include <filesystem>
#include <new>
#include <string_view>
#include <thread>

#include "util/disk_space.h"
#include "util/file_io.h"
#include "util/paths.h"
#include "util/tick_count.h"
#include "util/utf.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kBlockSize = 32768;
constexpr uint32_t kPacingIntervalMs = 479;
constexpr int64_t kSmallVolumeBytes = 1073741824;

/// Owns a file descriptor; closes it unless close() was called.
class FileHandle final {
public:
    explicit FileHandle(int fd) : m_fd(fd) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { close(); }

    explicit operator bool() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    /// Hands the descriptor over; the handle no longer closes it.
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    /// False when the system reports an error on closing (data may not have reached the disk).
    bool close() {
        if (m_fd < 0) {
            return true;
        }
        const bool closed = util::CloseFile(m_fd);
        m_fd = -1;
        return closed;
    }

private:
    int m_fd;
};

int createForWriting(const std::string& path) {
    return util::OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
}

void process(const ProcessMessages& processMessages) {
    if (processMessages) {
        processMessages();
    }
}

void pauseOneMs() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

/// Code point by code point lower case, so that paths differing only in case compare equal.
/// Bytes that are not valid UTF-8 stand for themselves.
std::u32string foldCase(std::string_view text) {
    std::u32string folded;
    folded.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char32_t code = 0;
        size_t length = decodeUtf8(text.substr(i), code);
        if (length == 0) {
            length = 1;
            code = 0xDC00 + static_cast<unsigned char>(text[i]);
        }
        folded.push_back(static_cast<char32_t>(std::towlower(static_cast<wint_t>(code))));
        i += length;
    }
    return folded;
}

/// Mode of a file that replaces path: the old file's when it is a regular file (not a link's
/// target), else what the umask allows.
unsigned replacementMode(const std::string& path) {
    util::FileStatus existing;
    if (util::StatusOfPath(path, existing, false) && existing.regular && !existing.link) {
        return existing.mode;
    }
    return util::NewFileMode();
}

/// A new file under a unique temporary name beside `target` (created exclusively, so nothing
/// planted there is followed), renamed over `target` by commit(); removed when not committed.
class TemporaryFile final {
public:
    explicit TemporaryFile(const std::string& target)
        : m_target(target), m_path(temporaryNameFor(target)), m_handle(util::CreateUniqueFile(m_path)) {
        if (!m_handle) {
            m_path.clear();
        } else if (!util::SetMode(m_handle.fd(), replacementMode(target))) {
            discard();
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() { discard(); }

    explicit operator bool() const { return static_cast<bool>(m_handle); }
    int fd() const { return m_handle.fd(); }

    /// Flushes, closes and renames over the target. False (and the file removed) on failure.
    bool commit() {
        const bool written = util::SyncFile(m_handle.fd()) && m_handle.close();
        if (!written || !util::RenameOver(m_path, m_target)) {
            discard();
            return false;
        }
        m_path.clear();
        return true;
    }

private:
    static std::string temporaryNameFor(const std::string& target) {
        const size_t slash = target.find_last_of(util::kPathSeparators);
        const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
        return folder + "." + name + ".XXXXXX";
    }

    void discard() {
        m_handle.close();
        if (!m_path.empty()) {
            util::RemoveFile(m_path);
            m_path.clear();
        }
    }

    std::string m_target;
    std::string m_path;
    FileHandle m_handle;
};

bool sameFile(const util::FileStatus& a, const util::FileStatus& b) {
    return a.device == b.device && a.node == b.node;
}

std::string folderEntry(const std::string& path, const char* name) {
    return util::fromFsPath(util::toFsPath(path).parent_path() / name);
}


} // namespace

int OpenRegularFile(const std::string& path, int accessFlags, bool& notRegular) {
    notRegular = false;
    // Without O_NONBLOCK, opening a pipe waits for its other end.
    FileHandle file(util::OpenFile(path, accessFlags | util::kOpenNoWait));
    if (!file) {
#ifdef ENXIO
        notRegular = errno == ENXIO; // a pipe opened for writing without a reader
#endif
        if (!notRegular) {
            // Windows refuses to open a folder; it is no regular file either.
            util::FileStatus info;
            notRegular = util::StatusOfPath(path, info) && !info.regular;
        }
        return -1;
    }
    util::FileStatus info;
    if (!util::StatusOf(file.fd(), info)) {
        return -1;
    }
    if (!info.regular) {
        notRegular = true;
        return -1;
    }
#ifndef _WIN32
    const int flags = ::fcntl(file.fd(), F_GETFL);
    if (flags == -1 || ::fcntl(file.fd(), F_SETFL, flags & ~O_NONBLOCK) == -1) {
        return -1;
    }
#endif
    return file.release();
}

bool JoinFiles(const std::string& target, std::vector<std::string>& sources,
               const ProcessMessages& processMessages) {
    // The target is emptied before the sources are read, so a source that is the target must
    // be read from a copy. Besides the spelling, compare the files themselves: another name
    // for the target (a link, "./") would otherwise be read while it is being written.
    const std::u32string targetKey = foldCase(target);
    util::FileStatus targetInfo;
    const bool targetExists = util::StatusOfPath(target, targetInfo);
    std::vector<std::string> copies;
    for (std::string& source : sources) {
        util::FileStatus sourceInfo;
        const bool isTarget =
            foldCase(source) == targetKey ||
            (targetExists && util::StatusOfPath(source, sourceInfo) && sameFile(sourceInfo, targetInfo));
        if (!isTarget) {
            continue;
        }
        const std::string copy = folderEntry(source, kJoinTempName);
        // Without the copy the target's old content would be lost: leave the target alone.
        if (!CopyOneFile(source, copy, processMessages)) {
            return false;
        }
        source = copy;
        copies.push_back(copy);
    }

    std::vector<char> buffer;
    try {
        buffer.resize(kBlockSize);
    } catch (const std::bad_alloc&) {
        return false;
    }

    TemporaryFile out(target);
    if (!out) {
        return false;
    }
    for (const std::string& source : sources) {
        bool notRegular = false;
        FileHandle in(OpenRegularFile(source, O_RDONLY, notRegular));
        if (!in) {
            return false;
        }
        for (;;) {
            const int64_t got = util::ReadSome(in.fd(), buffer.data(), buffer.size());
            if (got < 0) {
                return false;
            }
            if (got == 0) {
                break;
            }
            if (!util::WriteAll(out.fd(), buffer.data(), static_cast<size_t>(got))) {
                return false;
            }
            process(processMessages);
        }
    }
    if (!out.commit()) {
        return false;
    }

    // After a failed join the copy is kept: it then holds the target's only old content.
    copies.push_back(folderEntry(target, kJoinTempName));
    for (const std::string& copy : copies) {
        util::FileStatus info;
        if (util::StatusOfPath(copy, info, false)) {
            ShellDeleteFile(copy, false);
        }
    }
    return true;
}

bool CopyOneFile(const std::string& source, const std::string& destination,
                 const ProcessMessages& processMessages) {
    if (source.empty() || destination.empty()) {
        return false;
    }
    std::error_code error;
    const std::string dest = util::fromFsPath(fs::absolute(util::toFsPath(destination), error));
    if (error) {
        return false;
    }
    const std::string destRoot = DriveRoot(dest);
    if (!DriveAccessible(destRoot)) {
        return false;
    }
    const std::string folder = util::fromFsPath(util::toFsPath(dest).parent_path());
    if (!FolderExists(folder)) {
        ForceFolders(folder);
    }

    bool notRegular = false;
    FileHandle in(OpenRegularFile(source, O_RDONLY, notRegular));
    util::FileStatus sourceInfo;
    if (!in || !util::StatusOf(in.fd(), sourceInfo)) {
        return false;
    }
    const unsigned sourceMode = sourceInfo.mode;

    util::FileStatus destInfo;
    if (util::StatusOfPath(dest, destInfo)) {
        // Emptying the destination would empty the source as well.
        if (sameFile(destInfo, sourceInfo)) {
            return false;
        }
        if ((destInfo.mode & 0200) == 0) {
            util::SetMode(dest, destInfo.mode | 0200);
        }
    }

    std::vector<char> buffer;
    try {
        buffer.resize(kBlockSize);
    } catch (const std::bad_alloc&) {
        return false;
    }
    FileHandle out(createForWriting(dest));
    if (!out) {
        return false;
    }

    process(processMessages);
    const bool floppy = IsFloppyDrive(dest.front());
    const bool slow = IsWritableCD(destRoot) && util::TotalBytesAt(destRoot) < kSmallVolumeBytes;

    bool complete = true;
    uint32_t lastStep = TickCount();
    for (;;) {
        const int64_t got = util::ReadSome(in.fd(), buffer.data(), buffer.size());
        if (got < 0) {
            complete = false;
            break;
        }
        if (got == 0) {
            break;
        }
        if (!util::WriteAll(out.fd(), buffer.data(), static_cast<size_t>(got))) {
            complete = false;
            break;
        }
        if (slow) {
            pauseOneMs();
        }
        if (static_cast<uint32_t>(TickCount() - lastStep) > kPacingIntervalMs) {
            pauseOneMs();
            process(processMessages);
            lastStep = TickCount();
        }
    }
    buffer = {};
    if (floppy) {
        WaitSeconds(0.1, processMessages);
    } else {
        process(processMessages);
    }

    util::SetModifiedTime(out.fd(), sourceInfo.modifiedSeconds, sourceInfo.modifiedNanoseconds);
    in.close();
    complete = out.close() && complete;

    if (!complete || FileSizeOf(source) != FileSizeOf(dest)) {
        util::RemoveFile(dest);
        return false;
    }

    if (util::StatusOfPath(dest, destInfo) && destInfo.mode != sourceMode) {
        util::SetMode(dest, sourceMode);
    }
    if (floppy) {
        WaitSeconds(0.05, processMessages);
    } else {
        process(processMessages);
    }
    return true;
}

bool ShellDeleteFile(const std::string& path, bool /*recycle*/) {
    return !path.empty() && util::RemoveFile(path);
}

bool FolderExists(const std::string& path) {
    util::FileStatus info;
    return !path.empty() && util::StatusOfPath(path, info) && info.folder;
}

bool ForceFolders(const std::string& path) {
    if (path.empty()) {
        throw FolderError("Cannot create directory");
    }
    std::string folder = path;
    while (folder.size() > 1 && util::isPathSeparator(folder.back())) {
        folder.pop_back();
    }
    if (FolderExists(folder)) {
        return true;
    }
    const fs::path parent = util::toFsPath(folder).parent_path();
    if (parent == util::toFsPath(folder)) {
        return true;
    }
    // A relative name without a folder part lies in the current folder, which exists.
    if (!parent.empty() && !ForceFolders(util::fromFsPath(parent))) {
        return false;
    }
    // Another process may have created it meanwhile: what counts is that it exists.
    return util::MakeFolder(folder) || FolderExists(folder);
}

std::string DriveRoot(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    std::error_code error;
    fs::path current = fs::absolute(util::toFsPath(path), error).lexically_normal();
    if (error) {
        return "/";
    }
    if (!current.has_filename()) {
        current = current.parent_path();
    }
    // The nearest existing folder, then up while the parent lies on the same device.
    util::FileStatus info;
    while (!util::StatusOfPath(util::fromFsPath(current), info) || !info.folder) {
        if (current == current.root_path() || current.empty()) {
            return "/";
        }
        current = current.parent_path();
    }
    while (current != current.root_path()) {
        const fs::path parent = current.parent_path();
        util::FileStatus parentInfo;
        if (!util::StatusOfPath(util::fromFsPath(parent), parentInfo) || parentInfo.device != info.device) {
            break;
        }
        current = parent;
    }
    std::string root = util::fromFsPath(current);
    if (root.empty() || !util::isPathSeparator(root.back())) {
        root += '/';
    }
    return root;
}

bool DriveAccessible(const std::string& root) {
    return FreeDiskSpace(root) != -1;
}

int64_t FreeDiskSpace(const std::string& root) {
    return util::FreeBytesAt(root);
}

bool IsFloppyDrive(char /*letter*/) {
    return false;
}

bool IsReadOnlyCD(const std::string& /*root*/) {
    return false;
}

bool IsWritableCD(const std::string& /*root*/) {
    return false;
}

uint32_t FileSizeOf(const std::string& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(util::toFsPath(path), error);
    util::FileStatus info;
    if (path.empty() || error || !util::StatusOfPath(util::fromFsPath(absolute), info) || !info.regular) {
        return 0;
    }
    return static_cast<uint32_t>(static_cast<uint64_t>(info.size));
}

void WaitSeconds(double seconds, const ProcessMessages& processMessages) {
    const double wanted = std::round(seconds * 1000.0);
    const int64_t limit = !(wanted >= 0)   ? -1
                          : wanted > 4.0e9 ? int64_t{4000000000}
                                           : static_cast<int64_t>(wanted);
    const uint32_t start = TickCount();
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        process(processMessages);
    } while (static_cast<int64_t>(static_cast<uint32_t>(TickCount() - start)) <= limit);
}
