/*
 * Tests letters by ICU's general categories, so combining marks give false.
 */
#include "core/letters.h"

#include <unicode/uchar.h>

namespace core {

bool IsLetter(char32_t c) {
    return u_isalpha(static_cast<UChar32>(c));
}

} // namespace core
