/*
 * Puts the system's file, folder and process calls behind one set of functions, written once for
 * Windows and once for POSIX. Files are C descriptors in both halves; the Windows half fetches the
 * handle behind a descriptor where it uses a Win32 call. Several Win32 failures are turned into
 * errno values, so callers can test the same codes on both systems. The functions can be chained
 * to replace a file: CreateUniqueFile, WriteAll, SyncFile, CloseFile, RenameOver, then SyncFolder.
 */
#include "util/file_io.h"

#include <cerrno>
#include <string_view>

#ifdef _WIN32
#include <windows.h>

#include <io.h>
#include <sys/stat.h>

#include <random>
#include <string_view>

#include "util/utf.h"
#else
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace util {

#ifdef _WIN32

namespace {

std::wstring wide(std::string_view path) {
    const std::u16string units = utf8ToUtf16(path);
    return std::wstring(units.begin(), units.end());
}

// The handle still belongs to the descriptor: it is closed through CloseFile, not with
// CloseHandle.
HANDLE handleOf(int fd) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

int64_t fromFileTime(const FILETIME& time, long& nanoseconds) {
    // 100 ns ticks since 1601-01-01.
    const int64_t ticks = static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    constexpr int64_t kTicksTo1970 = 116444736000000000;
    const int64_t since1970 = ticks - kTicksTo1970;
    int64_t seconds = since1970 / 10000000;
    int64_t rest = since1970 % 10000000;
    // Division rounds towards zero, so a time before 1970 leaves a negative rest. Half a second
    // before 1970 is -5000000 ticks: 0 seconds and rest -5000000 become -1 second and 500000000
    // nanoseconds, which keeps the nanoseconds from 0 up.
    if (rest < 0) {
        rest += 10000000;
        --seconds;
    }
    nanoseconds = static_cast<long>(rest * 100);
    return seconds;
}

// Gives the Windows attributes the shape of a POSIX status. Volume serial number and file index
// stand in for device and inode, so two names of one file can be recognised. The mode knows two
// values, by the read-only attribute, and a reparse point of whatever kind counts as a link.
void fill(const BY_HANDLE_FILE_INFORMATION& info, FileStatus& status) {
    status.folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    status.regular = !status.folder && (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0;
    status.link = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    status.size = static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    status.device = info.dwVolumeSerialNumber;
    status.node = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    status.mode = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    status.modifiedSeconds = fromFileTime(info.ftLastWriteTime, status.modifiedNanoseconds);
}

bool statusOfHandle(HANDLE handle, FileStatus& status) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (handle == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(handle, &info))
        return false;
    // Cleared first, so no field keeps a value from an earlier use; on failure `status` is left as
    // it was.
    status = FileStatus();
    fill(info, status);
    // A pipe or console is no disk file, whatever its attributes say.
    if (::GetFileType(handle) != FILE_TYPE_DISK)
        status.regular = false;
    return true;
}

// Must run straight after the failed call, since a further Win32 call may overwrite the last
// error. Codes without a case of their own become EIO.
void setErrno() {
    switch (::GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            errno = ENOENT;
            break;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            errno = EACCES;
            break;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            errno = EEXIST;
            break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            errno = ENOSPC;
            break;
        default:
            errno = EIO;
    }
}

} // namespace

int OpenFile(const std::string& path, int flags, unsigned mode) {
    // Of `mode` only the owner's write bit counts: 0644 gives a writable file, 0444 a read-only
    // one.
    const int pmode = (mode & 0200) ? (_S_IREAD | _S_IWRITE) : _S_IREAD;
    // Binary mode keeps the runtime from translating line ends, and _O_NOINHERIT keeps the
    // descriptor out of child processes, as O_CLOEXEC does in the POSIX half.
    return ::_wopen(wide(path).c_str(), flags | _O_BINARY | _O_NOINHERIT, pmode);
}

bool CloseFile(int fd) {
    return ::_close(fd) == 0;
}

int64_t ReadSome(int fd, void* out, size_t count) {
    DWORD got = 0;
    // ReadFile takes a 32-bit count, so one call reads at most 0x40000000 bytes. Callers must
    // accept fewer bytes than asked for; 0 means the end of the file.
    const DWORD wanted = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
    if (!::ReadFile(handleOf(fd), out, wanted, &got, nullptr)) {
        setErrno();
        return -1;
    }
    return got;
}

int64_t ReadAt(int fd, void* out, size_t count, int64_t offset) {
    OVERLAPPED at{};
    // The 64-bit offset is handed over in two halves of 32 bits.
    at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset));
    at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
    DWORD got = 0;
    const DWORD wanted = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
    if (!::ReadFile(handleOf(fd), out, wanted, &got, &at)) {
        // With an explicit offset, reading at or past the end is reported as an error; it becomes
        // 0 here, as pread gives.
        if (::GetLastError() == ERROR_HANDLE_EOF)
            return 0;
        setErrno();
        return -1;
    }
    return got;
}

