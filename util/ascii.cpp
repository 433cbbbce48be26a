/*
 * Compares and lowers text by ASCII letters alone, independent of the locale; the bytes of other
 * UTF-8 characters pass unchanged.
 */
#include "util/ascii.h"

#include <algorithm>

#include "util/paths.h"

namespace util {

std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = asciiLower(c);
    return out;
}

std::u16string asciiLower(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out)
        c = asciiLower(c);
    return out;
}

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // With both ends given, std::equal returns false for texts of different length.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

bool hasExtension(std::string_view path, std::string_view extension) {
    const std::string_view name = fileNameOf(path);
    // The last dot counts, so "a.tar.gz" has the extension ".gz" and not ".tar.gz".
    const size_t dot = name.rfind('.');
    return dot != std::string_view::npos && equalIgnoringAsciiCase(name.substr(dot), extension);
}

} // namespace util
