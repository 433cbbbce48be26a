#pragma once

#include <string>
#include <string_view>

/// The value of key (e.g. "FileVersion") in the version block of the executable file at path,
/// taken from the string table of the block's first translation. Empty when the file cannot
/// be read, is no ELF file, has no version block, or the block lacks the key; a malformed
/// file gives an empty text too. On Windows a file without the ELF block is asked for its
/// VERSIONINFO resource (which the Windows build puts in every executable) instead.
std::string VersionInfoValue(const std::string& path, const std::string& key);

/// As VersionInfoValue, for a file's bytes already in memory.
std::string VersionInfoValueOfImage(std::string_view image, const std::string& key);

/// A path that reads the running program's executable file.
std::string ExePath();

/// The "FileVersion" of the running program.
std::string ExeFileVersion();
