#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

/// `CharToAnsi` of every UTF-16 unit under one Windows ANSI code page, worked out once so that
/// a character costs one lookup. The value is the first byte of the character's encoding;
/// a character without an exact (or ICU fallback) mapping gets the byte of a short best-fit
/// list of punctuation and spaces, then (on Windows) the byte of the system's best fit, and
/// otherwise 120 ("x"), so that it counts as a letter. So does a character whose encoding
/// would be "?" or ICU's substitute byte 0x1A.
class AnsiTable final {
public:
    /// Builds the table from the platform's converter (ICU's, or WideCharToMultiByte). Throws
    /// std::invalid_argument for a code page that isAnsiCodePageSupported refuses,
    /// std::runtime_error when the platform lacks the code page.
    explicit AnsiTable(int codePage);

    int codePage() const { return m_codePage; }
    uint8_t CharToAnsi(char16_t c) const { return m_values[c]; }

private:
    int m_codePage;
    std::array<uint8_t, 0x10000> m_values;
};

/// The value given to characters that have no mapping: the letter "x".
inline constexpr uint8_t kUnmappableAnsi = 120;

namespace core {

/// 874, 932, 936, 949, 950 and 1250 to 1258.
bool isAnsiCodePageSupported(int codePage);

/// The table of a code page, built on first use and kept for the run; safe from any thread.
/// Throws as AnsiTable's constructor does.
const AnsiTable& ansiTableFor(int codePage);

/// One character's value under a code page (a lookup in ansiTableFor(codePage)).
uint8_t CharToAnsi(char16_t c, int codePage);

/// Windows' default ANSI code page for the language (and script) of a POSIX or BCP 47 locale
/// name such as "pl_PL.UTF-8", "sr_RS@latin" or "zh-Hant-TW". "C", "POSIX", an empty name
/// and any language without a code page of its own give 1252.
int LocaleAnsiCodePage(std::string_view locale);

/// Text in a Windows ANSI code page as UTF-16, as Windows reads it: bytes below 0x80 are ASCII,
/// the double-byte code pages (932, 936, 949, 950) take a lead byte with its trail byte, and a
/// byte or pair the code page does not define becomes U+FFFD (Windows defines a few bytes that
/// ICU leaves undefined, such as 0x80 in 932 as U+0080). A code page that
/// isAnsiCodePageSupported refuses is read as 1252. Throws std::runtime_error when the
/// platform lacks the code page.
std::u16string AnsiToUtf16(std::string_view bytes, int codePage);

} // namespace core
