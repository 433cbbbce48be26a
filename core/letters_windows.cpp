#include "core/letters.h"

#include <windows.h>

namespace core {

bool IsLetter(char32_t c) {
    wchar_t units[2];
    int length = 1;
    if (c >= 0x10000) {
        units[0] = static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
        units[1] = static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        length = 2;
    } else {
        units[0] = static_cast<wchar_t>(c);
    }
    // For a pair Windows types each half; the lead's type stands for the letter.
    WORD types[2] = {};
    return GetStringTypeW(CT_CTYPE1, units, length, types) && (types[0] & C1_ALPHA);
}

} // namespace core
