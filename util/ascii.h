#pragma once

#include <string>
#include <string_view>

// Case rules of ASCII letters only, for names and keywords that are ASCII by definition
// (extensions, member names, Roman numerals); words of the list follow the locale instead.

namespace util {

/// The letter lowered when it is an ASCII capital; anything else as it stands.
constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char16_t asciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

/// The text with its ASCII capitals lowered.
std::string asciiLower(std::string_view text);
std::u16string asciiLower(std::u16string_view text);

/// Whether the texts are equal once their ASCII capitals are lowered.
bool equalIgnoringAsciiCase(std::string_view a, std::string_view b);

/// Whether the file name of the path ends in `extension` ("." included) as its last
/// extension, ASCII case ignored: ".indd" for "a/Book.INDD", not for "a.indd/b".
bool hasExtension(std::string_view path, std::string_view extension);

} // namespace util
