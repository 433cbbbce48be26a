#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// File routines of the file commands. Paths are UTF-8. Nothing here shows a message: the
// results say what happened.

/// Lets the window repaint and handle input while a long file operation runs. Empty: nothing.
using ProcessMessages = std::function<void()>;

/// Raised by ForceFolders for a path it cannot work on.
class FolderError final : public std::runtime_error {
public:
    explicit FolderError(const std::string& message) : std::runtime_error(message) {}
};

/// Name of the copy JoinFiles makes of a target that is also one of its sources.
inline constexpr const char* kJoinTempName = "{fmtmp}";

/// Opens a regular file (following links) with the access flags (O_RDONLY, O_WRONLY or O_RDWR),
/// never waiting: a pipe, device or folder is refused before anything is read from it, with
/// `notRegular` set. The descriptor (close-on-exec), or -1.
int OpenRegularFile(const std::string& path, int accessFlags, bool& notRegular);

/// Writes the bytes of the sources, in order and without separators, to target. The bytes go
/// to a new temporary file beside the target, which is renamed over the target only when
/// complete: a link planted under the target's name is replaced, never written through, and
/// a failed join leaves the target as it was (or absent). A source that is the target itself
/// (same path ignoring case, or the same file under another name) is first copied to
/// "{fmtmp}" in its folder and its entry in sources replaced by the copy; the copy is deleted
/// again after a good join. False when the target cannot be written, a source cannot be opened
/// or read (a source that is not a regular file is refused unread), or a write falls short.
bool JoinFiles(const std::string& target, std::vector<std::string>& sources,
               const ProcessMessages& processMessages = {});

/// Copies source to destination (creating its folders, replacing a read-only destination)
/// with the source's modification time and permission bits. True when the destination ends
/// up as large as the source; a failed copy removes the destination. Copying a file onto
/// itself, or copying anything but a regular file, fails and changes nothing.
bool CopyOneFile(const std::string& source, const std::string& destination,
                 const ProcessMessages& processMessages = {});

/// Deletes the one file. There is no recycle bin here: recycle is accepted and ignored.
bool ShellDeleteFile(const std::string& path, bool recycle = false);

bool FolderExists(const std::string& path);

/// Creates the folder with all missing parents. True when the folder exists afterwards.
/// Throws FolderError("Cannot create directory") for an empty path.
bool ForceFolders(const std::string& path);

/// The mount point of the file system holding path (its nearest existing folder), ending
/// with '/'; "/" when nothing better is known; empty for an empty path.
std::string DriveRoot(const std::string& path);

/// True when the file system at root answers a free-space query.
bool DriveAccessible(const std::string& root);

/// Free bytes of the file system at root, -1 when the query fails.
int64_t FreeDiskSpace(const std::string& root);

// Floppies and CD volume types do not exist here: these answer false.
bool IsFloppyDrive(char letter);
bool IsReadOnlyCD(const std::string& root);
bool IsWritableCD(const std::string& root);

/// The low 32 bits of the size of the regular file at path; 0 when there is none.
uint32_t FileSizeOf(const std::string& path);

/// Sleeps in steps of 20 ms, processing messages after each, until more than the given
/// number of seconds (to the nearest millisecond) have passed; at least one step.
void WaitSeconds(double seconds, const ProcessMessages& processMessages = {});
