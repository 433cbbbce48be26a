#pragma once

#include <string>
#include <string_view>

// The host's text conversions: UTF-8 <-> UTF-16 are the shared ones of util/.

/// Malformed UTF-8 bytes become U+FFFD each.
std::u16string hostUtf16(std::string_view text);
/// hostUtf16, appended to out.
void appendHostUtf16(std::u16string& out, std::string_view text);
/// Unpaired surrogates become U+FFFD.
std::string hostUtf8(std::u16string_view text);
/// ASCII letters lowered; anything else as it stands.
std::u16string asciiLower(std::u16string_view text);
