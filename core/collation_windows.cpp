#include "core/collation.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <numeric>
#include <utility>

#include <windows.h>

// The strengths of the ICU collators, in the system's flags:
// - NORM_IGNORECASE drops the whole third level of weights (case, and with it width and the
//   other tertiary differences), as ICU's secondary strength does; LINGUISTIC_IGNORECASE would
//   drop letter case only and keep the rest of that level in the order.
// - SORT_STRINGSORT: Windows' default word sort gives the hyphen and the apostrophe only a
//   weight compared after all the others ("co-op" beside "coop"); ICU gives punctuation a
//   weight of its own at the first level, and the break marks "!" and "-" must keep words apart.
// Case is observed with no NORM_ flag at all, as ICU's tertiary strength observes it.
namespace {

constexpr DWORD kCaseBlind = NORM_IGNORECASE | SORT_STRINGSORT;
constexpr DWORD kCaseSensitive = SORT_STRINGSORT;

const wchar_t* wide(std::u16string_view text) {
    return reinterpret_cast<const wchar_t*>(text.data());
}

// "nl_NL.UTF-8" as the system names it, "nl-NL"; a name the system does not know, and none,
// give the invariant locale, as ICU falls back to its root collation.
std::wstring systemLocaleName(const std::string& locale) {
    const std::string name = locale.substr(0, locale.find_first_of(".@"));
    std::wstring wideName;
    for (const char c : name)
        wideName += c == '_' ? L'-' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    if (wideName.empty() || !IsValidLocaleName(wideName.c_str()))
        return LOCALE_NAME_INVARIANT;
    return wideName;
}

int compareWith(const std::wstring& locale, DWORD flags, std::u16string_view a, std::u16string_view b) {
    const int result = CompareStringEx(locale.c_str(), flags, wide(a), static_cast<int>(a.size()), wide(b),
                                       static_cast<int>(b.size()), nullptr, nullptr, 0);
    if (result == 0) // refused (a text the system cannot take): fall back to the units
        return a.compare(b);
    return result - CSTR_EQUAL;
}

} // namespace

namespace core {

// Lowercase of every unit, made with one call per range. Surrogates stay as they are, as
// u_tolower leaves them.
const char16_t* LowercaseTable() {
    static const std::vector<char16_t> table = [] {
        std::vector<char16_t> identity(0x10000);
        std::iota(identity.begin(), identity.end(), char16_t{0});
        std::vector<char16_t> lower = identity;
        for (const auto& [first, end] : {std::pair{0, 0xD800}, std::pair{0xE000, 0x10000}}) {
            const int length = end - first;
            const int written =
                LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING,
                              reinterpret_cast<const wchar_t*>(identity.data() + first), length,
                              reinterpret_cast<wchar_t*>(lower.data() + first), length, nullptr, nullptr, 0);
            if (written != length) // not unit for unit: leave the range as it is
                std::copy(identity.begin() + first, identity.begin() + end, lower.begin() + first);
        }
        // ASCII by its own rule, whatever the system maps it to.
        for (char16_t unit = 0; unit < 0x80; ++unit)
            lower[unit] = unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit;
        return lower;
    }();
    return table.data();
}

} // namespace core

struct WordCollator::State {
    std::wstring locale;
};

WordCollator::WordCollator(const std::string& locale)
    : m_locale(locale.empty() ? core::CollationLocaleFromEnvironment() : locale),
      m_state(std::make_unique<const State>(State{systemLocaleName(m_locale)})) {}

WordCollator::~WordCollator() = default;

int WordCollator::compare(std::u16string_view a, std::u16string_view b) const {
    return compareWith(m_state->locale, kCaseBlind, a, b);
}

bool WordCollator::equal(std::u16string_view a, std::u16string_view b) const {
    return a == b || compareWith(m_state->locale, kCaseSensitive, a, b) == 0;
}

void WordCollator::appendSortKey(std::u16string_view word, std::vector<uint8_t>& arena) const {
    // The key holds the first-level weights, then the diacritic, then the case weights, each
    // part ended by 1: it orders as compare() does, ties by case, and ends in a single 0.
    const size_t start = arena.size();
    const auto makeKey = [&](int room) {
        arena.resize(start + static_cast<size_t>(room));
        return LCMapStringEx(m_state->locale.c_str(), LCMAP_SORTKEY | kCaseSensitive, wide(word),
                             static_cast<int>(word.size()), reinterpret_cast<wchar_t*>(arena.data() + start),
                             room, nullptr, nullptr, 0);
    };
    int length = word.empty() ? 0 : makeKey(static_cast<int>(word.size()) * 4 + 16);
    if (length == 0 && !word.empty() && GetLastError() == ERROR_INSUFFICIENT_BUFFER)
        length = makeKey(LCMapStringEx(m_state->locale.c_str(), LCMAP_SORTKEY | kCaseSensitive, wide(word),
                                       static_cast<int>(word.size()), nullptr, 0, nullptr, nullptr, 0));
    if (length <= 0) { // no key (an empty word): an empty key sorts first
        arena.resize(start + 1);
        arena[start] = 0;
        return;
    }
    arena.resize(start + static_cast<size_t>(length));
    if (arena.back() != 0)
        arena.push_back(0);
}

