#include "indesign/script_text.h"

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

} // namespace

std::u16string EscapeScriptString(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size() + 8);
    for (const char16_t c : text) {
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

std::u16string StoryLinesScript(std::u16string_view fileName, int storyIndex) {
    std::u16string script = u"app.documents.item('";
    script += EscapeScriptString(fileName);
    script += u"').stories[";
    for (const char c : std::to_string(storyIndex))
        script += static_cast<char16_t>(c);
    script += u"].lines.everyItem().contents";
    return script;
}

std::u16string StoryLinesScriptAt(int documentIndex, int storyIndex) {
    std::u16string script = u"app.documents[";
    for (const char c : std::to_string(documentIndex))
        script += static_cast<char16_t>(c);
    script += u"].stories[";
    for (const char c : std::to_string(storyIndex))
        script += static_cast<char16_t>(c);
    script += u"].lines.everyItem().contents";
    return script;
}

std::u16string FileNameOfPath(std::u16string_view path) {
    size_t slash = path.size();
    while (slash > 0 && !util::isPathSeparator(path[slash - 1]))
        --slash;
    return std::u16string(path.substr(slash));
}
