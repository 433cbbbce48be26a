/*
 * Gives scripts an automation view of a loaded session: an application object leads to documents,
 * books and windows, and from there to stories, tables, frames, pages and ranges of text. A call
 * by member name is first mapped to a numeric id, passes a check that the document is still open,
 * and then reaches the `member` override of the object's class. Objects are light handles made
 * anew on request; they hold shared pointers plus indices or offsets, while the data stays in the
 * shared host state and the open document's model. Opening, closing, selecting, zooming and
 * running a script also add an entry to the host's journal.
 */
#include "host/host_objects.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include "host/host_state.h"
#include "host/host_text.h"
#include "util/utf.h"
#include "host/script_engine.h"
#include "host/session_reader.h"

namespace {

// Members reached by name only; the codes are this host's own.
constexpr DispId kDispPages = dispid("Pags");
constexpr DispId kDispSpreads = dispid("Sprs");
constexpr DispId kDispParentTextFrames = dispid("pTxF");
constexpr DispId kDispZoom = dispid("zoom");
constexpr DispId kDispName = dispid("pnam");
constexpr DispId kDispTexts = dispid("txts");

// `kSaveOptionNo` is not defined here but comes in through a header; these two complete the set
// that `saveOptionText` accepts.
constexpr int32_t kSaveOptionYes = dispid("yes ");
constexpr int32_t kSaveOptionAsk = dispid("ask ");

// One spelling of a member and the id it stands for. Several spellings may share an id, as
// "textcontainers" and "textframes" do, and "item" shares the default member's id, so `item(3)`
// and a direct index of 3 take the same path.
struct NamedMember {
    std::u16string_view name; // lower case
    DispId id;
};

// `findName` lowers the caller's text and then compares for equality, so an entry with a capital
// letter in it would never match. Being listed here only makes a name known; whether an object
// answers it is decided by the switch in its `member`.
constexpr NamedMember kNames[] = {
    {u"count", kDispCount},
    {u"parent", kDispParent},
    {u"textcontainers", kDispTextFrames},
    {u"textframes", kDispTextFrames},
    {u"pages", kDispPages},
    {u"spreads", kDispSpreads},
    {u"parenttextframes", kDispParentTextFrames},
    {u"zoompercentage", kDispZoom},
    {u"name", kDispName},
    {u"item", kDispDefault},
    {u"contents", kDispContents},
    {u"fullname", kDispFullName},
    {u"documents", kDispDocuments},
    {u"books", kDispBooks},
    {u"activedocument", kDispActiveDocument},
    {u"activewindow", kDispActiveWindow},
    {u"scriptpreferences", kDispScriptPreferences},
    {u"version", kDispScriptVersion},
    {u"open", kDispOpen},
    {u"doscript", kDispDoScript},
    {u"bookcontents", kDispBookContents},
    {u"stories", kDispStories},
    {u"close", kDispClose},
    {u"select", kDispSelect},
    {u"lines", kDispLines},
    {u"tables", kDispTables},
    {u"footnotes", kDispFootnotes},
    {u"words", kDispWords},
    {u"characters", kDispCharacters},
    {u"insertionpoints", kDispInsertionPoints},
    {u"cells", kDispCells},
    {u"texts", kDispTexts},
};

// Turns the numeric option into the word written to the journal. Any other code throws, and
// because `DocumentObject::close` calls this before it closes anything, a bad option leaves the
// document open.
std::string saveOptionText(int32_t option) {
    if (option == kSaveOptionNo)
        return "no";
    if (option == kSaveOptionYes)
        return "yes";
    if (option == kSaveOptionAsk)
        return "ask";
    throw AutomationError("Invalid value for the save option: " + std::to_string(option) +
                          " (expected 'no  ', 'yes ' or 'ask ')");
}

// Folds three cases into one null result: too few arguments, an argument marked as omitted, and an
// empty value. Callers can then treat null as "use the default" or "argument missing". The pointer
// refers into `args`, so it must not be kept beyond the call.
const Variant* argument(const VariantArgs& args, size_t index) {
    if (index >= args.size() || args[index].isOmitted() || args[index].isEmpty())
        return nullptr;
    return &args[index];
}

// ---------------------------------------------------------------------------------------------

class HostObject : public AutomationObject {
public:
    // `document` is null for objects that belong to no document, such as the application and
    // books. An empty `path` is normal too: `childPath` then starts the child's path without a
    // prefix, and `describe` falls back to another name.
    HostObject(std::shared_ptr<HostState> host, std::shared_ptr<OpenDocument> document, std::string path,
               std::string typeName)
        : m_host(std::move(host)), m_document(std::move(document)), m_path(std::move(path)),
          m_typeName(std::move(typeName)) {}

    const std::shared_ptr<OpenDocument>& document() const { return m_document; }
    /// How the object was reached from its document ("story 3 line 12 word -1").
    const std::string& path() const { return m_path; }
    /// The text a selection of this object shows; throws when it cannot be selected.
    virtual std::u16string selectionText() const { throw AutomationError("Cannot select a " + m_typeName); }

protected:
    // Only translates the name; it says nothing about whether this object has the member. A known
    // name on the wrong kind of object therefore gets through here and fails later in `member`
    // through `throwNoMember`.
    bool findName(std::u16string_view name, DispId& id) const override {
        const std::u16string lower = asciiLower(name);
        for (const NamedMember& member : kNames) {
            if (member.name == lower) {
                id = member.id;
                return true;
            }
        }
        return false;
    }
    // Final, like the call and put entry points below, so that no derived class can skip
    // `checkAlive`. The `member` overrides rely on it and index into the model without testing the
    // document's state again.
    Variant doGet(DispId id, const VariantArgs& args) final {
        checkAlive();
        return member(id, args);
    }
    // Late-bound callers may invoke a property as a method; both reach the same member.
    Variant doCall(DispId id, const VariantArgs& args) final {
        checkAlive();
        return member(id, args);
    }
    void doPut(DispId id, const Variant& value) final {
        checkAlive();
        putMember(id, value);
    }
    std::string typeName() const override { return m_typeName; }

    // Answers both property reads and method calls. Overrides end unknown ids with `throwNoMember`
    // and have no return after it, so that function must not come back to its caller.
    virtual Variant member(DispId id, const VariantArgs& args) = 0;
    // Members are read-only unless a class overrides this; the window does so for its zoom and the
    // script preferences for their version.
    virtual void putMember(DispId id, const Variant&) { throwNoMember(id); }

