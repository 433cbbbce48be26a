#pragma once

#include <cstddef>
#include <functional>
#include <vector>

/// Which entries of the word list the list view shows, in list order: row r shows entry
/// entryOf(r). Off, every entry is shown in its own row. On, the rows are a map from rows to
/// entries, kept through removals and insertions without a walk of the list: like the list,
/// the map is a gap buffer, and the entries after its gap are kept as their distance from the
/// list's end, which a removal or an insertion before them leaves as it is.
class RowFilter {
public:
    bool on() const { return m_on; }
    /// Turns the filter on (again) for a list of `entries` entries: the rows are the entries
    /// `shown` passes. Walks the list once.
    void build(int entries, const std::function<bool(int)>& shown);
    /// On, with no rows until the next build.
    void turnOn() { build(0, [](int) { return false; }); }
    /// Off: every entry shown.
    void clear();
    /// The length of the list the rows are for.
    int entries() const { return m_entries; }

    /// How many rows show a list of `entries` entries.
    int rows(int entries) const;
    /// The entry row `row` shows; -1 for a row past the end.
    int entryOf(int row) const;
    /// The row that shows `entry`; -1 when the filter hides it.
    int rowOf(int entry) const;
    /// The first row whose entry is `entry` or later; rows() when none is.
    int rowFrom(int entry) const;

    /// The list lost `entry` (later entries move up by one); its row, if any, goes too.
    void removeEntry(int entry);
    /// The list gained an entry at `entry`; it gets a row when `shown`.
    void insertEntry(int entry, bool shown);

private:
    size_t slotOf(int row) const {
        const auto r = static_cast<size_t>(row);
        return r < m_gapStart ? r : r + m_gapLength;
    }
    int shownRows() const { return static_cast<int>(m_slots.size() - m_gapLength); }
    void moveGapTo(size_t row);

    bool m_on = false;
    int m_entries = 0;
    /// Before the gap: entry indexes; after it: the list's count minus the entry index.
    std::vector<int> m_slots;
    size_t m_gapStart = 0;
    size_t m_gapLength = 0;
};
