#include "core/ordering.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <functional>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/collation.h"
#include "core/decimal.h"
#include "core/list_error.h"
#include "core/list_prefetch.h"
#include "core/word_hash.h"
#include "util/side_by_side.h"
#include "util/utf.h"
#include "core/word_list.h"

namespace core {

namespace {

// Removing entries one by one from the middle is quadratic on a list of a million; the
// marked entries are moved to the end first and removed from there.
void removeMarked(TMyStringList& list, const std::vector<char>& drop) {
    const int n = list.count();
    std::vector<int> order;
    order.reserve(n);
    int dropped = 0;
    for (int i = 0; i < n; ++i)
        if (!drop[i])
            order.push_back(i);
    for (int i = 0; i < n; ++i)
        if (drop[i]) {
            order.push_back(i);
            ++dropped;
        }
    if (dropped == 0)
        return;
    list.reorder(order);
    for (int i = n - 1; i >= n - dropped; --i)
        list.remove(i);
}

bool hasUppercase(std::u16string_view word) {
    for (const char16_t unit : word)
        if (LowercaseUnit(unit) != unit)
            return true;
    return false;
}

// A slot holding no record, or an occurrence list holding none, cannot be moved: the list is
// broken, and the merge reports it instead of carrying the damage along.
bool isMovable(const Treclist& occurrences) {
    if (occurrences.count() == 0)
        return false;
    for (int k = 0; k < occurrences.count(); ++k)
        if (!occurrences.record(k))
            return false;
    return true;
}

void checkMovable(const Treclist& occurrences) {
    if (occurrences.count() == 0)
        throw ListError(0);
    for (int k = 0; k < occurrences.count(); ++k)
        if (!occurrences.record(k))
            throw ListError(k);
}

// Sorts the list and merges the entries of equal words into the first of them. The ranks give
// both the order and the equality, so the list is reordered once and the merged entries are
// removed from its end. Walking the entries in list order (not sorted order) reaches their
// occurrence lists in the order they were made; equal words keep their list order either way.
void sortAndMergeByRank(TMyStringList& list, const WordCollator& collator) {
    const std::vector<uint32_t> ranks = CollationRanks(list, collator);
    const int n = list.count();
    constexpr int kNone = -1;
    const uint32_t groups = n == 0 ? 0 : *std::max_element(ranks.begin(), ranks.end()) + 1;

    std::vector<int> head(groups, kNone);
    for (int i = 0; i < n; ++i) {
        if (head[ranks[i]] == kNone) {
            head[ranks[i]] = i;
            continue;
        }
        if (Treclist* source = list.occurrences(i); source && !isMovable(*source)) {
            list.reorder(OrderByRank(ranks)); // the sort is done; the merge is not
            checkMovable(*source);
        }
    }

    std::fill(head.begin(), head.end(), kNone);
    std::vector<int> merged;
    merged.reserve(n - groups);
    for (int i = 0; i < n; ++i) {
        int& first = head[ranks[i]];
        if (first == kNone) {
            first = i;
            continue;
        }
        merged.push_back(i);
        Treclist* source = list.occurrences(i);
        if (!source)
            continue;
        Treclist* target = list.occurrences(first);
        if (!target) {
            // The first entry has no occurrence list to receive them (a word brought back by
            // Undo): this entry takes its place and word instead.
            list.putWord(i, std::u16string(list.word(first)));
            merged.back() = first;
            first = i;
            continue;
        }
        for (int r = 0; r < source->count(); ++r)
            target->add(source->empty(r));
    }
    // Removed from the end, the merged entries are released in the order they were made,
    // which the allocator handles far faster than a scattered order.
    std::reverse(merged.begin(), merged.end());
    if (!std::is_sorted(merged.begin(), merged.end(), std::greater<>()))
        std::sort(merged.begin(), merged.end(), std::greater<>());
    std::vector<int> order = std::move(head);
    order.insert(order.end(), merged.begin(), merged.end());
    list.reorder(order);
    for (int i = n - 1; i >= static_cast<int>(groups); --i)
        list.remove(i);
}

} // namespace

UnbrokenWordKeys::UnbrokenWordKeys(const TMyStringList& list, const WordCollator& collator, const WordCollator* beside)
    : UnbrokenWordKeys(
          static_cast<size_t>(list.count()), [&list](size_t i) { return std::u16string_view(list.word(static_cast<int>(i))); },
          collator, beside) {}

UnbrokenWordKeys::UnbrokenWordKeys(size_t count, const std::function<std::u16string_view(size_t)>& wordAt,
                                   const WordCollator& collator, const WordCollator* beside)
    : m_breakAt(count) {
    m_keys = core::MakeSortKeys(
        count,
        [&](size_t i, std::u16string& unbroken) {
            const std::u16string_view word = wordAt(i);
            size_t& breakAt = m_breakAt[i];
            breakAt = word.size();
            for (size_t k = 0; k < word.size(); ++k) {
                if (word[k] == u'!' || word[k] == u'-') {
                    breakAt = std::min(breakAt, k);
                    continue;
                }
                unbroken += word[k];
            }
        },
        collator, beside);
}

// The same word broken at different places sorts side by side: by the word without its break
// marks ("!" and "-") first, then by where it is first broken; words equal in both keep the
// collation's order. Sort keys make it one byte comparison per pair, not one collation.
std::vector<int> UnbrokenWordOrder(const TMyStringList& list, const WordCollator& collator) {
    const int n = list.count();
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    if (n < 2)
        return order;
    const UnbrokenWordKeys keys(list, collator);
    keys.sortStable(order, [](int i) { return static_cast<size_t>(i); });
    return order;
}

void UnbrokenWordKeys::sortStable(std::vector<int>& items, const std::function<size_t(int)>& entryOf) const {
    // Each item's key prefix beside it, and its place, which settles ties as a stable sort does.
    struct Ref {
        uint64_t prefix;
        uint32_t entry;
        uint32_t at;
    };
    std::vector<Ref> refs(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const size_t entry = entryOf(items[i]);
        refs[i] = {core::KeyPrefix(m_keys.key(entry)), static_cast<uint32_t>(entry), static_cast<uint32_t>(i)};
    }
    const auto before = [this](const Ref& a, const Ref& b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        if (!core::PrefixHoldsEnd(a.prefix)) {
            const int byWord = m_keys.key(a.entry).substr(8).compare(m_keys.key(b.entry).substr(8));
            if (byWord != 0)
                return byWord < 0;
        }
        if (m_breakAt[a.entry] != m_breakAt[b.entry])
            return m_breakAt[a.entry] < m_breakAt[b.entry];
        return a.at < b.at;
    };
    util::SortInHalves(refs, before);
    const std::vector<int> unsorted = items;
    for (size_t i = 0; i < refs.size(); ++i)
        items[i] = unsorted[refs[i].at];
}

namespace {

std::string padPage(std::string_view page) {
    constexpr size_t kWidth = 6;
    return page.size() >= kWidth ? std::string(page) : std::string(kWidth - page.size(), '0').append(page);
}

const hyphenrec* firstRecord(const TMyStringList& list, int index) {
    const Treclist* occurrences = list.occurrences(index);
    return occurrences && occurrences->count() > 0 ? occurrences->record(0) : nullptr;
}

struct PageKey {
    std::string page;
    int32_t line;
};

PageKey pageKey(const TMyStringList& list, int index) {
    const hyphenrec* rec = firstRecord(list, index);
    return rec ? PageKey{padPage(rec->page), rec->pageline} : PageKey{padPage({}), -1};
}

int comparePageKeys(const PageKey& a, const PageKey& b) {
    const int byPage = a.page.compare(b.page);
    if (byPage != 0)
        return byPage < 0 ? -1 : 1;
    return a.line < b.line ? -1 : (a.line > b.line ? 1 : 0);
}

// The part of an 8-bit entry before its first space; empty when it holds none.
std::string_view firstPart(std::string_view entry) {
    const size_t space = entry.find(' ');
    return space == std::string_view::npos ? std::string_view{} : entry.substr(0, space);
}

} // namespace

bool SortAndMerge(TMyStringList& list, int& hyphenationCount, const WordCollator& collator) {
    if (list.count() == 0)
        return true;
    hyphenationCount = SplitCount(list);
    try {
        std::vector<char> empty(list.count(), 0);
        for (int i = 0; i < list.count(); ++i) {
            const std::u16string& word = list.word(i);
            if (word.empty())
                empty[i] = 1;
            else if (hasUppercase(word))
                list.putWord(i, LowercaseWord(word));
        }
        removeMarked(list, empty);
        sortAndMergeByRank(list, collator);
        const std::vector<int> order = UnbrokenWordOrder(list, collator);
        if (!std::is_sorted(order.begin(), order.end()))
            list.reorder(order);
    } catch (const ListError&) {
        return false;
    }
    list.markMerged(&collator);
    return true;
}

namespace {

bool sameUnits(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

} // namespace

void MergeAhead::placeWord(uint64_t hash, uint32_t word, uint32_t group) {
    const size_t mask = m_wordSlots.size() - 1;
    size_t i = hash & mask;
    while (m_wordSlots[i].word != UINT32_MAX)
        i = (i + 1) & mask;
    m_wordSlots[i] = {hash, word, group};
}

uint32_t MergeAhead::groupOf(std::u16string_view word) {
    const uint64_t hash = HashUnits(word);
    if (!m_wordSlots.empty()) {
        const size_t mask = m_wordSlots.size() - 1;
        for (size_t i = hash & mask; m_wordSlots[i].word != UINT32_MAX; i = (i + 1) & mask) {
            const WordSlot& slot = m_wordSlots[i];
            if (slot.hash == hash && sameUnits(m_words[slot.word], word))
                return slot.group;
        }
    }
    // The merge ranks the lowercased words by their sort keys, compared up to the first zero.
    m_key.clear();
    m_collator.appendSortKey(hasUppercase(word) ? LowercaseWord(word) : word, m_key);
    const auto keyEnd = std::find(m_key.begin(), m_key.end(), uint8_t{0});
    const auto [at, added] = m_groupOfKey.try_emplace(std::string(m_key.begin(), keyEnd),
                                                      static_cast<uint32_t>(m_groupOfKey.size()));
    if (added)
        m_lastEntry.push_back(-1);
    if (2 * (m_words.size() + 1) > m_wordSlots.size()) {
        std::vector<WordSlot> old(std::max<size_t>(256, 2 * m_wordSlots.size()));
        old.swap(m_wordSlots);
        for (const WordSlot& slot : old)
            if (slot.word != UINT32_MAX)
                placeWord(slot.hash, slot.word, slot.group);
    }
    m_words.emplace_back(word);
    placeWord(hash, static_cast<uint32_t>(m_words.size() - 1), at->second);
    return at->second;
}

bool MergeAhead::absorb(TMyStringList& list, std::u16string_view word, std::unique_ptr<hyphenrec>& rec) {
    if (word.empty())
        return false;
    // The group's last entry changes only in a fold: until then every entry of the group
    // appended would be folded into this one, the record with it.
    const int last = m_lastEntry[groupOf(word)];
    Treclist* target = last >= 0 ? list.occurrences(last) : nullptr;
    if (!target)
        return false;
    target->add(std::move(rec));
    return true;
}

int MergeAhead::fold(TMyStringList& list, int from) {
    const int n = list.count();
    std::vector<char> folded(static_cast<size_t>(std::max(n - from, 0)), 0);
    std::vector<uint32_t> keptGroups;
    for (int i = from; i < n; ++i) {
        const std::u16string& word = list.word(i);
        if (word.empty())
            continue; // the merge drops it
        const uint32_t group = groupOf(word);
        int& last = m_lastEntry[group];
        Treclist* source = list.occurrences(i);
        Treclist* target = last >= 0 ? list.occurrences(last) : nullptr;
        if (target && source && isMovable(*source)) {
            for (int r = 0; r < source->count(); ++r)
                target->add(source->empty(r));
            folded[static_cast<size_t>(i - from)] = 1;
            continue;
        }
        // Anything the merge treats apart stays an entry of its own, now the group's last.
        if (last < from)
            keptGroups.push_back(group);
        last = i;
    }
    // Removed from the end, so that each removal moves only the entries of this fold.
    std::vector<int> removedBefore(folded.size() + 1, 0);
    for (size_t k = 0; k < folded.size(); ++k)
        removedBefore[k + 1] = removedBefore[k] + folded[k];
    for (int i = n - 1; i >= from; --i)
        if (folded[static_cast<size_t>(i - from)])
            list.remove(i);
    for (const uint32_t group : keptGroups) {
        int& last = m_lastEntry[group];
        last -= removedBefore[static_cast<size_t>(last - from)];
    }
    return list.count();
}

int SplitCount(const TMyStringList& list) {
    int count = 0;
    for (int i = 0; i < list.count(); ++i) {
        const Treclist* occurrences = list.occurrences(i);
        count += occurrences && occurrences->count() > 1 ? occurrences->count() : 1;
    }
    return count;
}

void SplitOccurrences(TMyStringList& list) {
    const int n = list.count();
    std::vector<int> order;
    order.reserve(n);
    for (int i = 0; i < n; ++i) {
        Treclist* occurrences = list.occurrences(i);
        if (!occurrences || occurrences->count() <= 1) {
            order.push_back(i);
            continue;
        }
        // New entries are appended (cheap) and put in place by one reorder at the end.
        const int k = occurrences->count();
        std::vector<std::unique_ptr<hyphenrec>> records;
        records.reserve(k);
        for (int r = 0; r < k; ++r)
            records.push_back(occurrences->empty(r));
        for (int r = k - 1; r >= 0; --r)
            occurrences->remove(r);
        occurrences->add(std::move(records.back()));
        const std::u16string word = list.word(i);
        for (int r = 0; r < k - 1; ++r) {
            auto single = std::make_unique<Treclist>();
            single->add(std::move(records[r]));
            order.push_back(list.add(word, std::move(single)));
        }
        order.push_back(i);
    }
    list.reorder(order);
}

int ComparePageLine(const TMyStringList& list, int a, int b) {
    return comparePageKeys(pageKey(list, a), pageKey(list, b));
}

namespace {

// A book has a few hundred page names: each distinct name is padded and ranked once, so that
// a million occurrences are sorted by (page rank, line) packed into one integer, which keeps
// the comparisons in cache. The names are viewed where they lie; their records must stay put.
class PageRanks final {
public:
    /// A key that orders as ComparePageLine; the name's rank is filled in from ranks().
    uint64_t provisionalKey(const hyphenrec* rec) {
        const std::string_view page = rec ? std::string_view(rec->page) : std::string_view();
        const uint32_t index = page.size() <= kShortName ? shortNameIndex(page) : nameIndex(page);
        const int32_t line = rec ? rec->pageline : -1;
        return (uint64_t{index} << 32) | static_cast<uint32_t>(static_cast<int64_t>(line) - INT32_MIN);
    }

