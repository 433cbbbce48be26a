/*
 * Maps rows to entries through a gap buffer whose entries ascend from row to row. Lookups go
 * through entryOf, which turns slots behind the gap back into entry indexes, and rowFrom bisects
 * on it. An edit finds its row, moves the gap there and only then changes m_entries, because the
 * slots behind the gap are measured against that count.
 */
#include "commands/row_filter.h"

#include <algorithm>

void RowFilter::build(int entries, const std::function<bool(int)>& shown) {
    m_on = true;
    m_entries = entries;
    m_slots.clear();
    for (int i = 0; i < entries; ++i)
        if (shown(i))
            m_slots.push_back(i);
    m_gapStart = m_slots.size();
    m_gapLength = 0;
}

void RowFilter::clear() {
    m_on = false;
    m_entries = 0;
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_gapStart = m_gapLength = 0;
}

int RowFilter::rows(int entries) const {
    return m_on ? shownRows() : entries;
}

int RowFilter::entryOf(int row) const {
    if (!m_on)
        return row;
    if (row < 0 || row >= shownRows())
        return -1;
    const size_t slot = slotOf(row);
    // With 10 entries, rows for 2, 5 and 8 and the gap after the first, the slots behind hold 5
    // and 2, so row 1 gives 10 - 5 = 5.
    return slot < m_gapStart ? m_slots[slot] : m_entries - m_slots[slot];
}

int RowFilter::rowFrom(int entry) const {
    // Rows are entries here; a negative entry starts at row 0.
    if (!m_on)
        return std::max(entry, 0);
    int low = 0;
    int high = shownRows();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (entryOf(middle) < entry)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

int RowFilter::rowOf(int entry) const {
    if (!m_on)
        return entry;
    const int row = rowFrom(entry);
    return row < shownRows() && entryOf(row) == entry ? row : -1;
}

void RowFilter::moveGapTo(size_t row) {
    // Copies from the top down, and the other branch from the bottom up, since source and target
    // overlap when the gap is shorter than the move.
    if (row < m_gapStart) {
        // Rows row..gapStart go behind the gap, measured from the end.
        for (size_t i = m_gapStart; i-- > row;)
            m_slots[i + m_gapLength] = m_entries - m_slots[i];
    } else {
        for (size_t i = m_gapStart; i < row; ++i)
            m_slots[i] = m_entries - m_slots[i + m_gapLength];
    }
    m_gapStart = row;
}

void RowFilter::removeEntry(int entry) {
    if (!m_on)
        return;
    const int row = rowFrom(entry);
    moveGapTo(static_cast<size_t>(row));
    // Widening the gap drops the row without moving a slot.
    if (row < shownRows() && m_entries - m_slots[m_gapStart + m_gapLength] == entry)
        ++m_gapLength;
    --m_entries;
}

void RowFilter::insertEntry(int entry, bool shown) {
    if (!m_on)
        return;
    const int row = rowFrom(entry);
    moveGapTo(static_cast<size_t>(row));
    ++m_entries;
    if (!shown)
        return;
    if (m_gapLength == 0) {
        const size_t grow = std::max<size_t>(m_slots.size() / 8, 16);
        // The new slots go in at the gap, so they become the gap and the rows behind keep their
        // order.
        m_slots.insert(m_slots.begin() + static_cast<std::ptrdiff_t>(m_gapStart), grow, 0);
        m_gapLength = grow;
    }
    m_slots[m_gapStart++] = entry;
    --m_gapLength;
}
