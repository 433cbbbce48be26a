#pragma once

#include <string>
#include <string_view>

/// Kinds of a file handed to the program, as ClassifyFile tells them.
inline constexpr int kFileKindInDesign = 10;
inline constexpr int kFileKindNumbered = 3; ///< a work file or a numbered word list
inline constexpr int kFileKindWordList = 0;
inline constexpr int kFileKindUnusable = 99;

/// 10 an InDesign document (by its extension), 3 a work file or numbered word list, 0 another
/// word list, 99 unusable (also when the file cannot be opened or read, or is not a regular
/// file: a pipe or a device is refused without waiting on it). Never throws.
int ClassifyFile(const std::string& path);

/// The decision of ClassifyFile from the first line's bytes (without its line end).
int ClassifyFirstLine(std::string_view line);