    // The shared pointer keeps the model in memory after a close, so a stale handle would still
    // find data; the `open` flag is what makes it fail instead. Objects without a document always
    // pass.
    void checkAlive() const {
        if (m_document && !m_document->open)
            throw AutomationError("Object is invalid: the document " + m_document->model.name +
                                  " has been closed");
    }
    std::string childPath(std::string_view noun, int32_t given) const {
        std::string child = m_path;
        if (!child.empty())
            child += ' ';
        child += noun;
        child += ' ';
        child += std::to_string(given);
        return child;
    }
    // Names the object for error texts: its path if it has one, else its document's name, else its
    // type. The document and window objects have empty paths and so take the second form.
    std::string describe() const {
        if (!m_path.empty())
            return m_path;
        if (m_document)
            return "document " + m_document->model.name;
        return "the " + m_typeName;
    }

    std::shared_ptr<HostState> m_host;
    std::shared_ptr<OpenDocument> m_document;
    std::string m_path;
    std::string m_typeName;
};

using ItemFactory = std::function<ObjectRef(int32_t index, const std::string& path)>;
using NameLookup = std::function<ObjectRef(const std::u16string& name)>;

/// A collection: 'cnte', and items by 1-based index (negative from the end) or by name.
class CollectionObject final : public HostObject {
public:
    // The base initialiser runs first, so the plural type name is built from `noun` before `noun`
    // is moved into `m_noun`. `item` receives a zero-based index that has already been checked,
    // along with the finished child path. Without `byName`, every lookup by name fails with an
    // error.
    CollectionObject(std::shared_ptr<HostState> host, std::shared_ptr<OpenDocument> document,
                     std::string ownerPath, std::string owner, std::string noun, int32_t count,
                     ItemFactory item, bool textFrames = false, NameLookup byName = {})
        : HostObject(std::move(host), std::move(document), std::move(ownerPath), noun + "s"),
          m_owner(std::move(owner)), m_noun(std::move(noun)), m_count(count), m_item(std::move(item)),
          m_byName(std::move(byName)), m_textFrames(textFrames) {}

    // The text frame interface is offered only when the flag was set at construction. Collections
    // of lines, words or pages leave it false and so answer to no interface id here.
    bool supports(const Guid& iid) const override { return m_textFrames && iid == kIidTextFrames; }

protected:
    Variant member(DispId id, const VariantArgs& args) override {
        if (id == kDispCount)
            return m_count;
        // The default member and the name share the indexing path, since a caller may pass an
        // index with either. Without an index they differ: the name gives the plural type name,
        // while the default member has nothing to return and throws.
        if (id == kDispDefault || id == kDispName) {
            const Variant* index = argument(args, 0);
            if (!index) {
                if (id == kDispName)
                    return std::u16string(utf8ToUtf16(m_typeName));
                throw AutomationError("The " + m_typeName + " of " + m_owner + " need an item number");
            }
            // Only a value of type Text is looked up as a name; anything else goes through
            // `toInt`. The text "2" is therefore a name, not the second item.
            if (index->type() == Variant::Type::Text)
                return byName(index->toText());
            return item(index->toInt());
        }
        throwNoMember(id);
    }

private:
    ObjectRef item(int32_t given) {
        // Maps the script's numbering to a zero-based index. With 5 items, 1 becomes 0 and 5
        // becomes 4; -1 becomes 5 - 1 = 4 and -5 becomes 0. Both 6 (index 5) and -6 (index -1)
        // fall outside and throw, and 0 is refused as it names no item from either end.
        const int64_t index = given < 0 ? int64_t{m_count} + given : int64_t{given} - 1;
        if (given == 0 || index < 0 || index >= m_count)
            throw AutomationError("Index out of range: " + m_owner + " has " + std::to_string(m_count) + " " +
                                  m_noun + (m_count == 1 ? "" : "s") + "; there is no " + m_noun + " " +
                                  std::to_string(given));
        return m_item(static_cast<int32_t>(index), childPath(m_noun, given));
    }
    ObjectRef byName(const std::u16string& name) {
        // A missing lookup function and a lookup that finds nothing are treated alike; both end in
        // the error below, so callers never get a null item from a name.
        ObjectRef found = m_byName ? m_byName(name) : nullptr;
        if (!found)
            throw AutomationError("No " + m_noun + " named \"" + utf16ToUtf8(name) + "\" in " + m_owner);
        return found;
    }

    // Used only to word errors; the path that children extend is the base class's `m_path`.
    std::string m_owner;
    std::string m_noun;
    // Set once at construction and used for both the count and the range check, so these two agree
    // for the life of the collection.
    int32_t m_count;
    ItemFactory m_item;
    NameLookup m_byName;
    bool m_textFrames;
};

// Caps at INT32_MAX before narrowing, because a larger size would otherwise turn into a wrong or
// negative count and upset the index arithmetic in `CollectionObject::item`.
int32_t clampCount(size_t count) {
    return static_cast<int32_t>(std::min<size_t>(count, INT32_MAX));
}

// ---------------------------------------------------------------------------------------------
// Text

/// A run of text: a story, a cell or a footnote.
struct FlowInfo {
    // Decides which interface the whole flow answers to, what its parent is, and whether frame
    // queries are allowed: only story lines are counted by the story's frames.
    enum class Owner { Story, Cell, Footnote };
    Owner owner = Owner::Story;
    // The indices here are zero-based, while `path` counts from 1. `story` is set for cells and
    // footnotes as well and names the story containing them; -1 in the others means the flow is
    // not of that kind.
    int story = 0;
    int table = -1;
    int cell = -1;
    int footnote = -1;
    // Not owned: it points into the document's model. Whoever keeps a `FlowInfo` must also hold
    // the `OpenDocument`, as `TextObject` does through its base class.
    const LineTexts* lines = nullptr;
    std::string path; ///< "story 3", "story 3 table 1 cell 2", "story 3 footnote 1"
};

// Decides where words end. Line and paragraph separators and no-break spaces count as white space.
// The range stops at U+200A, so a zero-width space (U+200B) does not split a word.
bool isWhiteSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\u00A0' || c == u'\u1680' ||
           (c >= u'\u2000' && c <= u'\u200A') || c == u'\u2028' || c == u'\u2029' || c == u'\u202F' ||
           c == u'\u205F' || c == u'\u3000';
}

// Flat offsets within a flow: the flow's lines laid end to end.
class FlowText {
public:
    // Keeps references to the line storage that `flow.lines` points at, not to the `FlowInfo`
    // itself. That is why callers may move the flow pointer away while still using this view,
    // provided the document stays alive.
    explicit FlowText(const FlowInfo& flow) : m_lines(*flow.lines), m_starts(flow.lines->starts()) {}

