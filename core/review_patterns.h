#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

/// Where the hyphenation patterns of one language allow a word to break.
class BreakPatterns {
public:
    virtual ~BreakPatterns() = default;
    /// Whether the patterns allow a break after the first `before` units of a lowercase word
    /// (no break mark in it), the dictionary's own left and right minimums applied. Empty when
    /// the patterns cannot judge the word (too long, or letters outside the dictionary's
    /// character set).
    virtual std::optional<bool> allowsBreak(std::u16string_view word, size_t before) const = 0;
};

/// The patterns of each language, opened when first asked for and kept.
class BreakPatternShelf final {
public:
    using Opener = std::function<std::unique_ptr<BreakPatterns>(const std::string& language)>;
    /// Opens the installed dictionaries (OpenBreakPatterns).
    BreakPatternShelf();
    explicit BreakPatternShelf(Opener opener);
    BreakPatternShelf(const BreakPatternShelf&) = delete;
    BreakPatternShelf& operator=(const BreakPatternShelf&) = delete;
    ~BreakPatternShelf();

    /// The patterns of a language (a dictionary name such as "en_US"), null when it has none.
    const BreakPatterns* forLanguage(const std::string& language);

private:
    Opener m_opener;
    std::map<std::string, std::unique_ptr<BreakPatterns>> m_open;
};

namespace core {

/// True when this build can read hyphenation dictionaries at all.
bool BreakPatternsAvailable();

/// The installed dictionary of a language ("en_US", or "nl" for any Dutch one): the exact name
/// first, then the language alone. Null when there is none, the name is not of letters and
/// underscores, or this build reads no dictionaries.
std::unique_ptr<BreakPatterns> OpenBreakPatterns(const std::string& language);

/// The dictionary name for an InDesign language name ("English: USA" gives "en_US"), empty for
/// a name the table does not know and for "[No Language]".
std::string DictionaryOfLanguageName(std::u16string_view name);

/// The dictionary name for a locale ("nl_NL.UTF-8@euro" gives "nl_NL"); empty for "C", "POSIX".
std::string DictionaryOfLocale(std::string_view locale);

} // namespace core
