#pragma once

#include <cstdint>
#include <string>

// Texts of the running time and of the Roman numeral converter. 8-bit texts are UTF-8.

/// "h:mm:ss" below an hour with the hours "0"; from an hour on the hours right-aligned in two
/// places (" 1:02:03", "12:34:56"). Milliseconds are truncated to whole seconds.
std::string ElapsedTimeText(int32_t milliseconds);

/// Lowercase Roman numeral of a decimal text of at most five characters, digit by digit from
/// the right; characters other than digits give nothing but keep their place. Longer texts,
/// empty texts and "0" give an empty text.
std::string NumberToRoman(const std::string& number);

/// Decimal value of a Roman numeral (case ignored; letters up to "q" 5000 and "w" 10000),
/// read from the right in the fixed order i, v, x, l, c, d, m, q, w, each lower letter allowed
/// in front of the next higher ones. Characters that fit no further are ignored, so a text
/// without Roman letters at its end gives "0". An empty text gives an empty text.
std::string RomanToNumber(const std::string& roman);
