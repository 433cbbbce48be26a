/*
 * Splits paths at their last separator and converts them to and from std::filesystem::path,
 * through UTF-16 on Windows and byte for byte elsewhere.
 */
#include "util/paths.h"

#include "util/utf.h"

namespace util {

std::string FolderOfPath(const std::string& path) {
    const size_t slash = path.find_last_of(kPathSeparators);
    // Keeps the separator, so "a/b" gives "a/" and a file name can be appended directly.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string_view fileNameOf(std::string_view path) {
    const size_t slash = path.find_last_of(kPathSeparators);
    // The result points into the caller's characters and must not outlive them; "a/" gives an
    // empty name.
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::filesystem::path toFsPath(const std::string& path) {
#ifdef _WIN32
    return std::filesystem::path(pathToUtf16(path));
#else
    return std::filesystem::path(path);
#endif
}

std::string fromFsPath(const std::filesystem::path& path) {
#ifdef _WIN32
    return utf16ToPath(path.u16string());
#else
    return path.string();
#endif
}

} // namespace util
