#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/treclist.h"

class WordCollator;

/// The list of hyphenated words: each entry a UTF-16 word (break marker "!" or "-") and its
/// occurrences, which the entry owns. Positional: never kept sorted while entries are added.
/// Indexes count from 0; an index outside the list throws ListError unless said otherwise.
class TMyStringList final {
public:
    TMyStringList() = default;
    ~TMyStringList();
    TMyStringList(const TMyStringList&) = delete;
    TMyStringList& operator=(const TMyStringList&) = delete;

    int count() const { return static_cast<int>(m_entries.size() - m_gapLength); }
    const std::u16string& word(int index) const;
    void putWord(int index, std::u16string word);
    /// The entry's occurrences, nullptr for an entry without any.
    Treclist* occurrences(int index) const;

    /// Appends an entry; returns its index.
    int add(std::u16string word, std::unique_ptr<Treclist> occurrences = nullptr);
    /// Inserts before the entry at index (0..count).
    void insert(int index, std::u16string word, std::unique_ptr<Treclist> occurrences = nullptr);
    /// Releases the entry's occurrences with their records, then removes the entry.
    void remove(int index);
    /// Hands the entry's occurrences over to the caller; the entry keeps none.
    std::unique_ptr<Treclist> takeOccurrences(int index);
    void clear();
    /// How often the list was cleared: a change tells that it was built anew.
    unsigned clearCount() const { return m_clearCount; }
    /// Room for this many entries in all, so that a load of known size grows the list once.
    void reserve(int entries);

    /// Orders the entries by the collation, ignoring case. Fewer than two entries: nothing.
    void sort(const WordCollator& collator);
    /// Orders the entries by a comparison of two (pre-sort) indexes: negative, 0 or positive.
    void sortBy(const std::function<int(int, int)>& compare);
    /// Puts the entry that stood at order[i] at position i; order is a permutation.
    void reorder(const std::vector<int>& order);

    /// The collation a merge last left the list in, while nothing changed its words or their
    /// order since (removing entries keeps it); nullptr otherwise.
    const WordCollator* mergedBy() const { return m_mergedBy; }
    void markMerged(const WordCollator* collation) { m_mergedBy = collation; }

private:
    struct Entry {
        std::u16string word;
        std::unique_ptr<Treclist> occurrences;
    };
    void checkIndex(int index) const;
    void checkInsertIndex(int index) const;
    size_t slotOf(int index) const {
        const auto i = static_cast<size_t>(index);
        return i < m_gapStart ? i : i + m_gapLength;
    }
    Entry& at(int index) { return m_entries[slotOf(index)]; }
    const Entry& at(int index) const { return m_entries[slotOf(index)]; }
    void moveGapTo(size_t position);
    void growGap(size_t minimumLength);
    void closeGap();
    void releaseInAddressOrder();

    // A gap buffer: removing the current word and bringing it back (the user's rhythm while
    // pruning) moves only the entries between the gap and the edit, not half the list.
    // The gap holds default (empty) entries.
    std::vector<Entry> m_entries;
    size_t m_gapStart = 0;
    size_t m_gapLength = 0;
    unsigned m_clearCount = 0;
    const WordCollator* m_mergedBy = nullptr;
};

/// A removed entry in the undo history: the word with the occurrences it had.
struct DeletedEntry {
    std::u16string word;
    std::unique_ptr<Treclist> occurrences;
};
