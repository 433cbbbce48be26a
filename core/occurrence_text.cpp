#include "core/occurrence_text.h"

#include <charconv>

#include "core/hyphenrec.h"
#include "util/utf.h"

namespace core {

namespace {

void appendNumber(std::u16string& out, int32_t value) {
    char digits[12];
    char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

} // namespace

void AppendOccurrenceText(std::u16string& out, const hyphenrec& rec, bool pagenumbers) {
    if (pagenumbers) {
        appendUtf8ToUtf16(out, rec.page);
        out += u':';
        appendNumber(out, rec.pageline);
        if (rec.footnote != -1) {
            out += u'f';
            appendNumber(out, rec.footnoteonpage);
            out += u':';
            appendNumber(out, rec.line);
        }
        return;
    }
    appendNumber(out, rec.story);
    out += u':';
    if (rec.footnote != -1) {
        out += u'f';
        appendNumber(out, rec.footnote);
        out += u':';
    }
    appendNumber(out, rec.line);
}

std::string OccurrenceText(const hyphenrec& rec, bool pagenumbers) {
    std::u16string text;
    AppendOccurrenceText(text, rec, pagenumbers);
    return utf16ToUtf8(text);
}

} // namespace core