bool WriteAll(int fd, const void* data, size_t count) {
    const char* bytes = static_cast<const char*>(data);
    while (count > 0) {
        const DWORD wanted = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
        DWORD put = 0;
        if (!::WriteFile(handleOf(fd), bytes, wanted, &put, nullptr)) {
            setErrno();
            return false;
        }
        // A write that succeeds without taking a byte would loop forever, so it ends here with an
        // error code for the caller.
        if (put == 0) {
            errno = ENOSPC;
            return false;
        }
        // One call may take less than was offered, so the next starts where this one stopped.
        // After a failure, part of the data may already be in the file.
        bytes += put;
        count -= put;
    }
    return true;
}

bool SyncFile(int fd) {
    if (::FlushFileBuffers(handleOf(fd)))
        return true;
    setErrno();
    return false;
}

// Does nothing here; it is a head start for SyncFile, which does the real work.
void StartWriteback(int, int64_t, int64_t) {}

bool TruncateFile(int fd, int64_t size) {
    return ::_chsize_s(fd, size) == 0;
}

bool SetModifiedTime(int fd, int64_t seconds, long nanoseconds) {
    // The reverse of fromFileTime, with the same distance from 1601 to 1970. A tick is 100 ns, so
    // 1234 nanoseconds are stored as 12 ticks.
    const uint64_t ticks = static_cast<uint64_t>(seconds * 10000000 + nanoseconds / 100 + 116444736000000000);
    FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    return ::SetFileTime(handleOf(fd), nullptr, nullptr, &time) != 0;
}

bool StatusOf(int fd, FileStatus& status) {
    return statusOfHandle(handleOf(fd), status);
}

bool StatusOfPath(const std::string& path, FileStatus& status, bool followLinks) {
    // Opened for no access at all: only the attributes are read, and a folder opens too.
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    HANDLE handle = ::CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        setErrno();
        return false;
    }
    const bool ok = statusOfHandle(handle, status);
    ::CloseHandle(handle);
    return ok;
}

bool MayRead(const std::string& path) {
    return ::_waccess(wide(path).c_str(), 4) == 0;
}

bool SetMode(const std::string& path, unsigned mode) {
    return ::_wchmod(wide(path).c_str(), (mode & 0200) ? (_S_IREAD | _S_IWRITE) : _S_IREAD) == 0;
}

bool SetMode(int /*fd*/, unsigned /*mode*/) {
    // A file open for writing keeps its attributes until it is closed; nothing to do.
    return true;
}

unsigned NewFileMode() {
    return 0666;
}

