/*
 * Answers automation calls on the text of a session's documents, from whole stories, cells and
 * footnotes down to single characters and insertion points. Each text object is a half-open range
 * of UTF-16 offsets into a flow, and a flow points at lines kept in the document model. A call
 * builds a short-lived FlowText over those lines, works out ranges with it, and returns either a
 * string or a collection whose factory makes the item objects on demand. Objects cut from one flow
 * share its FlowInfo and also hold the document, because the flow's line pointer does not own what
 * it points to. The model's stories, tables, cells and footnotes must therefore stay in place
 * while such objects live.
 */
#include "host/text_objects.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "host/application_objects.h"
#include "host/host_object.h"
#include "host/host_state.h"
#include "host/layout_objects.h"
#include "util/utf.h"

namespace standin {
namespace {

/// A run of text: a story, a cell or a footnote.
struct FlowInfo {
    enum class Owner { Story, Cell, Footnote };
    Owner owner = Owner::Story;
    // The indices count from 0 while the numbers in path count from 1: story 2 appears as "story
    // 3". For a cell or footnote this is the story that contains it. An index that does not apply
    // to the owner stays -1.
    int story = 0;
    int table = -1;
    int cell = -1;
    int footnote = -1;
    // Points into the document model and owns nothing, so whoever keeps a FlowInfo must keep the
    // OpenDocument too.
    const LineTexts* lines = nullptr;
    std::string path; ///< "story 3", "story 3 table 1 cell 2", "story 3 footnote 1"
};

// Decides where words end. The U+2000 range stops at U+200A, so a zero-width space (U+200B) does
// not split a word, whereas a no-break space (U+00A0) does.
bool isWhiteSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\u00A0' || c == u'\u1680' ||
           (c >= u'\u2000' && c <= u'\u200A') || c == u'\u2028' || c == u'\u2029' || c == u'\u202F' ||
           c == u'\u205F' || c == u'\u3000';
}

// Flat offsets within a flow: the flow's lines laid end to end.
class FlowText {
public:
    // Keeps references to the lines and their start offsets, not to the FlowInfo, so the flow
    // pointer may be moved away while this view is in use. The starts have one entry more than the
    // lines, the last being the total length: lines of 5, 0 and 3 units give 0, 5, 5, 8.
    explicit FlowText(const FlowInfo& flow) : m_lines(*flow.lines), m_starts(flow.lines->starts()) {}

    size_t length() const { return m_starts.back(); }
    size_t lineCount() const { return m_lines.size(); }
    size_t lineStart(size_t line) const { return m_starts[line]; }
    size_t lineEnd(size_t line) const { return m_starts[line + 1]; }
    /// The line holding the offset (for an offset at the very end: the last line); 0 for no lines.
    size_t lineOf(size_t offset) const {
        if (m_lines.empty())
            return 0;
        const auto it = std::upper_bound(m_starts.begin(), m_starts.end() - 1, offset);
        // Empty lines share their offset with the next line, which holds the character.
        const size_t line = static_cast<size_t>(it - m_starts.begin()) - 1;
        return std::min(line, m_lines.size() - 1);
    }
    // The offset must be below length(), since the end offset belongs to a line but has no
    // character there.
    char16_t at(size_t offset) const {
        const size_t line = lineOf(offset);
        return m_lines[line][offset - m_starts[line]];
    }
    std::u16string text(size_t begin, size_t end) const {
        std::u16string out;
        if (begin >= end)
            return out;
        out.reserve(end - begin);
        for (size_t line = lineOf(begin); line < m_lines.size() && m_starts[line] < end; ++line) {
            const size_t from = std::max(begin, m_starts[line]) - m_starts[line];
            const size_t to = std::min(end, m_starts[line + 1]) - m_starts[line];
            out.append(m_lines[line], from, to - from);
        }
        return out;
    }
    /// Start offsets of the characters in [begin, end); a surrogate pair is one character.
    std::vector<size_t> characters(size_t begin, size_t end) const {
        std::vector<size_t> starts;
        for (size_t offset = begin; offset < end; ++offset) {
            const char16_t c = at(offset);
            starts.push_back(offset);
            // Both halves must lie before end, so a pair cut by the range counts its first half as
            // a character of its own, as does any unpaired surrogate. A letter, a pair and a
            // letter (4 units) give the starts 0, 1, 3.
            if (c >= 0xD800 && c <= 0xDBFF && offset + 1 < end) {
                const char16_t next = at(offset + 1);
                if (next >= 0xDC00 && next <= 0xDFFF)
                    ++offset;
            }
        }
        return starts;
    }
    /// The runs of characters that are not white space within [begin, end).
    std::vector<std::pair<size_t, size_t>> words(size_t begin, size_t end) const {
        std::vector<std::pair<size_t, size_t>> runs;
        size_t runStart = 0;
        // Kept across lines, because a line break alone does not end a word: the lines "foot" and
        // "note" form one run from 0 to 8, while "ab " and "cd" give 0 to 2 and 3 to 5.
        bool inRun = false;
        for (size_t line = lineOf(begin); line < m_lines.size() && m_starts[line] < end; ++line) {
            const std::u16string_view text = m_lines[line];
            const size_t from = std::max(begin, m_starts[line]) - m_starts[line];
            const size_t to = std::min(end, m_starts[line + 1]) - m_starts[line];
            for (size_t i = from; i < to; ++i) {
                const bool space = isWhiteSpace(text[i]);
                if (!space && !inRun) {
                    runStart = m_starts[line] + i;
                    inRun = true;
                } else if (space && inRun) {
                    runs.emplace_back(runStart, m_starts[line] + i);
                    inRun = false;
                }
            }
        }
        // A word that reaches the end of the range has met no white space to close it, so it is
        // closed here.
        if (inRun)
            runs.emplace_back(runStart, end);
        return runs;
    }
private:
    const LineTexts& m_lines;
    const std::vector<size_t>& m_starts;
};

/// Text of every kind: a story, cell or footnote as a whole, or a line, word, character,
/// insertion point or text range within one.
class TextObject final : public HostObject {
public:
    enum class Kind { Story, Cell, Footnote, Line, Word, Character, InsertionPoint, TextRange };

