/*
 * Parses the "@" markup into stories and then gives their lines a place on pages, anchors or
 * spreads. Builder::build reads the source line by line, gathering a paragraph until a blank line,
 * a header or the end flushes it through the footnote step and the line breaker into the latest
 * story. Frames are placed only after the whole source is read, because anchors, page numbers and
 * spreads depend on all stories. Errors surface as SourceError, as a rule with the source line.
 */
#include "tools/layout/document_builder.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "tools/layout/hyphenator.h"
#include "tools/layout/line_breaker.h"

namespace layout {
namespace {

constexpr std::string_view kFootnoteMarker = "\x04";
constexpr std::string_view kAnchorMarker = "\xEF\xBF\xBC";  // U+FFFC
constexpr std::string_view kTableMarker = "\x16";

// Flow stories fill pages, Inline ones hang on a {box} anchor, and Pasteboard ones lie on a
// spread; the last two get a single frame with all their lines.
enum class StoryKind { Flow, Inline, Pasteboard };

struct StoryPlan {
    StoryKind kind = StoryKind::Flow;
    int width = 34;
    int frameLines = 30;
    int columns = 1;
    std::string start = "next"; // front, body or next
    // How many lines at the end of a flow story are left without a frame.
    int overset = 0;
    int spread = 0;
    // Kept for faults that show up only in placeFrames, when the source has already been read.
    int sourceLine = 0;
};

struct Header {
    std::string name;
    std::map<std::string, std::string> values;
};

[[noreturn]] void fail(int lineNumber, const std::string& what) {
    throw SourceError("line " + std::to_string(lineNumber) + ": " + what);
}

// Expects text to begin with "@", which it skips unchecked. "@story width=20 columns=2" gives the
// name "story" and two values. Repeated spaces make empty items, which are passed over; an item is
// split at its first "=", and a repeated key keeps its last value.
Header parseHeader(std::string_view text, int lineNumber) {
    Header header;
    size_t pos = 1;
    size_t stop = text.find(' ', pos);
    header.name = std::string(text.substr(pos, stop == std::string_view::npos ? text.npos : stop - pos));
    while (stop != std::string_view::npos) {
        pos = stop + 1;
        stop = text.find(' ', pos);
        const std::string_view item = text.substr(pos, stop == std::string_view::npos ? text.npos : stop - pos);
        if (item.empty()) {
            continue;
        }
        const size_t equals = item.find('=');
        if (equals == std::string_view::npos) {
            fail(lineNumber, "expected key=value, found \"" + std::string(item) + "\"");
        }
        header.values[std::string(item.substr(0, equals))] = std::string(item.substr(equals + 1));
    }
    return header;
}

// A missing key gives the fallback, but a present one must be entirely a number from 0 up. For
// "12x" stoi uses only two of three characters, so it is refused. Text without digits and numbers
// too large for int make stoi throw, and the empty catch leads them to the same error message.
int intValue(const Header& header, const std::string& key, int fallback, int lineNumber) {
    const auto found = header.values.find(key);
    if (found == header.values.end()) {
        return fallback;
    }
    try {
        size_t used = 0;
        const int value = std::stoi(found->second, &used);
        if (used == found->second.size() && value >= 0) {
            return value;
        }
    } catch (const std::exception&) {
    }
    fail(lineNumber, key + " must be a whole number, found \"" + found->second + "\"");
}

struct StoryDraft {
    StoryPlan plan;
    std::vector<std::string> paragraphs; // in text form, footnotes already taken out
    Story story;
};

class Builder {
public:
    explicit Builder(Hyphenator& hyphenator) : m_hyphenator(hyphenator) {}

    Document build(std::string_view source);

private:
    void startStory(const Header& header, StoryKind kind, int lineNumber);
    void flushParagraph();
    void addTableRow(std::string_view row);
    std::string takeFootnotes(std::string_view paragraph, int lineNumber);
    void placeFrames(Document& document);

