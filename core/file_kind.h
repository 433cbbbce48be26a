#pragma once

/// Kinds of a file handed to the program, as ClassifyFile tells them; the values are
/// ClassifyFile's.
enum class FileKind : int {
    InDesign = 10,
    Numbered = 3, ///< a work file or a numbered word list
    WordList = 0,
    Unusable = 99,
};
