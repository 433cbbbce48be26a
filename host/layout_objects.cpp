/*
 * Implements the text frame, table, page and spread objects of the object model. Each holds the
 * shared host and document plus zero-based indices, and reads the document's model afresh when a
 * member is asked for. Members lead on to further objects: upwards through the parent, downwards
 * through collections whose closures make an item from its index. The classes are local to this
 * file, so other code gets them through the make functions. Paths handed along count from 1, while
 * the indices count from 0.
 */
#include "host/layout_objects.h"

#include <utility>

#include "host/application_objects.h"
#include "host/host_object.h"
#include "host/host_state.h"
#include "host/text_objects.h"
#include "util/utf.h"

namespace standin {
namespace {

// A frame stores no text of its own: it is a run of consecutive lines in its story, worked out
// from the line counts of the story's frames. Story and frame must be valid indices into the
// model, as they are used unchecked.
class FrameObject final : public HostObject {
public:
    FrameObject(std::shared_ptr<HostState> host, std::shared_ptr<OpenDocument> document, int story, int frame,
                std::string path)
        : HostObject(std::move(host), std::move(document), std::move(path), "text frame"), m_story(story),
          m_frame(frame) {}

    bool answers(const Guid& iid) const override { return iid == kIidTextFrame; }
    std::u16string selectionText() const override {
        const auto [first, last] = lineRange();
        std::u16string text;
        // Lines are joined with nothing between them, so any break in the result comes from the
        // stored lines themselves.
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
        // shared_from_this needs a frame owned by a shared_ptr, which makeFrame provides. The
        // closure's copy then keeps the frame alive as long as the collection.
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
                    return makeStoryLine(host, doc, s, base + static_cast<size_t>(index), path);
                });
        }
        default:
            throwNoMember(id);
        }
    }

private:
    const StoryModel& storyModel() const { return m_document->model.stories[m_story]; }
    // Gives the frame's story lines as a half-open range, by adding up the line counts of the
    // frames before it. With counts 10, 12 and 5, frame 2 gets {22, 27}; a frame without lines
    // gets an empty range. The frames must therefore be stored in the order the text runs through
    // them.
    std::pair<size_t, size_t> lineRange() const {
        size_t first = 0;
        for (int i = 0; i < m_frame; ++i)
            first += static_cast<size_t>(storyModel().frames[i].lineCount);
        return {first, first + static_cast<size_t>(storyModel().frames[m_frame].lineCount)};
    }
    // The parent depends on where the frame sits: a page, a spread, or for an anchored frame the
    // character that holds it, found by the story and line of the anchor. The page or spread gets
    // a fresh path from its own number, not one extending the frame's path.
    ObjectRef parent() const {
        const FramePlacement& placement = storyModel().frames[m_frame].placement;
        switch (placement.kind) {
        case FramePlacement::Kind::Page:
            return makePage(m_host, m_document, placement.index,
                            "page " + std::to_string(placement.index + 1));
        case FramePlacement::Kind::Spread:
            return makeSpread(m_host, m_document, placement.index,
                              "spread " + std::to_string(placement.index + 1));
        case FramePlacement::Kind::Anchor:
            return makeAnchorCharacter(m_host, m_document, placement.anchorStory, placement.anchorLine);
        }
        // A placement of none of these kinds gives a null parent.
        return nullptr;
    }

    int m_story;
    int m_frame;
};

// A table is found by its story and its position in that story's table list; it contributes no
// selection text.
class TableObject final : public HostObject {
public:
    TableObject(std::shared_ptr<HostState> host, std::shared_ptr<OpenDocument> document, int story, int table,
                std::string path)
        : HostObject(std::move(host), std::move(document), std::move(path), "table"), m_story(story),
          m_table(table) {}

