#include "indesign/jump.h"

#include "core/hyphenrec.h"
#include "core/list_error.h"
#include "util/utf.h"
#include "indesign/automation.h"
#include "indesign/object_kind.h"

namespace indesign {

namespace {

/// The document the occurrence was found in.
ObjectRef occurrenceDocument(const ObjectRef& app, const std::vector<std::string>& lastFileCheck,
                             const hyphenrec& rec) {
    if (!lastFileCheck.empty()) {
        // The numbers of a check of files count in its own file list; an open book has
        // nothing to do with them. A single file carries -1.
        const int32_t number = rec.bookdoc == -1 ? 1 : rec.bookdoc;
        if (number < 1 || static_cast<size_t>(number) > lastFileCheck.size())
            throw ListError(rec.bookdoc);
        const std::string& path = lastFileCheck[static_cast<size_t>(number - 1)];
        return queryInterface(app->call(kDispOpen, {Variant(utf8ToUtf16(path)), Variant(true)}).toObject(),
                              kIidDocument);
    }
    if (rec.bookdoc == -1)
        return queryInterface(app->getObject(kDispActiveDocument), kIidDocument);
    const ObjectRef content =
        app->getObject(kDispBooks)->item(1)->getObject(kDispBookContents)->item(rec.bookdoc);
    const std::u16string path = content->getText(kDispFullName);
    return queryInterface(app->call(kDispOpen, {Variant(path), Variant(true)}).toObject(), kIidDocument);
}

/// The last word of the occurrence's line, in its story, table cell or footnote.
ObjectRef occurrenceWord(const ObjectRef& document, const hyphenrec& rec) {
    const ObjectRef story = document->getObject(kDispStories)->item(rec.story);
    ObjectRef text;
    if (rec.table >= 0)
        text = story->getObject(kDispTables)->item(rec.table)->getObject(kDispCells)->item(rec.cell);
    else if (rec.footnote >= 0)
        text = story->getObject(kDispFootnotes)->item(rec.footnote);
    else
        text = story;
    const ObjectRef line = text->getObject(kDispLines)->item(rec.line);
    return queryInterface(line->getObject(kDispWords)->item(-1), kIidWord);
}

} // namespace

void CBClick(const std::vector<std::string>& lastFileCheck, int& InDesignVersion,
             const WindowTitles* titles, const hyphenrec& rec, const std::function<void()>& focusList) {
    FindInDesignVersion(InDesignVersion, titles);
    const ObjectRef app = CreateInDesign(InDesignVersion);
    const ObjectRef document = occurrenceDocument(app, lastFileCheck, rec);
    if (focusList)
        focusList();
    const ObjectRef word = occurrenceWord(document, rec);
    document->call(kDispSelect, {Variant(word), Variant(kSelectReplaceWith)});
    app->getObject(kDispActiveWindow)->put("zoomPercentage", Variant(int32_t{kJumpZoomPercent}));
}

} // namespace indesign