bool RenameOver(const std::string& from, const std::string& to) {
    // Without MOVEFILE_COPY_ALLOWED, a move to another volume fails instead of turning into a
    // copy. Write-through holds the call until the move is on the disk.
    if (::MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    setErrno();
    return false;
}

bool RemoveFile(const std::string& path) {
    if (::DeleteFileW(wide(path).c_str()))
        return true;
    setErrno();
    return false;
}

bool MakeFolder(const std::string& path) {
    if (::CreateDirectoryW(wide(path).c_str(), nullptr))
        return true;
    setErrno();
    return false;
}

bool LinkFile(const std::string& existing, const std::string& name) {
    // CreateHardLinkW takes the new name first, the reverse of link(). It fails when `name`
    // already exists.
    if (::CreateHardLinkW(wide(name).c_str(), wide(existing).c_str(), nullptr))
        return true;
    setErrno();
    return false;
}

void SyncFolder(const std::string& /*folder*/) {}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW(wide(folder + "\\*").c_str(), &found);
    // A folder that cannot be read gives the same empty result as one without entries.
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(utf16ToUtf8(std::u16string(name.begin(), name.end())));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

int CreateUniqueFile(std::string& path) {
    constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr size_t kPattern = 6;
    // Keeps the rule of mkostemp: the path must end in six X's, which are overwritten in place, so
    // the caller finds the chosen name in `path`.
    if (path.size() < kPattern || path.compare(path.size() - kPattern, kPattern, "XXXXXX") != 0) {
        errno = EINVAL;
        return -1;
    }
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<size_t> pick(0, kLetters.size() - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (size_t i = path.size() - kPattern; i < path.size(); ++i)
            path[i] = kLetters[pick(random)];
        // O_EXCL makes testing for the name and creating the file one step, so two processes
        // cannot both get it. Only a taken name leads to another try; after 100 of them the result
        // is -1 with errno still EEXIST.
        const int fd = OpenFile(path, O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

int64_t CurrentProcessId() {
    return ::GetCurrentProcessId();
}

bool ProcessGone(int64_t id) {
    // Process ids are 32 bits wide; without this test a larger number would be cut down to the id
    // of some other process.
    if (id <= 0 || id > 0xFFFFFFFF)
        return false;
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
    // ERROR_INVALID_PARAMETER means there is no such process. Other errors, such as denied access,
    // do not prove that it ended, so the answer is false.
    if (!process)
        return ::GetLastError() == ERROR_INVALID_PARAMETER;
    // A process that has ended stays openable while something holds a handle to it.
    const bool ended = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    ::CloseHandle(process);
    return ended;
}

#else

namespace {

void fill(const struct stat& info, FileStatus& status) {
    status = FileStatus();
    status.regular = S_ISREG(info.st_mode);
    status.folder = S_ISDIR(info.st_mode);
    status.link = S_ISLNK(info.st_mode);
    status.size = info.st_size;
    status.device = info.st_dev;
    status.node = info.st_ino;
    // Keeps the permission bits with setuid, setgid and sticky, and drops the file type, which the
    // flags above already hold.
    status.mode = info.st_mode & 07777;
    status.modifiedSeconds = info.st_mtim.tv_sec;
    status.modifiedNanoseconds = info.st_mtim.tv_nsec;
}

} // namespace

int OpenFile(const std::string& path, int flags, unsigned mode) {
    return ::open(path.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
}

bool CloseFile(int fd) {
    // Not repeated on EINTR: on Linux the descriptor is released even then, and a second close
    // could hit one that another thread has just opened.
    return ::close(fd) == 0;
}

int64_t ReadSome(int fd, void* out, size_t count) {
    for (;;) {
        const ssize_t got = ::read(fd, out, count);
        // A signal that arrives before any byte is read is no failure, so the read is repeated.
        // The count may be less than asked for, and 0 means the end of the file.
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

int64_t ReadAt(int fd, void* out, size_t count, int64_t offset) {
    for (;;) {
        // pread leaves the file position alone, so calls to ReadAt do not disturb ReadSome on the
        // same descriptor.
        const ssize_t got = ::pread(fd, out, count, static_cast<off_t>(offset));
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

bool WriteAll(int fd, const void* data, size_t count) {
    const char* bytes = static_cast<const char*>(data);
    while (count > 0) {
        const ssize_t put = ::write(fd, bytes, count);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        // write may take part of the data; the loop goes on with the rest. With a count of 0
        // nothing is written and the result is true.
        bytes += put;
        count -= static_cast<size_t>(put);
    }
    return true;
}

bool SyncFile(int fd) {
    return ::fsync(fd) == 0;
}

// Starts writing the range to disk without waiting, which leaves less for the later SyncFile. It
// does not make the data durable by itself.
void StartWriteback(int fd, int64_t offset, int64_t count) {
#ifdef __linux__
    // Failures show again in the sync that follows.
    ::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(count), SYNC_FILE_RANGE_WRITE);
#else
    (void)fd;
    (void)offset;
    (void)count;
#endif
}

bool TruncateFile(int fd, int64_t size) {
    // A size beyond the present end makes the file longer, filled with zero bytes.
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0;
}

bool SetModifiedTime(int fd, int64_t seconds, long nanoseconds) {
    // The first entry is the access time, which UTIME_OMIT leaves as it is.
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), nanoseconds}};
    return ::futimens(fd, times) == 0;
}

bool StatusOf(int fd, FileStatus& status) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return false;
    fill(info, status);
    return true;
}

bool StatusOfPath(const std::string& path, FileStatus& status, bool followLinks) {
    struct stat info {};
    // lstat describes a symbolic link itself, stat the file it leads to; so `link` can only be
    // true without followLinks.
    if ((followLinks ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0)
        return false;
    fill(info, status);
    return true;
}

bool MayRead(const std::string& path) {
    return ::access(path.c_str(), R_OK) == 0;
}

bool SetMode(const std::string& path, unsigned mode) {
    return ::chmod(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

bool SetMode(int fd, unsigned mode) {
    return ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
}

unsigned NewFileMode() {
    // umask hands out the old mask only while setting a new one, so it is set to 0 and put back at
    // once. A mask of 022 gives 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool RenameOver(const std::string& from, const std::string& to) {
    // Replaces an existing target in one step, so other processes see the old file or the new one.
    // Both paths must lie on the same file system.
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool RemoveFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

bool MakeFolder(const std::string& path) {
    // The umask narrows 0777. Parent folders are not created, and a folder that already exists
    // counts as a failure.
    return ::mkdir(path.c_str(), 0777) == 0;
}

bool LinkFile(const std::string& existing, const std::string& name) {
    return ::link(existing.c_str(), name.c_str()) == 0;
}

void SyncFolder(const std::string& folder) {
    // A new or renamed entry is part of the folder's own data, so syncing the file alone may not
    // keep its name after a crash. An empty path means the current folder. Failures are not
    // reported.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

int CreateUniqueFile(std::string& path) {
    // Needs a path ending in six X's and writes the chosen name over them. The file is created
    // with mode 0600, so a caller wanting wider rights sets them with SetMode.
    return ::mkostemp(path.data(), O_CLOEXEC);
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

int64_t CurrentProcessId() {
    return ::getpid();
}

bool ProcessGone(int64_t id) {
    // Signal 0 sends nothing and only tests whether the process exists. EPERM means it exists
    // under another user, so ESRCH alone counts as gone. Ids of 0 and below are refused because
    // kill takes them as process groups.
    return id > 0 && ::kill(static_cast<pid_t>(id), 0) != 0 && errno == ESRCH;
}

#endif

} // namespace util
