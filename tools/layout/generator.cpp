/*
 * Produces documents of any length from random prose, for use where the amount of text matters
 * more than its meaning. generateDocument fills stories paragraph by paragraph through the line
 * breaker, adds footnotes and tables at intervals, cuts each story to an exact length and then
 * gives it frames, pages and spreads. writeGeneratedBook divides a line total over several such
 * documents and writes them with a book and a session file. All choices come from one seeded
 * engine per document, so the order of the draws is part of the result.
 */
#include "tools/layout/generator.h"

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <random>
#include <string_view>

#include "tools/layout/json_writer.h"
#include "tools/layout/line_breaker.h"

namespace layout {
namespace {

// Plenty of long words, so that most lines end in a break.
constexpr std::string_view kVocabulary[] = {
    "the", "of", "and", "a", "to", "in", "is", "that", "with", "for", "as", "on", "by", "from", "which",
    "its", "was", "are", "this", "be", "at", "or", "not", "their", "between", "every", "through",
    "typesetter", "hyphenation", "composition", "paragraph", "manuscript", "compositor", "typography",
    "proofreading", "justification", "letterpress", "characteristic", "consideration", "responsibility",
    "international", "understanding", "administration", "communication", "representative", "measurement",
    "independently", "transformation", "establishment", "environmental", "circumstances", "approximately",
    "recommendation", "extraordinary", "significantly", "manufacturer", "publication", "illustration",
    "photographic", "bibliography", "encyclopaedia", "correspondence", "interpretation", "documentation",
    "configuration", "architecture", "neighbourhood", "development", "performance", "particularly",
    "necessarily", "professional", "experienced", "unfortunately", "comfortable", "temperature",
    "agricultural", "geographical", "mathematical", "philosophical", "conversation", "distribution",
    "organisation", "collaboration", "investigation", "authoritative", "preservation", "concentration",
    "unquestionably", "accommodation", "disappointment", "embarrassment", "acknowledgement", "river",
    "bread", "valley", "harbour", "morning",
};

// Each draw advances the one engine, so adding, removing or moving a call to pick or paragraph
// changes all text after it.
class Prose final {
public:
    explicit Prose(std::uint32_t seed) : m_random(seed) {}

    std::string paragraph(int minWords, int maxWords) {
        // The + 1 makes maxWords itself possible: 3 and 10 give between 3 and 10 words.
        const int words = minWords + pick(maxWords - minWords + 1);
        std::string text;
        bool sentenceStart = true;
        for (int w = 0; w < words; ++w) {
            std::string word(kVocabulary[static_cast<size_t>(pick(static_cast<int>(std::size(kVocabulary))))]);
            if (sentenceStart) {
                // Plain ASCII arithmetic, so each vocabulary word must begin with a lowercase
                // letter a to z.
                word[0] = static_cast<char>(word[0] - 'a' + 'A');
                sentenceStart = false;
            }
            if (!text.empty()) {
                text += ' ';
            }
            text += word;
            // The last word gets a full stop without a draw. Any other has one chance in 12 of
            // ending the sentence and, failing that, one in 15 of a comma.
            if (w + 1 == words || pick(12) == 0) {
                text += '.';
                sentenceStart = true;
            } else if (pick(15) == 0) {
                text += ',';
            }
        }
        return text;
    }

