#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/collation.h"
#include "core/file_bytes.h"

class TMyStringList;
struct hyphenrec;

namespace core {

/// Lowercases, sorts (case ignored) and merges the word list into one entry per distinct word
/// (case observed), each with all its occurrences; drops entries with an empty word. The words
/// are ordered by the word without its break marks, then by the place of the break, so one
/// word broken at several places stands together ("di!vision", "divi!sion"). Sets
/// `hyphenationCount` to the SplitCount it started with; an empty list changes nothing. A list
/// error ends the merge with the list as that step left it, and gives false.
bool SortAndMerge(TMyStringList& list, int& hyphenationCount, const WordCollator& collator);

/// Merges a list while entries are still appended to it, so that SortAndMerge gives exactly the
/// list it would give without: an entry whose word is equal under the collation (case ignored)
/// to an earlier entry's hands its occurrences to the last such entry and is removed. The merge
/// joins the occurrences of equal words in list order, which folding into the last of them
/// keeps. Entries before the `from` of a fold must stay where they are.
class MergeAhead final {
public:
    explicit MergeAhead(const WordCollator& collator) : m_collator(collator) {}
    MergeAhead(const MergeAhead&) = delete;
    MergeAhead& operator=(const MergeAhead&) = delete;

    /// Folds the entries from `from` on into the earlier ones; returns the list's count after.
    int fold(TMyStringList& list, int from);
    /// Gives `rec`, an occurrence of `word` about to be appended, to the entry the next fold
    /// would hand it to, when that entry stands before the entries not yet folded; false
    /// (`rec` kept) when it does not. Only while nothing reads the unfolded entries by place.
    bool absorb(TMyStringList& list, std::u16string_view word, std::unique_ptr<hyphenrec>& rec);

private:
    uint32_t groupOf(std::u16string_view word);
    void placeWord(uint64_t hash, uint32_t word, uint32_t group);

    const WordCollator& m_collator;
    // The group of each word met, as it stands. It is asked once per occurrence for a few
    // thousand words: open addressing, a power of two in size and at most half full.
    struct WordSlot {
        uint64_t hash = 0;
        uint32_t word = UINT32_MAX; ///< into m_words; UINT32_MAX for a free slot
        uint32_t group = 0;
    };
    std::vector<WordSlot> m_wordSlots;
    std::vector<std::u16string> m_words;
    std::unordered_map<std::string, uint32_t> m_groupOfKey;
    std::vector<int> m_lastEntry; ///< per group, the index of its last entry
    std::vector<uint8_t> m_key;
};

/// What the last step of SortAndMerge compares, made for each entry of a list: the sort key of
/// its word without break marks, and where the word is first broken. Made apart from the
/// sort, so that a thread with a collator of its own can make them.
class UnbrokenWordKeys final {
public:
    /// With `beside` (see MakeSortKeys), half the keys are made on a thread of its own.
    UnbrokenWordKeys(const TMyStringList& list, const WordCollator& collator, const WordCollator* beside = nullptr);
    /// The same for `count` words that are not in a list.
    UnbrokenWordKeys(size_t count, const std::function<std::u16string_view(size_t)>& wordAt,
                     const WordCollator& collator, const WordCollator* beside = nullptr);
    /// Whether entry a goes before entry b: by the word without its marks, then by its break.
    bool less(size_t a, size_t b) const {
        const int byWord = m_keys.key(a).compare(m_keys.key(b));
        return byWord != 0 ? byWord < 0 : m_breakAt[a] < m_breakAt[b];
    }
    /// Sorts `items` as std::stable_sort by less(entryOf(a), entryOf(b)) would; a long row's
    /// halves are sorted side by side on two threads.
    void sortStable(std::vector<int>& items, const std::function<size_t(int)>& entryOf) const;

private:
    core::SortKeys m_keys;
    std::vector<size_t> m_breakAt;
};

/// The last step of SortAndMerge on a merged list in collation order, as the order to give to
/// reorder(): the same word broken at several places is brought together, ordered by where it
/// is broken (a stable sort by UnbrokenWordKeys).
std::vector<int> UnbrokenWordOrder(const TMyStringList& list, const WordCollator& collator);

/// The entries SplitOccurrences would give: one per occurrence, one for an entry without any.
int SplitCount(const TMyStringList& list);

/// Splits every entry of k occurrences into k neighbouring entries of one occurrence each, in
/// the order of its occurrence list. Entries without occurrences stay as they are.
void SplitOccurrences(TMyStringList& list);

/// Page order of two entries by their first occurrence: page names filled up with "0" on the
/// left to six characters and compared byte by byte, then the line on the page.
/// Returns -1, 0 or 1. An entry without occurrences counts as page "" line -1.
int ComparePageLine(const TMyStringList& list, int a, int b);
/// Sorts the list by ComparePageLine.
void SortByPageLine(TMyStringList& list);

/// One occurrence of a list: the entry, its place in the entry's occurrences, and the record,
/// which stays where it is while the occurrences are reordered.
struct OccurrenceRef {
    int32_t entry;
    int32_t record;
    const hyphenrec* rec;
};
/// A million of them: the storage of the arrays that read the list before is taken again.
using OccurrenceRefs = std::vector<OccurrenceRef, LargeAllocator<OccurrenceRef>>;

/// Every occurrence of the list in the order SplitOccurrences followed by SortByPageLine
/// would give their one-occurrence entries (entries without occurrences left out), found
/// without changing the list. Every slot must hold a record. `spare`, when given, receives
/// the sort's other array of the same size (or nothing), to be handed on to GroupByEntry.
OccurrenceRefs OccurrencesByPageLine(const TMyStringList& list, OccurrenceRefs* spare = nullptr);

/// The occurrences of an order grouped by entry, in entry order, each entry's run in the order
/// they take in it: entry i's run is refs[start[i]] .. refs[start[i + 1] - 1].
struct EntryRuns {
    std::vector<size_t> start; ///< entries + 1 offsets, the last the number of occurrences
    OccurrenceRefs refs;
};
/// `room` is an array to fill in place of a new one (its contents are overwritten).
EntryRuns GroupByEntry(size_t entries, const OccurrenceRefs& order, OccurrenceRefs room = {});

/// Puts the occurrences of each entry in the order of its run (GroupByEntry of
/// OccurrencesByPageLine of the same list), as a merge of the split list in page order does.
void ApplyOccurrenceOrder(TMyStringList& list, const EntryRuns& runs);

/// Rewrites a list of numbered words ("12 hyp-hen") into one entry per word followed by its
/// numbers ("hyp!hen 7, 12"), sorted by the collation. A first entry without a leading number
/// leaves the list as it was and gives false.
bool RewriteNumberedList(TMyStringList& list, const WordCollator& collator);

} // namespace core