    TextObject(std::shared_ptr<HostState> host, std::shared_ptr<OpenDocument> document,
               std::shared_ptr<const FlowInfo> flow, Kind kind, size_t begin, size_t end, std::string path,
               size_t line = kNoLine)
        : HostObject(std::move(host), std::move(document), std::move(path), kindName(kind)),
          m_flow(std::move(flow)), m_kind(kind), m_begin(begin), m_end(end), m_line(line) {}

    // Marks an object that was not made as a line, whose line must be worked out from its offset.
    static constexpr size_t kNoLine = SIZE_MAX;

    /// A whole story, cell or footnote.
    static ObjectRef whole(const std::shared_ptr<HostState>& host,
                           const std::shared_ptr<OpenDocument>& document,
                           std::shared_ptr<const FlowInfo> flow, std::string path) {
        // Refers to the document's lines and not to flow itself, so length() still holds when flow
        // is moved in the same call below.
        const FlowText text(*flow);
        const Kind kind = flow->owner == FlowInfo::Owner::Story  ? Kind::Story
                          : flow->owner == FlowInfo::Owner::Cell ? Kind::Cell
                                                                 : Kind::Footnote;
        return std::make_shared<TextObject>(host, document, std::move(flow), kind, 0, text.length(),
                                            std::move(path));
    }

    // An object answers only the interface of its own kind, so a word and a text range over the
    // same characters remain distinct to a caller that asks for one of them.
    bool answers(const Guid& iid) const override {
        switch (m_kind) {
        case Kind::Story:
            return iid == kIidStory;
        case Kind::Cell:
            return iid == kIidCell;
        case Kind::Footnote:
            return iid == kIidFootnote;
        case Kind::Line:
            return iid == kIidLine;
        case Kind::Word:
            return iid == kIidWord;
        case Kind::Character:
            return iid == kIidCharacter;
        case Kind::InsertionPoint:
            return iid == kIidInsertionPoint;
        case Kind::TextRange:
            return iid == kIidTextRange;
        }
        return false;
    }

    std::u16string selectionText() const override { return text().text(m_begin, m_end); }

