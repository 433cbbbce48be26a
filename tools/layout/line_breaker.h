#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace layout {

class Hyphenator;

/// How a paragraph's last line ends: "\r" in story text, nothing at the end of a cell or
/// footnote.
enum class ParagraphEnd { Return, None };

/// Lays out one paragraph (words separated by spaces) greedily into lines of at most `width`
/// characters and appends them to `lines`. A word that does not fit is hyphenated when a
/// break point leaves room for the hyphen; the line then ends with the first part and no
/// hyphen, as InDesign's line contents do. A "~" in a word marks a discretionary hyphen: the
/// word breaks only there, and the text holds U+00AD in its place. A "^" in a word is a placed
/// break: the line ends there, whatever the patterns and the width say. Lines that end between
/// words keep their trailing space. A word longer than a whole line without a usable break
/// point overruns the width.
void breakParagraph(std::string_view paragraph, int width, Hyphenator& hyphenator,
                    std::vector<std::string>& lines, ParagraphEnd end = ParagraphEnd::Return);

} // namespace layout
