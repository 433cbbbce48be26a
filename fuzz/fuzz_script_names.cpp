// Documents named by arbitrary bytes (up to four names, split at NUL bytes; names may repeat):
// the story script, by position and by name, must return the lines of the document it
// addresses, whatever quotes, backslashes, line ends or invalid UTF-8 the names hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/standin_host.h"
#include "indesign/script_text.h"
#include "util/utf.h"

namespace {

void expectLines(StandinHost& host, const std::u16string& script, size_t document) {
    const Variant result =
        host.application()->call(kDispDoScript, {Variant(script), Variant(kScriptLanguageJavaScript)});
    const VariantArray& lines = result.toArray();
    if (lines.size() != 2 || lines[0].toText() != u"document" ||
        lines[1].toText() != utf8ToUtf16(std::to_string(document)))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> names;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (names.size() < 4) {
        const size_t end = rest.find('\0');
        names.emplace_back(rest.substr(0, end));
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    SessionModel session;
    for (size_t i = 0; i < names.size(); ++i) {
        DocumentModel document;
        document.name = names[i];
        document.path = "/folder" + std::to_string(i) + "/" + names[i];
        StoryModel story;
        story.lines = {u"document", utf8ToUtf16(std::to_string(i))};
        document.stories.push_back(std::move(story));
        session.documents.push_back(std::move(document));
    }
    session.activeDocument = 0;
    StandinHost host(std::move(session));
    for (size_t i = 0; i < names.size(); ++i) {
        expectLines(host, StoryLinesScriptAt(static_cast<int>(i), 0), i);
        size_t first = 0;
        while (names[first] != names[i])
            ++first;
        expectLines(host, StoryLinesScript(pathToUtf16(names[i]), 0), first);
    }
    return 0;
}
