#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <fcntl.h>

// The file system calls that differ between POSIX and Windows, on file descriptors and UTF-8
// paths. On POSIX they are the system calls themselves. On Windows they are the C runtime's
// descriptors over the Win32 file functions, paths converted to UTF-16 for the W functions.

namespace util {

/// Added to open flags where opening must not wait: a named pipe would wait in open() for its
/// other end. Windows keeps pipes out of the file system.
#ifdef _WIN32
inline constexpr int kOpenNoWait = 0;
#else
inline constexpr int kOpenNoWait = O_NONBLOCK;
#endif

// Where these fail, errno says why, on Windows too.

/// What both systems tell of a file. `device` and `node` together name the file itself
/// (device and inode; volume serial number and file index).
struct FileStatus {
    bool regular = false;
    bool folder = false;
    bool link = false; ///< only when asked not to follow links
    int64_t size = 0;
    uint64_t device = 0;
    uint64_t node = 0;
    /// Permission bits; on Windows 0666, or 0444 for a read-only file.
    unsigned mode = 0;
    int64_t modifiedSeconds = 0;
    long modifiedNanoseconds = 0;
};

/// open(2) with the flags given (O_RDONLY, O_CREAT, ...), never inherited by child processes,
/// binary on Windows. The descriptor, or -1 with errno set.
int OpenFile(const std::string& path, int flags, unsigned mode = 0666);
bool CloseFile(int fd);

/// Bytes read (fewer only at the end of the file), or -1 on an error.
int64_t ReadSome(int fd, void* out, size_t count);
/// pread(2): bytes read at offset, -1 on an error; threads may read one descriptor so at once.
/// Linux leaves the file position alone, Windows moves it: don't mix with ReadSome there.
int64_t ReadAt(int fd, void* out, size_t count, int64_t offset);
/// Writes all of it; false when the system takes no more.
bool WriteAll(int fd, const void* data, size_t count);
/// Flushes what was written to the disk.
bool SyncFile(int fd);
/// Starts writing a range already written to the disk and returns without waiting, so that a
/// later SyncFile has less left to wait for. Where the system cannot, nothing.
void StartWriteback(int fd, int64_t offset, int64_t count);
bool TruncateFile(int fd, int64_t size);
bool SetModifiedTime(int fd, int64_t seconds, long nanoseconds);

bool StatusOf(int fd, FileStatus& status);
/// Status of the file at path; with followLinks false, of a link itself.
bool StatusOfPath(const std::string& path, FileStatus& status, bool followLinks = true);
/// Whether this user may read the file, asked without opening it (access(2)).
bool MayRead(const std::string& path);
/// On Windows only the owner's write bit counts: without it the file is read-only.
bool SetMode(const std::string& path, unsigned mode);
bool SetMode(int fd, unsigned mode);
/// Permission bits of a new file: 0666 less the umask.
unsigned NewFileMode();

/// Renames from over to, replacing a file of that name.
bool RenameOver(const std::string& from, const std::string& to);
bool RemoveFile(const std::string& path);
/// A second name for an existing file (a hard link); false where the file system has none.
bool LinkFile(const std::string& existing, const std::string& name);
/// Flushes the folder's entries (the names just renamed) to the disk where the system can;
/// Windows renames with write-through instead.
void SyncFolder(const std::string& folder);
bool MakeFolder(const std::string& path);
/// The names in a folder, without "." and ".."; empty when it cannot be read.
std::vector<std::string> FolderEntries(const std::string& folder);
/// Creates a new file exclusively from `path`, whose last six characters "XXXXXX" become a
/// unique name (mkostemp). The descriptor, or -1.
int CreateUniqueFile(std::string& path);

int64_t CurrentProcessId();
/// True when no process of that id runs any more.
bool ProcessGone(int64_t id);

} // namespace util
