#pragma once

#include <memory>
#include <string_view>

namespace core {

/// One Windows ANSI code page's conversions, one character at a time, from which the lookup
/// tables of ansi_codepage.h are built: ICU's converter on Linux, the system's
/// WideCharToMultiByte and MultiByteToWideChar on Windows.
class CodePageConverter final {
public:
    /// Throws std::runtime_error when the platform lacks the code page.
    explicit CodePageConverter(int codePage);
    ~CodePageConverter();
    CodePageConverter(const CodePageConverter&) = delete;
    CodePageConverter& operator=(const CodePageConverter&) = delete;

    /// Whether a character may take two bytes (932, 936, 949, 950).
    bool isDoubleByte() const;
    /// The first byte of the unit's encoding, or -1 when the code page has no mapping for it
    /// (ICU's fallback mappings count as mappings).
    int exactByte(char16_t unit);
    /// The first byte of the unit's best-fit encoding, or -1 when there is none. ICU has no
    /// best fit beyond its fallbacks: always -1 there.
    int bestFitByte(char16_t unit);
    /// The one UTF-16 unit the bytes read as, or -1 when the code page does not define them.
    int decode(std::string_view bytes);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace core
