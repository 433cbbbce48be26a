#include "core/occurrence_text.h"

#include <algorithm>
#include <charconv>

#include "core/hyphenrec.h"
#include "util/utf.h"

namespace core {

namespace {

// The numbers and marks of an occurrence's text, put side by side and appended at once: the
// list shows a million of them.
template <typename Unit>
class Units final {
public:
    Units& number(int32_t value) {
        char digits[12];
        const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        for (const char* d = digits; d != end; ++d)
            m_units[m_size++] = static_cast<Unit>(*d);
        return *this;
    }
    Units& mark(char unit) {
        m_units[m_size++] = static_cast<Unit>(unit);
        return *this;
    }
    /// Takes an ASCII text of up to kTextUnits units.
    Units& text(std::string_view ascii) {
        for (const char c : ascii)
            m_units[m_size++] = static_cast<Unit>(c);
        return *this;
    }
    void appendTo(std::basic_string<Unit>& out) const { out.append(m_units, m_size); }

    static constexpr size_t kTextUnits = 24;

private:
    Unit m_units[kTextUnits + 40];
    size_t m_size = 0;
};

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A page name as the UTF-16 text shows it: malformed bytes as U+FFFD.
void appendPage(std::u16string& out, std::string_view page) {
    appendUtf8ToUtf16(out, page);
}

void appendPage(std::string& out, std::string_view page) {
    out += utf16ToUtf8(utf8ToUtf16(page));
}

template <typename Unit>
void appendOccurrence(std::basic_string<Unit>& out, const hyphenrec& rec, bool pagenumbers) {
    Units<Unit> units;
    if (pagenumbers) {
        // A page name is short and plain as a rule: it goes out with the numbers.
        if (rec.page.size() <= Units<Unit>::kTextUnits && isAscii(rec.page))
            units.text(rec.page);
        else
            appendPage(out, rec.page);
        units.mark(':').number(rec.pageline);
        if (rec.footnote != -1)
            units.mark('f').number(rec.footnoteonpage).mark(':').number(rec.line);
    } else {
        units.number(rec.story).mark(':');
        if (rec.footnote != -1)
            units.mark('f').number(rec.footnote).mark(':');
        units.number(rec.line);
    }
    units.appendTo(out);
}

} // namespace

void AppendOccurrenceText(std::u16string& out, const hyphenrec& rec, bool pagenumbers) {
    appendOccurrence(out, rec, pagenumbers);
}

void AppendOccurrenceText(std::string& out, const hyphenrec& rec, bool pagenumbers) {
    appendOccurrence(out, rec, pagenumbers);
}

std::string OccurrenceText(const hyphenrec& rec, bool pagenumbers) {
    std::string text;
    AppendOccurrenceText(text, rec, pagenumbers);
    return text;
}

} // namespace core
