#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/review_state.h"
#include "commands/row_filter.h"
#include "core/word_list.h"
#include "indesign/include_options.h"

class ListViewPort;

// The program-wide state, in four groups. A function that needs one group takes that group;
// ProgramState is all four, so it passes wherever one is asked for. The main window (or the
// headless check) owns one and passes it down; nothing below reaches it any other way.
// 8-bit texts are UTF-8.

/// The word list, the view that shows it and its history.
struct ListState {
    TMyStringList WordList;
    /// The list view bound to the word list; null: none (the current word is then none).
    /// The view's focused row shows the current word.
    ListViewPort* Showlist = nullptr;
    /// Which entries the view's rows show ("Show flagged words only"); off: row i is entry i.
    RowFilter Shown;
    /// Set while the current word is being set, so that the selection does not move it back.
    bool FocusBusy = false;
    int HyphenationCount = 0;
    /// The undo history, most recent first: removed entries with their occurrences.
    std::vector<DeletedEntry> DeletedWords;
    /// The list was changed (a word removed or brought back) since it was last built,
    /// loaded or saved.
    bool ListModified = false;
};

/// What the user and the environment chose.
struct Settings {
    int InDesignVersion = 0;               ///< 0 for CS2 and at start; 5 CS3, 6 CS4, 7 CS5
    int AnsiCodePage = 1252;
    std::string CollationLocale;           ///< ICU locale name of the collator; empty: default
    char16_t HyphenToken = u'!';
    IncludeOptions Include;
};

/// A running check and the user's wish to stop it.
struct RunControl {
    uint32_t ScanStartTick = 0;
    bool ScanBusy = false;
    bool StopRequested = false;
};

/// The files the list came from and goes to.
struct Paths {
    std::string CurrentFile;
    std::string DefaultFolder;             ///< ends with '/' when set
    /// The list files whose last load failed part-way (for a join: every joined source);
    /// empty after a load or check that succeeded. A save that would replace one of them
    /// keeps the old file beside it first.
    std::vector<std::string> DamagedFiles;
    /// The files of the last check of InDesign files, in check order; empty after any other
    /// check or load. The jump to an occurrence of such a list opens its documents from here.
    std::vector<std::string> LastFileCheck;
};

struct ProgramState : ListState, Settings, RunControl, Paths {
    explicit ProgramState(ListViewPort* view = nullptr) { Showlist = view; }

    ReviewState Review;
};
