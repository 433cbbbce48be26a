#include "core/collation.h"

#include <memory>
#include <stdexcept>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>

struct WordCollator::State {
    std::unique_ptr<icu::Collator> caseBlind;     // secondary strength
    std::unique_ptr<icu::Collator> caseSensitive; // tertiary strength
};

namespace {

std::unique_ptr<icu::Collator> openCollator(const std::string& locale,
                                            icu::Collator::ECollationStrength strength) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(
        icu::Collator::createInstance(icu::Locale(locale.c_str()), status));
    if (U_FAILURE(status) || !collator)
        throw std::runtime_error("No collation for locale \"" + locale + "\": " + u_errorName(status));
    collator->setStrength(strength);
    return collator;
}

const UChar* icuText(std::u16string_view text) {
    return reinterpret_cast<const UChar*>(text.data());
}

} // namespace

WordCollator::WordCollator(const std::string& locale)
    : m_locale(locale.empty() ? core::CollationLocaleFromEnvironment() : locale),
      m_state(std::make_unique<const State>(State{openCollator(m_locale, icu::Collator::SECONDARY),
                                                  openCollator(m_locale, icu::Collator::TERTIARY)})) {}

WordCollator::~WordCollator() = default;

int WordCollator::compare(std::u16string_view a, std::u16string_view b) const {
    UErrorCode status = U_ZERO_ERROR;
    return m_state->caseBlind->compare(icuText(a), static_cast<int32_t>(a.size()), icuText(b),
                                       static_cast<int32_t>(b.size()), status);
}

bool WordCollator::equal(std::u16string_view a, std::u16string_view b) const {
    if (a == b)
        return true;
    UErrorCode status = U_ZERO_ERROR;
    return m_state->caseSensitive->compare(icuText(a), static_cast<int32_t>(a.size()), icuText(b),
                                           static_cast<int32_t>(b.size()), status) == UCOL_EQUAL;
}

void WordCollator::appendSortKey(std::u16string_view word, std::vector<uint8_t>& arena) const {
    // A tertiary key compares primary and secondary weights first, so it orders as the
    // case-blind collation does, and words that differ only in case end up side by side.
    const size_t start = arena.size();
    size_t room = word.size() * 4 + 16;
    for (;;) {
        arena.resize(start + room);
        const int32_t length =
            m_state->caseSensitive->getSortKey(icuText(word), static_cast<int32_t>(word.size()),
                                               arena.data() + start, static_cast<int32_t>(room));
        if (length > 0 && static_cast<size_t>(length) <= room) {
            arena.resize(start + length);
            return;
        }
        if (length <= 0) { // ICU could not make a key: an empty key sorts first
            arena.resize(start + 1);
            arena[start] = 0;
            return;
        }
        room = static_cast<size_t>(length);
    }
}

namespace core {

const char16_t* LowercaseTable() {
    // Asked of ICU once per unit, not once per unit of every word; surrogates stay as they are.
    static const auto table = [] {
        auto lowered = std::make_unique<char16_t[]>(0x10000);
        for (UChar32 unit = 0; unit < 0x10000; ++unit) {
            const UChar32 mapped = u_tolower(unit);
            lowered[static_cast<size_t>(unit)] = static_cast<char16_t>(mapped <= 0xFFFF ? mapped : unit);
        }
        return lowered;
    }();
    return table.get();
}

} // namespace core
