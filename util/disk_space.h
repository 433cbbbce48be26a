#pragma once

#include <cstdint>
#include <string>

// Space on the file system holding a folder (statvfs on POSIX, GetDiskFreeSpaceExW on Windows).

namespace util {

/// Free bytes at path (a folder), -1 when the query fails.
int64_t FreeBytesAt(const std::string& path);
/// Total bytes of the file system at path, -1 when the query fails.
int64_t TotalBytesAt(const std::string& path);

} // namespace util
