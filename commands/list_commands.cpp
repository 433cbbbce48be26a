#include "commands/list_commands.h"

#include <algorithm>

#include "commands/ports.h"
#include "commands/program_state.h"
#include "commands/review_commands.h"
#include "core/occurrence_text.h"
#include "core/ordering.h"
#include "util/utf.h"

namespace commands {

namespace {

int shownRows(const ListState& list) {
    return list.Shown.rows(list.WordList.count());
}

/// What the status line adds while the view shows part of the list.
std::string shownSuffix(const ListState& list) {
    return list.Shown.on() ? "; " + std::to_string(shownRows(list)) + " shown" : std::string();
}

/// After the list gained or lost entries: the row nearest `entry` that is shown becomes
/// current; none shown empties the edit field.
void showNear(ProgramState& state, WindowPort& window, int entry) {
    const int rows = shownRows(state);
    if (rows == 0) {
        window.setEditText(u"");
        window.UpdateButtons(true);
        return;
    }
    SetCurrentRow(state, std::min(state.Shown.rowFrom(entry), rows - 1));
    ShowCurrentWord(state, window);
}

} // namespace

int CurrentRow(ListState& list) {
    ListViewPort* view = list.Showlist;
    if (!view)
        return -1;
    if (!list.FocusBusy && view->selectedCount() == 1) {
        const int selected = view->firstSelectedRow();
        if (selected != view->focusedRow())
            view->setFocusedRow(selected);
    }
    return view->focusedRow();
}

void SetCurrentRow(ListState& list, int row) {
    ListViewPort* view = list.Showlist;
    if (row < 0 || row >= shownRows(list) || !view)
        return;
    list.FocusBusy = true;
    view->beginUpdate();
    // Rows are virtual, so the walk from the focused (or first) row to row i reduces to
    // whether the view has that many rows.
    if (view->rowCount() > row) {
        view->setFocusedRow(row);
        view->selectOnly(row);
        view->scrollIntoView(row);
    }
    view->endUpdate();
    list.FocusBusy = false;
}

int CurrentIndex(ListState& list) {
    const int row = CurrentRow(list);
    return row < 0 ? -1 : list.Shown.entryOf(row);
}

void SetCurrentIndex(ListState& list, int index) {
    if (index < 0 || index >= list.WordList.count())
        return;
    const int row = list.Shown.rowOf(index);
    if (row >= 0)
        SetCurrentRow(list, row);
}

namespace {

void appendWord(std::u16string& text, const std::u16string& word, char16_t token) {
    const size_t from = text.size();
    text += word;
    if (token != u'!')
        std::replace(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), u'!', token);
}

// A plain word goes straight onto the text; any other is converted as a whole.
void appendWord(std::string& text, const std::u16string& word, char16_t token) {
    if (token < 0x80 && std::all_of(word.begin(), word.end(), [](char16_t unit) { return unit < 0x80; })) {
        for (const char16_t unit : word)
            text += static_cast<char>(unit == u'!' ? token : unit);
        return;
    }
    if (token == u'!') {
        text += utf16ToUtf8(word);
        return;
    }
    std::u16string shown;
    appendWord(shown, word, token);
    text += utf16ToUtf8(shown);
}

// The one maker of a row's text, in either encoding, so that the window and the printed
// rows cannot differ. `recordAt(i)` is the entry's occurrence i of `count`.
template <typename Text, typename RecordAt>
void appendRowText(Text& text, const ProgramState& state, int row, int count, RecordAt recordAt) {
    appendWord(text, state.WordList.word(row), state.HyphenToken);
    for (int i = 0; i < count; ++i) {
        // "; " between occurrences, " " before each. An emptied slot only exists in the
        // middle of a reordering; show it as nothing.
        static constexpr char kBetweenAndBefore[] = ";  ";
        const hyphenrec* rec = recordAt(i);
        text.append(kBetweenAndBefore + (i > 0 ? 0 : 2), kBetweenAndBefore + (rec ? 3 : 2));
        if (rec)
            core::AppendOccurrenceText(text, *rec, state.Include.pagenumbers);
    }
}

template <typename Text>
void appendRowText(Text& text, const ProgramState& state, int row) {
    const TMyStringList& list = state.WordList;
    if (row < 0 || row >= list.count())
        return;
    const Treclist* occurrences = list.occurrences(row);
    appendRowText(text, state, row, occurrences ? occurrences->count() : 0,
                  [occurrences](int i) { return occurrences->record(i); });
}

} // namespace

std::u16string VSGetText(const ProgramState& state, int row) {
    std::u16string text;
    appendRowText(text, state, row);
    return text;
}

void AppendRowText(std::string& out, const ProgramState& state, int row, const core::EntryRuns* order) {
    if (!order) {
        appendRowText(out, state, row);
        return;
    }
    if (row < 0 || row >= state.WordList.count())
        return;
    const auto entry = static_cast<size_t>(row);
    const core::OccurrenceRef* run = order->refs.data() + order->start[entry];
    appendRowText(out, state, row, static_cast<int>(order->start[entry + 1] - order->start[entry]),
                  [run](int i) { return run[i].rec; });
}

std::string ListStatusText(const ProgramState& state) {
    if (state.WordList.count() == 0)
        return "No hyphenated words" + state.Review.status;
    return std::to_string(state.WordList.count()) + " words in list; " + std::to_string(state.HyphenationCount) +
           " hyphenations" + state.Review.status + shownSuffix(state);
}

