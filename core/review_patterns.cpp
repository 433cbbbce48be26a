/*
 * Answers whether a word may be broken at a given place, using libhyphen's patterns when
 * CESURIX_HAVE_LIBHYPHEN is defined. An InDesign language name or a locale is first turned into a
 * dictionary name such as de_DE; the shelf opens that dictionary on the first request and keeps
 * the result for later ones. Without the macro the names are still converted, but
 * OpenBreakPatterns returns null for each of them.
 */
#include "core/review_patterns.h"

#include <array>
#include <cstdlib>
#include <utility>

#ifdef CESURIX_HAVE_LIBHYPHEN
#include <hyphen.h>
#endif

namespace {

// The name becomes part of a file path, so only ASCII letters and underscores pass: a slash or a
// dot would let it point outside the dictionary folder.
bool isDictionaryName(std::string_view name) {
    if (name.empty() || name.size() > 32)
        return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'))
            return false;
    return true;
}

#ifdef CESURIX_HAVE_LIBHYPHEN

constexpr const char* kDictionaryFolder = "/usr/share/hyphen/";
// libhyphen's own limit on the words it hyphenates.
constexpr size_t kLongestWord = 99;

// Owns the loaded dictionary and frees it once; a copy would free it a second time, hence the
// deleted copy operations.
class LibhyphenPatterns final : public BreakPatterns {
public:
    explicit LibhyphenPatterns(HyphenDict* dict) : m_dict(dict) {}
    ~LibhyphenPatterns() override { hnj_hyphen_free(m_dict); }
    LibhyphenPatterns(const LibhyphenPatterns&) = delete;
    LibhyphenPatterns& operator=(const LibhyphenPatterns&) = delete;

    // `before` counts UTF-16 units. A place at either edge of the word is no break, so the answer
    // is false; nullopt means the question could not be put to the library, which callers must not
    // take for a no.
    std::optional<bool> allowsBreak(std::u16string_view word, size_t before) const override {
        if (before == 0 || before >= word.size())
            return false;
        // The dictionary's text, and the byte after which the break stands.
        std::string bytes;
        // Stays 0 when `before` falls between the two halves of a surrogate pair, since the loop
        // steps over both at once; the check below then gives no answer.
        size_t breakByte = 0;
        for (size_t i = 0; i < word.size(); ++i) {
            char32_t c = word[i];
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < word.size()) {
                c = 0x10000 + ((c - 0xD800) << 10) + (word[i + 1] - 0xDC00);
                ++i;
            }
            if (!appendChar(bytes, c))
                return std::nullopt;
            // In "über" with before = 1, a UTF-8 dictionary has two bytes for the ü, so breakByte
            // becomes 2.
            if (i + 1 == before)
                breakByte = bytes.size();
        }
        if (bytes.size() > kLongestWord || breakByte == 0)
            return std::nullopt;
        // libhyphen wants room for five bytes more than the word; the length check above keeps the
        // word within kLongestWord.
        std::array<char, kLongestWord + 5> hyphens{};
        // The library allocates these three itself when a break would change the spelling;
        // otherwise they stay null.
        char** rep = nullptr;
        int* pos = nullptr;
        int* cut = nullptr;
        const int failed = hnj_hyphen_hyphenate3(m_dict, bytes.data(), static_cast<int>(bytes.size()),
                                                 hyphens.data(), nullptr, &rep, &pos, &cut, 0, 0, 0, 0);
        // Freed before the result is looked at, so that a failed call leaks nothing either.
        freeNonStandard(rep, pos, cut, bytes.size());
        if (failed)
            return std::nullopt;
        // The entries are ASCII digits, and an odd one allows a break. '0' is 48 and '1' is 49, so
        // the low bit of the character is that of the digit.
        return (hyphens[breakByte - 1] & 1) != 0;
    }

private:
    // For a dictionary not in UTF-8 each character must fit one byte; false for a larger one
    // leaves the whole word without an answer.
    bool appendChar(std::string& out, char32_t c) const {
        if (!m_dict->utf8) {
            if (c > 0xFF)
                return false;
            out += static_cast<char>(c);
            return true;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // ü (U+00FC) becomes C3 BC: 0xFC >> 6 is 3, and its low six bits are 0x3C.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        return true;
    }

    // `size` must be the byte count given to the library, as `rep` has one slot per byte. Unused
    // slots are null, which free ignores.
    static void freeNonStandard(char** rep, int* pos, int* cut, size_t size) {
        if (rep) {
            for (size_t i = 0; i < size; ++i)
                std::free(rep[i]);
            std::free(rep);
        }
        std::free(pos);
        std::free(cut);
    }

    HyphenDict* m_dict;
};

// "de_DE" opens hyph_de_DE.dic; null when the library cannot load it.
std::unique_ptr<BreakPatterns> loadDictionary(const std::string& name) {
    const std::string path = kDictionaryFolder + ("hyph_" + name + ".dic");
    HyphenDict* dict = hnj_hyphen_load(path.c_str());
    if (!dict)
        return nullptr;
    return std::make_unique<LibhyphenPatterns>(dict);
}

#endif

// Pairs an InDesign language name with a dictionary name. Several names may share one dictionary.
struct LanguageName {
    std::u16string_view name;
    const char* dictionary;
};

// InDesign's language names of CS2 to CS5 (the names changed between versions; all are here).
constexpr LanguageName kLanguageNames[] = {
    {u"English: USA", "en_US"},
    {u"English: USA Legal", "en_US"},
    {u"English: USA Medical", "en_US"},
    {u"English: UK", "en_GB"},
    {u"English: Canadian", "en_CA"},
    {u"Dutch", "nl_NL"},
    {u"Dutch: 2005 Reform", "nl_NL"},
    {u"Dutch: Old Rules", "nl_NL"},
    {u"German: Reformed", "de_DE"},
    {u"German: Reform 2006", "de_DE"},
    {u"German: Traditional", "de_DE"},
    {u"German: Swiss", "de_CH"},
    {u"German: Swiss 2006 Reform", "de_CH"},
    {u"French", "fr_FR"},
    {u"French: Canadian", "fr_CA"},
    {u"Italian", "it_IT"},
    {u"Spanish: Castilian", "es_ES"},
    {u"Portuguese", "pt_PT"},
    {u"Portuguese: Orthographic Agreement", "pt_PT"},
    {u"Portuguese: Brazilian", "pt_BR"},
    {u"Swedish", "sv_SE"},
    {u"Danish", "da_DK"},
    {u"Norwegian: Bokmal", "nb_NO"},
    {u"Norwegian: Nynorsk", "nn_NO"},
    {u"Finnish", "fi_FI"},
    {u"Polish", "pl_PL"},
    {u"Czech", "cs_CZ"},
    {u"Slovak", "sk_SK"},
    {u"Slovenian", "sl_SI"},
    {u"Croatian", "hr_HR"},
    {u"Hungarian", "hu_HU"},
    {u"Romanian", "ro_RO"},
    {u"Bulgarian", "bg_BG"},
    {u"Russian", "ru_RU"},
    {u"Ukrainian", "uk_UA"},
    {u"Greek", "el_GR"},
    {u"Turkish", "tr_TR"},
    {u"Estonian", "et_EE"},
    {u"Latvian", "lv_LV"},
    {u"Lithuanian", "lt_LT"},
    {u"Catalan", "ca_ES"},
};

} // namespace

