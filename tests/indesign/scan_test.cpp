#include "indesign/scan.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/line_analysis.h"
#include "core/word_list.h"
#include "util/utf.h"
#include "fake_objects.h"

namespace {

using fakes::collection;
using fakes::make;
using indesign::ScanFootnote;
using indesign::ScanTable;

ObjectRef lineOf(const std::u16string& text) {
    auto line = make({});
    line->value(kDispContents, Variant(text));
    return line;
}

ObjectRef linesOf(std::initializer_list<std::u16string> texts) {
    std::vector<ObjectRef> lines;
    for (const std::u16string& text : texts)
        lines.push_back(lineOf(text));
    return collection(lines);
}

// The application of a story's tables and footnotes: each script for a cell's or a footnote's
// lines answers `answers`' entry for it, and is kept in `scripts`.
ObjectRef scriptingApp(std::map<std::u16string, VariantArray> answers, std::vector<std::u16string>& scripts) {
    auto app = make({});
    app->on(kDispDoScript, [answers, &scripts](const VariantArgs& args) {
        scripts.push_back(args.at(0).toText());
        EXPECT_EQ(args.at(1), Variant(kScriptLanguageJavaScript));
        return Variant(answers.at(scripts.back()));
    });
    return app;
}

// An error in the middle of a table or a footnote must not leave the context inside it:
// the next story's breaks would be recorded as cell or footnote breaks.
TEST(ScanGuards, ContextLeavesTheCellAndFootnoteWhenAnErrorEndsThem) {
    struct {
        int AnsiCodePage = 1252;
        TMyStringList WordList;
    } state;
    LineContext context(state.AnsiCodePage);
    context.story = 2;
    std::vector<std::u16string> scripts;
    const ObjectRef app = scriptingApp(
        {{u"app.documents[4].stories[1].tables[2].cells[0].lines.everyItem().contents",
          {Variant(u"a ham"), Variant(u"burger.")}}},
        scripts);
    const indesign::ScriptStory where{4, 1};

    auto goodCell = make({22});
    goodCell->value(kDispLines, Variant(linesOf({u"a ham", u"burger."})));
    auto brokenCell = make({22}); // reading its lines raises
    auto table = make({21});
    table->value(kDispCells, Variant(collection({goodCell, brokenCell})));
    EXPECT_THROW(ScanTable(app, where, table, 3, context, state.WordList), AutomationError);
    EXPECT_EQ(context.cell, -1);
    ASSERT_EQ(state.WordList.count(), 1);
    const hyphenrec& rec = *state.WordList.occurrences(0)->record(0);
    EXPECT_EQ(utf16ToUtf8(state.WordList.word(0)), "ham!burger");
    EXPECT_EQ((std::vector<int32_t>{rec.story, rec.line, rec.table, rec.cell}), (std::vector<int32_t>{2, 1, 3, 1}));

    auto brokenFootnote = make({});
    EXPECT_THROW(ScanFootnote(app, where, brokenFootnote, 4, context, state.WordList), AutomationError);
    EXPECT_EQ(context.footnote, -1);

    // A one-line footnote is skipped and leaves no footnote context behind either.
    auto shortFootnote = make({});
    shortFootnote->value(kDispLines, Variant(linesOf({u"\u0004 only li"})));
    ScanFootnote(app, where, shortFootnote, 1, context, state.WordList);
    EXPECT_EQ(context.footnote, -1);
    EXPECT_EQ(state.WordList.count(), 1);
    // Only the cell of two lines was asked for its lines.
    EXPECT_EQ(scripts.size(), 1u);
}

} // namespace
