/*
 * Sorts a word list by a locale's collation through integer ranks instead of repeated collator
 * calls. CollationRanks makes one sort key per distinct word, RanksOfKeys sorts the keys and
 * numbers them, and each entry takes the number of its word. OrderByRank turns those numbers into
 * an order by counting, and TMyStringList::sort applies it. The keys lie in one shared arena and
 * are compared by an eight-byte prefix first, by the rest only when the prefixes tie.
 */
#include "core/collation.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "core/user_locale.h"
#include "core/word_list.h"
#include "util/side_by_side.h"

namespace {

// The first eight bytes of a key, big-endian, so that most comparisons need no memory access
// beyond the array being sorted.
struct KeyRef {
    uint64_t prefix;
    uint32_t offset;
    // The key's index before sorting, by which RanksOfKeys writes the rank back to the right word.
    uint32_t distinct;
};

} // namespace

const WordCollator& WordCollator::forThread(const std::string& locale) {
    thread_local std::unordered_map<std::string, std::unique_ptr<WordCollator>> collators;
    // The name is resolved before the lookup, so that an empty locale and the same locale given by
    // name share one collator. If the constructor throws, the slot stays null and the next call
    // tries again.
    const std::string name = locale.empty() ? core::CollationLocaleFromEnvironment() : locale;
    auto& slot = collators[name];
    if (!slot)
        slot = std::make_unique<WordCollator>(name);
    return *slot;
}

