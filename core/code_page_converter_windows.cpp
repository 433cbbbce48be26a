/*
 * Converts single characters with one call each to the Windows conversion functions. The
 * constructor checks the code page and keeps its number and whether it is double-byte, which later
 * calls only read; exactByte and bestFitByte share firstByte and differ in the flags they pass.
 */
#include "core/code_page_converter.h"

#include <stdexcept>
#include <string>

#include <windows.h>

namespace core {

struct CodePageConverter::State {
    UINT codePage;
    bool doubleByte;
};

namespace {

// The first byte of the unit under the flags, or -1 when the code page gives its default
// character instead.
int firstByte(UINT codePage, DWORD flags, char16_t unit) {
    const auto source = static_cast<wchar_t>(unit);
    char bytes[8];
    BOOL usedDefault = FALSE;
    const int length =
        WideCharToMultiByte(codePage, flags, &source, 1, bytes, sizeof bytes, nullptr, &usedDefault);
    return length <= 0 || usedDefault ? -1 : static_cast<unsigned char>(bytes[0]);
}

} // namespace

CodePageConverter::CodePageConverter(int codePage) {
    CPINFO info;
    if (!IsValidCodePage(static_cast<UINT>(codePage)) || !GetCPInfo(static_cast<UINT>(codePage), &info))
        throw std::runtime_error("No converter for windows-" + std::to_string(codePage));
    m_state = std::make_unique<State>(State{static_cast<UINT>(codePage), info.MaxCharSize > 1});
}

CodePageConverter::~CodePageConverter() = default;

bool CodePageConverter::isDoubleByte() const {
    return m_state->doubleByte;
}

// Under this flag a near match counts as unmapped: in 1252, U+0100 gives -1 here, while
// bestFitByte gives the byte of "A".
int CodePageConverter::exactByte(char16_t unit) {
    return firstByte(m_state->codePage, WC_NO_BEST_FIT_CHARS, unit);
}

int CodePageConverter::bestFitByte(char16_t unit) {
    return firstByte(m_state->codePage, 0, unit);
}

int CodePageConverter::decode(std::string_view bytes) {
    wchar_t out[4];
    // The flag makes undefined bytes fail with 0 units instead of being replaced; 0 units and more
    // than one both give -1.
    const int units = MultiByteToWideChar(m_state->codePage, MB_ERR_INVALID_CHARS, bytes.data(),
                                          static_cast<int>(bytes.size()), out, 4);
    return units == 1 ? out[0] : -1;
}

} // namespace core
