/*
 * Converts single characters through one ICU converter, which the constructor opens and sets to
 * fail on whatever it cannot map. exactByte and decode rely on that setting, as they turn a
 * failure into -1. Both reset and use the same converter, so one object must not serve two threads
 * at once.
 */
#include "core/code_page_converter.h"

#include <stdexcept>
#include <string>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

namespace core {

struct CodePageConverter::State {
    struct Closer {
        void operator()(UConverter* converter) const { ucnv_close(converter); }
    };
    std::unique_ptr<UConverter, Closer> converter;
};

CodePageConverter::CodePageConverter(int codePage) : m_state(std::make_unique<State>()) {
    const std::string name = "windows-" + std::to_string(codePage);
    UErrorCode status = U_ZERO_ERROR;
    // m_state is a finished member by now, so a throw further down still closes the converter.
    m_state->converter.reset(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status))
        throw std::runtime_error("No converter for " + name + ": " + u_errorName(status));
    // Stop at what has no mapping rather than let ICU write its substitute; an undefined byte
    // sequence must fail rather than come back as ICU's substitute character.
    ucnv_setFromUCallBack(m_state->converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &status);
    ucnv_setToUCallBack(m_state->converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    ucnv_setFallback(m_state->converter.get(), true);
    // The ICU setters return at once when the status already holds a failure, so this one test
    // covers both callbacks.
    if (U_FAILURE(status))
        throw std::runtime_error("Cannot set up the converter for " + name + ": " + u_errorName(status));
}

CodePageConverter::~CodePageConverter() = default;

bool CodePageConverter::isDoubleByte() const {
    return ucnv_getMaxCharSize(m_state->converter.get()) > 1;
}

int CodePageConverter::exactByte(char16_t unit) {
    char bytes[8];
    UErrorCode error = U_ZERO_ERROR;
    const UChar source = unit;
    ucnv_resetFromUnicode(m_state->converter.get());
    const int32_t length = ucnv_fromUChars(m_state->converter.get(), bytes, sizeof bytes, &source, 1, &error);
    // Without the cast, a byte such as 0xFF would come out as -1 where char is signed, and read as
    // "no mapping".
    return U_FAILURE(error) || length <= 0 ? -1 : static_cast<unsigned char>(bytes[0]);
}

int CodePageConverter::bestFitByte(char16_t) {
    return -1;
}

int CodePageConverter::decode(std::string_view bytes) {
    ucnv_resetToUnicode(m_state->converter.get());
    UChar out[4];
    UErrorCode error = U_ZERO_ERROR;
    const int32_t units = ucnv_toUChars(m_state->converter.get(), out, 4, bytes.data(),
                                        static_cast<int32_t>(bytes.size()), &error);
    // A result of two units, such as a surrogate pair, also gives -1, and so does empty input,
    // which reads as 0 units.
    return U_SUCCESS(error) && units == 1 ? out[0] : -1;
}

} // namespace core
