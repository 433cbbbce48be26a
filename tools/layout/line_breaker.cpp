/*
 * Fills lines with the words of a paragraph, splitting a word where the width or a mark in it
 * demands. breakParagraph keeps one open line and its visible width, and offers it each word in
 * turn; a word that is split stays in hand until its last part is placed. When a word does not
 * fit, breakPoints lists where it may be split, from its soft hyphens if it had any, else from
 * explicit hyphens and the Hyphenator. Finished lines are appended to the caller's vector, which
 * is not cleared.
 */
#include "tools/layout/line_breaker.h"

#include "tools/layout/hyphenator.h"
#include "tools/layout/utf8.h"
#include "util/utf.h"

namespace layout {
namespace {

constexpr std::string_view kSoftHyphen = "\xC2\xAD";

struct BreakPoint {
    size_t bytes;  // length of the first part, in bytes of the word
    int width;     // visible width of the first part with the hyphen InDesign shows
};

// Each "~" grows from one byte to two, so the reserve covers four marks without another
// allocation.
std::string withSoftHyphens(std::string_view word) {
    std::string out;
    out.reserve(word.size() + 4);
    for (char c : word) {
        if (c == '~') {
            out += kSoftHyphen;
        } else {
            out += c;
        }
    }
    return out;
}

// Break points of a word as it appears in the text (soft hyphens already U+00AD).
std::vector<BreakPoint> breakPoints(std::string_view word, bool hasSoftHyphen, Hyphenator& hyphenator) {
    std::vector<BreakPoint> points;
    // Soft hyphens replace all other break points of the word. The first part keeps its U+00AD, so
    // `bytes` counts it: "ab~cd" gives 4 bytes, and the width of "ab" plus 1 for the hyphen.
    if (hasSoftHyphen) {
        for (size_t at = word.find(kSoftHyphen); at != std::string_view::npos;
             at = word.find(kSoftHyphen, at + 1)) {
            const size_t bytes = at + kSoftHyphen.size();
            // A soft hyphen at the very end gives no point, as nothing would be left for the next
            // line.
            if (bytes < word.size()) {
                points.push_back({bytes, visibleWidth(word.substr(0, at)) + 1});
            }
        }
        return points;
    }
    // Walk the word by code points: after an explicit hyphen, and inside each run of letters.
    const std::u32string chars = utf8ToUtf32(word);
    // Byte offset of each code point, with one more entry for the end so that a run reaching the
    // end of the word can be cut out too.
    std::vector<size_t> byteAt(chars.size() + 1, 0);
    for (size_t i = 0; i < chars.size(); ++i) {
        byteAt[i + 1] = byteAt[i] + encodeUtf8(chars[i]).size();
    }
    size_t i = 0;
    while (i < chars.size()) {
        // The hyphen is already one of the i + 1 characters, so no width is added for it. One that
        // opens or closes the word gives no point.
        if (chars[i] == U'-' && i > 0 && i + 1 < chars.size()) {
            points.push_back({byteAt[i + 1], static_cast<int>(i + 1)});
            ++i;
            continue;
        }
        if (!isLetter(chars[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < chars.size() && isLetter(chars[end])) {
            ++end;
        }
        const std::string_view run = word.substr(byteAt[i], byteAt[end] - byteAt[i]);
        for (int after : hyphenator.breaks(run)) {
            // The break counts from the start of the run, the point from the start of the word:
            // with i = 1 and a break after 3 letters, the first part has 4 characters and takes
            // width 5.
            const size_t letters = i + static_cast<size_t>(after);
            points.push_back({byteAt[letters], static_cast<int>(letters) + 1});
        }
        i = end;
    }
    return points;
}

} // namespace

void breakParagraph(std::string_view paragraph, int width, Hyphenator& hyphenator,
                    std::vector<std::string>& lines, ParagraphEnd end) {
    std::string line;
    int lineWidth = 0;
    size_t pos = 0;
    while (pos < paragraph.size()) {
        if (paragraph[pos] == ' ') {
            ++pos;
            continue;
        }
        size_t stop = paragraph.find(' ', pos);
        if (stop == std::string_view::npos) {
            stop = paragraph.size();
        }
        const std::string_view source = paragraph.substr(pos, stop - pos);
        pos = stop;
        // Taken once from the whole word, so the rest of a split word is still kept from pattern
        // hyphenation after its last soft hyphen is used up.
        const bool hasSoftHyphen = source.find('~') != std::string_view::npos;
        std::string word = hasSoftHyphen ? withSoftHyphens(source) : std::string(source);

        while (!word.empty()) {
            // Column where the word would start, counting the space before it. `lineWidth` has no
            // meaning while the line is empty.
            const int start = line.empty() ? 0 : lineWidth + 1;
            const size_t placed = word.find('^');
            if (placed != std::string::npos) {
                // A placed break ends the line after the first part; when that part does not
                // fit, the line ends before the word.
                const std::string_view head(word.data(), placed);
                if (!line.empty() && start + visibleWidth(head) > width) {
                    line += ' ';
                    lines.push_back(std::move(line));
                    line.clear();
                } else if (!line.empty()) {
                    line += ' ';
                }
                line += head;
                lines.push_back(std::move(line));
                line.clear();
                lineWidth = 0;
                // The "^" itself is dropped and no hyphen takes its place. The rest goes round
                // again, so a word may hold several placed breaks.
                word.erase(0, placed + 1);
                continue;
            }
            const int wordWidth = visibleWidth(word);
            if (start + wordWidth <= width) {
                if (!line.empty()) {
                    line += ' ';
                }
                line += word;
                lineWidth = start + wordWidth;
                break;
            }
            // Points come in ascending order, so the last that fits fills the line most. With
            // width 10 and start 7, a point of width 3 fits and one of width 4 does not.
            const BreakPoint* best = nullptr;
            const auto points = breakPoints(word, hasSoftHyphen, hyphenator);
            for (const auto& point : points) {
                if (start + point.width <= width) {
                    best = &point;
                }
            }
            if (best != nullptr) {
                if (!line.empty()) {
                    line += ' ';
                }
                line.append(word, 0, best->bytes);
                lines.push_back(std::move(line));
                line.clear();
                lineWidth = 0;
                word.erase(0, best->bytes);
                continue;
            }
            // Even a fresh line is too short, so the word overruns. Without this case the loop
            // would push blank lines forever.
            if (line.empty()) {
                line = std::move(word);
                lineWidth = wordWidth;
                break;
            }
            line += ' ';
            lines.push_back(std::move(line));
            line.clear();
            lineWidth = 0;
        }
    }
    // The "\r" is added even to an empty line and is not counted in the width: an empty paragraph
    // gives one line "\r" with Return and no line with None.
    if (end == ParagraphEnd::Return) {
        line += '\r';
    }
    if (!line.empty()) {
        lines.push_back(std::move(line));
    }
}

} // namespace layout
