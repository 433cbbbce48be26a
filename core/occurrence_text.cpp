#include "core/occurrence_text.h"

#include "core/hyphenrec.h"

namespace core {

std::string OccurrenceText(const hyphenrec& rec, bool pagenumbers) {
    std::string text;
    if (pagenumbers) {
        text += rec.page;
        text += ':';
        text += std::to_string(rec.pageline);
        if (rec.footnote != -1) {
            text += 'f';
            text += std::to_string(rec.footnoteonpage);
            text += ':';
            text += std::to_string(rec.line);
        }
        return text;
    }
    text += std::to_string(rec.story);
    text += ':';
    if (rec.footnote != -1) {
        text += 'f';
        text += std::to_string(rec.footnote);
        text += ':';
    }
    text += std::to_string(rec.line);
    return text;
}

} // namespace core