    // The table of starts has one entry more than there are lines, and the last one is the total
    // length. Lines of 3, 0 and 4 units give 0, 3, 3, 7.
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
    // The offset must lie before the end of the flow. `lineOf` then returns a line that really
    // contains a character there, never one of the empty lines sharing the same start.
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
            // A high surrogate takes its partner along only if that partner lies before `end`. For
            // one unit, a pair and one unit over the range 0 to 4, the starts are 0, 1 and 3. An
            // unpaired half counts as a character of its own, so no unit is dropped.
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
        // Kept outside the line loop on purpose: a word that runs over a line border without white
        // space stays one run. "foo" followed by "bar" gives the single run 0 to 6.
        bool inRun = false;
        for (size_t line = lineOf(begin); line < m_lines.size() && m_starts[line] < end; ++line) {
            const std::u16string_view text = m_lines[line];
            const size_t from = std::max(begin, m_starts[line]) - m_starts[line];
            const size_t to = std::min(end, m_starts[line + 1]) - m_starts[line];
            for (size_t i = from; i < to; ++i) {
                const bool space = isWhiteSpace(text[i]);
                if (!space && !inRun) {
                    // Positions are stored as flow offsets, not offsets in the line, so that the
                    // pair can serve directly as the range of a new `TextObject`.
                    runStart = m_starts[line] + i;
                    inRun = true;
                } else if (space && inRun) {
                    runs.emplace_back(runStart, m_starts[line] + i);
                    inRun = false;
                }
            }
        }
        // A run still open at the end of the range has met no white space to close it, so it is
        // closed at `end`. For "to be" this adds 3 to 5 after the run 0 to 2.
        if (inRun)
            runs.emplace_back(runStart, end);
        return runs;
    }
    /// The frame of a story holding the line, -1 when the line is overset.
    static int frameOfLine(const StoryModel& story, size_t line) {
        size_t frameEnd = 0;
        for (size_t i = 0; i < story.frames.size(); ++i) {
            frameEnd += static_cast<size_t>(story.frames[i].lineCount);
            if (line < frameEnd)
                return static_cast<int>(i);
        }
        return -1;
    }

private:
    const LineTexts& m_lines;
    const std::vector<size_t>& m_starts;
};

// Declared ahead because the object classes refer to each other in both directions: text leads to
// frames and tables, and these lead back to text, pages and the document.
ObjectRef makeDocument(const std::shared_ptr<HostState>& host, const std::shared_ptr<OpenDocument>& document);
ObjectRef makeStory(const std::shared_ptr<HostState>& host, const std::shared_ptr<OpenDocument>& document,
                    int story, std::string path);
ObjectRef makeFrame(const std::shared_ptr<HostState>& host, const std::shared_ptr<OpenDocument>& document,
                    int story, int frame, std::string path);
ObjectRef makeTable(const std::shared_ptr<HostState>& host, const std::shared_ptr<OpenDocument>& document,
                    int story, int table, std::string path);
ObjectRef makePage(const std::shared_ptr<HostState>& host, const std::shared_ptr<OpenDocument>& document,
                   int page, std::string path);
ObjectRef makeSpread(const std::shared_ptr<HostState>& host, const std::shared_ptr<OpenDocument>& document,
                     int spread, std::string path);

/// Text of every kind: a story, cell or footnote as a whole, or a line, word, character,
/// insertion point or text range within one.
class TextObject final : public HostObject {
public:
    enum class Kind { Story, Cell, Footnote, Line, Word, Character, InsertionPoint, TextRange };

    // `begin` and `end` are offsets in the flow, with `end` exclusive; an insertion point has both
    // equal. `line` is given only for objects of kind Line and otherwise stays `kNoLine`, which
    // makes `firstLine` search by offset.
    TextObject(std::shared_ptr<HostState> host, std::shared_ptr<OpenDocument> document,
               std::shared_ptr<const FlowInfo> flow, Kind kind, size_t begin, size_t end, std::string path,
               size_t line = kNoLine)
        : HostObject(std::move(host), std::move(document), std::move(path), kindName(kind)),
          m_flow(std::move(flow)), m_kind(kind), m_begin(begin), m_end(end), m_line(line) {}

    static constexpr size_t kNoLine = SIZE_MAX;

    /// A whole story, cell or footnote.
    static ObjectRef whole(const std::shared_ptr<HostState>& host,
                           const std::shared_ptr<OpenDocument>& document,
                           std::shared_ptr<const FlowInfo> flow, std::string path) {
        // The view refers to the model's lines, so its length stays readable even though `flow` is
        // moved in the same call below.
        const FlowText text(*flow);
        const Kind kind = flow->owner == FlowInfo::Owner::Story  ? Kind::Story
                          : flow->owner == FlowInfo::Owner::Cell ? Kind::Cell
                                                                 : Kind::Footnote;
        return std::make_shared<TextObject>(host, document, std::move(flow), kind, 0, text.length(),
                                            std::move(path));
    }

    // One class serves eight kinds of text, so the interface answered depends on `m_kind`. Each
    // kind answers to exactly one id, which lets a caller tell a word from a character although
    // both are `TextObject`.
    bool supports(const Guid& iid) const override {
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
        // The default member, the name and the contents all give the text itself, so text used
        // where a plain value is expected reads as its characters.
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
        // Unlike the plural member above, which returns a collection, this returns an array: one
        // element with the frame, or none when the first character is overset.
        case kDispParentTextFrame: {
            const ObjectRef frame = frameOfFirstCharacter(flowText);
            return frame ? VariantArray{Variant(frame)} : VariantArray{};
        }
        default:
            break;
        }
        // Tables, footnotes and text frames belong to the story as a whole, so a line or word of
        // that story does not answer them.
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
    // Also valid for a cell or footnote, where it gives the story around it. Line numbers of such
    // a flow do not count in that story, which is why frame lookups call `requireStoryText` first.
    const StoryModel& story() const { return m_document->model.stories[m_flow->story]; }

    // The new object shares this object's flow, so offsets taken from one can be used for the
    // other without conversion.
    ObjectRef make(Kind kind, size_t begin, size_t end, std::string path, size_t line = kNoLine) const {
        return std::make_shared<TextObject>(m_host, m_document, m_flow, kind, begin, end, std::move(path),
                                            line);
    }
    // The line holding the first character; a line knows its own (an empty one shares its offset).
    size_t firstLine(const FlowText& flowText) const {
        return m_line != kNoLine ? m_line : flowText.lineOf(m_begin);
    }

    // The parent of a line, word, character, insertion point or range is its whole flow, not the
    // smaller text it was reached through: a word taken from a line has the story as parent.
    // Parents get a canonical path counted from 1, whatever numbers the caller used on the way
    // down.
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

