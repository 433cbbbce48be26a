/*
 * Asks the system for the size and free space of a file system; both public functions run the same
 * query and return one half of it.
 */
#include "util/disk_space.h"

#ifdef _WIN32
#include <windows.h>

#include "util/utf.h"
#else
#include <sys/statvfs.h>
#endif

namespace util {

namespace {

// The -1 values stay when the path is empty or the query fails.
struct Space {
    int64_t free = -1;
    int64_t total = -1;
};

Space spaceAt(const std::string& path) {
    Space space;
    if (path.empty())
        return space;
#ifdef _WIN32
    const std::u16string units = utf8ToUtf16(path);
    const std::wstring wide(units.begin(), units.end());
    ULARGE_INTEGER available{}, total{}, free{};
    if (::GetDiskFreeSpaceExW(wide.c_str(), &available, &total, &free)) {
        space.free = static_cast<int64_t>(free.QuadPart);
        space.total = static_cast<int64_t>(total.QuadPart);
    }
#else
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) == 0) {
        // The counts are in units of f_frsize and are widened before multiplying: 2,000,000 blocks
        // of 4096 bytes already exceed 32 bits.
        space.free = static_cast<int64_t>(info.f_bfree) * static_cast<int64_t>(info.f_frsize);
        space.total = static_cast<int64_t>(info.f_blocks) * static_cast<int64_t>(info.f_frsize);
    }
#endif
    return space;
}

} // namespace

int64_t FreeBytesAt(const std::string& path) {
    return spaceAt(path).free;
}

int64_t TotalBytesAt(const std::string& path) {
    return spaceAt(path).total;
}

} // namespace util
