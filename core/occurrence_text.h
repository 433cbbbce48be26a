#pragma once

#include <string>

struct hyphenrec;

namespace core {

/// The location of an occurrence as the list and the occurrence list show it (UTF-8). With
/// page numbers: "page:pageline", for a footnote followed by "f footnoteonpage:line"
/// ("12:30f1:2"); without: "story:", for a footnote "f footnote:", then the line ("3:f2:4").
/// Table and cell do not appear.
std::string OccurrenceText(const hyphenrec& rec, bool pagenumbers);
/// The same text appended to `out`, in UTF-16 or UTF-8.
void AppendOccurrenceText(std::u16string& out, const hyphenrec& rec, bool pagenumbers);
void AppendOccurrenceText(std::string& out, const hyphenrec& rec, bool pagenumbers);

} // namespace core
