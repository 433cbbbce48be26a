#pragma once

#include <string>
#include <string_view>

/// The value of key (e.g. "FileVersion") in the version block of the executable file at path,
/// taken from the string table of the block's first translation. Empty when the file cannot
/// be read, is no ELF file, has no version block, or the block lacks the key; a malformed
/// file gives an empty text too.
std::string VersionInfoValue(const std::string& path, const std::string& key);

/// As VersionInfoValue, for a file's bytes already in memory.
std::string VersionInfoValueOfImage(std::string_view image, const std::string& key);

/// The "FileVersion" of the running program.
std::string ExeFileVersion();
