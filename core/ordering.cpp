#include "core/ordering.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/collation.h"
#include "core/decimal.h"
#include "core/list_error.h"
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

// The same word broken at different places sorts side by side: by the word without its break
// marks ("!" and "-") first, then by where it is first broken; words equal in both keep the
// collation's order. Sort keys make it one byte comparison per pair, not one collation.
void orderByUnbrokenWord(TMyStringList& list, const WordCollator& collator) {
    const int n = list.count();
    if (n < 2)
        return;
    std::vector<uint8_t> arena;
    std::vector<size_t> keyStart(n + 1);
    std::vector<size_t> breakAt(n);
    std::u16string unbroken;
    for (int i = 0; i < n; ++i) {
        const std::u16string_view word = list.word(i);
        unbroken.clear();
        breakAt[i] = word.size();
        for (size_t k = 0; k < word.size(); ++k) {
            if (word[k] == u'!' || word[k] == u'-') {
                breakAt[i] = std::min(breakAt[i], k);
                continue;
            }
            unbroken += word[k];
        }
        keyStart[i] = arena.size();
        collator.appendSortKey(unbroken, arena);
    }
    keyStart[n] = arena.size();
    auto key = [&](int i) {
        return std::basic_string_view<uint8_t>(arena.data() + keyStart[i], keyStart[i + 1] - keyStart[i]);
    };
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int byWord = key(a).compare(key(b));
        return byWord != 0 ? byWord < 0 : breakAt[a] < breakAt[b];
    });
    if (!std::is_sorted(order.begin(), order.end()))
        list.reorder(order);
}

std::string padPage(const std::string& page) {
    constexpr size_t kWidth = 6;
    return page.size() >= kWidth ? page : std::string(kWidth - page.size(), '0') + page;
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
    hyphenationCount = list.count();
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
        orderByUnbrokenWord(list, collator);
    } catch (const ListError&) {
        return false;
    }
    return true;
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

void SortByPageLine(TMyStringList& list) {
    const int n = list.count();
    if (n < 2)
        return;
    // A book has a few hundred page names: they are ranked once, and the entries sorted by
    // (page rank, line) packed into one integer, which keeps a million comparisons in cache.
    std::unordered_map<std::string, uint32_t> pageRank;
    std::vector<PageKey> keys;
    keys.reserve(n);
    for (int i = 0; i < n; ++i) {
        keys.push_back(pageKey(list, i));
        pageRank.try_emplace(keys.back().page, 0);
    }
    std::vector<const std::string*> pages;
    pages.reserve(pageRank.size());
    for (const auto& [page, rank] : pageRank)
        pages.push_back(&page);
    std::sort(pages.begin(), pages.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
    for (uint32_t r = 0; r < pages.size(); ++r)
        pageRank[*pages[r]] = r;

    struct Placed {
        uint64_t key;
        int index;
    };
    std::vector<Placed> placed(n);
    for (int i = 0; i < n; ++i) {
        const auto line = static_cast<uint32_t>(static_cast<int64_t>(keys[i].line) - INT32_MIN);
        placed[i] = {(uint64_t{pageRank[keys[i].page]} << 32) | line, i};
    }
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.key != b.key ? a.key < b.key : a.index < b.index;
    });
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = placed[i].index;
    list.reorder(order);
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
