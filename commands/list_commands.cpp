#include "commands/list_commands.h"

#include <algorithm>

#include "commands/ports.h"
#include "commands/program_state.h"
#include "commands/review_commands.h"
#include "core/occurrence_text.h"
#include "util/utf.h"

namespace commands {

int CurrentIndex(ListState& list) {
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

void SetCurrentIndex(ListState& list, int index) {
    ListViewPort* view = list.Showlist;
    if (index < 0 || index >= list.WordList.count() || !view)
        return;
    list.FocusBusy = true;
    view->beginUpdate();
    // Rows are virtual, so the walk from the focused (or first) row to row i reduces to
    // whether the view has that many rows.
    if (view->rowCount() > index) {
        view->setFocusedRow(index);
        view->selectOnly(index);
        view->scrollIntoView(index);
    }
    view->endUpdate();
    list.FocusBusy = false;
}

std::u16string VSGetText(const ProgramState& state, int row) {
    const TMyStringList& list = state.WordList;
    if (row < 0 || row >= list.count())
        return {};
    std::u16string text = list.word(row);
    if (state.HyphenToken != u'!')
        std::replace(text.begin(), text.end(), u'!', state.HyphenToken);
    if (const Treclist* occurrences = list.occurrences(row)) {
        for (int i = 0; i < occurrences->count(); ++i) {
            if (i > 0)
                text += u"; ";
            // An emptied slot only exists in the middle of a reordering; show it as nothing.
            if (const hyphenrec* rec = occurrences->record(i)) {
                text += u' ';
                core::AppendOccurrenceText(text, *rec, state.Include.pagenumbers);
            }
        }
    }
    return text;
}

void ShowWordList(ProgramState& state, WindowPort& window) {
    TMyStringList& list = state.WordList;
    if (list.count() == 0) {
        if (state.Showlist)
            state.Showlist->setRowCount(0);
        window.setEditText(u"");
        window.ShowStatus("No hyphenated words" + state.Review.status);
        window.UpdateButtons(true);
        return;
    }
    window.ShowStatus(std::to_string(list.count()) + " words in list; " +
                      std::to_string(state.HyphenationCount) + " hyphenations" + state.Review.status);
    if (state.Showlist)
        state.Showlist->setRowCount(list.count());
    SetCurrentIndex(state, 0);
    ShowCurrentWord(state, window);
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
    TMyStringList& list = state.WordList;
    if (list.count() == 0)
        return;
    const int current = CurrentIndex(state);
    SetCurrentIndex(state, current == -1 ? 0 : current + 1);
    ShowCurrentWord(state, window);
}

void PrevItemClick(ProgramState& state, WindowPort& window) {
    TMyStringList& list = state.WordList;
    if (list.count() == 0)
        return;
    const int current = CurrentIndex(state);
    SetCurrentIndex(state, current == -1 ? 0 : current - 1);
    ShowCurrentWord(state, window);
}

void DeleteClick(ProgramState& state, WindowPort& window) {
    TMyStringList& list = state.WordList;
    const int k = CurrentIndex(state);
    if (k < 0 || k >= list.count())
        return;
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
    if (view)
        view->removeRow(k);
    if (list.count() > 0) {
        SetCurrentIndex(state, k < list.count() ? k : list.count() - 1);
        ShowCurrentWord(state, window);
        window.ShowStatus(std::to_string(list.count()) + " words in list");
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
    if (view)
        view->setRowCount(list.count());
    SetCurrentIndex(state, i);
    if (view)
        view->endUpdate();
    ShowCurrentWord(state, window);
    window.ShowStatus(std::to_string(list.count()) + " words in lijst");
}

PopupEntries afbrpopPopup(const ProgramState& state) {
    PopupEntries entries;
    entries.Delete1 = state.WordList.count() > 0;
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
    TMyStringList& list = state.WordList;
    const int n = list.count();
    const int k = CurrentIndex(state);
    states.DelAfbrBtn = n > 0 && k != -1;
    states.NextItem = n > 0 && k < n - 1;
    states.PrevItem = n > 0 && k > 0;
    states.EindeSaveBtn = n > 0;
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
