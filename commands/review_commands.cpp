/*
 * Applies the break review to the word list. After a list is built, accepted words are moved out
 * of it into `hiddenAccepted` and flags are worked out on what remains; the resulting counts go
 * into `Review.status`, which `ListStatusText` appends. Removals and undos keep `removedWords` in
 * step, and a save merges that list and `hiddenAccepted` into the accepted file. The row filter is
 * derived from the flags, so it has to be rebuilt after they or the list change, and before rows
 * are mapped to entries again.
 */
#include "commands/review_commands.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>
#include <vector>

#include "commands/list_commands.h"
#include "commands/check_commands.h"
#include "commands/ports.h"
#include "commands/program_state.h"
#include "core/accepted_words.h"
#include "core/list_file_output.h"
#include "core/review.h"
#include "core/review_patterns.h"

namespace commands {

namespace {

// An entry without an occurrence list counts as 0.
int occurrenceCount(const DeletedEntry& entry) {
    return entry.occurrences ? entry.occurrences->count() : 0;
}

/// Works out the flags and returns what the status line adds for them.
std::string flagList(ProgramState& state) {
    BreakPatternShelf patterns;
    const review::Result result =
        core::ReviewBreaks(state.WordList, state.Review.settings, state.Review.languages, patterns);
    std::string status = "; " + std::to_string(result.flaggedWords) + " flagged";
    if (!result.withoutDictionary.empty()) {
        status += "; no dictionary for ";
        for (size_t i = 0; i < result.withoutDictionary.size(); ++i) {
            const std::string& name = result.withoutDictionary[i];
            // A dictionary name may be empty, as the initial one in `ReviewState::languages` is;
            // the status then says "the language" instead of leaving a gap.
            status += (i ? ", " : "") + (name.empty() ? std::string("the language") : name);
        }
    }
    return status;
}

} // namespace

void NoteRemovedWord(ReviewState& review, const std::u16string& word) {
    if (review.on)
        review.removedWords.push_back(word);
}

void NoteRestoredWord(ReviewState& review, const std::u16string& word) {
    // The search runs from the back, so with equal words the latest note goes and earlier ones
    // stay. `base()` of a reverse iterator points one past its element, hence the `std::next`: for
    // {a, b, a} and word "a", `found` is at index 2, `found.base()` is the end, and
    // `std::next(found).base()` is index 2.
    const auto found = std::find(review.removedWords.rbegin(), review.removedWords.rend(), word);
    if (found != review.removedWords.rend())
        review.removedWords.erase(std::next(found).base());
}

void ReviewList(ProgramState& state, MessagePort& messages) {
    ReviewState& review = state.Review;
    // Cleared even when the review is off, since `ListStatusText` appends the status without
    // looking at `on` and would show the previous list's counts.
    review.hiddenAccepted.clear();
    review.removedWords.clear();
    review.status.clear();
    if (!review.on)
        return;
    // The name is joined without a separator because `DefaultFolder` ends with '/' when set.
    const std::string path =
        review.acceptedFile.empty() ? state.DefaultFolder + kAcceptedFileName : review.acceptedFile;
    const AcceptedRead accepted = core::ReadAcceptedWords(path);
    if (accepted.status == AcceptedRead::Status::Unreadable) {
        messages.AddLine("The accepted words in " + path + " cannot be read:");
        messages.AddLine(accepted.fault + "; no word is left out");
        messages.ShowInfo();
    } else if (accepted.status == AcceptedRead::Status::Read) {
        std::unordered_set<std::u16string> keys;
        for (const std::u16string& word : accepted.words)
            keys.insert(core::AcceptedKey(word));
        const int left = core::LeaveOutAccepted(state.WordList, keys, review.hiddenAccepted);
        // The left-out entries take their occurrences with them, so the hyphenation total drops by
        // the same number: two entries with 3 and 1 occurrences lower it by 4.
        for (const DeletedEntry& entry : review.hiddenAccepted)
            state.HyphenationCount -= occurrenceCount(entry);
        if (left > 0)
            review.status += "; " + std::to_string(left) + " accepted words left out";
    }
    // Flags come after the accepted words have left, so those are not counted. The text is
    // appended, giving for instance "; 2 accepted words left out; 3 flagged".
    review.status += flagList(state);
}

void ShowAcceptedWords(ProgramState& state, WindowPort& window, MessagePort& messages) {
    ReviewState& review = state.Review;
    if (!review.on || review.hiddenAccepted.empty())
        return;
    // Counted now, because the vector is emptied before the status is put together.
    const int shown = static_cast<int>(review.hiddenAccepted.size());
    for (DeletedEntry& entry : review.hiddenAccepted) {
        for (int k = 0; entry.occurrences && k < entry.occurrences->count(); ++k)
            if (hyphenrec* rec = entry.occurrences->record(k))
                rec->review |= review::kAccepted;
        state.WordList.add(std::move(entry.word), std::move(entry.occurrences));
    }
    review.hiddenAccepted.clear();
    SortAndMerge(state, messages);
    // Set before `ShowWordList`, which prints this status and builds the filter's rows from the
    // flags worked out here.
    review.status = "; " + std::to_string(shown) + " accepted words shown" + flagList(state);
    ShowWordList(state, window);
}

void SaveReviewFiles(ProgramState& state, ListFileSet& files, MessagePort& messages) {
    if (!state.Review.on)
        return;
    TMyStringList& list = state.WordList;
    // Words removed since the list was shown change what varies and what forms a ladder.
    BreakPatternShelf patterns;
    core::ReviewBreaks(list, state.Review.settings, state.Review.languages, patterns);
    const std::string& folder = state.DefaultFolder;
    files.write(folder + kReviewFileName, [&list](Utf16Output& out) { core::writeReviewText(list, out); });

    const std::string acceptedPath = folder + kAcceptedFileName;
    const AcceptedRead held = core::ReadAcceptedWords(acceptedPath);
    // Writing on would merge with no held words and replace the file, losing what it contains. The
    // review text has already been handed to `files` by this point.
    if (held.status == AcceptedRead::Status::Unreadable) {
        messages.AddLine("The accepted words in " + acceptedPath + " cannot be read:");
        messages.AddLine(held.fault + "; the file is left as it is");
        messages.ShowInfo();
        return;
    }
    std::vector<std::u16string> added = state.Review.removedWords;
    for (const DeletedEntry& entry : state.Review.hiddenAccepted)
        added.push_back(entry.word);
    const std::vector<std::u16string> words = core::MergeAcceptedWords(held.words, added);
    // With nothing to accept, no file is created; one that was read is still written, even if the
    // merge is empty.
    if (words.empty() && held.status == AcceptedRead::Status::Missing)
        return;
    files.write(acceptedPath, [&words](Utf16Output& out) { core::writeAcceptedText(words, out); });
}

bool IsFlaggedEntry(const TMyStringList& list, int index) {
    // Bits outside `kAllFlags` do not make an entry flagged.
    return (core::EntryFlags(list, index) & review::kAllFlags) != 0;
}

void FilterFlaggedWords(ListState& list) {
    if (list.Shown.on())
        list.Shown.build(list.WordList.count(), [&list](int i) { return IsFlaggedEntry(list.WordList, i); });
}

namespace {

/// Shows the rows of the filter as it now is, with the row of `entry`, or the next shown
/// one, current.
void showRowsFrom(ProgramState& state, WindowPort& window, int entry) {
    const int rows = state.Shown.rows(state.WordList.count());
    if (ListViewPort* view = state.Showlist) {
        view->beginUpdate();
        view->setRowCount(rows);
        view->endUpdate();
    }
    if (rows == 0) {
        window.setEditText(u"");
        window.UpdateButtons(true);
        return;
    }
    // `entry` is -1 when there was no current word, and then counts as 0. The upper bound covers
    // an entry with no shown row at or after it: with entries 1 and 3 shown and entry 4 asked for,
    // the last row, 1, is taken.
    SetCurrentRow(state, std::min(state.Shown.rowFrom(std::max(entry, 0)), rows - 1));
    ShowCurrentWord(state, window);
}

} // namespace

void ShowFlaggedOnly(ProgramState& state, WindowPort& window, bool on) {
    // Read before the filter changes, because the focused row is translated through `Shown`. With
    // entries 1 and 3 shown, row 1 means entry 3; once the filter is cleared the same row would
    // mean entry 1.
    const int current = CurrentIndex(state);
    if (on && state.Review.on) {
        state.Shown.turnOn();
        FilterFlaggedWords(state);
    } else {
        state.Shown.clear();
    }
    showRowsFrom(state, window, current);
    window.ShowStatus(ListStatusText(state));
}

void RefilterList(ProgramState& state, WindowPort& window, const std::u16string& current) {
    if (!state.Shown.on())
        return;
    FilterFlaggedWords(state);
    const TMyStringList& list = state.WordList;
    // Looked up by its text, as an index from before the change may now belong to another word.
    // The first match counts, and a word that is gone falls back to entry 0.
    int entry = 0;
    while (entry < list.count() && list.word(entry) != current)
        ++entry;
    showRowsFrom(state, window, entry < list.count() ? entry : 0);
}

} // namespace commands
