/*
 * Lowers a copy one code unit at a time, whatever the locale.
 */
#include "host/host_text.h"

std::u16string asciiLower(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return out;
}
