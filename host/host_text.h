#pragma once

#include <string>
#include <string_view>

/// ASCII letters lowered; anything else as it stands.
std::u16string asciiLower(std::u16string_view text);
