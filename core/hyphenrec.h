#pragma once

#include <cstdint>
#include <string>

/// One occurrence of a word broken across two lines. -1 means absent.
struct hyphenrec {
    int32_t story = -1;
    int32_t line = -1;
    int32_t footnote = -1;
    int32_t footnoteonpage = -1;
    int32_t table = -1;
    int32_t cell = -1;
    std::string page; ///< page name, UTF-8; empty until the page pass
    int32_t pageline = -1;
    int32_t bookdoc = -1;
    int32_t inlineframe = -1;

    bool operator==(const hyphenrec&) const = default;
};