    /// What a line answers besides nothing else: slot 6 of the kind table.
    static constexpr Guid kIidLine = ObjectKindTable[6];

protected:
    Variant member(DispId id, const VariantArgs& args) override {
        const FlowText flowText = text();
        switch (id) {
        // The default value, the name and the contents are all the text of the range, so an
        // insertion point gives an empty string for each of them.
        case kDispDefault:
        case kDispName:
        case kDispContents:
            return flowText.text(m_begin, m_end);
        case kDispParent:
            return owner();
        case kDispLines:
            return lines(flowText);
        case kDispWords:
            return words(flowText);
        case kDispCharacters:
            return characters(flowText);
        case kDispInsertionPoints:
            return insertionPoints(flowText);
        case kDispTexts:
            return texts();
        case kDispParentTextFrames:
            return parentTextFrames(flowText);
        // Answers with an array and not a bare object: one frame, or an empty array when the first
        // line is overset or the story has no lines.
        case kDispParentTextFrame: {
            const ObjectRef frame = frameOfFirstCharacter(flowText);
            return frame ? VariantArray{Variant(frame)} : VariantArray{};
        }
        default:
            break;
        }
        // Language, tables, footnotes and text frames belong to whole stories; for other kinds
        // these ids end in throwNoMember like unknown ones.
        if (m_kind == Kind::Story)
            return storyMember(id, args);
        throwNoMember(id);
    }

private:
    static std::string kindName(Kind kind) {
        switch (kind) {
        case Kind::Story:
            return "story";
        case Kind::Cell:
            return "cell";
        case Kind::Footnote:
            return "footnote";
        case Kind::Line:
            return "line";
        case Kind::Word:
            return "word";
        case Kind::Character:
            return "character";
        case Kind::InsertionPoint:
            return "insertion point";
        case Kind::TextRange:
            return "text";
        }
        return "text";
    }

    FlowText text() const { return FlowText(*m_flow); }
    const StoryModel& story() const { return m_document->model.stories[m_flow->story]; }

    ObjectRef make(Kind kind, size_t begin, size_t end, std::string path, size_t line = kNoLine) const {
        return std::make_shared<TextObject>(m_host, m_document, m_flow, kind, begin, end, std::move(path),
                                            line);
    }
    // The line holding the first character; a line knows its own (an empty one shares its offset).
    size_t firstLine(const FlowText& flowText) const {
        return m_line != kNoLine ? m_line : flowText.lineOf(m_begin);
    }

    // Goes up one level for whole flows: story to document, cell to table, footnote to its story.
    // Parts go straight to their whole flow, so the parent of a word is the story, cell or
    // footnote and never the line it was reached through.
    ObjectRef owner() const {
        switch (m_kind) {
        case Kind::Story:
            return makeDocument(m_host, m_document);
        case Kind::Cell:
            return makeTable(m_host, m_document, m_flow->story, m_flow->table,
                             "story " + std::to_string(m_flow->story + 1) + " table " +
                                 std::to_string(m_flow->table + 1));
        case Kind::Footnote:
            return makeStory(m_host, m_document, m_flow->story, "story " + std::to_string(m_flow->story + 1));
        default:
            return whole(m_host, m_document, m_flow, m_flow->path);
        }
    }

    // The item factories index their data with the given position unchecked, so they rely on being
    // called with an index from 0 to count - 1.
    ObjectRef collection(std::string noun, size_t count, ItemFactory item, bool textFrames = false) const {
        return std::make_shared<CollectionObject>(m_host, m_document, m_path, describe(), std::move(noun),
                                                  clampCount(count), std::move(item), textFrames);
    }

    // The lines the text touches; a line's own line is itself.
    ObjectRef lines(const FlowText& flowText) const {
        size_t first = 0;
        size_t last = 0; // one past
        // Whole flows take every line, and a flow without lines also goes to the other branch,
        // where it yields an empty collection instead of looking up a line that does not exist.
        if (flowText.lineCount() > 0 && m_kind != Kind::Story && m_kind != Kind::Cell &&
            m_kind != Kind::Footnote) {
            first = firstLine(flowText);
            last = m_end > m_begin ? std::max(first, flowText.lineOf(m_end - 1)) + 1 : first + 1;
        } else {
            last = flowText.lineCount();
        }
        // The factory shares ownership of this object, so the collection goes on working after the
        // caller has released the text it came from. This requires each TextObject to be held by a
        // shared_ptr, as make_shared ensures here.
        auto self = std::static_pointer_cast<const TextObject>(shared_from_this());
        return collection("line", last - first, [self, first](int32_t index, const std::string& path) {
            const FlowText flowText = self->text();
            const size_t line = first + static_cast<size_t>(index);
            // Hands over the line number as well as the offsets, since an empty line could not be
            // told from its neighbour by offset alone.
            return self->make(Kind::Line, flowText.lineStart(line), flowText.lineEnd(line), path, line);
        });
    }

    ObjectRef words(const FlowText& flowText) const {
        auto runs = flowText.words(m_begin, m_end);
        // Taken before runs is moved into the factory, because the order in which the arguments of
        // one call are evaluated is not fixed.
        const size_t count = runs.size();
        auto self = std::static_pointer_cast<const TextObject>(shared_from_this());
        return collection("word", count,
                          [self, runs = std::move(runs)](int32_t index, const std::string& path) {
                              const auto& run = runs[static_cast<size_t>(index)];
                              return self->make(Kind::Word, run.first, run.second, path);
                          });
    }