    /// The rank of each name, by the index its provisional keys hold. Names that pad alike
    /// ("7", "07") share a rank.
    std::vector<uint32_t> ranks() const {
        std::vector<std::string> padded;
        padded.reserve(m_names.size());
        for (const std::string_view name : m_names)
            padded.push_back(padPage(name));
        std::vector<uint32_t> byPadded(m_names.size());
        std::iota(byPadded.begin(), byPadded.end(), 0);
        std::sort(byPadded.begin(), byPadded.end(),
                  [&padded](uint32_t a, uint32_t b) { return padded[a] < padded[b]; });
        std::vector<uint32_t> rankOfName(m_names.size());
        for (uint32_t r = 0, rank = 0; r < byPadded.size(); ++r) {
            if (r > 0 && padded[byPadded[r - 1]] != padded[byPadded[r]])
                ++rank;
            rankOfName[byPadded[r]] = rank;
        }
        return rankOfName;
    }

private:
    // Names of up to this many bytes are found by their bytes packed into one integer, in a
    // table of their own: most page names are, and a million look-ups of them stay in cache.
    static constexpr size_t kShortName = 7;

    uint32_t nameIndex(std::string_view page) {
        const auto [at, added] = m_nameIndex.try_emplace(page, static_cast<uint32_t>(m_names.size()));
        if (added)
            m_names.push_back(page);
        return at->second;
    }

