/*
 * Measures the text containers of a story as running line totals per page, then uses those totals
 * to place the list entries from `rangeStart` on. ReadStoryPages asks the host for the counts and
 * page names once; AssignPages then works from the finished table, going back to the host only for
 * the frames that hold tables. Results go into the first occurrence record of each entry, found by
 * its place in the list, so the entries must not be merged or reordered before this pass.
 */
#include "indesign/page_pass.h"

#include <algorithm>
#include <map>
#include <string>

#include "core/line_analysis.h"
#include "core/list_error.h"
#include "core/review.h"
#include "core/word_list.h"
#include "util/utf.h"
#include "indesign/object_kind.h"

namespace indesign {

namespace {

constexpr int32_t kKindCharacter = 4;
constexpr int32_t kKindTextFrame = 7;
const std::string kUnknownPage = "0";

// Containers whose page cannot be resolved all get the same name, so neighbouring ones share one
// entry in the page table.
std::string pageNameOf(const ObjectRef& frameOrText, int32_t kind) {
    try {
        const ObjectRef page = FindPage(frameOrText, kind);
        if (!page)
            return kUnknownPage;
        return utf16ToUtf8(page->get(kDispDefault).toText());
    } catch (const AutomationError&) {
        return kUnknownPage;
    }
}

// Footnote numbers count from 1 and the vector from 0. The stored line counts from 0 too, which is
// why AssignPages adds 1 to it.
int32_t footnoteRefLine(const LineContext& context, int32_t footnote) {
    if (footnote < 1 || footnote > static_cast<int32_t>(context.FootnoteRefLines.size()))
        throw ListError(footnote - 1);
    return context.FootnoteRefLines[static_cast<size_t>(footnote - 1)];
}

} // namespace

StoryPages ReadStoryPages(const ObjectRef& story, int inDesignVersion) {
    StoryPages result;
    const bool byName = inDesignVersion > 4;
    const ObjectRef containers =
        byName ? story->get("TextContainers").toObject() : story->getObject(kDispTextFrames);
    const int32_t count = byName ? containers->get("Count").toInt() : containers->count();
    int32_t total = 0;
    for (int32_t n = 1; n <= count; ++n) {
        const ObjectRef item = byName ? story->get("TextContainers", {Variant(n)}).toObject()
                                      : containers->item(n);
        const ObjectRef frame = queryInterface(item, kIidTextFrame);
        // A parent of the character kind means the frame is anchored in text. A story with several
        // containers keeps the default false.
        if (count == 1)
            result.inlineFrame = VariantKind(frame->get(kDispParent)) == kKindCharacter;
        // Frames of 10, 5 and 8 lines on pages "1", "1" and "2" give container ends 10, 15 and 23,
        // and page entries "1" up to 15 and "2" up to 23. The ends never fall, as the binary
        // search in AssignPages requires.
        total += frame->getObject(kDispLines)->count();
        result.table.addContainer(pageNameOf(frame, kKindTextFrame), total);
        result.containerEnds.push_back(total);
    }
    return result;
}

int32_t AssignPages(const ObjectRef& story, const LineContext& context, int32_t rangeStart,
                    int inDesignVersion, TMyStringList& list) {
    const StoryPages pages = ReadStoryPages(story, inDesignVersion);

    // Cell lines are counted within their cell, so the story's line table cannot place them:
    // they take the page of the frame that holds their table.
    std::map<int32_t, std::string> tablePages;
    // Asks the host once per table number; a failure is remembered as the unknown page too. The
    // returned reference stays valid because map nodes don't move on insertion.
    auto pageOfTable = [&](int32_t table) -> const std::string& {
        auto it = tablePages.find(table);
        if (it != tablePages.end())
            return it->second;
        std::string name = kUnknownPage;
        try {
            const ObjectRef tableObject = story->getObject(kDispTables)->item(table);
            name = pageNameOf(tableObject->get(kDispParent).toObject(), 0);
        } catch (const AutomationError&) {
        }
        return tablePages.emplace(table, std::move(name)).first->second;
    };

    for (int32_t i = rangeStart; i < list.count(); ++i) {
        Treclist* occurrences = list.occurrences(i);
        if (!occurrences || occurrences->count() == 0)
            continue;
        hyphenrec& rec = *occurrences->record(0);
        if (pages.inlineFrame)
            rec.inlineframe = 1;
        if (rec.table >= 0 && rec.cell >= 0) {
            rec.page = pageOfTable(rec.table);
            rec.pageline = rec.line;
            continue;
        }
        const bool inFootnote = rec.footnote != -1;
        const int32_t n = inFootnote ? 1 + footnoteRefLine(context, rec.footnote) : rec.line;
        const PageTable::Location where = pages.table.lookup(n);
        if (!where.entry)
            continue;
        rec.page = where.entry->name;
        rec.pageline = n - where.base;
        // A page's last line also ends a container, so the page test has to come first for
        // kFrameEnd to mean a frame break within a page.
        if (!inFootnote && n == where.entry->count)
            rec.review |= review::kPageEnd;
        else if (!inFootnote && std::binary_search(pages.containerEnds.begin(), pages.containerEnds.end(), n))
            rec.review |= review::kFrameEnd;
        if (inFootnote) {
            int32_t onPage = 1;
            for (int32_t before = rec.footnote - 1; before >= 1; --before) {
                if (footnoteRefLine(context, before) < where.base)
                    break;
                ++onPage;
            }
            rec.footnoteonpage = onPage;
        }
    }
    return list.count();
}

} // namespace indesign