    // Raw engine output only: std's distributions differ between library versions.
    int pick(int count) { return static_cast<int>(m_random() % static_cast<std::uint32_t>(count)); }

private:
    std::mt19937 m_random;
};

// If no line ends in a space, neither a marker nor a note is added and nothing is drawn from
// prose.
void addFootnote(Story& story, Prose& prose, int width, Hyphenator& hyphenator) {
    // The reference marker follows the last word of the latest line that ends between words.
    for (auto line = story.lines.rbegin(); line != story.lines.rend(); ++line) {
        const bool endsWithSpace = !line->empty() && line->back() == ' ';
        if (endsWithSpace) {
            // Goes in before the closing space, so the line still ends in one and the search can
            // find it again.
            line->insert(line->size() - 1, "\x04");
            Footnote footnote;
            breakParagraph("\x04 " + prose.paragraph(12, 40), width, hyphenator, footnote.lines,
                           ParagraphEnd::None);
            story.footnotes.push_back(std::move(footnote));
            return;
        }
    }
}

// Adds the marker line and the table together, because the two are matched by order. A table gets
// 4 to 9 cells.
void addTable(Story& story, Prose& prose, Hyphenator& hyphenator) {
    story.lines.push_back("\x16\r");
    Table table;
    const int cells = 4 + prose.pick(6);
    for (int c = 0; c < cells; ++c) {
        Cell cell;
        breakParagraph(prose.paragraph(3, 10), 14, hyphenator, cell.lines, ParagraphEnd::None);
        table.cells.push_back(std::move(cell));
    }
    story.tables.push_back(std::move(table));
}

} // namespace

Document generateDocument(long lines, Hyphenator& hyphenator, const GenerateOptions& options,
                          std::uint32_t documentSeed) {
    // Mixes in the document number so that the documents of one run differ, while each can still
    // be made again without the others.
    Prose prose(options.seed * 7919u + documentSeed);
    Document document;
    long remaining = std::max(1L, lines);
    int page = 0;
    while (remaining > 0) {
        // Mostly long stories, some short ones as real documents have (captions, boxes).
        const long target = std::min<long>(remaining, prose.pick(4) == 0 ? 2 + prose.pick(20)
                                                                         : std::max(1, options.storyLines));
        Story story;
        long nextTable = options.linesPerTable;
        long nextFootnote = options.linesPerFootnote;
        while (static_cast<long>(story.lines.size()) < target) {
            // Whole paragraphs are added, so a story usually runs past its target and is cut
            // below.
            breakParagraph(prose.paragraph(20, 120), options.width, hyphenator, story.lines);
            const long have = static_cast<long>(story.lines.size());
            if (have >= nextFootnote) {
                addFootnote(story, prose, options.width, hyphenator);
                // Moves on by one interval, not to the current length. A paragraph that spans
                // several intervals adds a single note now, and later rounds catch up.
                nextFootnote += options.linesPerFootnote;
            }
            // The marker line would be line have + 1, so this adds a table only if the cut will
            // leave it in place with a line after it.
            if (have >= nextTable && have + 1 < target) {
                addTable(story, prose, hyphenator);
                nextTable += options.linesPerTable;
            }
        }
        // The loop above ends only with at least target lines, so this shortens the story and
        // never pads it with empty lines.
        story.lines.resize(static_cast<size_t>(target));
        // A cut story may have lost a footnote's reference line; keep the notes that remain referenced.
        long markers = 0;
        for (const auto& line : story.lines) {
            markers += std::count(line.begin(), line.end(), '\x04');
        }
        // Cutting takes lines from the end and notes are stored in marker order, so the surplus
        // ones are the last. With five notes and four markers left, the first four stay. The
        // markers inside the note texts are not counted, as only story.lines is searched.
        story.footnotes.resize(std::min(story.footnotes.size(), static_cast<size_t>(markers)));
        long tableMarks = 0;
        for (const auto& line : story.lines) {
            tableMarks += std::count(line.begin(), line.end(), '\x16');
        }
        story.tables.resize(std::min(story.tables.size(), static_cast<size_t>(tableMarks)));
        // One frame to a page: 70 lines at 30 a frame give 30, 30 and 10. The page number runs on
        // across stories, so each story starts on a new page. linesPerFrame must be above zero, or
        // done would not advance.
        for (long done = 0; done < target; done += options.linesPerFrame) {
            story.frames.push_back(
                {Frame::Place::Page, page++, 0, 0, static_cast<int>(std::min<long>(options.linesPerFrame, target - done))});
        }
        remaining -= target;
        document.stories.push_back(std::move(story));
    }
    for (int p = 0; p < page; ++p) {
        document.pages.push_back(std::to_string(p + 1));
    }
    document.spreads.push_back({0});
    // The first page stands alone and the rest go in pairs: four pages give {0}, {1, 2} and {3}.
    for (int p = 1; p < page; p += 2) {
        document.spreads.push_back(p + 1 < page ? std::vector<int>{p, p + 1} : std::vector<int>{p});
    }
    return document;
}

void writeGeneratedBook(const std::filesystem::path& folder, int documents, long totalLines,
                        const GenerateOptions& options) {
    // The error code form is used so that the exception can name the folder in the same style as
    // other messages.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw std::runtime_error("cannot create the folder " + folder.string() + ": " + error.message());
    }
    Hyphenator hyphenator(options.patterns);
    // Also keeps the divisions below from dividing by zero.
    documents = std::max(1, documents);
    Book book;
    Session session;
    session.windowTitles = {"Adobe InDesign " + session.version + " - [book.indb]"};
    for (int d = 0; d < documents; ++d) {
        char name[32];
        std::snprintf(name, sizeof name, "doc%02d.indd", d + 1);
        // The first documents take the remainder: 10 lines over 3 documents give 4, 3 and 3. A
        // share of 0 still becomes a document of one line, because generateDocument raises it.
        const long share = totalLines / documents + (d < totalLines % documents ? 1 : 0);
        const Document document = generateDocument(share, hyphenator, options, static_cast<std::uint32_t>(d));
        writeTextFile(folder / name, documentJson(document));
        book.contents.emplace_back(name);
        // Every other document stays closed. The first is open whatever the count, which makes the
        // active index 0 below valid.
        if (d % 2 == 0) {
            session.documents.emplace_back(name);
        }
    }
    session.activeDocument = 0;
    session.books = {"book.indb"};
    writeTextFile(folder / "book.indb", bookJson(book));
    writeTextFile(folder / "session.json", sessionJson(session));
}

} // namespace layout