BreakPatternShelf::BreakPatternShelf() : m_opener(core::OpenBreakPatterns) {}

// Takes the place of OpenBreakPatterns, so a caller can supply patterns without installed
// dictionaries.
BreakPatternShelf::BreakPatternShelf(Opener opener) : m_opener(std::move(opener)) {}

BreakPatternShelf::~BreakPatternShelf() = default;

// A null result is stored as well, so a missing dictionary is looked for once and not again for
// each word. The empty name never reaches the opener. The shelf keeps ownership of what it
// returns.
const BreakPatterns* BreakPatternShelf::forLanguage(const std::string& language) {
    auto it = m_open.find(language);
    if (it == m_open.end())
        it = m_open.emplace(language, language.empty() ? nullptr : m_opener(language)).first;
    return it->second.get();
}

namespace core {

// Tells how the program was built, not whether any dictionary is installed.
bool BreakPatternsAvailable() {
#ifdef CESURIX_HAVE_LIBHYPHEN
    return true;
#else
    return false;
#endif
}

std::unique_ptr<BreakPatterns> OpenBreakPatterns(const std::string& language) {
    if (!isDictionaryName(language))
        return nullptr;
#ifdef CESURIX_HAVE_LIBHYPHEN
    if (auto patterns = loadDictionary(language))
        return patterns;
    // With no file for the region, the language alone is tried: "fr_CA" falls back to hyph_fr.dic.
    const size_t underscore = language.find('_');
    if (underscore != std::string::npos)
        return loadDictionary(language.substr(0, underscore));
#endif
    return nullptr;
}

// The whole name must match, case included. An unknown one gives an empty string, which the shelf
// treats as a language without a dictionary.
std::string DictionaryOfLanguageName(std::u16string_view name) {
    for (const LanguageName& entry : kLanguageNames)
        if (entry.name == name)
            return entry.dictionary;
    return {};
}

std::string DictionaryOfLocale(std::string_view locale) {
    // Cuts off encoding and modifier: "de_DE.UTF-8" becomes "de_DE", and "C.UTF-8" becomes "C",
    // which the next check turns away. With neither present, find_first_of gives npos and the
    // whole locale is kept.
    const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
    if (name == "C" || name == "POSIX" || !isDictionaryName(name))
        return {};
    return std::string(name);
}

} // namespace core
