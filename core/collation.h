#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Collator;
U_NAMESPACE_END

/// The collation of the user's locale, as the word list uses it: case ignored for the order of
/// words, case observed for their equality. Not shared between threads: each thread gets its
/// own through forThread.
class WordCollator final {
public:
    /// ICU locale name ("nl_NL", "de"); empty takes the locale of the environment.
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
    std::string m_locale;
    std::unique_ptr<icu::Collator> m_caseBlind;     // secondary strength
    std::unique_ptr<icu::Collator> m_caseSensitive; // tertiary strength
};

class TMyStringList;

namespace core {

/// For each entry of the list, the rank of its word in the collation order (case ignored,
/// ties by case); words equal with case observed share a rank. Ranks count from 0 without gaps.
std::vector<uint32_t> CollationRanks(const TMyStringList& list, const WordCollator& collator);

/// The entry indexes in the order of their ranks; entries of equal rank keep their order.
std::vector<int> OrderByRank(const std::vector<uint32_t>& ranks);

/// The collation locale of the environment: the first set of LC_ALL, LC_COLLATE, LANG, as an
/// ICU name ("en_US.UTF-8" gives "en_US"); "C", "POSIX" and none give "" (the root collation).
std::string CollationLocaleFromEnvironment();

/// Lowercases each UTF-16 unit on its own (u_tolower), as the list's words are lowercased.
std::u16string LowercaseWord(std::u16string_view word);
/// One unit lowercased as LowercaseWord does it.
char16_t LowercaseUnit(char16_t unit);

} // namespace core
