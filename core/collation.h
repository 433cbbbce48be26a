#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

/// The collation of the user's locale, as the word list uses it: case ignored for the order of
/// words, case observed for their equality. ICU's collator on Linux, the system's
/// (CompareStringEx, LCMapStringEx) on Windows. Not shared between threads: each thread gets
/// its own through forThread.
class WordCollator final {
public:
    /// Locale name, POSIX ("nl_NL") or BCP 47 ("nl-NL"); empty takes the locale of the
    /// environment (on Windows the user's default locale). A locale without a collation of its
    /// own gets the root collation (on Windows the invariant locale's).
    /// Throws std::runtime_error when ICU has no collator at all for it.
    explicit WordCollator(const std::string& locale = {});
    ~WordCollator();
    WordCollator(const WordCollator&) = delete;
    WordCollator& operator=(const WordCollator&) = delete;

    /// This thread's collator for the locale, made on first use and kept for the thread.
    static const WordCollator& forThread(const std::string& locale = {});

    /// The locale the collator was opened for (after the environment was looked at).
    const std::string& localeName() const { return m_locale; }

    /// Negative, 0 or positive; case is ignored.
    int compare(std::u16string_view a, std::u16string_view b) const;
    /// Equal under the collation with case observed.
    bool equal(std::u16string_view a, std::u16string_view b) const;

    /// Appends the sort key of the word to the arena and its terminating 0. The keys order
    /// words as compare() does, ties falling together by equal(): two words are equal exactly
    /// when their keys are.
    void appendSortKey(std::u16string_view word, std::vector<uint8_t>& arena) const;

private:
    struct State; // the platform's collators
    std::string m_locale;
    std::unique_ptr<const State> m_state;
};

class TMyStringList;

namespace core {

/// The sort keys of a row of words, one after another in one arena, each with its terminating 0.
struct SortKeys {
    std::vector<uint8_t> arena;
    std::vector<size_t> start; ///< per word, where its key starts; one more for the end

    size_t count() const { return start.empty() ? 0 : start.size() - 1; }
    std::basic_string_view<uint8_t> key(size_t i) const { return {arena.data() + start[i], start[i + 1] - start[i]}; }
};

/// Puts word i of a row into `word` (cleared first).
using WordAt = std::function<void(size_t i, std::u16string& word)>;

/// The sort keys of `count` words. With `beside`, a collator of the same locale that no other
/// thread uses, the second half is made on a thread of its own: a key costs about a microsecond.
SortKeys MakeSortKeys(size_t count, const WordAt& wordAt, const WordCollator& collator,
                      const WordCollator* beside = nullptr);

/// A key's first eight bytes, big-endian, zero after its end: prefixes order as their keys do
/// as far as they reach, so that most comparisons need no memory beyond the array sorted.
uint64_t KeyPrefix(std::basic_string_view<uint8_t> key);
/// Whether the prefix holds its key's end: equal prefixes that do are equal keys.
bool PrefixHoldsEnd(uint64_t prefix);

/// Per key, the rank of its word in the collation order: equal keys share a rank; ranks count
/// from 0 without gaps.
std::vector<uint32_t> RanksOfKeys(const SortKeys& keys);

/// For each entry of the list, the rank of its word in the collation order (case ignored,
/// ties by case); words equal with case observed share a rank. Ranks count from 0 without gaps.
std::vector<uint32_t> CollationRanks(const TMyStringList& list, const WordCollator& collator);

/// The entry indexes in the order of their ranks; entries of equal rank keep their order.
std::vector<int> OrderByRank(const std::vector<uint32_t>& ranks);

/// The collation locale of the environment: the first set of LC_ALL, LC_COLLATE, LANG, as an
/// ICU name ("en_US.UTF-8" gives "en_US"); "C", "POSIX" and none give "" (the root collation).
/// On Windows the user's default locale ("nl-NL").
std::string CollationLocaleFromEnvironment();

/// Lowercases each UTF-16 unit on its own (u_tolower; on Windows LCMapStringEx with linguistic
/// casing), as the list's words are lowercased.
std::u16string LowercaseWord(std::u16string_view word);
/// Each of the 65,536 units lowercased as LowercaseWord does it, made on first use.
const char16_t* LowercaseTable();
/// One unit lowercased as LowercaseWord does it.
inline char16_t LowercaseUnit(char16_t unit) {
    return LowercaseTable()[unit];
}

} // namespace core