    ObjectRef characters(const FlowText& flowText) const {
        auto starts = flowText.characters(m_begin, m_end);
        const size_t count = starts.size();
        auto self = std::static_pointer_cast<const TextObject>(shared_from_this());
        return collection("character", count,
                          [self, starts = std::move(starts)](int32_t index, const std::string& path) {
                              const size_t i = static_cast<size_t>(index);
                              // A character ends where the next one starts, which keeps a
                              // surrogate pair whole; the last one ends with the text. Starts 0,
                              // 1, 3 in a text of 4 units give 0 to 1, 1 to 3 and 3 to 4.
                              const size_t end = i + 1 < starts.size() ? starts[i + 1] : self->m_end;
                              return self->make(Kind::Character, starts[i], end, path);
                          });
    }

    ObjectRef insertionPoints(const FlowText& flowText) const {
        auto positions = flowText.characters(m_begin, m_end);
        // One point stands before each character and one after the last, so n characters give n +
        // 1 points, and empty text still has one. Starts 0, 1, 3 with an end of 4 give points at
        // 0, 1, 3 and 4, none of them inside a surrogate pair.
        positions.push_back(m_end);
        const size_t count = positions.size();
        auto self = std::static_pointer_cast<const TextObject>(shared_from_this());
        return collection("insertion point", count,
                          [self, positions = std::move(positions)](int32_t index, const std::string& path) {
                              const size_t at = positions[static_cast<size_t>(index)];
                              return self->make(Kind::InsertionPoint, at, at, path);
                          });
    }

    // Holds exactly one item, a text range with the same bounds as this object, even when the text
    // is empty.
    ObjectRef texts() const {
        auto self = std::static_pointer_cast<const TextObject>(shared_from_this());
        return collection("text", 1, [self](int32_t, const std::string& path) {
            return self->make(Kind::TextRange, self->m_begin, self->m_end, path);
        });
    }

    // Cells and footnotes raise an error instead of giving an empty result, so a caller can tell
    // "not available here" from "overset". The argument what begins the message and should read as
    // its subject.
    void requireStoryText(const char* what) const {
        if (m_flow->owner == FlowInfo::Owner::Cell)
            throw AutomationError(std::string(what) + " is not available for text in a table cell (" +
                                  describe() + ")");
        if (m_flow->owner == FlowInfo::Owner::Footnote)
            throw AutomationError(std::string(what) + " is not available for text in a footnote (" +
                                  describe() + ")");
    }

    // The frame holding the line of the text's first character; null when that is overset.
    ObjectRef frameOfFirstCharacter(const FlowText& flowText) const {
        // Checked before the line count, so that an empty cell or footnote throws too instead of
        // passing for overset text.
        requireStoryText("The parent text frame");
        if (flowText.lineCount() == 0)
            return nullptr;
        const int frame = frameOfLine(story(), firstLine(flowText));
        if (frame < 0)
            return nullptr;
        return makeFrame(m_host, m_document, m_flow->story, frame,
                         m_flow->path + " frame " + std::to_string(frame + 1));
    }

    ObjectRef parentTextFrames(const FlowText& flowText) const {
        // Looked up now and not in the factory, so an error for a cell or footnote is thrown by
        // this call and the count of 0 or 1 is known at once.
        ObjectRef frame = frameOfFirstCharacter(flowText);
        return collection(
            "text frame", frame ? 1 : 0, [frame](int32_t, const std::string&) { return frame; }, true);
    }

    Variant storyMember(DispId id, const VariantArgs& args) const {
        const StoryModel& model = story();
        switch (id) {
        case kDispAppliedLanguage:
            // The language's name stands for InDesign's language object.
            return utf8ToUtf16(model.language.empty() ? m_document->model.language : model.language);
        case kDispTables:
            return collection(
                "table", model.tables.size(),
                [self = m_host, doc = m_document, s = m_flow->story](int32_t index, const std::string& path) {
                    return makeTable(self, doc, s, index, path);
                });
        // The factory captures the host, document and index instead of this object, so the
        // footnotes do not depend on the story object staying alive. Each item gets a flow of its
        // own, whose offsets start at 0 again.
        case kDispFootnotes: {
            auto host = m_host;
            auto doc = m_document;
            const int s = m_flow->story;
            const std::string base = m_flow->path;
            return collection("footnote", model.footnotes.size(),
                              [host, doc, s, base](int32_t index, const std::string& path) {
                                  auto flow = std::make_shared<FlowInfo>();
                                  flow->owner = FlowInfo::Owner::Footnote;
                                  flow->story = s;
                                  flow->footnote = index;
                                  flow->lines = &doc->model.stories[s].footnotes[index].lines;
                                  flow->path = base + " footnote " + std::to_string(index + 1);
                                  return whole(host, doc, std::move(flow), path);
                              });
        }
        case kDispTextFrames: {
            auto frames = collection(
                "text frame", model.frames.size(),
                [host = m_host, doc = m_document, s = m_flow->story](int32_t index, const std::string& path) {
                    return makeFrame(host, doc, s, index, path);
                },
                true);
            // With an index the frame itself is returned, without one the whole collection. The
            // guard is a named local so that it stays in place until the item has been fetched.
            if (const Variant* index = argument(args, 0)) {
                const UncountedCalls inner(*m_host);
                return frames->item(index->toInt());
            }
            return frames;
        }
        default:
            throwNoMember(id);
        }
    }