    uint32_t shortNameIndex(std::string_view page) {
        // The length in the top byte, and the top bit set so that no packed name is 0 (free).
        uint64_t packed = (uint64_t{0x80} | page.size()) << 56;
        for (size_t i = 0; i < page.size(); ++i)
            packed |= uint64_t{static_cast<unsigned char>(page[i])} << (8 * i);
        for (size_t slot = hashSlot(packed);; slot = (slot + 1) & (m_packed.size() - 1)) {
            if (m_packed[slot] == packed)
                return m_packedIndex[slot];
            if (m_packed[slot] == 0)
                break;
        }
        const uint32_t index = nameIndex(page);
        if (2 * (m_shortNames + 1) > m_packed.size())
            growShortNames();
        size_t slot = hashSlot(packed);
        while (m_packed[slot] != 0)
            slot = (slot + 1) & (m_packed.size() - 1);
        m_packed[slot] = packed;
        m_packedIndex[slot] = index;
        ++m_shortNames;
        return index;
    }

    size_t hashSlot(uint64_t packed) const {
        return static_cast<size_t>((packed * 0x9E3779B97F4A7C15u) >> 32) & (m_packed.size() - 1);
    }

    void growShortNames() {
        std::vector<uint64_t> packed(2 * m_packed.size(), 0);
        std::vector<uint32_t> index(packed.size());
        m_packed.swap(packed);
        m_packedIndex.swap(index);
        for (size_t old = 0; old < packed.size(); ++old) {
            if (packed[old] == 0)
                continue;
            size_t slot = hashSlot(packed[old]);
            while (m_packed[slot] != 0)
                slot = (slot + 1) & (m_packed.size() - 1);
            m_packed[slot] = packed[old];
            m_packedIndex[slot] = index[old];
        }
    }