    bool answers(const Guid& iid) const override { return iid == kIidTable; }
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
            int frame = table.line >= 0 ? frameOfLine(story, static_cast<size_t>(table.line)) : -1;
            if (frame < 0 && !story.frames.empty())
                frame = 0;
            const std::string storyPath = "story " + std::to_string(m_story + 1);
            // Still negative here means the story has no frames at all, so the story itself serves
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
                    return makeCell(host, doc, s, t, index, path);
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

// Searches the spreads in order and returns the zero-based index of the first that lists the page,
// or -1 when none does.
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

    bool answers(const Guid& iid) const override { return iid == kIidPage; }

protected:
    Variant member(DispId id, const VariantArgs&) override {
        switch (id) {
        case kDispDefault:
        case kDispName:
            // The name is the text stored for the page, which may differ from the number in its
            // path.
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

// A spread is a list of page indices into the document's page list; its name and its pages both
// follow the order of that list.
class SpreadObject final : public HostObject {
public:
    SpreadObject(std::shared_ptr<HostState> host, std::shared_ptr<OpenDocument> document, int spread,
                 std::string path)
        : HostObject(std::move(host), std::move(document), std::move(path), "spread"), m_spread(spread) {}

    bool answers(const Guid& iid) const override { return iid == kIidSpread; }

protected:
    Variant member(DispId id, const VariantArgs& args) override {
        const std::vector<int>& pages = m_document->model.spreads[m_spread];
        switch (id) {
        case kDispDefault:
        case kDispName: {
            std::string name;
            for (int page : pages)
                name += (name.empty() ? "" : "-") + m_document->model.pages[page];
            return utf8ToUtf16(name);
        }
        case kDispParent:
            return makeDocument(m_host, m_document);
        case kDispPages:
            // The arguments go along because a caller may ask for one page directly instead of the
            // collection.
            return pagesMember(m_host, m_document, m_path, describe(), pages, args);
        default:
            throwNoMember(id);
        }
    }

private:
    int m_spread;
};

} // namespace

ObjectRef makeFrame(const std::shared_ptr<HostState>& host, const std::shared_ptr<OpenDocument>& document,
                    int story, int frame, std::string path) {
    return std::make_shared<FrameObject>(host, document, story, frame, std::move(path));
}

ObjectRef makeTable(const std::shared_ptr<HostState>& host, const std::shared_ptr<OpenDocument>& document,
                    int story, int table, std::string path) {
    return std::make_shared<TableObject>(host, document, story, table, std::move(path));
}

ObjectRef makePage(const std::shared_ptr<HostState>& host, const std::shared_ptr<OpenDocument>& document,
                   int page, std::string path) {
    return std::make_shared<PageObject>(host, document, page, std::move(path));
}

// Without an argument the result is the collection of the given pages; with one, it is what the
// collection's default member returns for that index.
Variant pagesMember(const std::shared_ptr<HostState>& host, const std::shared_ptr<OpenDocument>& document,
                    const std::string& ownerPath, const std::string& owner, std::vector<int> pages,
                    const VariantArgs& args) {
    // Taken before the list is moved into the closure: arguments are evaluated in no fixed order,
    // so calling size() inside the call could see an emptied list.
    const size_t count = pages.size();
    auto collection = std::make_shared<CollectionObject>(
        host, document, ownerPath, owner, "page", clampCount(count),
        [host, document, pages = std::move(pages)](int32_t index, const std::string&) {
            // Turns a position in this list into a page index of the document. For the list {3,
            // 4}, position 0 is page index 3, with the path "page 4".
            const int page = pages[static_cast<size_t>(index)];
            return makePage(host, document, page, "page " + std::to_string(page + 1));
        });
    if (const Variant* index = argument(args, 0)) {
        // The caller made one call, so the host's own lookup must not add another to the count.
        // The guard lasts until the return and is undone even if the lookup throws.
        const UncountedCalls inner(*host);
        return collection->get(kDispDefault, {*index});
    }
    return ObjectRef(collection);
}

ObjectRef makeSpread(const std::shared_ptr<HostState>& host, const std::shared_ptr<OpenDocument>& document,
                     int spread, std::string path) {
    return std::make_shared<SpreadObject>(host, document, spread, std::move(path));
}

} // namespace standin