namespace core {

uint64_t KeyPrefix(std::basic_string_view<uint8_t> key) {
    uint64_t prefix = 0;
    for (size_t i = 0; i < 8 && i < key.size(); ++i) {
        prefix = (prefix << 8) | key[i];
        if (key[i] == 0) {
            // Moves a short key up to the top bytes, so that it compares from its first byte on:
            // 2A 01 00 becomes 0x2A01000000000000. Left as 0x2A0100 it would sort before nearly
            // every longer key.
            prefix <<= 8 * (7 - i);
            break;
        }
    }
    return prefix;
}

bool PrefixHoldsEnd(uint64_t prefix) {
    for (int i = 0; i < 8; ++i)
        if (((prefix >> (8 * i)) & 0xFF) == 0)
            return true;
    return false;
}

std::string CollationLocaleFromEnvironment() {
    std::string name = collateLocaleFromEnvironment();
    name = name.substr(0, name.find_first_of(".@"));
    // Tested after the cut, so that "C.UTF-8" gives the root collation too.
    if (name == "C" || name == "POSIX")
        return {};
    return name;
}

std::u16string LowercaseWord(std::u16string_view word) {
    const char16_t* lowered = LowercaseTable();
    std::u16string lower(word);
    for (char16_t& unit : lower)
        unit = lowered[unit];
    return lower;
}

SortKeys MakeSortKeys(size_t count, const WordAt& wordAt, const WordCollator& collator,
                      const WordCollator* beside) {
    const auto make = [&wordAt](size_t from, size_t to, const WordCollator& by, SortKeys& keys) {
        keys.start.reserve(to - from + 1);
        std::u16string word;
        for (size_t i = from; i < to; ++i) {
            keys.start.push_back(keys.arena.size());
            word.clear();
            wordAt(i, word);
            by.appendSortKey(word, keys.arena);
        }
        // The closing entry lets key(i) take its length from start[i + 1], for the last word as
        // well.
        keys.start.push_back(keys.arena.size());
    };
    SortKeys keys;
    // Below this the thread costs more than it saves.
    constexpr size_t kSideBySideWords = 4096;
    if (!beside || count < kSideBySideWords) {
        make(0, count, collator, keys);
        return keys;
    }
    // From here wordAt is called from both threads, so it must bear concurrent calls; each thread
    // fills a SortKeys of its own.
    const size_t half = count / 2;
    SortKeys second;
    util::RunSideBySide([&] { make(0, half, collator, keys); }, [&] { make(half, count, *beside, second); });
    const size_t shift = keys.arena.size();
    keys.arena.insert(keys.arena.end(), second.arena.begin(), second.arena.end());
    // The first half's closing entry equals the shifted first start of the second half, so one of
    // them must go: {0, 4, 9} and {0, 5} join as {0, 4, 9, 14}.
    keys.start.pop_back();
    for (const size_t start : second.start)
        keys.start.push_back(shift + start);
    return keys;
}

std::vector<uint32_t> RanksOfKeys(const SortKeys& keys) {
    const size_t n = keys.count();
    std::vector<KeyRef> refs(n);
    for (size_t i = 0; i < n; ++i)
        refs[i] = {KeyPrefix(keys.key(i)), static_cast<uint32_t>(keys.start[i]), static_cast<uint32_t>(i)};
    const auto* base = reinterpret_cast<const char*>(keys.arena.data());
    const auto keyLess = [base](const KeyRef& a, const KeyRef& b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        // Besides settling the tie, this keeps the comparison below inside the keys: a prefix
        // without a zero byte means that the key goes on past its eighth byte.
        if (PrefixHoldsEnd(a.prefix))
            return false;
        // strcmp compares bytes as unsigned, which agrees with the order of the prefixes.
        return std::strcmp(base + a.offset + 8, base + b.offset + 8) < 0;
    };
    // Equal keys may end up in any order.
    util::SortInHalves(refs, keyLess);
    std::vector<uint32_t> ranks(n);
    uint32_t rank = 0;
    for (size_t r = 0; r < n; ++r) {
        // Sorted neighbours are either equal or ascending, so the rank rises only at a new key: A,
        // A, B get 0, 0, 1.
        if (r > 0 && keyLess(refs[r - 1], refs[r]))
            ++rank;
        ranks[refs[r].distinct] = rank;
    }
    return ranks;
}

std::vector<uint32_t> CollationRanks(const TMyStringList& list, const WordCollator& collator) {
    // A checked book repeats each word many times: one key per distinct word, and the entries
    // take the rank of their word.
    const int n = list.count();
    std::vector<uint32_t> entryDistinct(n);
    std::vector<std::u16string_view> distinctWords;
    // Open addressing with the hash kept in the slot: a million lookups touch little memory.
    struct Slot {
        uint32_t hash = 0;
        // Index into distinctWords plus one, so that a zeroed slot means an empty one.
        uint32_t distinctPlusOne = 0;
    };
    // The size is a power of two, so that the mask can stand in for a remainder: 1,000 entries
    // give 564, rounded up to 1,024.
    std::vector<Slot> table(std::bit_ceil(static_cast<size_t>(n) / 2 + 64));
    size_t mask = table.size() - 1;
    const std::hash<std::u16string_view> hasher;
    for (int i = 0; i < n; ++i) {
        const std::u16string_view w = list.word(i);
        const auto hash = static_cast<uint32_t>(hasher(w));
        size_t slot = hash & mask;
        // Linear probing. It ends because growth below keeps at least half the slots empty; the
        // stored hash spares most word comparisons.
        while (table[slot].distinctPlusOne != 0 &&
               (table[slot].hash != hash || distinctWords[table[slot].distinctPlusOne - 1] != w))
            slot = (slot + 1) & mask;
        if (table[slot].distinctPlusOne == 0) {
            const auto distinct = static_cast<uint32_t>(distinctWords.size());
            table[slot] = {hash, distinct + 1};
            distinctWords.push_back(w);
            // The slots hold distinct words, so moving them to the larger table needs only their
            // stored hashes and no word comparison. The variable slot is stale afterwards, which
            // is why the entry takes its number from distinct.
            if (distinctWords.size() * 2 > table.size()) {
                std::vector<Slot> grown(table.size() * 2);
                mask = grown.size() - 1;
                for (const Slot& s : table)
                    if (s.distinctPlusOne != 0) {
                        size_t to = s.hash & mask;
                        while (grown[to].distinctPlusOne != 0)
                            to = (to + 1) & mask;
                        grown[to] = s;
                    }
                table = std::move(grown);
            }
            entryDistinct[i] = distinct;
        } else {
            entryDistinct[i] = table[slot].distinctPlusOne - 1;
        }
    }
    const std::vector<uint32_t> rankOfDistinct = RanksOfKeys(MakeSortKeys(
        distinctWords.size(), [&](size_t d, std::u16string& word) { word = distinctWords[d]; }, collator));
    std::vector<uint32_t> ranks(n);
    for (int i = 0; i < n; ++i)
        ranks[i] = rankOfDistinct[entryDistinct[i]];
    return ranks;
}

std::vector<int> OrderByRank(const std::vector<uint32_t>& ranks) {
    // Counting sort: linear in the entries.
    const uint32_t groups = ranks.empty() ? 0 : *std::max_element(ranks.begin(), ranks.end()) + 1;
    std::vector<int> start(groups + 1, 0);
    // Counts go one place up, so that the running sums below turn start[r] into the first position
    // of rank r. Ranks {1, 0, 1} count as {0, 1, 2} and sum to {0, 1, 3}.
    for (const uint32_t r : ranks)
        ++start[r + 1];
    for (size_t r = 1; r < start.size(); ++r)
        start[r] += start[r - 1];
    std::vector<int> order(ranks.size());
    // Going through the entries in ascending order keeps equal ranks in their order: the same
    // example gives {1, 0, 2}.
    for (size_t i = 0; i < ranks.size(); ++i)
        order[start[ranks[i]]++] = static_cast<int>(i);
    return order;
}

} // namespace core

void TMyStringList::sort(const WordCollator& collator) {
    if (count() < 2)
        return;
    // The ranks are complete before the list is reordered, as CollationRanks works on views of its
    // words.
    reorder(core::OrderByRank(core::CollationRanks(*this, collator)));
}
