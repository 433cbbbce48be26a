/*
 * Builds the JavaScript expressions that fetch the texts of all lines of a story, footnote or
 * table cell in one call. The variants by position start from storyAt, add their own index and end
 * in withEveryLineContents. Indexes are written as given, without a range check.
 */
#include "indesign/script_text.h"

#include <charconv>

#include "util/paths.h"

namespace {

void appendHex4(std::u16string& out, char16_t c) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    out += u"\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(c >> shift) & 0xF];
}

bool endsOrAltersLiteral(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// Twelve characters hold the longest 32-bit value, -2147483648, with its sign. to_chars writes no
// terminator, so the returned end bounds the append.
void appendIndex(std::u16string& script, int index) {
    char digits[12];
    char* const end = std::to_chars(digits, digits + sizeof digits, index).ptr;
    script.append(digits, end);
}

constexpr std::u16string_view kEveryLineContents = u".lines.everyItem().contents";

// app.documents[<i>].stories[<n>], with room for what follows: a check makes one of these for
// each cell and footnote.
std::u16string storyAt(int documentIndex, int storyIndex) {
    std::u16string script;
    // The fixed parts of a cell script, the longest of the three, take 69 characters, which leaves
    // 11 for the digits of its four indexes before the string has to grow.
    script.reserve(80);
    script += u"app.documents[";
    appendIndex(script, documentIndex);
    script += u"].stories[";
    appendIndex(script, storyIndex);
    script += u']';
    return script;
}

std::u16string withEveryLineContents(std::u16string script) {
    script += kEveryLineContents;
    return script;
}

} // namespace

std::u16string EscapeScriptString(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size() + 8);
    for (const char16_t c : text) {
        // A backslash left as it is would join with the next character or cancel the closing
        // quote. The name it's becomes it\'s.
        if (c == u'\\' || c == u'\'') {
            out += u'\\';
            out += c;
        } else if (endsOrAltersLiteral(c)) {
            appendHex4(out, c);
        } else {
            out += c;
        }
    }
    return out;
}

// The name goes between single quotes and so must be escaped; the variants by position carry only
// numbers.
std::u16string StoryLinesScript(std::u16string_view fileName, int storyIndex) {
    std::u16string script = u"app.documents.item('";
    script += EscapeScriptString(fileName);
    script += u"').stories[";
    appendIndex(script, storyIndex);
    script += u']';
    return withEveryLineContents(std::move(script));
}

std::u16string StoryLinesScriptAt(int documentIndex, int storyIndex) {
    return withEveryLineContents(storyAt(documentIndex, storyIndex));
}

std::u16string FootnoteLinesScriptAt(int documentIndex, int storyIndex, int footnoteIndex) {
    std::u16string script = storyAt(documentIndex, storyIndex);
    script += u".footnotes[";
    appendIndex(script, footnoteIndex);
    script += u']';
    return withEveryLineContents(std::move(script));
}

std::u16string CellLinesScriptAt(int documentIndex, int storyIndex, int tableIndex, int cellIndex) {
    std::u16string script = storyAt(documentIndex, storyIndex);
    script += u".tables[";
    appendIndex(script, tableIndex);
    script += u"].cells[";
    appendIndex(script, cellIndex);
    script += u']';
    return withEveryLineContents(std::move(script));
}

// Walks back to the last separator. A path without one is returned whole, and one that ends in a
// separator gives an empty name.
std::u16string FileNameOfPath(std::u16string_view path) {
    size_t slash = path.size();
    while (slash > 0 && !util::isPathSeparator(path[slash - 1]))
        --slash;
    return std::u16string(path.substr(slash));
}