    Hyphenator& m_hyphenator;
    int m_frontPages = 0;
    std::vector<StoryDraft> m_stories;
    // Source lines of the paragraph being gathered, joined by spaces. Not empty only if a story
    // exists, since build refuses text before that.
    std::string m_paragraph;
    int m_paragraphLine = 0;
    // Set only while table rows are being read, and so also the switch that decides whether a text
    // line is a row or part of a paragraph.
    std::optional<int> m_tableWidth;
};

// The new story becomes m_stories.back(), which receives all following text, footnotes and tables.
// The caller must have flushed the previous paragraph first.
void Builder::startStory(const Header& header, StoryKind kind, int lineNumber) {
    StoryPlan plan;
    plan.kind = kind;
    plan.width = intValue(header, "width", plan.width, lineNumber);
    plan.frameLines = intValue(header, "frame-lines", plan.frameLines, lineNumber);
    plan.columns = intValue(header, "columns", plan.columns, lineNumber);
    plan.overset = intValue(header, "overset", 0, lineNumber);
    plan.spread = intValue(header, "spread", 0, lineNumber);
    plan.sourceLine = lineNumber;
    if (const auto start = header.values.find("start"); start != header.values.end()) {
        if (start->second != "front" && start->second != "body" && start->second != "next") {
            fail(lineNumber, "start must be front, body or next");
        }
        plan.start = start->second;
    }
    if (plan.width < 4 || plan.frameLines < 1 || plan.columns < 1) {
        fail(lineNumber, "width must be 4 or more, frame-lines and columns 1 or more");
    }
    m_stories.push_back({plan, {}, {}});
}

// Returns the paragraph with each mark replaced by a marker character. "A word{fn note} here"
// becomes "A word", the footnote marker and " here", while "note" is broken into the lines of a
// new footnote at the story's own width. A mark ends at the first "}", so it cannot contain
// another one.
std::string Builder::takeFootnotes(std::string_view paragraph, int lineNumber) {
    std::string text;
    size_t pos = 0;
    while (pos < paragraph.size()) {
        const size_t open = paragraph.find('{', pos);
        if (open == std::string_view::npos) {
            text.append(paragraph.substr(pos));
            break;
        }
        text.append(paragraph.substr(pos, open - pos));
        const size_t close = paragraph.find('}', open);
        if (close == std::string_view::npos) {
            fail(lineNumber, "a \"{\" without \"}\"");
        }
        const std::string_view inner = paragraph.substr(open + 1, close - open - 1);
        if (inner == "box") {
            // Only the character is left behind. placeFrames finds it again in the broken lines
            // and ties it to an @inline story.
            text += kAnchorMarker;
        } else if (inner.starts_with("fn ")) {
            text += kFootnoteMarker;
            Footnote footnote;
            const std::string body = std::string(kFootnoteMarker) + " " + std::string(inner.substr(3));
            breakParagraph(body, m_stories.back().plan.width, m_hyphenator, footnote.lines, ParagraphEnd::None);
            // Appended in reading order, so the n-th footnote belongs to the n-th marker in the
            // story's text.
            m_stories.back().story.footnotes.push_back(std::move(footnote));
        } else {
            fail(lineNumber, "unknown mark {" + std::string(inner) + "}");
        }
        pos = close + 1;
    }
    return text;
}

void Builder::flushParagraph() {
    // Headers and blank lines flush without checking, so this also protects the call to back()
    // below when there is no story yet.
    if (m_paragraph.empty()) {
        return;
    }
    auto& draft = m_stories.back();
    // Marks are taken out before breaking, so that the note's text does not count towards the
    // width of the line.
    const std::string text = takeFootnotes(m_paragraph, m_paragraphLine);
    breakParagraph(text, draft.plan.width, m_hyphenator, draft.story.lines);
    m_paragraph.clear();
}

// Needs the width and the table that an @table header has set up. Cells go into one flat list,
// without a trace of where a row ended.
void Builder::addTableRow(std::string_view row) {
    auto& story = m_stories.back().story;
    Table& table = story.tables.back();
    size_t pos = 0;
    // The `<=` keeps an empty cell after a closing bar: "a|" gives two cells and "a||b" three.
    while (pos <= row.size()) {
        size_t bar = row.find('|', pos);
        if (bar == std::string_view::npos) {
            bar = row.size();
        }
        Cell cell;
        breakParagraph(row.substr(pos, bar - pos), *m_tableWidth, m_hyphenator, cell.lines, ParagraphEnd::None);
        table.cells.push_back(std::move(cell));
        pos = bar + 1;
    }
}

Document Builder::build(std::string_view source) {
    int lineNumber = 0;
    size_t pos = 0;
    bool sawDocument = false;
    // The `<=` reads a last line without a line feed. A source that ends in one gives an extra
    // empty line, which merely flushes.
    while (pos <= source.size()) {
        size_t stop = source.find('\n', pos);
        if (stop == std::string_view::npos) {
            stop = source.size();
        }
        std::string_view text = source.substr(pos, stop - pos);
        pos = stop + 1;
        ++lineNumber;
        if (!text.empty() && text.back() == '\r') {
            text.remove_suffix(1);
        }
        // Skipped before anything is flushed, so a comment between two text lines does not split
        // the paragraph or end a table.
        if (text.starts_with("#")) {
            continue;
        }
        if (text.empty()) {
            flushParagraph();
            m_tableWidth.reset();
            continue;
        }
        if (text.starts_with("@")) {
            // Must come before the header is handled, or the pending paragraph would land in the
            // story that the header starts.
            flushParagraph();
            m_tableWidth.reset();
            const Header header = parseHeader(text, lineNumber);
            if (header.name == "document") {
                sawDocument = true;
                m_frontPages = intValue(header, "front-pages", 0, lineNumber);
            } else if (header.name == "story") {
                startStory(header, StoryKind::Flow, lineNumber);
            } else if (header.name == "inline") {
                startStory(header, StoryKind::Inline, lineNumber);
            } else if (header.name == "pasteboard") {
                startStory(header, StoryKind::Pasteboard, lineNumber);
            } else if (header.name == "table") {
                if (m_stories.empty()) {
                    fail(lineNumber, "a table outside a story");
                }
                m_tableWidth = intValue(header, "width", 16, lineNumber);
                auto& draft = m_stories.back();
                // A table takes up one line of its story, and that line counts when frames are
                // filled. The n-th marker line goes with the n-th entry in tables.
                draft.story.lines.push_back(std::string(kTableMarker) + "\r");
                draft.story.tables.emplace_back();
            } else {
                fail(lineNumber, "unknown header @" + header.name);
            }
            continue;
        }
        if (!sawDocument || m_stories.empty()) {
            fail(lineNumber, "text before @document and @story");
        }
        if (m_tableWidth) {
            addTableRow(text);
            continue;
        }
        // Remembers where the paragraph starts, so a faulty mark is reported at the paragraph's
        // first line even if it stands further down.
        if (m_paragraph.empty()) {
            m_paragraphLine = lineNumber;
        } else {
            m_paragraph += ' ';
        }
        m_paragraph += text;
    }
    // The last paragraph need not be followed by a blank line.
    flushParagraph();

    Document document;
    // Has to run before the loop below, which moves the stories out of their drafts.
    placeFrames(document);
    for (auto& draft : m_stories) {
        document.stories.push_back(std::move(draft.story));
    }
    return document;
}

// Works in one pass over the stories, since a flow story with start=next begins where the one
// before it stopped. Pages and spreads are derived afterwards from the highest page used.
void Builder::placeFrames(Document& document) {
    int nextPage = 0;
    int lastPage = m_frontPages; // at least one body page
    std::vector<std::pair<int, int>> anchors; // (story, line) of each {box}, in story order
    for (size_t s = 0; s < m_stories.size(); ++s) {
        const auto& lines = m_stories[s].story.lines;
        for (size_t l = 0; l < lines.size(); ++l) {
            for (size_t at = lines[l].find(kAnchorMarker); at != std::string::npos;
                 at = lines[l].find(kAnchorMarker, at + 1)) {
                anchors.emplace_back(static_cast<int>(s) + 1, static_cast<int>(l) + 1);
            }
        }
    }
    size_t nextAnchor = 0;
    // Holds pointers into m_stories, which must therefore not grow or shrink before the check at
    // the end.
    std::vector<std::pair<StoryDraft*, int>> pasteboard;
    for (auto& draft : m_stories) {
        const auto& plan = draft.plan;
        auto& story = draft.story;
        const int total = static_cast<int>(story.lines.size());
        if (plan.kind == StoryKind::Inline) {
            if (nextAnchor == anchors.size()) {
                fail(plan.sourceLine, "an @inline story without its {box} anchor");
            }
            // Anchors are handed out in order: the first @inline story takes the first {box} of
            // the document, the second the next. Too many stories fail above, too many anchors
            // after the loop.
            const auto [anchorStory, anchorLine] = anchors[nextAnchor++];
            story.frames.push_back({Frame::Place::Anchor, 0, anchorStory, anchorLine, total});
            continue;
        }
        if (plan.kind == StoryKind::Pasteboard) {
            pasteboard.emplace_back(&draft, plan.spread);
            story.frames.push_back({Frame::Place::Spread, plan.spread, 0, 0, total});
            continue;
        }
        int page = plan.start == "front" ? 0 : plan.start == "body" ? m_frontPages : nextPage;
        // An overset larger than the story leaves it without frames instead of giving a negative
        // count.
        const int placed = std::max(0, total - plan.overset);
        // With 70 lines, overset 5, 30 lines a frame and two columns, 65 lines are placed: two
        // frames of 30 on the first page and one of 5 on the next.
        for (int done = 0, column = 0; done < placed; done += plan.frameLines) {
            story.frames.push_back({Frame::Place::Page, page, 0, 0, std::min(plan.frameLines, placed - done)});
            lastPage = std::max(lastPage, page);
            if (++column == plan.columns) {
                column = 0;
                ++page;
            }
        }
        // The page after the last frame, even if that page still has free columns. A story without
        // frames passes on its own start page.
        nextPage = story.frames.empty() ? page : story.frames.back().index + 1;
    }
    if (nextAnchor != anchors.size()) {
        throw SourceError("a {box} anchor without its @inline story");
    }
    for (int p = 0; p <= lastPage; ++p) {
        // Two front pages give the labels i, ii, 1, 2: index 2 becomes 2 - 2 + 1 = 1.
        document.pages.push_back(p < m_frontPages ? romanNumeral(p + 1) : std::to_string(p - m_frontPages + 1));
    }
    // Facing pages: the first page alone, then pairs.
    document.spreads.push_back({0});
    // With a last page of 3 the spreads are {0}, {1, 2} and {3}; with 4 the last one becomes {3,
    // 4}.
    for (int p = 1; p <= lastPage; p += 2) {
        std::vector<int> spread{p};
        if (p + 1 <= lastPage) {
            spread.push_back(p + 1);
        }
        document.spreads.push_back(spread);
    }
    // The number of spreads is known only now, so the spread= values are checked here and not when
    // the header is read.
    for (const auto& [draft, spread] : pasteboard) {
        if (spread >= static_cast<int>(document.spreads.size())) {
            fail(draft->plan.sourceLine, "spread " + std::to_string(spread) + " does not exist");
        }
    }
}

} // namespace

// Takes the largest value that still fits, again and again. This works because the table runs
// downwards and has the subtractive pairs as entries of their own: 14 gives "x" and then "iv", not
// "xiiii". Zero and negative numbers give an empty string.
std::string romanNumeral(int number) {
    static const std::pair<int, const char*> kDigits[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                          {100, "c"},  {90, "xc"},  {50, "l"},  {40, "xl"},
                                                          {10, "x"},   {9, "ix"},   {5, "v"},   {4, "iv"},
                                                          {1, "i"}};
    std::string out;
    for (const auto& [value, digits] : kDigits) {
        while (number >= value) {
            out += digits;
            number -= value;
        }
    }
    return out;
}

// A new Builder for each call, so no story or page count carries over; only the hyphenator is
// shared between calls.
Document buildDocument(std::string_view source, Hyphenator& hyphenator) {
    return Builder(hyphenator).build(source);
}

} // namespace layout