    std::unordered_map<std::string_view, uint32_t> m_nameIndex;
    std::vector<std::string_view> m_names;
    std::vector<uint64_t> m_packed = std::vector<uint64_t>(64, 0); ///< power of two, at most half used
    std::vector<uint32_t> m_packedIndex = std::vector<uint32_t>(64);
    size_t m_shortNames = 0;
};

// Sorts the values by their keys (keys[i] is the key of values[i]), keeping the order of values
// with equal keys: a byte at a time from the lowest, leaving out the bytes that all keys share.
// `otherValues` is the array the values were moved through (empty when they did not move).
template <typename Values>
void sortByKey(std::vector<uint64_t>& keys, Values& values, Values& otherValues) {
    constexpr int kBytes = 8;
    std::vector<std::array<size_t, 256>> counts(kBytes);
    for (auto& count : counts)
        count.fill(0);
    for (const uint64_t key : keys)
        for (int b = 0; b < kBytes; ++b)
            ++counts[b][(key >> (8 * b)) & 0xFF];
    std::vector<uint64_t> otherKeys;
    for (int b = 0; b < kBytes; ++b) {
        std::array<size_t, 256>& count = counts[b];
        if (std::find(count.begin(), count.end(), keys.size()) != count.end())
            continue; // every key has the same byte here
        if (otherKeys.empty()) {
            otherKeys.resize(keys.size());
            otherValues.resize(values.size());
        }
        size_t next = 0;
        for (size_t& c : count)
            next += std::exchange(c, next);
        for (size_t i = 0; i < keys.size(); ++i) {
            const size_t to = count[(keys[i] >> (8 * b)) & 0xFF]++;
            otherKeys[to] = keys[i];
            otherValues[to] = values[i];
        }
        keys.swap(otherKeys);
        values.swap(otherValues);
    }
}

// Turns provisional keys into final ones: rank * lines + line, where `lines` spans the lines
// present (at most 2^32, so the product fits), which packs a book's keys into two bytes.
// Returns the highest key.
uint64_t finishKeys(const PageRanks& ranks, std::vector<uint64_t>& keys) {
    const std::vector<uint32_t> rankOfName = ranks.ranks();
    uint32_t lowest = UINT32_MAX;
    uint32_t highest = 0;
    for (const uint64_t key : keys) {
        lowest = std::min(lowest, static_cast<uint32_t>(key));
        highest = std::max(highest, static_cast<uint32_t>(key));
    }
    const uint64_t lines = uint64_t{highest} - lowest + 1;
    uint64_t top = 0;
    for (uint64_t& key : keys) {
        key = rankOfName[key >> 32] * lines + (static_cast<uint32_t>(key) - lowest);
        top = std::max(top, key);
    }
    return top;
}

// Whether keys up to `top` are few enough to be counted, one counter each, in place of sorted
// a byte at a time: a book's pages times their lines are.
bool countable(uint64_t top, size_t values) {
    return top < std::max<uint64_t>(values / 8, uint64_t{1} << 16);
}

// The stable sort of sortByKey for keys below `top` + 1, in one pass: each value goes straight
// to its place, found by counting the keys below its own.
template <typename Values>
void countByKey(const std::vector<uint64_t>& keys, uint64_t top, Values& values, Values& otherValues) {
    std::vector<size_t> next(static_cast<size_t>(top) + 2, 0);
    for (const uint64_t key : keys)
        ++next[static_cast<size_t>(key) + 1];
    for (size_t k = 1; k < next.size(); ++k)
        next[k] += next[k - 1];
    otherValues.resize(values.size());
    for (size_t i = 0; i < keys.size(); ++i)
        otherValues[next[static_cast<size_t>(keys[i])]++] = values[i];
    values.swap(otherValues);
}

} // namespace

void SortByPageLine(TMyStringList& list) {
    const int n = list.count();
    if (n < 2)
        return;
    PageRanks ranks;
    std::vector<uint64_t> keys(static_cast<size_t>(n));
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        keys[static_cast<size_t>(i)] = ranks.provisionalKey(firstRecord(list, i));
        order[static_cast<size_t>(i)] = i;
    }
    const uint64_t top = finishKeys(ranks, keys);
    std::vector<int> other;
    if (countable(top, keys.size()))
        countByKey(keys, top, order, other);
    else
        sortByKey(keys, order, other);
    list.reorder(order);
}

OccurrenceRefs OccurrencesByPageLine(const TMyStringList& list, OccurrenceRefs* spare) {
    // Counted first, so that each array is made once at its size: fresh memory is dear.
    size_t total = 0;
    for (int i = 0; i < list.count(); ++i) {
        prefetchOccurrences(list, i + kPrefetchStep);
        if (const Treclist* occurrences = list.occurrences(i))
            total += static_cast<size_t>(occurrences->count());
    }
    OccurrenceRefs refs;
    refs.reserve(total);
    std::vector<uint64_t> keys;
    keys.reserve(total);
    PageRanks ranks;
    prefetchFirst(list);
    for (int i = 0; i < list.count(); ++i) {
        prefetchAhead(list, i);
        const Treclist* occurrences = list.occurrences(i);
        for (int k = 0; occurrences && k < occurrences->count(); ++k) {
            const hyphenrec* rec = occurrences->record(k);
            keys.push_back(ranks.provisionalKey(rec));
            refs.push_back({i, k, rec});
        }
    }
    const uint64_t top = finishKeys(ranks, keys);
    OccurrenceRefs other;
    if (countable(top, keys.size()))
        countByKey(keys, top, refs, other);
    else
        sortByKey(keys, refs, other);
    if (spare)
        *spare = std::move(other);
    return refs;
}

EntryRuns GroupByEntry(size_t entries, const OccurrenceRefs& order, OccurrenceRefs room) {
    EntryRuns runs;
    runs.refs = std::move(room);
    runs.start.assign(entries + 1, 0);
    for (const OccurrenceRef& ref : order)
        ++runs.start[static_cast<size_t>(ref.entry) + 1];
    for (size_t i = 1; i <= entries; ++i)
        runs.start[i] += runs.start[i - 1];
    runs.refs.resize(order.size());
    std::vector<size_t> next(runs.start.begin(), runs.start.end() - 1);
    for (const OccurrenceRef& ref : order)
        runs.refs[next[static_cast<size_t>(ref.entry)]++] = ref;
    return runs;
}

void ApplyOccurrenceOrder(TMyStringList& list, const EntryRuns& runs) {
    // Entry by entry, so that each list of slots is visited once and in list order; an entry
    // whose run is already in slot order stays as it is.
    constexpr size_t kAhead = 8;
    const size_t n = runs.start.size() - 1;
    // Room for the longest run first: nothing below allocates once a slot is emptied, so a
    // failure cannot leave records out of their list.
    size_t longest = 0;
    for (size_t i = 0; i < n; ++i)
        longest = std::max(longest, runs.start[i + 1] - runs.start[i]);
    std::vector<std::unique_ptr<hyphenrec>> taken;
    taken.reserve(longest);
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n && runs.start[i + kAhead + 1] - runs.start[i + kAhead] > 1)
            __builtin_prefetch(list.occurrences(static_cast<int>(i + kAhead)));
        const OccurrenceRef* run = runs.refs.data() + runs.start[i];
        const auto count = static_cast<int32_t>(runs.start[i + 1] - runs.start[i]);
        int32_t k = 0;
        while (k < count && run[k].record == k)
            ++k;
        if (k == count)
            continue;
        Treclist* occurrences = list.occurrences(static_cast<int>(i));
        taken.clear();
        for (k = 0; k < count; ++k)
            taken.push_back(occurrences->empty(k));
        for (k = count - 1; k >= 0; --k)
            occurrences->remove(k);
        for (k = 0; k < count; ++k)
            occurrences->add(std::move(taken[static_cast<size_t>(run[k].record)]));
    }
}

