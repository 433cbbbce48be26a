#include "host/host_text.h"

#include "util/utf.h"

std::u16string hostUtf16(std::string_view text) {
    return utf8ToUtf16(text);
}

void appendHostUtf16(std::u16string& out, std::string_view text) {
    appendUtf8ToUtf16(out, text);
}

std::string hostUtf8(std::u16string_view text) {
    return utf16ToUtf8(text);
}

std::u16string asciiLower(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return out;
}
