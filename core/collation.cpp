#include "core/collation.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "core/user_locale.h"
#include "core/word_list.h"

namespace {

// The first eight bytes of a key, big-endian, so that most comparisons need no memory access
// beyond the array being sorted.
struct KeyRef {
    uint64_t prefix;
    uint32_t offset;
    uint32_t distinct;
};

uint64_t keyPrefix(const uint8_t* key) {
    uint64_t prefix = 0;
    for (int i = 0; i < 8; ++i) {
        prefix = (prefix << 8) | key[i];
        if (key[i] == 0) {
            prefix <<= 8 * (7 - i);
            break;
        }
    }
    return prefix;
}

bool prefixHoldsEnd(uint64_t prefix) {
    for (int i = 0; i < 8; ++i)
        if (((prefix >> (8 * i)) & 0xFF) == 0)
            return true;
    return false;
}

} // namespace

const WordCollator& WordCollator::forThread(const std::string& locale) {
    thread_local std::unordered_map<std::string, std::unique_ptr<WordCollator>> collators;
    const std::string name = locale.empty() ? core::CollationLocaleFromEnvironment() : locale;
    auto& slot = collators[name];
    if (!slot)
        slot = std::make_unique<WordCollator>(name);
    return *slot;
}

namespace core {

std::string CollationLocaleFromEnvironment() {
    std::string name = collateLocaleFromEnvironment();
    name = name.substr(0, name.find_first_of(".@"));
    if (name == "C" || name == "POSIX")
        return {};
    return name;
}

std::u16string LowercaseWord(std::u16string_view word) {
    std::u16string lower(word);
    for (char16_t& unit : lower)
        unit = LowercaseUnit(unit);
    return lower;
}

std::vector<uint32_t> CollationRanks(const TMyStringList& list, const WordCollator& collator) {
    // A checked book repeats each word many times: one key per distinct word, and the entries
    // take the rank of their word.
    const int n = list.count();
    std::vector<uint32_t> entryDistinct(n);
    std::vector<KeyRef> keys;
    std::vector<std::u16string_view> distinctWords;
    std::vector<uint8_t> arena;
    // Open addressing with the hash kept in the slot: a million lookups touch little memory.
    struct Slot {
        uint32_t hash = 0;
        uint32_t distinctPlusOne = 0;
    };
    std::vector<Slot> table(std::bit_ceil(static_cast<size_t>(n) / 2 + 64));
    size_t mask = table.size() - 1;
    const std::hash<std::u16string_view> hasher;
    for (int i = 0; i < n; ++i) {
        const std::u16string_view w = list.word(i);
        const auto hash = static_cast<uint32_t>(hasher(w));
        size_t slot = hash & mask;
        while (table[slot].distinctPlusOne != 0 &&
               (table[slot].hash != hash || distinctWords[table[slot].distinctPlusOne - 1] != w))
            slot = (slot + 1) & mask;
        if (table[slot].distinctPlusOne == 0) {
            const auto distinct = static_cast<uint32_t>(keys.size());
            table[slot] = {hash, distinct + 1};
            distinctWords.push_back(w);
            const size_t offset = arena.size();
            collator.appendSortKey(w, arena);
            arena.resize(std::max(arena.size(), offset + 8), 0); // room to read the prefix
            keys.push_back({0, static_cast<uint32_t>(offset), distinct});
            if (keys.size() * 2 > table.size()) {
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
    for (KeyRef& k : keys)
        k.prefix = keyPrefix(arena.data() + k.offset);
    const auto* base = reinterpret_cast<const char*>(arena.data());
    const auto keyLess = [base](const KeyRef& a, const KeyRef& b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        if (prefixHoldsEnd(a.prefix))
            return false;
        return std::strcmp(base + a.offset + 8, base + b.offset + 8) < 0;
    };
    std::sort(keys.begin(), keys.end(), keyLess);

    std::vector<uint32_t> rankOfDistinct(keys.size());
    uint32_t rank = 0;
    for (size_t r = 0; r < keys.size(); ++r) {
        if (r > 0 && keyLess(keys[r - 1], keys[r]))
            ++rank;
        rankOfDistinct[keys[r].distinct] = rank;
    }
    std::vector<uint32_t> ranks(n);
    for (int i = 0; i < n; ++i)
        ranks[i] = rankOfDistinct[entryDistinct[i]];
    return ranks;
}

std::vector<int> OrderByRank(const std::vector<uint32_t>& ranks) {
    // Counting sort: linear in the entries.
    const uint32_t groups = ranks.empty() ? 0 : *std::max_element(ranks.begin(), ranks.end()) + 1;
    std::vector<int> start(groups + 1, 0);
    for (const uint32_t r : ranks)
        ++start[r + 1];
    for (size_t r = 1; r < start.size(); ++r)
        start[r] += start[r - 1];
    std::vector<int> order(ranks.size());
    for (size_t i = 0; i < ranks.size(); ++i)
        order[start[ranks[i]]++] = static_cast<int>(i);
    return order;
}

} // namespace core

void TMyStringList::sort(const WordCollator& collator) {
    if (count() < 2)
        return;
    reorder(core::OrderByRank(core::CollationRanks(*this, collator)));
}