    // Children take their path from this object's `m_path`, while error texts use `describe`.
    ObjectRef collection(std::string noun, size_t count, ItemFactory item, bool textFrames = false) const {
        return std::make_shared<CollectionObject>(m_host, m_document, m_path, describe(), std::move(noun),
                                                  clampCount(count), std::move(item), textFrames);
    }

    // The lines the text touches; a line's own line is itself.
    ObjectRef lines(const FlowText& flowText) const {
        size_t first = 0;
        size_t last = 0; // one past
        // A whole flow takes the line count directly, so its empty lines at the start and end are
        // included and a flow without lines gives a count of 0. The offset search is for parts of
        // a flow only.
        if (flowText.lineCount() > 0 && m_kind != Kind::Story && m_kind != Kind::Cell &&
            m_kind != Kind::Footnote) {
            first = firstLine(flowText);
            last = m_end > m_begin ? std::max(first, flowText.lineOf(m_end - 1)) + 1 : first + 1;
        } else {
            last = flowText.lineCount();
        }
        // The item function may outlive the call that made the collection, so it holds a shared
        // pointer to this object instead of a bare `this`. That requires the object to be owned by
        // a shared pointer already, as it is when built with `make_shared`.
        auto self = std::static_pointer_cast<const TextObject>(shared_from_this());
        return collection("line", last - first, [self, first](int32_t index, const std::string& path) {
            const FlowText flowText = self->text();
            const size_t line = first + static_cast<size_t>(index);
            // Passing the line number along is what lets an empty line be told from the next one,
            // since both start at the same offset.
            return self->make(Kind::Line, flowText.lineStart(line), flowText.lineEnd(line), path, line);
        });
    }

