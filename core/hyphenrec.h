#pragma once

#include <cstddef>
#include <cstdint>

#include "core/page_name.h"

/// One occurrence of a word broken across two lines. -1 means absent.
struct hyphenrec {
    int32_t story = -1;
    int32_t line = -1;
    int32_t footnote = -1;
    int32_t footnoteonpage = -1;
    int32_t table = -1;
    int32_t cell = -1;
    PageName page; ///< empty until the page pass
    int32_t pageline = -1;
    int32_t bookdoc = -1;
    int32_t inlineframe = -1;
    // Beside the ten fields, never written to the list files: what the review found
    // (core/review.h) and the story's language (an index into the check's languages).
    uint8_t review = 0;
    uint8_t language = 0;

    // A check or a load makes a million of these: they come from large blocks shared by all
    // records (any thread may make or release one) instead of an allocation each.
    static void* operator new(size_t size);
    static void operator delete(void* rec, size_t size) noexcept;

    /// The ten fields; the review's marks are not part of the record's identity.
    bool operator==(const hyphenrec& other) const {
        return story == other.story && line == other.line && footnote == other.footnote &&
               footnoteonpage == other.footnoteonpage && table == other.table && cell == other.cell &&
               page == other.page && pageline == other.pageline && bookdoc == other.bookdoc &&
               inlineframe == other.inlineframe;
    }
};
