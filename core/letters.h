#pragma once

#include <cstddef>
#include <string_view>

namespace core {

/// Whether the code point is a letter (Unicode's alphabetic property, as the platform knows it).
bool IsLetter(char32_t c);

/// The code point whose unit stands at `index`: a surrogate pair read whole from either half;
/// a lone half is itself.
char32_t CodePointAt(std::u16string_view text, size_t index);

} // namespace core