    ObjectRef words(const FlowText& flowText) const {
        auto runs = flowText.words(m_begin, m_end);
        // Read before `runs` is moved into the item function; arguments of one call have no fixed
        // order, so reading the size there could find an emptied vector. The character and
        // insertion point collections follow the same pattern.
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
                              // A character reaches up to the start of the next one, which makes
                              // it two units long for a surrogate pair; the last one ends where
                              // this text ends.
                              const size_t end = i + 1 < starts.size() ? starts[i + 1] : self->m_end;
                              return self->make(Kind::Character, starts[i], end, path);
                          });
    }

    ObjectRef insertionPoints(const FlowText& flowText) const {
        auto positions = flowText.characters(m_begin, m_end);
        // There is a point before each character and one after the last, so n characters give n +
        // 1 points and empty text gives one. No point falls inside a surrogate pair, because the
        // positions come from `characters`.
        positions.push_back(m_end);
        const size_t count = positions.size();
        auto self = std::static_pointer_cast<const TextObject>(shared_from_this());
        return collection("insertion point", count,
                          [self, positions = std::move(positions)](int32_t index, const std::string& path) {
                              const size_t at = positions[static_cast<size_t>(index)];
                              return self->make(Kind::InsertionPoint, at, at, path);
                          });
    }

    // Always a single item covering the same range. It has its own kind, so it answers to the text
    // range interface even when this object is a story or a word.
    ObjectRef texts() const {
        auto self = std::static_pointer_cast<const TextObject>(shared_from_this());
        return collection("text", 1, [self](int32_t, const std::string& path) {
            return self->make(Kind::TextRange, self->m_begin, self->m_end, path);
        });
    }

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
        requireStoryText("The parent text frame");
        if (flowText.lineCount() == 0)
            return nullptr;
        // Only the first character's line counts: a range that starts in frame 1 and runs on into
        // frame 2 reports frame 1 alone.
        const int frame = FlowText::frameOfLine(story(), firstLine(flowText));
        if (frame < 0)
            return nullptr;
        return makeFrame(m_host, m_document, m_flow->story, frame,
                         m_flow->path + " frame " + std::to_string(frame + 1));
    }

    // Holds one frame or none, never the several frames a long text may run through. The frame is
    // found now, not when the item is fetched, so the count and the item agree.
    ObjectRef parentTextFrames(const FlowText& flowText) const {
        ObjectRef frame = frameOfFirstCharacter(flowText);
        return collection(
            "text frame", frame ? 1 : 0, [frame](int32_t, const std::string&) { return frame; }, true);
    }

    Variant storyMember(DispId id, const VariantArgs& args) const {
        const StoryModel& model = story();
        switch (id) {
        case kDispTables:
            return collection(
                "table", model.tables.size(),
                [self = m_host, doc = m_document, s = m_flow->story](int32_t index, const std::string& path) {
                    return makeTable(self, doc, s, index, path);
                });
        case kDispFootnotes: {
            auto host = m_host;
            auto doc = m_document;
            const int s = m_flow->story;
            const std::string base = m_flow->path;
            // Two paths are in play. The object's `path` keeps the number the caller gave, such as
            // "footnote -1", while the flow's path, used when a word asks for its parent, counts
            // from the start, such as "story 3 footnote 2".
            return collection("footnote", model.footnotes.size(),
                              [host, doc, s, base](int32_t index, const std::string& path) {
                                  auto flow = std::make_shared<FlowInfo>();
                                  flow->owner = FlowInfo::Owner::Footnote;
                                  flow->story = s;
                                  flow->footnote = index;
                                  // Looked up again through the captured document when the item is
                                  // fetched. The captured shared pointer keeps the model, and with
                                  // it this address, alive.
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
            // With an index the caller gets that frame directly instead of the collection. The
            // value goes through `toInt`, so frames are picked by number and not by name.
            if (const Variant* index = argument(args, 0))
                return frames->item(index->toInt());
            return frames;
        }
        default:
            throwNoMember(id);
        }
    }

    std::shared_ptr<const FlowInfo> m_flow;
    Kind m_kind;
    size_t m_begin;
    size_t m_end;
    size_t m_line;
};

// `story` is a zero-based index that must be valid for the model; it is not checked here. Callers
// get it from a collection that checked the range or from the model itself.
std::shared_ptr<const FlowInfo> storyFlow(const std::shared_ptr<OpenDocument>& document, int story) {
    auto flow = std::make_shared<FlowInfo>();
    flow->owner = FlowInfo::Owner::Story;
    flow->story = story;
    flow->lines = &document->model.stories[story].lines;
    flow->path = "story " + std::to_string(story + 1);
    return flow;
}

ObjectRef makeStory(const std::shared_ptr<HostState>& host, const std::shared_ptr<OpenDocument>& document,
                    int story, std::string path) {
    return TextObject::whole(host, document, storyFlow(document, story), std::move(path));
}

// ---------------------------------------------------------------------------------------------
// Layout

class FrameObject final : public HostObject {
public:
    FrameObject(std::shared_ptr<HostState> host, std::shared_ptr<OpenDocument> document, int story, int frame,
                std::string path)
        : HostObject(std::move(host), std::move(document), std::move(path), "text frame"), m_story(story),
          m_frame(frame) {}

    bool supports(const Guid& iid) const override { return iid == kIidTextFrame; }
    // Joins the lines this frame holds, with nothing added between them. A frame holding no lines
    // gives an empty string and can still be selected.
    std::u16string selectionText() const override {
        const auto [first, last] = lineRange();
        std::u16string text;
        for (size_t line = first; line < last; ++line)
            text += storyModel().lines[line];
        return text;
    }

protected:
    Variant member(DispId id, const VariantArgs&) override {
        switch (id) {
        case kDispDefault:
        case kDispName:
            return std::u16string();
        case kDispContents:
            return selectionText();
        case kDispParent:
            return parent();
        case kDispParentTextFrames: {
            // A frame is its own holder, so a resolution handed a frame collection still ends.
            auto self = shared_from_this();
            return ObjectRef(std::make_shared<CollectionObject>(
                m_host, m_document, m_path, describe(), "text frame", 1,
                [self](int32_t, const std::string&) { return self; }, true));
        }
        case kDispLines: {
            const auto [first, last] = lineRange();
            auto host = m_host;
            auto doc = m_document;
            const int s = m_story;
            const size_t base = first;
            return std::make_shared<CollectionObject>(
                m_host, m_document, m_path, describe(), "line", clampCount(last - first),
                [host, doc, s, base](int32_t index, const std::string& path) {
                    auto flow = storyFlow(doc, s);
                    const FlowText text(*flow);
                    const size_t line = base + static_cast<size_t>(index);
                    return ObjectRef(
                        std::make_shared<TextObject>(host, doc, std::move(flow), TextObject::Kind::Line,
                                                     text.lineStart(line), text.lineEnd(line), path, line));
                });
        }
        default:
            throwNoMember(id);
        }
    }

private:
    const StoryModel& storyModel() const { return m_document->model.stories[m_story]; }
    // Adds up the lines of the story's earlier frames to find where this one begins; the second
    // value is one past its last line. With frames of 10, 5 and 8 lines, the third covers 15 up to
    // 23.
    std::pair<size_t, size_t> lineRange() const {
        size_t first = 0;
        for (int i = 0; i < m_frame; ++i)
            first += static_cast<size_t>(storyModel().frames[i].lineCount);
        return {first, first + static_cast<size_t>(storyModel().frames[m_frame].lineCount)};
    }
    // A frame lies on a page, on a spread, or is anchored in text, and its parent follows from
    // that: a page, a spread or a piece of text. Indices in the placement are zero-based, so the
    // paths add 1.
    ObjectRef parent() const {
        const FramePlacement& placement = storyModel().frames[m_frame].placement;
        switch (placement.kind) {
        case FramePlacement::Kind::Page:
            return makePage(m_host, m_document, placement.index,
                            "page " + std::to_string(placement.index + 1));
        case FramePlacement::Kind::Spread:
            return makeSpread(m_host, m_document, placement.index,
                              "spread " + std::to_string(placement.index + 1));
        case FramePlacement::Kind::Anchor: {
            // The anchor is the first character of its line (an empty line: its insertion point).
            auto flow = storyFlow(m_document, placement.anchorStory);
            const FlowText text(*flow);
            const size_t begin = text.lineStart(static_cast<size_t>(placement.anchorLine));
            const size_t lineEnd = text.lineEnd(static_cast<size_t>(placement.anchorLine));
            const auto characters = text.characters(begin, lineEnd);
            // The second character's start is the first one's end, which handles a surrogate pair:
            // a line from 20 to 26 gives 20 to 21, or 20 to 22 when it begins with a pair. With a
            // single character the line's end is used, and an empty line gives `begin == end`,
            // turned into an insertion point below.
            const size_t end = characters.size() > 1 ? characters[1] : lineEnd;
            // Built before the call below, which moves `flow` away; its path could not be read
            // safely afterwards.
            const std::string path =
                flow->path + " line " + std::to_string(placement.anchorLine + 1) + " character 1";
            return std::make_shared<TextObject>(m_host, m_document, std::move(flow),
                                                begin == end ? TextObject::Kind::InsertionPoint
                                                             : TextObject::Kind::Character,
                                                begin, end, path);
        }
        }
        return nullptr;
    }

    int m_story;
    int m_frame;
};

ObjectRef makeFrame(const std::shared_ptr<HostState>& host, const std::shared_ptr<OpenDocument>& document,
                    int story, int frame, std::string path) {
    return std::make_shared<FrameObject>(host, document, story, frame, std::move(path));
}

class TableObject final : public HostObject {
public:
    TableObject(std::shared_ptr<HostState> host, std::shared_ptr<OpenDocument> document, int story, int table,
                std::string path)
        : HostObject(std::move(host), std::move(document), std::move(path), "table"), m_story(story),
          m_table(table) {}

    bool supports(const Guid& iid) const override { return iid == kIidTable; }
    // Returns nothing on purpose: overriding the base version makes a table selectable, with an
    // empty text, where the default would throw.
    std::u16string selectionText() const override { return {}; }

protected:
    Variant member(DispId id, const VariantArgs&) override {
        const StoryModel& story = m_document->model.stories[m_story];
        const TableModel& table = story.tables[m_table];
        switch (id) {
        case kDispDefault:
        case kDispName:
            return std::u16string();
        case kDispParent: {
            // The frame holding the table's line; the first frame when that is not known.
            int frame = table.line >= 0 ? FlowText::frameOfLine(story, static_cast<size_t>(table.line)) : -1;
            if (frame < 0 && !story.frames.empty())
                frame = 0;
            const std::string storyPath = "story " + std::to_string(m_story + 1);
            // Still negative only when the story has no frames at all, so the story itself serves
            // as the parent.
            if (frame < 0)
                return makeStory(m_host, m_document, m_story, storyPath);
            return makeFrame(m_host, m_document, m_story, frame,
                             storyPath + " frame " + std::to_string(frame + 1));
        }
        case kDispCells: {
            auto host = m_host;
            auto doc = m_document;
            const int s = m_story;
            const int t = m_table;
            return std::make_shared<CollectionObject>(
                m_host, m_document, m_path, describe(), "cell", clampCount(table.cells.size()),
                [host, doc, s, t](int32_t index, const std::string& path) {
                    auto flow = std::make_shared<FlowInfo>();
                    flow->owner = FlowInfo::Owner::Cell;
                    flow->story = s;
                    flow->table = t;
                    flow->cell = index;
                    // A cell has lines of its own, so it becomes a separate flow whose offsets
                    // start at 0 and have no relation to those of the story.
                    flow->lines = &doc->model.stories[s].tables[t].cells[index].lines;
                    flow->path = "story " + std::to_string(s + 1) + " table " + std::to_string(t + 1) +
                                 " cell " + std::to_string(index + 1);
                    return TextObject::whole(host, doc, std::move(flow), path);
                });
        }
        default:
            throwNoMember(id);
        }
    }

private:
    int m_story;
    int m_table;
};

ObjectRef makeTable(const std::shared_ptr<HostState>& host, const std::shared_ptr<OpenDocument>& document,
                    int story, int table, std::string path) {
    return std::make_shared<TableObject>(host, document, story, table, std::move(path));
}

// Searches the spreads' page lists and gives the index of the first one naming the page. With
// spreads {0}, {1, 2} and {3}, page 2 is found in spread 1. The index is zero-based, as is `page`.
int spreadOfPage(const DocumentModel& model, int page) {
    for (size_t s = 0; s < model.spreads.size(); ++s)
        for (int p : model.spreads[s])
            if (p == page)
                return static_cast<int>(s);
    return -1;
}

class PageObject final : public HostObject {
public:
    PageObject(std::shared_ptr<HostState> host, std::shared_ptr<OpenDocument> document, int page,
               std::string path)
        : HostObject(std::move(host), std::move(document), std::move(path), "page"), m_page(page) {}

    bool supports(const Guid& iid) const override { return iid == kIidPage; }

protected:
    Variant member(DispId id, const VariantArgs&) override {
        switch (id) {
        case kDispDefault:
        case kDispName:
            return utf8ToUtf16(m_document->model.pages[m_page]);
        case kDispParent: {
            const int spread = spreadOfPage(m_document->model, m_page);
            return makeSpread(m_host, m_document, spread, "spread " + std::to_string(spread + 1));
        }
        default:
            throwNoMember(id);
        }
    }

private:
    int m_page;
};

ObjectRef makePage(const std::shared_ptr<HostState>& host, const std::shared_ptr<OpenDocument>& document,
                   int page, std::string path) {
    return std::make_shared<PageObject>(host, document, page, std::move(path));
}

// Pages of a document or spread: the collection, or with an index its item.
Variant pagesMember(const std::shared_ptr<HostState>& host, const std::shared_ptr<OpenDocument>& document,
                    const std::string& ownerPath, const std::string& owner, std::vector<int> pages,
                    const VariantArgs& args) {
    // Taken before `pages` is moved into the item function, which may happen before the count
    // argument is evaluated.
    const size_t count = pages.size();
    auto collection = std::make_shared<CollectionObject>(
        host, document, ownerPath, owner, "page", clampCount(count),
        [host, document, pages = std::move(pages)](int32_t index, const std::string&) {
            // The position in this list is turned into the page's index in the document, and the
            // path follows the latter. For a spread holding pages {1, 2}, item 1 is page index 1
            // with the path "page 2", so a page has the same path whichever way it was reached.
            const int page = pages[static_cast<size_t>(index)];
            return makePage(host, document, page, "page " + std::to_string(page + 1));
        });
    // Goes through the collection's default member, so range checks, negative numbers and error
    // texts are the same as when the caller indexes the collection in a second step.
    if (const Variant* index = argument(args, 0))
        return collection->get(kDispDefault, {*index});
    return ObjectRef(collection);
}

class SpreadObject final : public HostObject {
public:
    SpreadObject(std::shared_ptr<HostState> host, std::shared_ptr<OpenDocument> document, int spread,
                 std::string path)
        : HostObject(std::move(host), std::move(document), std::move(path), "spread"), m_spread(spread) {}

    bool supports(const Guid& iid) const override { return iid == kIidSpread; }

protected:
    Variant member(DispId id, const VariantArgs& args) override {
        const std::vector<int>& pages = m_document->model.spreads[m_spread];
        switch (id) {
        case kDispDefault:
        case kDispName: {
            std::string name;
            // Joins the page names with a hyphen: pages "2" and "3" give "2-3", and a spread of
            // one page has just that page's name.
            for (int page : pages)
                name += (name.empty() ? "" : "-") + m_document->model.pages[page];
            return utf8ToUtf16(name);
        }
        case kDispParent:
            return makeDocument(m_host, m_document);
        case kDispPages:
            return pagesMember(m_host, m_document, m_path, describe(), pages, args);
        default:
            throwNoMember(id);
        }
    }

private:
    int m_spread;
};

ObjectRef makeSpread(const std::shared_ptr<HostState>& host, const std::shared_ptr<OpenDocument>& document,
                     int spread, std::string path) {
    return std::make_shared<SpreadObject>(host, document, spread, std::move(path));
}

// ---------------------------------------------------------------------------------------------
// Documents, books, windows, the application

class DocumentObject final : public HostObject {
public:
    // The path stays empty, so objects below a document begin their paths at "story 1" or "spread
    // 2", without the document's name.
    DocumentObject(std::shared_ptr<HostState> host, std::shared_ptr<OpenDocument> document)
        : HostObject(std::move(host), std::move(document), "", "document") {}

    bool supports(const Guid& iid) const override { return iid == kIidDocument; }

protected:
    Variant member(DispId id, const VariantArgs& args) override {
        const DocumentModel& model = m_document->model;
        switch (id) {
        case kDispDefault:
        case kDispName:
            return pathToUtf16(model.name);
        case kDispFullName:
            // A model without a path has no file yet. The caller gets an error it can report
            // instead of an empty string that might be taken for a path.
            if (model.path.empty())
                throw AutomationError("The document " + model.name +
                                      " has not been saved yet: it has no full path");
            return pathToUtf16(model.path);
        case kDispParent:
            return makeHostApplication(m_host);
        case kDispStories:
            return ObjectRef(std::make_shared<CollectionObject>(
                m_host, m_document, m_path, describe(), "story", clampCount(model.stories.size()),
                [host = m_host, doc = m_document](int32_t index, const std::string& path) {
                    return makeStory(host, doc, index, path);
                }));
        case kDispPages: {
            // Lists the indices 0 to n - 1 so that the document can use the same `pagesMember` as
            // a spread, whose list is only a part of these.
            std::vector<int> pages(model.pages.size());
            for (size_t i = 0; i < pages.size(); ++i)
                pages[i] = static_cast<int>(i);
            return pagesMember(m_host, m_document, m_path, describe(), std::move(pages), args);
        }
        case kDispSpreads:
            return ObjectRef(std::make_shared<CollectionObject>(
                m_host, m_document, m_path, describe(), "spread", clampCount(model.spreads.size()),
                [host = m_host, doc = m_document](int32_t index, const std::string& path) {
                    return makeSpread(host, doc, index, path);
                }));
        case kDispClose:
            close(args);
            return {};
        case kDispSelect:
            select(args);
            return {};
        default:
            throwNoMember(id);
        }
    }

private:
    // The order matters: the option is checked first, so a bad code throws with the document
    // untouched, and the journal entry is added only once the host's close has returned without an
    // error. Without an argument the option is recorded as "ask".
    void close(const VariantArgs& args) {
        const Variant* option = argument(args, 0);
        JournalEntry entry;
        entry.kind = JournalEntry::Kind::Close;
        entry.document = m_document->model.name;
        entry.option = option ? saveOptionText(option->toInt()) : "ask";
        m_host->close(m_document);
        m_host->journal.add(std::move(entry));
    }

    void select(const VariantArgs& args) {
        const Variant* target = argument(args, 0);
        if (!target)
            throw AutomationError("select: no object given");
        const ObjectRef object = target->toObject();
        auto* hostObject = dynamic_cast<HostObject*>(object.get());
        // Compares the document pointers, so an object from another open document is refused.
        // Books, the application and the script preferences carry a null document and fail the
        // same test.
        if (!hostObject || hostObject->document() != m_document)
            throw AutomationError("select: the object does not belong to the document " +
                                  m_document->model.name);
        const Variant* option = argument(args, 1);
        // Converted before the selection is changed, so a value that is not a number throws
        // without leaving a half-made selection.
        const int32_t code = option ? option->toInt() : kSelectReplaceWith;
        JournalEntry entry;
        entry.kind = JournalEntry::Kind::Select;
        entry.document = m_document->model.name;
        entry.objectPath = hostObject->path();
        // For an object that cannot be selected this call throws before anything is assigned, so
        // the previous selection stays whole and no journal entry is written. Keep it ahead of the
        // change to `selectionPath`.
        m_document->selectionText = hostObject->selectionText();
        m_document->selectionPath = hostObject->path();
        entry.text = utf16ToUtf8(m_document->selectionText);
        entry.option = dispIdText(code);
        m_host->journal.add(std::move(entry));
    }
};

ObjectRef makeDocument(const std::shared_ptr<HostState>& host,
                       const std::shared_ptr<OpenDocument>& document) {
    return std::make_shared<DocumentObject>(host, document);
}

class BookContentObject final : public HostObject {
public:
    // Holds two indices into the host's books instead of a copy of the path; `member` looks the
    // entry up on each access. The null document means `checkAlive` never rejects it.
    BookContentObject(std::shared_ptr<HostState> host, int book, int content, std::string path)
        : HostObject(std::move(host), nullptr, std::move(path), "book content"), m_book(book),
          m_content(content) {}

    // Answers to no interface id, so it is reached through its members alone; books, windows and
    // script preferences do the same.
    bool supports(const Guid&) const override { return false; }

protected:
    // Defined after `BookObject`, since its parent member builds one, while `BookObject` in turn
    // needs this class for its contents.
    Variant member(DispId id, const VariantArgs&) override;

private:
    int m_book;
    int m_content;
};

class BookObject final : public HostObject {
public:
    BookObject(std::shared_ptr<HostState> host, int book, std::string path)
        : HostObject(std::move(host), nullptr, std::move(path), "book"), m_book(book) {}

    bool supports(const Guid&) const override { return false; }

protected:
    Variant member(DispId id, const VariantArgs&) override {
        const BookModel& book = m_host->books[m_book];
        switch (id) {
        case kDispDefault:
        case kDispName:
            return pathToUtf16(book.name);
        case kDispFullName:
            return pathToUtf16(book.path);
        case kDispParent:
            return makeHostApplication(m_host);
        case kDispBookContents:
            return ObjectRef(std::make_shared<CollectionObject>(
                m_host, nullptr, "", "book " + book.name, "book content", clampCount(book.contents.size()),
                [host = m_host, b = m_book](int32_t index, const std::string& path) {
                    return std::make_shared<BookContentObject>(host, b, index, path);
                }));
        default:
            throwNoMember(id);
        }
    }

private:
    int m_book;
};

Variant BookContentObject::member(DispId id, const VariantArgs&) {
    const std::string& path = m_host->books[m_book].contents[m_content];
    switch (id) {
    case kDispDefault:
    case kDispName:
        // The name is the last part of the stored path: "parts/ch1.indd" gives "ch1.indd". The
        // full path is a member of its own.
        return pathToUtf16(std::filesystem::path(path).filename().string());
    case kDispFullName:
        return pathToUtf16(path);
    case kDispParent:
        return ObjectRef(std::make_shared<BookObject>(m_host, m_book, ""));
    default:
        throwNoMember(id);
    }
}

class WindowObject final : public HostObject {
public:
    // A window is a view on its document and keeps no state: the zoom is stored in the
    // `OpenDocument`, so two window objects for one document agree. It becomes invalid together
    // with that document.
    WindowObject(std::shared_ptr<HostState> host, std::shared_ptr<OpenDocument> document)
        : HostObject(std::move(host), std::move(document), "", "window") {}

    bool supports(const Guid&) const override { return false; }

protected:
    Variant member(DispId id, const VariantArgs&) override {
        switch (id) {
        case kDispDefault:
        case kDispName:
            return utf8ToUtf16(m_document->model.name + " @ " + std::to_string(m_document->zoom) + "%");
        case kDispZoom:
            return static_cast<double>(m_document->zoom);
        case kDispParent:
            return makeDocument(m_host, m_document);
        default:
            throwNoMember(id);
        }
    }
    void putMember(DispId id, const Variant& value) override {
        if (id != kDispZoom)
            throwNoMember(id);
        const double zoom = value.toDouble();
        // Written as a negated range test so that NaN, for which both comparisons are false, is
        // refused too. It also ensures that the conversion to int below stays within range.
        if (!(zoom >= 5 && zoom <= 4000))
            throw AutomationError("Invalid value for zoomPercentage: " + describeVariant(value) +
                                  " (expected 5 to 4000)");
        // The fraction is cut off, not rounded: 66.7 is stored as 66. The journal entry takes the
        // stored value, so it matches what a later read returns.
        m_document->zoom = static_cast<int>(zoom);
        JournalEntry entry;
        entry.kind = JournalEntry::Kind::Zoom;
        entry.document = m_document->model.name;
        entry.zoom = m_document->zoom;
        m_host->journal.add(std::move(entry));
    }
};

class ScriptPreferencesObject final : public HostObject {
public:
    explicit ScriptPreferencesObject(std::shared_ptr<HostState> host)
        : HostObject(std::move(host), nullptr, "", "script preferences") {}

    bool supports(const Guid&) const override { return false; }

protected:
    Variant member(DispId id, const VariantArgs&) override {
        if (id == kDispScriptVersion)
            return m_host->scriptVersion;
        if (id == kDispParent)
            return makeHostApplication(m_host);
        throwNoMember(id);
    }
    void putMember(DispId id, const Variant& value) override {
        if (id != kDispScriptVersion)
            throwNoMember(id);
        const double version = value.toDouble();
        // The negated form also refuses NaN. The bounds 1 and 7 are themselves allowed, and
        // fractions such as 6.5 are kept, because the value is stored as a double.
        if (!(version >= 1 && version <= 7))
            throw AutomationError("Invalid value for the scripting version: " + describeVariant(value));
        m_host->scriptVersion = version;
    }
};

class ApplicationObject final : public HostObject {
public:
    explicit ApplicationObject(std::shared_ptr<HostState> host)
        : HostObject(std::move(host), nullptr, "", "application") {}

    bool supports(const Guid& iid) const override { return iid == kIidApplication; }

protected:
    Variant member(DispId id, const VariantArgs& args) override {
        switch (id) {
        case kDispDefault:
        case kDispName:
            return std::u16string(u"Adobe InDesign");
        // The top of the parent chain: an empty value instead of an object lets a caller that
        // walks upwards stop here.
        case kDispParent:
            return {};
        case kDispDocuments: {
            auto host = m_host;
            return ObjectRef(std::make_shared<CollectionObject>(
                m_host, nullptr, "", "the application", "document", clampCount(m_host->documents.size()),
                [host](int32_t index, const std::string&) {
                    return makeDocument(host, host->documents[static_cast<size_t>(index)]);
                },
                false,
                [host](const std::u16string& name) -> ObjectRef {
                    auto document = host->findByName(utf16ToPath(name));
                    return document ? makeDocument(host, document) : nullptr;
                }));
        }
        case kDispBooks:
            return ObjectRef(std::make_shared<CollectionObject>(
                m_host, nullptr, "", "the application", "book", clampCount(m_host->books.size()),
                [host = m_host](int32_t index, const std::string& path) {
                    return std::make_shared<BookObject>(host, index, path);
                }));
        case kDispActiveDocument:
            return makeDocument(m_host, activeDocument());
        case kDispActiveWindow:
            return ObjectRef(std::make_shared<WindowObject>(m_host, activeDocument()));
        case kDispScriptPreferences:
            return ObjectRef(std::make_shared<ScriptPreferencesObject>(m_host));
        case kDispOpen:
            return open(args);
        case kDispDoScript:
            return doScript(args);
        default:
            throwNoMember(id);
        }
    }

private:
    // Tells two cases apart: no documents at all, and documents opened without a window, none of
    // which became active.
    std::shared_ptr<OpenDocument> activeDocument() const {
        if (m_host->documents.empty())
            throw AutomationError("No documents are open");
        if (!m_host->active)
            throw AutomationError("There is no active document: no open document has a window");
        return m_host->active;
    }

    ObjectRef open(const VariantArgs& args) {
        const Variant* pathArgument = argument(args, 0);
        if (!pathArgument)
            throw AutomationError("open: no file given");
        const std::string asked = utf16ToPath(pathArgument->toText());
        const Variant* windowArgument = argument(args, 1);
        // A missing second argument means that a window is shown, and showing one also makes the
        // document active.
        const bool showWindow = windowArgument ? windowArgument->toBool() : true;

        JournalEntry entry;
        entry.kind = JournalEntry::Kind::Open;
        entry.document = asked;
        entry.window = showWindow;
        std::error_code error;
        // Different spellings of one file have to lead to the same open document, so the path is
        // made absolute and parts such as "a/../" are resolved before the search: "a/../b.indd"
        // and "b.indd" give the same result. This works on the text of the path and does not
        // follow links.
        const std::string full = std::filesystem::absolute(asked, error).lexically_normal().string();
        std::shared_ptr<OpenDocument> document = m_host->findByPath(full);
        // Opening a file twice returns the document already loaded, with its selection and zoom,
        // and does not read the file again; the journal marks the entry as already open.
        if (document) {
            entry.alreadyOpen = true;
        } else {
            if (!std::filesystem::exists(full, error))
                throw AutomationError("Cannot open " + asked + ": the file does not exist");
            document = std::make_shared<OpenDocument>();
            try {
                // Read before the document joins the host's list, so a file that cannot be read
                // throws and leaves neither a half-filled document nor a journal entry behind.
                document->model = readDocumentFile(full);
            } catch (const SessionError& fault) {
                throw AutomationError("Cannot open " + asked + ": not a document this host can open (" +
                                      fault.what() + ")");
            }
            document->window = false;
            m_host->documents.push_back(document);
        }
        // Applies to documents already open as well: one opened without a window gains it now and
        // becomes active. Passing false never takes an existing window away, nor does it change
        // the active document.
        if (showWindow) {
            document->window = true;
            m_host->active = document;
        }
        m_host->journal.add(std::move(entry));
        return makeDocument(m_host, document);
    }

    Variant doScript(const VariantArgs& args) {
        const Variant* script = argument(args, 0);
        if (!script)
            throw AutomationError("doScript: no script given");
        const Variant* language = argument(args, 1);
        // The type is tested before the value, so a language given as text is refused with this
        // message instead of failing inside `toInt`. A missing language is refused too; there is
        // no default.
        if (!language || language->type() != Variant::Type::Int ||
            language->toInt() != kScriptLanguageJavaScript)
            throw AutomationError("doScript: unsupported script language " +
                                  (language ? describeVariant(*language) : std::string("(none)")) +
                                  "; this host runs JavaScript ('JSLg') only");
        JournalEntry entry;
        entry.kind = JournalEntry::Kind::Script;
        entry.text = utf16ToUtf8(script->toText());
        // Recorded before the script runs, so the entry stays even if the script throws, and
        // whatever the script itself journals comes after it.
        m_host->journal.add(std::move(entry));
        // Created on the first script and then kept by the host, so later scripts run in the same
        // engine. The host owns the engine, so it hands over a plain reference; an engine storing
        // a shared pointer to the host would keep both alive for ever.
        if (!m_host->engine)
            m_host->engine = std::make_unique<ScriptEngine>(*m_host);
        return m_host->engine->run(script->toText());
    }
};

} // namespace

// Makes a new application object on each call, also when another object asks for its parent. The
// objects carry nothing but the host pointer, so they are interchangeable, but their addresses
// must not be used to tell whether two are the same application.
ObjectRef makeHostApplication(std::shared_ptr<HostState> host) {
    return std::make_shared<ApplicationObject>(std::move(host));
}
