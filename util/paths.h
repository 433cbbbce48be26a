#pragma once

#include <string>
#include <string_view>

// Paths taken apart as text, '/' the separator (on Windows '\\' too): nothing here touches the
// disk.

namespace util {

/// The folder part of a path, with its trailing '/'; empty when the path has no folder.
std::string FolderOfPath(const std::string& path);

/// What follows the last '/' of a path: the whole path when it has none, empty when it ends
/// with one.
std::string_view fileNameOf(std::string_view path);

} // namespace util