bool RewriteNumberedList(TMyStringList& list, const WordCollator& collator) {
    if (list.count() == 0)
        return false;
    int32_t number = 0;
    if (!parseDecimal(firstPart(utf16ToUtf8(list.word(0))), number))
        return false;

    try {
        if (number > 0) {
            for (int i = 0; i < list.count(); ++i) {
                const std::string entry = utf16ToUtf8(list.word(i));
                const size_t space = entry.find(' ');
                if (space != std::string::npos)
                    list.putWord(i, utf8ToUtf16(entry.substr(space + 1) + ' ' + entry.substr(0, space)));
            }
        }
        list.sort(collator);

        std::vector<std::string> entries;
        entries.reserve(list.count());
        for (int i = 0; i < list.count(); ++i) {
            std::string entry = utf16ToUtf8(list.word(i));
            const size_t space = entry.find(' ');
            if (space != std::string::npos) {
                const size_t digits = entry.find_first_not_of('0', space + 1);
                entry.erase(space + 1, (digits == std::string::npos ? entry.size() : digits) - space - 1);
            }
            entries.push_back(std::move(entry));
        }

        std::vector<char> drop(entries.size(), 0);
        for (size_t i = 1, head = 0; i < entries.size(); ++i) {
            const std::string_view part = firstPart(entries[i]);
            if (part != firstPart(entries[head])) {
                head = i;
                continue;
            }
            const std::string_view rest = std::string_view(entries[i]).substr(part.size());
            if (!rest.empty())
                entries[head].append(",").append(rest);
            drop[i] = 1;
        }
        for (size_t i = 0; i < entries.size(); ++i)
            if (!drop[i])
                list.putWord(static_cast<int>(i), utf8ToUtf16(entries[i]));
        removeMarked(list, drop);
    } catch (const ListError&) {
        // The rewrite stops where it failed; the markers and the display still follow.
    }

    for (int i = 0; i < list.count(); ++i) {
        std::u16string word = list.word(i);
        std::replace(word.begin(), word.end(), u'-', u'!');
        list.putWord(i, std::move(word));
    }
    return true;
}

} // namespace core
