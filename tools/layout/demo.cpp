/*
 * Turns three fixed texts into a demo book: laid-out documents, the book and session files, and
 * lists of sample word breaks. writeDemo takes each row of kDocuments through reading,
 * buildDocument and JSON output, and collects the breaks that storyBreaks finds in the result. The
 * lists come last, from the breaks of all documents, and a document's position in kDocuments gives
 * its number in the list records.
 */
#include "tools/layout/demo.h"

#include <array>
#include <fstream>
#include <sstream>
#include <string_view>

#include "tools/layout/document_builder.h"
#include "tools/layout/hyphenator.h"
#include "tools/layout/json_writer.h"
#include "tools/layout/utf8.h"
#include "util/utf.h"

namespace layout {
namespace {

struct DemoDocument {
    const char* text;
    const char* file;
    // Compared by address in writeDemo to choose the hyphenator, so it has to be one of the
    // pattern constants themselves and not a copy of their text.
    const char* patterns;
    const char* language; // as InDesign names it, for the review's patterns
    bool open;
};

// Book order; the closed one is opened from disk by a book check.
constexpr std::array<DemoDocument, 3> kDocuments = {{
    {"typesetting.txt", "typesetting.indd", kEnglishPatterns, "English: USA", true},
    {"rivers.txt", "rivers.indd", kEnglishPatterns, "English: USA", true},
    {"brood.txt", "brood.indd", kDutchPatterns, "Dutch: 2005 Reform", false},
}};
// Counts open documents only, so 1 means rivers.indd. Changing an `open` flag or the order above
// can move it to another document.
constexpr int kActiveDocument = 1; // index into the session's open documents

std::string readText(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        throw std::runtime_error("cannot read " + file.string());
    }
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

struct Break {
    std::string first;
    std::string second;
    int story;
    int line; // 1-based number of the line holding the first part
    // The page's label, such as "iv" or "12", not its index. Empty when the line lies beyond the
    // story's last frame.
    std::string page;
    // 1-based within the frame that holds the line, or -1 when no frame holds it.
    int pageLine;
};

bool wordChar(char32_t c) { return isLetter(c) || c == U'\u00AD'; }

// The breaks of the story lines, for the sample list files: a line ending in a letter or a
// discretionary hyphen, joined with the letters that open the next line.
std::vector<Break> storyBreaks(const Document& document) {
    std::vector<Break> breaks;
    for (size_t s = 0; s < document.stories.size(); ++s) {
        const Story& story = document.stories[s];
        // Inline and pasteboard stories have no page to report, and a story without frames has no
        // place at all.
        if (story.frames.empty() || story.frames.front().place != Frame::Place::Page) {
            continue;
        }
        // Adding 1 on the left instead of subtracting on the right keeps the unsigned comparison
        // right for a story without lines.
        for (size_t l = 0; l + 1 < story.lines.size(); ++l) {
            const std::u32string line = utf8ToUtf32(story.lines[l]);
            if (line.empty() || !wordChar(line.back())) {
                continue;
            }
            // Walks back to the start of the last word. For "the typo" with a discretionary hyphen
            // at its end, followed by "graphy is", the first part becomes "typo" and the second
            // "graphy".
            size_t start = line.size();
            while (start > 0 && wordChar(line[start - 1])) {
                --start;
            }
            std::u32string first = line.substr(start);
            if (first.back() == U'\u00AD') {
                first.pop_back();
            }
            const std::u32string next = utf8ToUtf32(story.lines[l + 1]);
            size_t stop = 0;
            while (stop < next.size() && isLetter(next[stop])) {
                ++stop;
            }
            // The first part is empty if the line ended in a hyphen alone, and stop is 0 if the
            // next line opens with something other than a letter. Neither is a broken word.
            if (first.empty() || stop == 0) {
                continue;
            }
            // Page and line on the page, from the frames' line counts.
            const int lineNumber = static_cast<int>(l) + 1;
            int before = 0;
            std::string page;
            int pageLine = -1;
            for (const Frame& frame : story.frames) {
                if (lineNumber <= before + frame.lines) {
                    page = document.pages[static_cast<size_t>(frame.index)];
                    pageLine = lineNumber - before;
                    break;
                }
                before += frame.lines;
            }
            breaks.push_back({encodeUtf8(first), encodeUtf8(next.substr(0, stop)), static_cast<int>(s) + 1,
                              static_cast<int>(l) + 1, page, pageLine});
        }
    }
    return breaks;
}

std::string recordLine(const Break& item, int bookDocument) {
    return std::to_string(item.story) + ":" + std::to_string(item.line) + ":-1:-1:-1:-1:" + item.page + ":" +
           std::to_string(item.pageLine) + ":" + std::to_string(bookDocument) + ":-1";
}

bool numericPage(const std::string& page) {
    return !page.empty() && page.find_first_not_of("0123456789") == std::string::npos;
}

// Every seventh break of each document, so the lists stay short enough to read.
void writeLists(const std::filesystem::path& folder, const std::vector<std::vector<Break>>& breaks) {
    std::string words;
    std::string numbered;
    std::string todo;
    for (size_t d = 0; d < breaks.size(); ++d) {
        const int bookDocument = static_cast<int>(d) + 1;
        for (size_t i = 0; i < breaks[d].size(); i += 7) {
            const Break& item = breaks[d][i];
            const std::string record = recordLine(item, bookDocument) + "\r\n";
            // Each entry takes two lines, the text and then its record, as in "typo-graphy
            // typography" followed by the numbers.
            words += item.first + "-" + item.second + " " + item.first + item.second + "\r\n" + record;
            if (numericPage(item.page)) {
                numbered += item.page + " " + item.first + "-" + item.second + "\r\n" + record;
                // As i grows in steps of 7, this holds for 0, 21, 42 and so on: every third
                // sampled break, provided its page is numeric.
                if (i % 3 == 0) {
                    todo += item.first + "-" + item.second + " " + item.page + "\r\n" + record;
                }
            }
        }
    }
    std::filesystem::create_directories(folder);
    writeTextFile(folder / "words.txt", words);
    writeTextFile(folder / "numbered.txt", numbered);
    writeTextFile(folder / "todo.txt", todo);
}

} // namespace

void writeDemo(const std::filesystem::path& textsFolder, const std::filesystem::path& outFolder) {
    std::filesystem::create_directories(outFolder);
    Hyphenator english(kEnglishPatterns);
    Hyphenator dutch(kDutchPatterns);
    Book book;
    Session session;
    session.windowTitles = {"Adobe InDesign CS4 - [book.indb]"};
    std::vector<std::vector<Break>> breaks;
    for (const auto& demo : kDocuments) {
        const auto source = textsFolder / demo.text;
        Document document;
        // The builder knows only line numbers, so the path is added here. A file that cannot be
        // read throws a plain runtime_error, which already names the path and passes through.
        try {
            document = buildDocument(readText(source), demo.patterns == kDutchPatterns ? dutch : english);
        } catch (const SourceError& error) {
            throw SourceError(source.string() + ": " + error.what());
        }
        document.language = demo.language;
        writeTextFile(outFolder / demo.file, documentJson(document));
        // Done for closed documents too, so that the index in breaks keeps matching the order of
        // the book.
        breaks.push_back(storyBreaks(document));
        book.contents.emplace_back(demo.file);
        if (demo.open) {
            session.documents.emplace_back(demo.file);
        }
    }
    session.activeDocument = kActiveDocument;
    session.books = {"book.indb"};
    writeTextFile(outFolder / "book.indb", bookJson(book));
    writeTextFile(outFolder / "session.json", sessionJson(session));
    writeLists(outFolder / "lists", breaks);
}

} // namespace layout