    // Shared by the whole flow and the parts cut from it, and never changed after it is built.
    std::shared_ptr<const FlowInfo> m_flow;
    Kind m_kind;
    size_t m_begin;
    size_t m_end;
    // Set only for objects of kind Line; firstLine falls back on the start offset for the others.
    size_t m_line;
};

// The index must name an existing story, as it is not checked. The result points into the
// document, which the caller has to keep alive with it.
std::shared_ptr<const FlowInfo> storyFlow(const std::shared_ptr<OpenDocument>& document, int story) {
    auto flow = std::make_shared<FlowInfo>();
    flow->owner = FlowInfo::Owner::Story;
    flow->story = story;
    flow->lines = &document->model.stories[story].lines;
    flow->path = "story " + std::to_string(story + 1);
    return flow;
}

} // namespace

// The path given here records how the caller reached the story, while the flow has its own fixed
// path, "story 1" for index 0. Parents and frames found from the text later use the fixed one.
ObjectRef makeStory(const std::shared_ptr<HostState>& host, const std::shared_ptr<OpenDocument>& document,
                    int story, std::string path) {
    return TextObject::whole(host, document, storyFlow(document, story), std::move(path));
}

ObjectRef makeStoryLine(const std::shared_ptr<HostState>& host, const std::shared_ptr<OpenDocument>& document,
                        int story, size_t line, std::string path) {
    auto flow = storyFlow(document, story);
    const FlowText text(*flow);
    return ObjectRef(std::make_shared<TextObject>(host, document, std::move(flow), TextObject::Kind::Line,
                                                  text.lineStart(line), text.lineEnd(line), std::move(path), line));
}

// Makes the first character of a line, taking a surrogate pair as one. The second character's
// start is the end; a line with one character ends at lineEnd. An empty line has begin equal to
// end and yields an insertion point, since there is no character to return.
ObjectRef makeAnchorCharacter(const std::shared_ptr<HostState>& host, const std::shared_ptr<OpenDocument>& document,
                              int story, int line) {
    auto flow = storyFlow(document, story);
    const FlowText text(*flow);
    const size_t begin = text.lineStart(static_cast<size_t>(line));
    const size_t lineEnd = text.lineEnd(static_cast<size_t>(line));
    const auto characters = text.characters(begin, lineEnd);
    const size_t end = characters.size() > 1 ? characters[1] : lineEnd;
    // Built before flow is moved into the new object, after which flow is null.
    const std::string path = flow->path + " line " + std::to_string(line + 1) + " character 1";
    return std::make_shared<TextObject>(host, document, std::move(flow),
                                        begin == end ? TextObject::Kind::InsertionPoint : TextObject::Kind::Character,
                                        begin, end, path);
}

// All three indices count from 0 and must exist in the model; cell is the position in the table's
// single list of cells, not a row or column.
ObjectRef makeCell(const std::shared_ptr<HostState>& host, const std::shared_ptr<OpenDocument>& document,
                   int story, int table, int cell, std::string path) {
    auto flow = std::make_shared<FlowInfo>();
    flow->owner = FlowInfo::Owner::Cell;
    flow->story = story;
    flow->table = table;
    flow->cell = cell;
    flow->lines = &document->model.stories[story].tables[table].cells[cell].lines;
    flow->path = "story " + std::to_string(story + 1) + " table " + std::to_string(table + 1) + " cell " +
                 std::to_string(cell + 1);
    return TextObject::whole(host, document, std::move(flow), path);
}

int frameOfLine(const StoryModel& story, size_t line) {
    size_t frameEnd = 0;
    for (size_t i = 0; i < story.frames.size(); ++i) {
        frameEnd += static_cast<size_t>(story.frames[i].lineCount);
        if (line < frameEnd)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace standin
