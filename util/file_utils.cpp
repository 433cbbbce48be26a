#include "util/file_utils.h"

#include <cerrno>
#include <cmath>
#include <cwctype>
#include <filesystem>
#include <new>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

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
        const int result = ::close(m_fd);
        m_fd = -1;
        return result == 0;
    }

private:
    int m_fd;
};

int createForWriting(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

/// Bytes read, 0 at the end, -1 on an error.
ssize_t readBlock(int fd, char* buffer, size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got >= 0 || errno != EINTR) {
            return got;
        }
    }
}

/// A partial write is continued; false only when the system refuses the rest.
bool writeBlock(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (put == 0) {
            return false;
        }
        data += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

void process(const ProcessMessages& processMessages) {
    if (processMessages) {
        processMessages();
    }
}

void pauseOneMs() {
    const timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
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
mode_t replacementMode(const std::string& path) {
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        return existing.st_mode & 07777;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

/// A new file under a unique temporary name beside `target` (created exclusively, so nothing
/// planted there is followed), renamed over `target` by commit(); removed when not committed.
class TemporaryFile final {
public:
    explicit TemporaryFile(const std::string& target)
        : m_target(target), m_path(temporaryNameFor(target)), m_handle(::mkostemp(m_path.data(), O_CLOEXEC)) {
        if (!m_handle) {
            m_path.clear();
        } else if (::fchmod(m_handle.fd(), replacementMode(target)) != 0) {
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
        const bool written = ::fsync(m_handle.fd()) == 0 && m_handle.close();
        if (!written || ::rename(m_path.c_str(), m_target.c_str()) != 0) {
            discard();
            return false;
        }
        m_path.clear();
        return true;
    }

private:
    static std::string temporaryNameFor(const std::string& target) {
        const size_t slash = target.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
        return folder + "." + name + ".XXXXXX";
    }

    void discard() {
        m_handle.close();
        if (!m_path.empty()) {
            ::unlink(m_path.c_str());
            m_path.clear();
        }
    }

    std::string m_target;
    std::string m_path;
    FileHandle m_handle;
};

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string folderEntry(const std::string& path, const char* name) {
    return (fs::path(path).parent_path() / name).string();
}

int64_t totalDiskSpace(const std::string& root) {
    struct statvfs info {};
    if (root.empty() || ::statvfs(root.c_str(), &info) != 0) {
        return -1;
    }
    return static_cast<int64_t>(info.f_blocks) * static_cast<int64_t>(info.f_frsize);
}

} // namespace

int OpenRegularFile(const std::string& path, int accessFlags, bool& notRegular) {
    notRegular = false;
    // Without O_NONBLOCK, opening a pipe waits for its other end.
    FileHandle file(::open(path.c_str(), accessFlags | O_NONBLOCK | O_CLOEXEC));
    if (!file) {
        notRegular = errno == ENXIO; // a pipe opened for writing without a reader
        return -1;
    }
    struct stat info {};
    if (::fstat(file.fd(), &info) != 0) {
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        notRegular = true;
        return -1;
    }
    const int flags = ::fcntl(file.fd(), F_GETFL);
    if (flags == -1 || ::fcntl(file.fd(), F_SETFL, flags & ~O_NONBLOCK) == -1) {
        return -1;
    }
    return file.release();
}

bool JoinFiles(const std::string& target, std::vector<std::string>& sources,
               const ProcessMessages& processMessages) {
    // The target is emptied before the sources are read, so a source that is the target must
    // be read from a copy. Besides the spelling, compare the files themselves: another name
    // for the target (a link, "./") would otherwise be read while it is being written.
    const std::u32string targetKey = foldCase(target);
    struct stat targetInfo {};
    const bool targetExists = ::stat(target.c_str(), &targetInfo) == 0;
    std::vector<std::string> copies;
    for (std::string& source : sources) {
        struct stat sourceInfo {};
        const bool isTarget =
            foldCase(source) == targetKey ||
            (targetExists && ::stat(source.c_str(), &sourceInfo) == 0 && sameFile(sourceInfo, targetInfo));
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
            const ssize_t got = readBlock(in.fd(), buffer.data(), buffer.size());
            if (got < 0) {
                return false;
            }
            if (got == 0) {
                break;
            }
            if (!writeBlock(out.fd(), buffer.data(), static_cast<size_t>(got))) {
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
        struct stat info {};
        if (::lstat(copy.c_str(), &info) == 0) {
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
    const std::string dest = fs::absolute(destination, error).string();
    if (error) {
        return false;
    }
    const std::string destRoot = DriveRoot(dest);
    if (!DriveAccessible(destRoot)) {
        return false;
    }
    const std::string folder = fs::path(dest).parent_path().string();
    if (!FolderExists(folder)) {
        ForceFolders(folder);
    }

    bool notRegular = false;
    FileHandle in(OpenRegularFile(source, O_RDONLY, notRegular));
    struct stat sourceInfo {};
    if (!in || ::fstat(in.fd(), &sourceInfo) != 0) {
        return false;
    }
    const mode_t sourceMode = sourceInfo.st_mode & 07777;

    struct stat destInfo {};
    if (::stat(dest.c_str(), &destInfo) == 0) {
        // Emptying the destination would empty the source as well.
        if (sameFile(destInfo, sourceInfo)) {
            return false;
        }
        if ((destInfo.st_mode & S_IWUSR) == 0) {
            ::chmod(dest.c_str(), (destInfo.st_mode & 07777) | S_IWUSR);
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
    const bool slow = IsWritableCD(destRoot) && totalDiskSpace(destRoot) < kSmallVolumeBytes;

    bool complete = true;
    uint32_t lastStep = TickCount();
    for (;;) {
        const ssize_t got = readBlock(in.fd(), buffer.data(), buffer.size());
        if (got < 0) {
            complete = false;
            break;
        }
        if (got == 0) {
            break;
        }
        if (!writeBlock(out.fd(), buffer.data(), static_cast<size_t>(got))) {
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

    const timespec times[2] = {{0, UTIME_OMIT}, sourceInfo.st_mtim};
    ::futimens(out.fd(), times);
    in.close();
    complete = out.close() && complete;

    if (!complete || FileSizeOf(source) != FileSizeOf(dest)) {
        ::unlink(dest.c_str());
        return false;
    }

    if (::stat(dest.c_str(), &destInfo) == 0 && (destInfo.st_mode & 07777) != sourceMode) {
        ::chmod(dest.c_str(), sourceMode);
    }
    if (floppy) {
        WaitSeconds(0.05, processMessages);
    } else {
        process(processMessages);
    }
    return true;
}

bool ShellDeleteFile(const std::string& path, bool /*recycle*/) {
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

bool FolderExists(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ForceFolders(const std::string& path) {
    if (path.empty()) {
        throw FolderError("Cannot create directory");
    }
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    if (FolderExists(folder)) {
        return true;
    }
    const fs::path parent = fs::path(folder).parent_path();
    if (parent == fs::path(folder)) {
        return true;
    }
    // A relative name without a folder part lies in the current folder, which exists.
    if (!parent.empty() && !ForceFolders(parent.string())) {
        return false;
    }
    // Another process may have created it meanwhile: what counts is that it exists.
    return ::mkdir(folder.c_str(), 0777) == 0 || FolderExists(folder);
}

std::string DriveRoot(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    std::error_code error;
    fs::path current = fs::absolute(path, error).lexically_normal();
    if (error) {
        return "/";
    }
    if (!current.has_filename()) {
        current = current.parent_path();
    }
    // The nearest existing folder, then up while the parent lies on the same device.
    struct stat info {};
    while (::stat(current.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        if (current == current.root_path() || current.empty()) {
            return "/";
        }
        current = current.parent_path();
    }
    while (current != current.root_path()) {
        const fs::path parent = current.parent_path();
        struct stat parentInfo {};
        if (::stat(parent.c_str(), &parentInfo) != 0 || parentInfo.st_dev != info.st_dev) {
            break;
        }
        current = parent;
    }
    std::string root = current.string();
    if (root.empty() || root.back() != '/') {
        root += '/';
    }
    return root;
}

bool DriveAccessible(const std::string& root) {
    return FreeDiskSpace(root) != -1;
}

int64_t FreeDiskSpace(const std::string& root) {
    struct statvfs info {};
    if (root.empty() || ::statvfs(root.c_str(), &info) != 0) {
        return -1;
    }
    return static_cast<int64_t>(info.f_bfree) * static_cast<int64_t>(info.f_frsize);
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
    const fs::path absolute = fs::absolute(path, error);
    struct stat info {};
    if (path.empty() || error || ::stat(absolute.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return 0;
    }
    return static_cast<uint32_t>(static_cast<uint64_t>(info.st_size));
}

void WaitSeconds(double seconds, const ProcessMessages& processMessages) {
    const double wanted = std::round(seconds * 1000.0);
    const int64_t limit = !(wanted >= 0)   ? -1
                          : wanted > 4.0e9 ? int64_t{4000000000}
                                           : static_cast<int64_t>(wanted);
    const uint32_t start = TickCount();
    const timespec step{0, 20000000};
    do {
        nanosleep(&step, nullptr);
        process(processMessages);
    } while (static_cast<int64_t>(static_cast<uint32_t>(TickCount() - start)) <= limit);
}
