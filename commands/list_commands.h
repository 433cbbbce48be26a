#pragma once

#include <string>

namespace core {
struct EntryRuns;
}
class WindowPort;
struct ListState;
struct ProgramState;

// What the word list shows and how the user walks, removes and restores words, over the
// list's view (`Showlist`) and the window's ports. The window and the headless check both go
// through these, so their behaviour is one.

namespace commands {

/// The view's focused row, -1 when none. A single selected row that is not the focused one
/// takes the focus first, except while the focus is being set.
int CurrentRow(ListState& list);
/// Makes the shown row the current word; out of range or no view: nothing happens.
void SetCurrentRow(ListState& list, int row);
/// Index of the current word (the entry the focused row shows), -1 when none.
int CurrentIndex(ListState& list);
/// Makes the entry at index the current word; out of range, hidden by the filter (`Shown`)
/// or no view: nothing happens.
void SetCurrentIndex(ListState& list, int index);

/// Most words the undo history keeps.
inline constexpr int kDeletedWordsMax = 25;

/// The text of the row that shows entry `row`: the word (with `HyphenToken` at the break marker "!") and, for each
/// occurrence, its location: " page:pageline[f footnoteonpage:line]" when `pagenumbers` is
/// on, else " story:[f footnote:]line", joined by "; ". A row past the end of the list
/// (a view not yet told of a shorter list) gives an empty text.
std::u16string VSGetText(const ProgramState& state, int row);
/// VSGetText's text in UTF-8, appended to `out`. With `order`, the entry's occurrences as the
/// order gives them (its run), not as the list holds them.
void AppendRowText(std::string& out, const ProgramState& state, int row, const core::EntryRuns* order = nullptr);

/// The status line of a list shown: "N words in list; M hyphenations" with what the review
/// adds and, while the filter hides words, "; K shown"; "No hyphenated words" when empty.
std::string ListStatusText(const ProgramState& state);
/// Shows a freshly built list: the status counts, the rows (those the filter passes, built
/// anew), the first shown word current. An empty list clears the edit field and shows
/// "No hyphenated words".
void ShowWordList(ProgramState& state, WindowPort& window);
/// Puts the current word (up to its first space, break shown as "-") into the edit field
/// and updates the buttons. No current word: nothing.
void ShowCurrentWord(ProgramState& state, WindowPort& window);

void NextItemClick(ProgramState& state, WindowPort& window);
void PrevItemClick(ProgramState& state, WindowPort& window);
/// Removes the current word, keeping the entry with its occurrences in the undo history.
void DeleteClick(ProgramState& state, WindowPort& window);
/// As DeleteClick, for the entry at index k; one the filter hides leaves the current word.
void RemoveEntry(ProgramState& state, WindowPort& window, int k);
/// Brings back the most recently removed entry, with its occurrences, at its word's place
/// in code-unit order. It is shown and current unless the filter hides it; then the next
/// shown word is current.
void MNUndeleteClick(ProgramState& state, WindowPort& window);

/// Which entries of the list's pop-up menu are visible.
struct PopupEntries {
    bool Delete1 = false;    ///< "Remove"
    bool MNUndelete = false; ///< "Undo"
};
PopupEntries afbrpopPopup(const ProgramState& state);

/// The toolbar's enabled states.
struct ToolbarStates {
    bool OptiesBtn = false;
    bool DelAfbrBtn = false;
    bool NextItem = false;
    bool PrevItem = false;
    bool AfbrSpeed = false;
    bool EindeSaveBtn = false;
    bool EindeBtn = false;
};
/// The states `UpdateButtons` sets: all off when not enabled; while a check runs (`ScanBusy`
/// or `checkRunning`) only `OptiesBtn` and `EindeBtn`; else by the list and its current word.
ToolbarStates toolbarStates(ProgramState& state, bool enabled, bool checkRunning = false);

/// Sets the display hyphen (`HyphenToken`) for the tag of a "Display hyphen (list)" entry:
/// 0 "!", 1 "_", 2 "~", 3 "-". Another tag leaves it as it is. Returns whether the tag was known.
bool excla1Click(char16_t& hyphenToken, int tag);

} // namespace commands
