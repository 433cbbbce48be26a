#pragma once

#include <string>
#include <string_view>

namespace layout {

std::string encodeUtf8(char32_t c);
std::string encodeUtf8(std::u32string_view text);
/// Code points in the text, not counting the invisible discretionary hyphen U+00AD.
int visibleWidth(std::string_view text);
/// Letters of the Latin scripts the sample texts use (ASCII, Latin-1, Latin Extended-A).
bool isLetter(char32_t c);

} // namespace layout
