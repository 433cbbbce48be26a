#include "core/occurrence_text.h"

#include <charconv>

#include "core/hyphenrec.h"
#include "util/utf.h"

namespace core {

namespace {

// The numbers and marks of an occurrence's text, put side by side and appended at once: the
// list shows a million of them.
class Units final {
public:
    Units& number(int32_t value) {
        char digits[12];
        const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        for (const char* d = digits; d != end; ++d)
            m_units[m_size++] = static_cast<char16_t>(*d);
        return *this;
    }
    Units& mark(char16_t unit) {
        m_units[m_size++] = unit;
        return *this;
    }
    void appendTo(std::u16string& out) const { out.append(m_units, m_size); }

private:
    char16_t m_units[40];
    size_t m_size = 0;
};

} // namespace

void AppendOccurrenceText(std::u16string& out, const hyphenrec& rec, bool pagenumbers) {
    Units units;
    if (pagenumbers) {
        appendUtf8ToUtf16(out, rec.page);
        units.mark(u':').number(rec.pageline);
        if (rec.footnote != -1)
            units.mark(u'f').number(rec.footnoteonpage).mark(u':').number(rec.line);
    } else {
        units.number(rec.story).mark(u':');
        if (rec.footnote != -1)
            units.mark(u'f').number(rec.footnote).mark(u':');
        units.number(rec.line);
    }
    units.appendTo(out);
}

std::string OccurrenceText(const hyphenrec& rec, bool pagenumbers) {
    std::u16string text;
    AppendOccurrenceText(text, rec, pagenumbers);
    return utf16ToUtf8(text);
}

} // namespace core
