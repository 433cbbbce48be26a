#pragma once

#include "core/treclist.h"
#include "core/word_list.h"

// Passes over a list in list order. After the merge an entry's records lie anywhere in memory:
// each entry is asked for in three steps ahead of its turn, its list of records, then the slots
// of that list and its word, then the records, each step a few entries
// after the one before, so that the pass rarely waits for memory.

namespace core {

inline constexpr int kPrefetchStep = 4;

inline void prefetchOccurrences(const TMyStringList& list, int index) {
    if (index < list.count())
        if (const Treclist* occurrences = list.occurrences(index))
            __builtin_prefetch(occurrences);
}

inline void prefetchSlots(const TMyStringList& list, int index) {
    if (index >= list.count())
        return;
    __builtin_prefetch(list.word(index).data());
    if (const Treclist* occurrences = list.occurrences(index))
        if (occurrences->count() > 0)
            __builtin_prefetch(occurrences->slotAddress(0));
}

inline void prefetchRecords(const TMyStringList& list, int index) {
    if (index >= list.count())
        return;
    if (const Treclist* occurrences = list.occurrences(index))
        for (int k = 0; k < occurrences->count(); ++k)
            __builtin_prefetch(occurrences->record(k));
}

/// Before a pass over the list: the three steps of its first entries.
inline void prefetchFirst(const TMyStringList& list) {
    for (int i = 0; i < 3 * kPrefetchStep; ++i)
        prefetchOccurrences(list, i);
    for (int i = 0; i < 2 * kPrefetchStep; ++i)
        prefetchSlots(list, i);
    for (int i = 0; i < kPrefetchStep; ++i)
        prefetchRecords(list, i);
}

/// In the pass, at entry `index`: each step for the entry it is ahead by.
inline void prefetchAhead(const TMyStringList& list, int index) {
    prefetchOccurrences(list, index + 3 * kPrefetchStep);
    prefetchSlots(list, index + 2 * kPrefetchStep);
    prefetchRecords(list, index + kPrefetchStep);
}

} // namespace core
