#pragma once

#include <string>
#include <string_view>

/// Kinds of a file handed to the program, as ClassifyFile tells them. The values are the
/// numbers the kinds have always had.
enum class FileKind : int {
    InDesign = 10,
    Numbered = 3, ///< a work file or a numbered word list
    WordList = 0,
    Unusable = 99,
};

namespace core {

/// InDesign an InDesign document (by its extension), Numbered a work file or numbered word
/// list, WordList another word list, Unusable (also when the file cannot be opened or read, or
/// is not a regular file: a pipe or a device is refused without waiting on it). Never throws.
FileKind ClassifyFile(const std::string& path);

/// The decision of ClassifyFile from the first line's bytes (without its line end).
FileKind ClassifyFirstLine(std::string_view line);

} // namespace core
