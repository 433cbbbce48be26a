#pragma once

#include <string>
#include <string_view>

// The one place where 8-bit text (UTF-8, the system's code page here) and UTF-16 meet. It lives
// at the bottom layer so that the automation interface and the stand-in host share it too.

/// Malformed UTF-8 bytes become U+FFFD each.
std::u16string utf8ToUtf16(std::string_view text);
/// utf8ToUtf16, appended to out.
void appendUtf8ToUtf16(std::u16string& out, std::string_view text);
/// utf8ToUtf16, written from `out` on: at most text.size() units. Returns the end of what it wrote.
char16_t* writeUtf8AsUtf16(std::string_view text, char16_t* out);
/// Malformed UTF-8 bytes become U+FFFD each.
std::u32string utf8ToUtf32(std::string_view text);
/// The code point of the valid UTF-8 sequence that `text` starts with, and its length in
/// bytes; 0 (c unspecified) when there is none: an empty text, a stray or missing
/// continuation byte, an overlong form, a surrogate or a value beyond U+10FFFF.
size_t decodeUtf8(std::string_view text, char32_t& c);
/// Whether the whole text is well-formed UTF-8 (each sequence as decodeUtf8 takes it).
bool isValidUtf8(std::string_view text);
/// One code point as UTF-8, appended to out.
void appendUtf8(std::string& out, char32_t c);
/// Unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

/// A path's bytes as UTF-16, losing nothing: valid UTF-8 is decoded, and each byte of an
/// invalid sequence becomes a lone surrogate U+DC80 to U+DCFF.
std::u16string pathToUtf16(std::string_view bytes);
/// The bytes of a path that pathToUtf16 gave: lone surrogates U+DC80 to U+DCFF become their
/// byte again; other unpaired surrogates become U+FFFD.
std::string utf16ToPath(std::u16string_view text);
