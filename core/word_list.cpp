#include "core/word_list.h"

#include <algorithm>
#include <numeric>

#include "core/list_error.h"
#include "core/ports.h"

void TMyStringList::checkIndex(int index) const {
    if (index < 0 || index >= count())
        throw ListError(index);
}

void TMyStringList::checkInsertIndex(int index) const {
    if (index < 0 || index > count())
        throw ListError(index);
}

const std::u16string& TMyStringList::word(int index) const {
    checkIndex(index);
    return m_entries[index].word;
}

void TMyStringList::putWord(int index, std::u16string word) {
    checkIndex(index);
    m_entries[index].word = std::move(word);
}

Treclist* TMyStringList::occurrences(int index) const {
    checkIndex(index);
    return m_entries[index].occurrences.get();
}

int TMyStringList::add(std::u16string word, std::unique_ptr<Treclist> occurrences) {
    m_entries.push_back({std::move(word), std::move(occurrences)});
    return count() - 1;
}

void TMyStringList::insert(int index, std::u16string word, std::unique_ptr<Treclist> occurrences) {
    checkInsertIndex(index);
    m_entries.insert(m_entries.begin() + index, Entry{std::move(word), std::move(occurrences)});
}

void TMyStringList::remove(int index) {
    checkIndex(index);
    m_entries.erase(m_entries.begin() + index);
}

void TMyStringList::clear() {
    m_entries.clear();
}

void TMyStringList::sortBy(const std::function<int(int, int)>& compare) {
    if (count() < 2)
        return;
    std::vector<int> order(m_entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return compare(a, b) < 0; });
    reorder(order);
}

void TMyStringList::reorder(const std::vector<int>& order) {
    if (order.size() != m_entries.size())
        throw ListError(static_cast<long long>(order.size()));
    std::vector<Entry> sorted;
    sorted.reserve(m_entries.size());
    for (int from : order)
        sorted.push_back(std::move(m_entries.at(from)));
    m_entries = std::move(sorted);
}

int TMyStringList::CurrentIndex() {
    if (!Showlist)
        return -1;
    if (!FocusBusy && Showlist->selectedCount() == 1) {
        const int selected = Showlist->firstSelectedRow();
        if (selected != Showlist->focusedRow())
            Showlist->setFocusedRow(selected);
    }
    return Showlist->focusedRow();
}

void TMyStringList::SetCurrentIndex(int index) {
    if (index < 0 || index >= count() || !Showlist)
        return;
    FocusBusy = true;
    Showlist->beginUpdate();
    // Rows are virtual, so the walk from the focused (or first) row to row i reduces to
    // whether the view has that many rows.
    if (Showlist->rowCount() > index) {
        Showlist->setFocusedRow(index);
        Showlist->selectOnly(index);
        Showlist->scrollIntoView(index);
    }
    Showlist->endUpdate();
    FocusBusy = false;
}
