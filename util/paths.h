#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Paths taken apart as text: nothing here touches the disk. '/' separates folders; on Windows
// '\' does as well.

namespace util {

#ifdef _WIN32
inline constexpr std::string_view kPathSeparators = "/\\";
#else
inline constexpr std::string_view kPathSeparators = "/";
#endif

inline bool isPathSeparator(char32_t c) {
    return c < 0x80 && kPathSeparators.find(static_cast<char>(c)) != std::string_view::npos;
}

/// The folder part of a path, with its trailing separator; empty when the path has no folder.
std::string FolderOfPath(const std::string& path);

/// What follows the last separator of a path: the whole path when it has none, empty when it
/// ends with one.
std::string_view fileNameOf(std::string_view path);

/// The program's paths are UTF-8 (on Linux: bytes) but std::filesystem reads a narrow path in
/// the system's code page on Windows, losing what the code page cannot hold. These two convert
/// without loss on both.
std::filesystem::path toFsPath(const std::string& path);
std::string fromFsPath(const std::filesystem::path& path);

} // namespace util
