#include "indesign/jump.h"

#include "core/hyphenrec.h"
#include "core/list_error.h"
#include "core/program_state.h"
#include "util/utf.h"
#include "indesign/automation.h"
#include "indesign/object_kind.h"

namespace {

/// The document the occurrence was found in.
ObjectRef occurrenceDocument(const ObjectRef& app, const ProgramState& state, const hyphenrec& rec) {
    if (!state.LastFileCheck.empty()) {
        // The numbers of a check of files count in its own file list; an open book has
        // nothing to do with them. A single file carries -1.
        const int32_t number = rec.bookdoc == -1 ? 1 : rec.bookdoc;
        if (number < 1 || static_cast<size_t>(number) > state.LastFileCheck.size())
            throw ListError(rec.bookdoc);
        const std::string& path = state.LastFileCheck[static_cast<size_t>(number - 1)];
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

void appendNumber(std::string& out, int32_t value) {
    out += std::to_string(value);
}

} // namespace

std::string OccurrenceText(const hyphenrec& rec, bool pagenumbers) {
    std::string text;
    if (pagenumbers) {
        text += rec.page;
        text += ':';
        appendNumber(text, rec.pageline);
        if (rec.footnote != -1) {
            text += 'f';
            appendNumber(text, rec.footnoteonpage);
            text += ':';
            appendNumber(text, rec.line);
        }
        return text;
    }
    appendNumber(text, rec.story);
    text += ':';
    if (rec.footnote != -1) {
        text += 'f';
        appendNumber(text, rec.footnote);
        text += ':';
    }
    appendNumber(text, rec.line);
    return text;
}

void CBClick(ProgramState& state, const WindowTitles* titles, const hyphenrec& rec,
             const std::function<void()>& focusList) {
    if (state.InDesignVersion == 0) {
        if (titles)
            Getappversion(*titles, state.InDesignVersion);
        else
            state.InDesignVersion = 7;
    }
    const ObjectRef app = CreateInDesign(state.InDesignVersion);
    const ObjectRef document = occurrenceDocument(app, state, rec);
    if (focusList)
        focusList();
    const ObjectRef word = occurrenceWord(document, rec);
    document->call(kDispSelect, {Variant(word), Variant(kSelectReplaceWith)});
    app->getObject(kDispActiveWindow)->put("zoomPercentage", Variant(int32_t{kJumpZoomPercent}));
}
