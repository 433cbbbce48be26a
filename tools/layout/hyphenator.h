#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct _HyphenDict;

namespace layout {

/// Hyphenation points of words by a libhyphen pattern file, remembered per word so that
/// laying out a million lines of a small vocabulary asks libhyphen once per distinct word.
class Hyphenator final {
public:
    /// Loads the patterns; throws std::runtime_error naming the file when it cannot be read.
    explicit Hyphenator(const std::string& patternFile);
    ~Hyphenator();
    Hyphenator(const Hyphenator&) = delete;
    Hyphenator& operator=(const Hyphenator&) = delete;

    /// Break positions inside a run of letters (UTF-8), as code point counts from its start:
    /// position k means the run may break after its k-th letter. Ascending.
    const std::vector<int>& breaks(std::string_view letters);

private:
    std::vector<int> compute(std::string_view letters) const;

    _HyphenDict* m_dict = nullptr;
    bool m_latin1 = false;
    std::unordered_map<std::string, std::vector<int>> m_cache;
};

/// The pattern files of the Debian packages hyphen-en-us and hyphen-nl.
inline constexpr const char* kEnglishPatterns = "/usr/share/hyphen/hyph_en_US.dic";
inline constexpr const char* kDutchPatterns = "/usr/share/hyphen/hyph_nl_NL.dic";

} // namespace layout
