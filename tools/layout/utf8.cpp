/*
 * Encodes code points as UTF-8, measures the columns a text takes and tells letters from other
 * characters.
 */
#include "tools/layout/utf8.h"

#include "util/utf.h"

namespace layout {

std::string encodeUtf8(char32_t c) {
    std::string out;
    appendUtf8(out, c);
    return out;
}

std::string encodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text)
        appendUtf8(out, c);
    return out;
}

int visibleWidth(std::string_view text) {
    int width = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Bytes of the form 10xxxxxx continue a character, so each character counts once, at its
        // first byte: "a", C2 AD and C3 A9 give a width of 2.
        if ((byte & 0xC0) == 0x80) {
            continue;
        }
        const bool softHyphen =
            byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xAD;
        if (!softHyphen) {
            ++width;
        }
    }
    return width;
}

bool isLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
           (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}

} // namespace layout
