#pragma once

#include <functional>
#include <string>
#include <vector>

struct hyphenrec;
class WindowTitles;

// Showing an occurrence in InDesign: the selection of an occurrence, below the window.

namespace indesign {

/// Zoom of InDesign's active window after a jump, in percent.
inline constexpr int kJumpZoomPercent = 250;

/// Selects in InDesign the last word of the line that ends with the break (the first part of
/// the broken word) and zooms the active window to 250 percent. InDesign's version is found
/// first when it is still 0 (`titles` null: none listed).
///
/// The document: while the list comes from a check of InDesign files (`lastFileCheck`),
/// the file the occurrence was found in, opened with a window (opening an open document only
/// activates it); otherwise for `bookdoc` -1 the active document, else document `bookdoc` of
/// the first open book, opened from the path the book gives. `focusList` runs once the
/// document is known, before the word is looked up.
///
/// Throws what the host raises (no InDesign, no document, no book, numbers that no longer fit
/// the document), and ListError when `bookdoc` lies outside the checked files; nothing is
/// selected then.
void CBClick(const std::vector<std::string>& lastFileCheck, int& InDesignVersion,
             const WindowTitles* titles, const hyphenrec& rec,
             const std::function<void()>& focusList = {});

} // namespace indesign
