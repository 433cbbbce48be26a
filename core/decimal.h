#pragma once

#include <cstdint>
#include <string_view>

namespace core {

/// Reads an optional "-" followed by decimal digits from the start of [first, last), taking
/// every digit there is. Returns where the digits end, or nullptr when there are none or they
/// do not fit a signed 32-bit integer (value unchanged then).
template <class Char>
const Char* parseDecimalPrefix(const Char* first, const Char* last, int32_t& value) {
    const bool negative = first != last && *first == Char('-');
    const Char* pos = negative ? first + 1 : first;
    const Char* digits = pos;
    int64_t magnitude = 0;
    for (; pos != last && *pos >= Char('0') && *pos <= Char('9'); ++pos) {
        magnitude = magnitude * 10 + (*pos - Char('0'));
        if (magnitude > int64_t{INT32_MAX} + 1)
            return nullptr;
    }
    if (pos == digits || (!negative && magnitude > INT32_MAX))
        return nullptr;
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return pos;
}

/// Reads an optional "-" followed by decimal digits that fit a signed 32-bit integer; anything
/// else (an empty text, another character, an overflow) gives false.
template <class Char>
bool parseDecimal(std::basic_string_view<Char> text, int32_t& value) {
    const Char* last = text.data() + text.size();
    int32_t parsed = 0;
    const Char* end = parseDecimalPrefix(text.data(), last, parsed);
    if (end == nullptr || end != last)
        return false;
    value = parsed;
    return true;
}

} // namespace core
