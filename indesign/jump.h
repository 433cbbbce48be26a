#pragma once

#include <functional>
#include <string>

struct hyphenrec;
struct ProgramState;
class WindowTitles;

// Showing an occurrence in InDesign: the entry texts of the occurrence list and the selection
// of an occurrence, below the window.

/// The location of an occurrence as the occurrence list shows it (UTF-8). With page numbers:
/// "page:pageline", for a footnote followed by "f footnoteonpage:line" ("12:30f1:2");
/// without: "story:", for a footnote "f footnote:", then the line ("3:f2:4"). Table and cell
/// do not appear.
std::string OccurrenceText(const hyphenrec& rec, bool pagenumbers);

/// Zoom of InDesign's active window after a jump, in percent.
inline constexpr int kJumpZoomPercent = 250;

/// Selects in InDesign the last word of the line that ends with the break (the first part of
/// the broken word) and zooms the active window to 250 percent. InDesign's version is found
/// first when it is still 0 (`titles` null: none listed).
///
/// The document: while the list comes from a check of InDesign files (state.LastFileCheck),
/// the file the occurrence was found in, opened with a window (opening an open document only
/// activates it); otherwise for `bookdoc` -1 the active document, else document `bookdoc` of
/// the first open book, opened from the path the book gives. `focusList` runs once the
/// document is known, before the word is looked up.
///
/// Throws what the host raises (no InDesign, no document, no book, numbers that no longer fit
/// the document), and ListError when `bookdoc` lies outside the checked files; nothing is
/// selected then.
void CBClick(ProgramState& state, const WindowTitles* titles, const hyphenrec& rec,
             const std::function<void()>& focusList = {});
