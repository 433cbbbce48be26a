/*
 * Decodes one code point from UTF-16, looking at most one unit to either side.
 */
#include "core/letters.h"

namespace core {

char32_t CodePointAt(std::u16string_view text, size_t index) {
    // The index must be below the text's size: nothing checks it here.
    const char16_t unit = text[index];
    const auto pair = [](char16_t lead, char16_t trail) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        return 0x10000 + ((static_cast<char32_t>(lead) - 0xD800) << 10) + (static_cast<char32_t>(trail) - 0xDC00);
    };
    if (unit >= 0xD800 && unit <= 0xDBFF && index + 1 < text.size() && text[index + 1] >= 0xDC00 &&
        text[index + 1] <= 0xDFFF)
        return pair(unit, text[index + 1]);
    if (unit >= 0xDC00 && unit <= 0xDFFF && index > 0 && text[index - 1] >= 0xD800 && text[index - 1] <= 0xDBFF)
        return pair(text[index - 1], unit);
    return unit;
}

} // namespace core