void ShowWordList(ProgramState& state, WindowPort& window) {
    FilterFlaggedWords(state);
    if (state.WordList.count() == 0) {
        if (state.Showlist)
            state.Showlist->setRowCount(0);
        window.setEditText(u"");
        window.ShowStatus(ListStatusText(state));
        window.UpdateButtons(true);
        return;
    }
    window.ShowStatus(ListStatusText(state));
    if (state.Showlist)
        state.Showlist->setRowCount(shownRows(state));
    showNear(state, window, 0);
}

void ShowCurrentWord(ProgramState& state, WindowPort& window) {
    TMyStringList& list = state.WordList;
    if (list.count() == 0)
        return;
    const int current = CurrentIndex(state);
    if (current < 0 || current >= list.count())
        return;
    const std::u16string& word = list.word(current);
    std::u16string shown = word.substr(0, word.find(u' '));
    std::replace(shown.begin(), shown.end(), u'!', u'-');
    window.setEditText(shown);
    window.UpdateButtons(true);
}

void NextItemClick(ProgramState& state, WindowPort& window) {
    if (shownRows(state) == 0)
        return;
    const int current = CurrentRow(state);
    SetCurrentRow(state, current == -1 ? 0 : current + 1);
    ShowCurrentWord(state, window);
}

void PrevItemClick(ProgramState& state, WindowPort& window) {
    if (shownRows(state) == 0)
        return;
    const int current = CurrentRow(state);
    SetCurrentRow(state, current == -1 ? 0 : current - 1);
    ShowCurrentWord(state, window);
}

void DeleteClick(ProgramState& state, WindowPort& window) {
    RemoveEntry(state, window, CurrentIndex(state));
}

void RemoveEntry(ProgramState& state, WindowPort& window, int k) {
    TMyStringList& list = state.WordList;
    if (k < 0 || k >= list.count())
        return;
    const int row = state.Shown.rowOf(k);
    NoteRemovedWord(state.Review, list.word(k));
    state.DeletedWords.insert(state.DeletedWords.begin(), DeletedEntry{list.word(k), list.takeOccurrences(k)});
    state.ListModified = true;
    if (static_cast<int>(state.DeletedWords.size()) > kDeletedWordsMax)
        state.DeletedWords.pop_back();

    ListViewPort* view = state.Showlist;
    if (view)
        view->beginUpdate();
    // The entry goes before its row, so a view that reads rows while removing one sees the
    // list as it will be.
    list.remove(k);
    state.Shown.removeEntry(k);
    if (view && row >= 0)
        view->removeRow(row);
    if (list.count() > 0) {
        // A hidden entry leaves the current word as it is.
        if (row >= 0)
            showNear(state, window, state.Shown.entryOf(std::min(row, shownRows(state) - 1)));
        window.ShowStatus(std::to_string(list.count()) + " words in list" + shownSuffix(state));
    } else {
        window.ShowStatus("List is empty");
    }
    if (view)
        view->endUpdate();
    window.UpdateButtons(true);
}

void MNUndeleteClick(ProgramState& state, WindowPort& window) {
    if (state.DeletedWords.empty())
        return;
    TMyStringList& list = state.WordList;
    DeletedEntry entry = std::move(state.DeletedWords.front());
    state.DeletedWords.erase(state.DeletedWords.begin());
    NoteRestoredWord(state.Review, entry.word);
    state.ListModified = true;
    const std::u16string& word = entry.word;

    const int count = list.count();
    int i = std::max(CurrentIndex(state), 0);
    bool append = false;
    if (count > 0) {
        i = std::min(i, count - 1);
        if (word < list.word(i)) {
            while (i > 0 && word < list.word(i - 1))
                --i;
        } else {
            while (i < count - 1 && word > list.word(i))
                ++i;
            append = i == count - 1 && word > list.word(i);
        }
    }

    ListViewPort* view = state.Showlist;
    if (view)
        view->beginUpdate();
    if (append) {
        i = list.add(std::move(entry.word), std::move(entry.occurrences));
    } else {
        list.insert(i, std::move(entry.word), std::move(entry.occurrences));
    }
    // A word the filter hides comes back hidden; the shown word after it becomes current.
    state.Shown.insertEntry(i, state.Shown.on() && IsFlaggedEntry(list, i));
    if (view)
        view->setRowCount(shownRows(state));
    showNear(state, window, i);
    if (view)
        view->endUpdate();
    window.ShowStatus(std::to_string(list.count()) + " words in lijst" + shownSuffix(state));
}

PopupEntries afbrpopPopup(const ProgramState& state) {
    PopupEntries entries;
    entries.Delete1 = shownRows(state) > 0;
    entries.MNUndelete = !state.DeletedWords.empty();
    return entries;
}

ToolbarStates toolbarStates(ProgramState& state, bool enabled, bool checkRunning) {
    ToolbarStates states;
    if (!enabled)
        return states;
    if (checkRunning || state.ScanBusy) {
        // The check rebuilds the list: only the options and the stop stay.
        states.OptiesBtn = states.EindeBtn = true;
        return states;
    }
    // Walking and removing go by the rows shown; the save takes the whole list.
    const int n = shownRows(state);
    const int k = CurrentRow(state);
    states.DelAfbrBtn = n > 0 && k != -1;
    states.NextItem = n > 0 && k < n - 1;
    states.PrevItem = n > 0 && k > 0;
    states.EindeSaveBtn = state.WordList.count() > 0;
    states.OptiesBtn = states.AfbrSpeed = states.EindeBtn = true;
    return states;
}

bool excla1Click(char16_t& hyphenToken, int tag) {
    static constexpr char16_t kTokens[] = {u'!', u'_', u'~', u'-'};
    if (tag < 0 || tag > 3)
        return false;
    hyphenToken = kTokens[tag];
    return true;
}

} // namespace commands
