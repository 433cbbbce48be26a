#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/word_list.h"

/// The "Include" entries of the options menu, with their start values.
struct IncludeOptions {
    bool mettabel = true;     ///< "Tables"
    bool metfootnotes = true; ///< "Footnotes"
    bool plussoft = false;    ///< "Discretionary hyphens"
    bool pagenumbers = false; ///< "Page numbers (in files only)"
};

/// The program-wide state. The main window (or the headless check) owns one and passes it
/// down; nothing below reaches it any other way. 8-bit texts are UTF-8.
struct ProgramState {
    explicit ProgramState(ListViewPort* view = nullptr) : WordList(view) {}

    TMyStringList WordList;
    int HyphenationCount = 0;
    /// The undo history, most recent first: removed entries with their occurrences.
    std::vector<DeletedEntry> DeletedWords;
    int InDesignVersion = 0;               ///< 0 for CS2 and at start; 5 CS3, 6 CS4, 7 CS5
    int AnsiCodePage = 1252;
    std::string CollationLocale;           ///< ICU locale name of the collator; empty: default
    char16_t HyphenToken = u'!';
    std::string CurrentFile;
    std::string DefaultFolder;             ///< ends with '/' when set
    /// The list files whose last load failed part-way (for a join: every joined source);
    /// empty after a load or check that succeeded. A save that would replace one of them
    /// keeps the old file beside it first.
    std::vector<std::string> DamagedFiles;
    /// The list was changed (a word removed or brought back) since it was last built,
    /// loaded or saved.
    bool ListModified = false;
    uint32_t ScanStartTick = 0;
    bool ScanBusy = false;
    bool StopRequested = false;
    IncludeOptions Include;
    /// The files of the last check of InDesign files, in check order; empty after any other
    /// check or load. The jump to an occurrence of such a list opens its documents from here.
    std::vector<std::string> LastFileCheck;
};
