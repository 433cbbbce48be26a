#pragma once

#include <cstdint>
#include <string_view>

/// Reads an optional "-" followed by decimal digits that fit a signed 32-bit integer; anything
/// else (an empty text, another character, an overflow) gives false.
template <class Char>
bool parseDecimal(std::basic_string_view<Char> text, int32_t& value) {
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == Char('-');
    if (negative)
        ++i;
    if (i == text.size())
        return false;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const Char c = text[i];
        if (c < Char('0') || c > Char('9'))
            return false;
        magnitude = magnitude * 10 + (c - Char('0'));
        if (magnitude > int64_t{INT32_MAX} + 1)
            return false;
    }
    if (!negative && magnitude > INT32_MAX)
        return false;
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}
