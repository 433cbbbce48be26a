#include "host/standin_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "util/utf.h"
#include "host/session_model.h"
#include "tests/host/temp_folder.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Story 1 runs through a frame on page "1" and a frame on the pasteboard of spread 2, then
// one overset line; its table sits in line 2. Story 2 lies in a frame anchored in line 1
// of story 1. The second document was never saved.
constexpr const char* kSession = R"({
  "format": "cesurix-session/1",
  "version": "CS4",
  "windowTitles": ["Adobe InDesign CS4 - [ch1.indd]"],
  "documents": [
    { "path": "ch1.indd", "pages": ["i", "ii", "1", "2"], "spreads": [[0], [1, 2], [3]],
      "stories": [
        { "lines": ["On the ham", "burger stand.\r", "Overset line"],
          "frames": [ { "page": 2, "lines": 1 }, { "spread": 1, "lines": 1 } ],
          "tables": [ { "line": 2, "cells": [ { "lines": ["a long cell", "text"] }, { "lines": ["x"] } ] } ],
          "footnotes": [ { "lines": ["\u0004 Note text that runs", "on."] } ] },
        { "lines": ["Anchored text"], "frames": [ { "anchor": { "story": 1, "line": 1 }, "lines": 1 } ] }
      ] },
    { "name": "Untitled-1", "stories": [] }
  ],
  "activeDocument": 0,
  "books": [ { "path": "book.indb", "contents": ["ch1.indd", "ch2.indd"] } ]
})";

// A document on its own, in another format than the session. Tests write it into the temporary
// folder under a name of their choice so that an open call has a file to read. Both of its lines
// fit the one frame, so nothing is overset.
constexpr const char* kChapter2 = R"({ "format": "cesurix-document/1", "pages": ["7"],
  "stories": [ { "lines": ["Second chap", "ter."], "frames": [ { "page": 0, "lines": 2 } ] } ] })";

// The kind of an object as the check decides it: the first slot of the table it answers.
int kindOf(const ObjectRef& object) {
    // A null reference gives the same -1 as an object that fits no slot, so a caller that must
    // tell the two apart has to check for null itself.
    if (!object)
        return -1;
    // The slots are tried in ascending order and the first hit wins, so an object that answered
    // several identifiers would be given the lowest slot. Reordering the table changes the numbers
    // the tests below expect.
    for (size_t slot = 0; slot < ObjectKindTable.size(); ++slot)
        if (object->query(ObjectKindTable[slot]))
            return static_cast<int>(slot);
    return -1;
}

// Runs the action and turns an AutomationError into its text, so that a test can match the message
// instead of only the type. Any other exception passes through and fails the test that called it.
std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const AutomationError& error) {
        return error.what();
    }
    // An action that unexpectedly succeeds yields this text, which then shows up in the failed
    // match in place of the message that was expected.
    return "(no error)";
}

// GoogleTest builds this fixture anew for each test, so documents opened, scripts run and calls
// counted in one test do not reach the next.
class StandinHostTest : public ::testing::Test {
protected:
    // The folder's path is what the relative paths in the session are resolved against: "ch1.indd"
    // is later expected back as the full path of that name inside the folder.
    StandinHostTest() : host(StandinHost::loadText(kSession, folder.path(), "session.json")) {}

    // Connects afresh on each call and adds one query to the host's call counts. The 6 is the
    // version number the host reports for a CS4 session; another number is refused.
    ObjectRef app() { return CreateInDesign(6); }
    // The UTF-8 form of a path, for comparing with the journal; the next helper gives the same
    // path in UTF-16, the form in which text travels in a Variant.
    std::string hostPath8(const std::string& name) const { return folder.file(name); }
    std::u16string hostPath(const std::string& name) const { return utf8ToUtf16(folder.file(name)); }
    // Looks the active document up each time, so after a close it can return another document than
    // before. Tests that need one particular document throughout must keep the reference.
    ObjectRef document() { return app()->getObject(kDispActiveDocument); }
    // The number counts from 1: story(1) is the story that the session and the scripts reach at
    // index 0.
    ObjectRef story(int number) { return document()->getObject(kDispStories)->item(number); }
    ObjectRef line(int storyNumber, int number) {
        return story(storyNumber)->getObject(kDispLines)->item(number);
    }

    // The folder must stay declared before the host. Members are built in this order and destroyed
    // in reverse, so the path exists when the session is loaded and the host is gone before its
    // folder is.
    TempFolder folder;
    std::unique_ptr<StandinHost> host;
};

} // namespace

TEST_F(StandinHostTest, AnswersItsVersionsProgIdAndWindowTitles) {
    EXPECT_EQ(host->progId(), "InDesign.Application.CS4");
    EXPECT_THAT(host->topLevelTitles(), ElementsAre("Adobe InDesign CS4 - [ch1.indd]"));
    int version = 0;
    Getappversion(*host, version);
    EXPECT_EQ(version, 6);
    // Only the session's own version can be reached: 7 is reported as CS5, for which no server
    // answers while the CS4 host is running.
    EXPECT_THAT(errorOf([] { CreateInDesign(7); }),
                HasSubstr("no automation server for InDesign.Application.CS5"));
    // Destroying the host ends the connection point, so the very call that the fixture's app()
    // relies on now fails, and with a different message than a wrong version gives.
    host.reset();
    EXPECT_THAT(errorOf([] { CreateInDesign(6); }), HasSubstr("InDesign is not running"));
}

TEST_F(StandinHostTest, ApplicationCollectionsAndDocuments) {
    const ObjectRef application = app();
    const ObjectRef documents = application->getObject(kDispDocuments);
    EXPECT_EQ(documents->count(), 2);
    // The same collection read by member names instead of ids; both routes have to lead to the
    // same 2 documents.
    EXPECT_EQ(application->get("documents").toObject()->get("Count").toInt(), 2);
    EXPECT_EQ(application->getObject(kDispBooks)->count(), 1);
    // Of 2 documents, -1 is the second. It has no path, so its default text is the name given in
    // the session.
    EXPECT_EQ(documents->item(-1)->getText(kDispDefault), u"Untitled-1");

    const ObjectRef active = application->getObject(kDispActiveDocument);
    EXPECT_EQ(active->getText(kDispDefault), u"ch1.indd");
    // The default text is the bare name, whereas the full name includes the folder.
    EXPECT_EQ(active->getText(kDispFullName), hostPath("ch1.indd"));
    EXPECT_EQ(active->getObject(kDispStories)->count(), 2);
    EXPECT_EQ(active->getObject(kDispParent)->query(kIidApplication) != nullptr, true);

    const ObjectRef contents = application->getObject(kDispBooks)->item(1)->getObject(kDispBookContents);
    EXPECT_EQ(contents->count(), 2);
    // Nothing in this test writes ch2.indd: a book lists its contents from the session, without
    // the files having to exist or be open.
    EXPECT_EQ(contents->item(2)->getText(kDispFullName), hostPath("ch2.indd"));
}

TEST_F(StandinHostTest, StoryLinesWordsAndCharacters) {
    const ObjectRef lines = story(1)->getObject(kDispLines);
    // The overset line counts too: the two frames hold one line each, yet the story has 3.
    EXPECT_EQ(lines->count(), 3);
    // The paragraph return belongs to the contents of the line it ends and is not trimmed.
    EXPECT_EQ(lines->item(2)->getText(kDispContents), u"burger stand.\r");
    EXPECT_EQ(lines->item(-1)->getText(kDispContents), u"Overset line");

    const ObjectRef words = lines->item(1)->getObject(kDispWords);
    // Words asked of a line stop at the line's end, so "On the ham" gives 3 and the last is "ham",
    // although the text goes on in the next line.
    EXPECT_EQ(words->count(), 3);
    EXPECT_EQ(words->item(-1)->getText(kDispContents), u"ham");
    // The parent of a word is the story that holds the text, not the line through which the word
    // was reached.
    EXPECT_EQ(words->item(-1)->getObject(kDispParent)->query(kIidStory) != nullptr, true);
    // Across the line end the story's words join, as laid-out text does.
    EXPECT_EQ(story(1)->getObject(kDispWords)->item(3)->getText(kDispContents), u"hamburger");

    const ObjectRef characters = words->item(1)->getObject(kDispCharacters);
    EXPECT_EQ(characters->count(), 2);
    EXPECT_EQ(characters->item(2)->getText(kDispContents), u"n");
    // There is an insertion point before, between and after the characters, so the 2 characters of
    // "On" give 3.
    EXPECT_EQ(words->item(1)->getObject(kDispInsertionPoints)->count(), 3);

    // Lines of a cell are reached through the table and its cell only; the story's own count of 3
    // above does not include them.
    const ObjectRef cellLines =
        story(1)->getObject(kDispTables)->item(1)->getObject(kDispCells)->item(1)->getObject(kDispLines);
    EXPECT_EQ(cellLines->count(), 2);
    EXPECT_EQ(cellLines->item(1)->getText(kDispContents), u"a long cell");
    const ObjectRef footnote = story(1)->getObject(kDispFootnotes)->item(1);
    EXPECT_NE(footnote->query(kIidFootnote), nullptr);
    EXPECT_EQ(footnote->getObject(kDispLines)->item(2)->getText(kDispContents), u"on.");
}

TEST_F(StandinHostTest, EachObjectAnswersItsKind) {
    const ObjectRef firstStory = story(1);
    const ObjectRef table = firstStory->getObject(kDispTables)->item(1);
    const ObjectRef firstLine = line(1, 1);
    const ObjectRef frame = firstStory->getObject(kDispTextFrames)->item(1);
    // One object and the slot kindOf should find for it; the label names the case when it fails.
    struct Case {
        const char* what;
        ObjectRef object;
        int kind;
    };
    const Case cases[] = {
        {"application", app(), -1},
        {"document", document(), 8},
        {"story", firstStory, 25},
        {"line", firstLine, 6},
        {"word", firstLine->getObject(kDispWords)->item(1), 2},
        {"character", firstLine->getObject(kDispCharacters)->item(1), 4},
        {"insertion point", firstLine->getObject(kDispInsertionPoints)->item(1), 12},
        {"text range", firstLine->get("texts").toObject()->item(1), 1},
        {"text frame", frame, 7},
        {"text frames", firstStory->get("TextContainers").toObject(), 20},
        {"parent text frames", firstLine->get("parenttextframes").toObject(), 20},
        {"page", frame->get("Parent").toObject(), 10},
        {"spread", frame->get("Parent").toObject()->getObject(kDispParent), 11},
        {"table", table, 21},
        {"cell", table->getObject(kDispCells)->item(1), 22},
        {"footnote", firstStory->getObject(kDispFootnotes)->item(1), -1},
        {"lines", firstStory->getObject(kDispLines), -1},
        {"window", app()->getObject(kDispActiveWindow), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kindOf(c.object), c.kind);
    }
    // Slot numbers alone do not show which identifier was answered, so three of the objects are
    // asked again by the named one.
    EXPECT_NE(document()->query(kIidDocument), nullptr);
    EXPECT_NE(table->query(kIidTable), nullptr);
    EXPECT_NE(frame->query(kIidTextFrame), nullptr);
}

TEST_F(StandinHostTest, FramesClimbToTheirPageSpreadOrAnchor) {
    const ObjectRef frames = story(1)->get("TextContainers").toObject();
    EXPECT_EQ(frames->get("Count").toInt(), 2);
    // An index passed along with the member name picks the item directly, so this is the second
    // frame, holding its single line.
    EXPECT_EQ(story(1)->get("TextContainers", {Variant(2)}).toObject()->getObject(kDispLines)->count(), 1);

    // On a page: the page's name, and the page's spread with its pages.
    const ObjectRef page = frames->item(1)->get("Parent").toObject();
    // The session places the frame on page index 2, and the names "i", "ii", "1", "2" make that
    // page "1". What is reported is the name, not the position, which would be 3.
    EXPECT_EQ(page->getText(kDispDefault), u"1");
    const ObjectRef spread = page->get("Parent").toObject();
    EXPECT_EQ(kindOf(spread), 11);
    // Page index 2 belongs to the spread [1, 2], that is the pages "ii" and "1", so page "1" is
    // the second of two.
    EXPECT_EQ(spread->get("pages").toObject()->get("Count").toInt(), 2);
    EXPECT_EQ(spread->get("pages", {Variant(2)}).toObject()->getText(kDispDefault), u"1");
    EXPECT_EQ(kindOf(spread->getObject(kDispParent)), 8);

    // A frame handed where text was expected holds itself.
    EXPECT_EQ(page->getText(kDispDefault), frames->item(1)
                                               ->get("parenttextframes")
                                               .toObject()
                                               ->item(1)
                                               ->get("Parent")
                                               .toObject()
                                               ->getText(kDispDefault));

    // On the pasteboard: the spread.
    const ObjectRef pasteboard = frames->item(2)->get("Parent").toObject();
    // This frame gives a spread and no page in the session, so its parent is the spread itself.
    // Spread index 1 is again [1, 2], whose first page is "ii".
    EXPECT_EQ(kindOf(pasteboard), 11);
    EXPECT_EQ(pasteboard->get("pages", {Variant(1)}).toObject()->getText(kDispDefault), u"ii");

    // Anchored: a character of story 1 line 1, whose frame lies on page "1".
    const ObjectRef anchored = story(2)->getObject(kDispTextFrames)->item(1);
    // An anchored frame has a character as its parent, so finding its page takes one more round:
    // from the character to the frame that holds it, and from there to the page.
    const ObjectRef character = anchored->getObject(kDispParent);
    EXPECT_EQ(kindOf(character), 4);
    // The anchor names only a story and a line; the character reported is the first one of that
    // line, the "O" of "On the ham".
    EXPECT_EQ(character->getText(kDispContents), u"O");
    const ObjectRef outer = character->get("parenttextframes").toObject()->item(1);
    EXPECT_EQ(outer->get("Parent").toObject()->getText(kDispDefault), u"1");
    // By name the frames come as a collection object, by this id as an array of objects. Callers
    // have to unpack the two differently.
    const VariantArray holders = character->get(kDispParentTextFrame).toArray();
    // An assertion that stops the test, because the next line reads element 0 and an empty array
    // has none.
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_EQ(kindOf(holders[0].toObject()), 7);
}

TEST_F(StandinHostTest, TextInACellClimbsThroughCellAndTableToTheFrame) {
    const ObjectRef word = story(1)
                               ->getObject(kDispTables)
                               ->item(1)
                               ->getObject(kDispCells)
                               ->item(1)
                               ->getObject(kDispLines)
                               ->item(1)
                               ->getObject(kDispWords)
                               ->item(-1);
    EXPECT_EQ(word->getText(kDispContents), u"cell");
    // Text in a cell cannot name its frame directly. The call fails instead of returning an empty
    // collection, which is what overset text gives, so a caller can tell the two situations apart.
    EXPECT_THAT(errorOf([&] { word->get("parenttextframes"); }), HasSubstr("table cell"));
    // Here the parent is the cell, while for text lying directly in a story it is the story. This
    // difference lets the climb start from the word.
    const ObjectRef cell = word->getObject(kDispParent);
    EXPECT_EQ(kindOf(cell), 22);
    const ObjectRef table = cell->getObject(kDispParent);
    EXPECT_EQ(kindOf(table), 21);
    // The table sits in line 2, which the second frame holds.
    const ObjectRef frame = table->getObject(kDispParent);
    EXPECT_EQ(kindOf(frame), 7);
    // The second frame lies on the pasteboard, so its parent is a spread (11) and not a page (10).
    EXPECT_EQ(kindOf(frame->get("Parent").toObject()), 11);
}

TEST_F(StandinHostTest, StoryTextFindsItsFrameOrNoneWhenOverset) {
    EXPECT_EQ(line(1, 2)->get("parenttextframes").toObject()->count(), 1);
    // Overset text has no frame, and that is an empty collection here and an empty array by id,
    // not an error.
    EXPECT_EQ(line(1, 3)->get("parenttextframes").toObject()->count(), 0);
    EXPECT_TRUE(line(1, 3)->getObject(kDispCharacters)->item(1)->get(kDispParentTextFrame).toArray().empty());
    // The fallback the check takes for a word: its first character's frame.
    const ObjectRef word = line(1, 1)->getObject(kDispWords)->item(-1);
    const ObjectRef frame =
        word->getObject(kDispCharacters)->item(1)->get(kDispParentTextFrame).toArray()[0].toObject();
    EXPECT_EQ(frame->get("Parent").toObject()->getText(kDispDefault), u"1");
}

TEST_F(StandinHostTest, ScriptsReturnTheLinesOfAStory) {
    // A name the script must escape; on Windows a backslash separates folders and cannot be in it.
#ifdef _WIN32
    const std::string name = "O'Brien.indd";
    // Two layers of escaping: C++ turns the doubled backslash into one, and the script then reads
    // backslash and apostrophe as a plain apostrophe inside its quotes.
    const std::u16string quoted = u"'O\\'Brien.indd'";
#else
    const std::string name = "O'Bri\\en.indd";
    // After C++ has read it, the literal holds one backslash before the apostrophe and two before
    // "en"; the script reduces these to the apostrophe and the single backslash of the real file
    // name.
    const std::u16string quoted = u"'O\\'Bri\\\\en.indd'";
#endif
    folder.write(name, kChapter2);
    // The false opens the document without a window, so ch1.indd stays active. The new document
    // becomes the third, at script index 2, which the cases below count on.
    app()->call(kDispOpen, {Variant(hostPath(name)), Variant(false)});

    const Variant lines = app()->call(
        kDispDoScript,
        {Variant(u"app.documents.item(" + quoted + u").stories[0].lines.everyItem().contents"),
         Variant(kScriptLanguageJavaScript)});
    ASSERT_EQ(lines.type(), Variant::Type::Array);
    EXPECT_EQ(lines, Variant(VariantArray{Variant(u"Second chap"), Variant(u"ter.")}));

    const Variant first = app()->call(
        kDispDoScript, {Variant(u"app.documents.item('ch1.indd').stories[0].lines.everyItem().contents"),
                        Variant(kScriptLanguageJavaScript)});
    // A script sees all the lines of the story as well, the overset one included.
    EXPECT_EQ(first.toArray().size(), 3u);
    EXPECT_EQ(first.toArray()[1].toText(), u"burger stand.\r");

    struct Case {
        const char16_t* script;
        Variant result;
    };
    // These rest on the document opened above: there are 3 documents, and the last has 1 story.
    // Indexes start at 0, so stories.item(1) is the anchored story. A script's result is the value
    // of its last statement: 3 lines divided by 2 arrive as 1.5, and undefined arrives as an empty
    // Variant.
    const Case cases[] = {
        {u"app.documents.length", Variant(3)},
        {u"app.documents[1].name", Variant(u"Untitled-1")},
        {u"app.documents.item(-1).stories.length", Variant(1)},
        {u"app.activeDocument.stories.item(1).lines[0].contents", Variant(u"Anchored text")},
        {u"app.documents.item(0).stories[0].lines.length / 2", Variant(1.5)},
        {u"var x = 1; x === 1", Variant(true)},
        {u"undefined", Variant()},
    };
    for (const Case& c : cases) {
        // Copies the script unit by unit into a narrow string for the trace, which reads correctly
        // because the scripts here are plain ASCII.
        SCOPED_TRACE(std::string(c.script, c.script + std::char_traits<char16_t>::length(c.script)));
        EXPECT_EQ(app()->call(kDispDoScript, {Variant(c.script), Variant(kScriptLanguageJavaScript)}),
                  c.result);
    }
}

TEST_F(StandinHostTest, ScriptErrorsReachTheCaller) {
    struct Case {
        const char16_t* script;
        const char* message;
    };
    // The first three errors come from the host's objects and keep their wording on the way
    // through the engine; the last two are raised by the engine itself. The message repeats the
    // index as the script wrote it: with 2 stories, 0 and 1 exist and 5 does not.
    const Case cases[] = {
        {u"app.documents.item('nope.indd')", "No document named \"nope.indd\" in the application"},
        {u"app.documents.item(0).stories[5]",
         "Index out of range: document ch1.indd has 2 stories; there is no story 5"},
        {u"app.documents.item('Untitled-1').fullName", "The document Untitled-1 has not been saved yet"},
        {u"app.documents.item(0).frobnicate()", "TypeError"},
        {u"app.documents.item(", "SyntaxError"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_THAT(errorOf([&] {
                        app()->call(kDispDoScript, {Variant(c.script), Variant(kScriptLanguageJavaScript)});
                    }),
                    HasSubstr(c.message));
    }
    // The script itself is valid, so the failure can come only from the language number.
    EXPECT_THAT(errorOf([&] {
                    app()->call(kDispDoScript, {Variant(u"1"), Variant(1)});
                }),
                HasSubstr("unsupported script language 1"));
}

// The check's scripts for the lines of a story, a footnote or a cell are answered without the
// engine while no other script has run: the answers, errors included, must be the engine's, and
// a script that redefines `app` must still be obeyed.
TEST_F(StandinHostTest, TheLinesScriptsAnswerAsTheEngineDoes) {
    // The texts are chosen to be awkward to pass on: a character that needs a surrogate pair, an
    // empty line, a soft hyphen with a line separator, and a cell with no lines at all. The
    // escapes stand in a raw string, so it is the JSON reader that decodes them.
    folder.write("wide.indd", R"({ "format": "cesurix-document/1", "stories": [ { "lines":
        ["caf\u00e9 \ud83d\ude00", "", "\u00ad\u2028end"] }, { "lines": ["x"],
        "tables": [ { "cells": [ { "lines": ["cell", "\u00e9t\u00e9"] }, {} ] } ],
        "footnotes": [ { "lines": ["\u0004 note", "on"] }, { "lines": ["\ud83d\ude00"] } ] } ] })");
    app()->call(kDispOpen, {Variant(hostPath("wide.indd")), Variant(false)});
    const auto run = [&](const std::u16string& script) {
        return app()->call(kDispDoScript, {Variant(script), Variant(kScriptLanguageJavaScript)});
    };
    // The checks below refer to these by position, so a new script belongs at the end. Index 2 is
    // wide.indd, opened after the session's two documents.
    const std::u16string scripts[] = {
        u"app.documents[0].stories[0].lines.everyItem().contents",
        u"app.documents[2].stories[0].lines.everyItem().contents",
        u"app.documents[2].stories[1].lines.everyItem().contents",
        u"app.documents[2].stories[1].tables[0].cells[0].lines.everyItem().contents",
        u"app.documents[2].stories[1].tables[0].cells[1].lines.everyItem().contents",
        u"app.documents[2].stories[1].footnotes[0].lines.everyItem().contents",
        u"app.documents[2].stories[1].footnotes[1].lines.everyItem().contents",
    };
    // Each one goes exactly one past the end at some level: document 3 of 3, story 2 of 2,
    // footnote 2 of 2, table 1 of 1, cell 2 of 2, and footnote 0 of a story that has none.
    const std::u16string faulty[] = {
        u"app.documents[3].stories[0].lines.everyItem().contents",
        u"app.documents[0].stories[2].lines.everyItem().contents",
        u"app.documents[2].stories[1].footnotes[2].lines.everyItem().contents",
        u"app.documents[2].stories[1].tables[1].cells[0].lines.everyItem().contents",
        u"app.documents[2].stories[1].tables[0].cells[2].lines.everyItem().contents",
        u"app.documents[2].stories[0].footnotes[0].lines.everyItem().contents",
    };
    std::vector<Variant> direct;
    std::vector<std::string> directErrors;
    // These two loops have to come before any other script in this test, because the first
    // different script ends the answers given without the engine and there would be nothing left
    // to compare.
    for (const std::u16string& script : scripts)
        direct.push_back(run(script));
    for (const std::u16string& script : faulty)
        directErrors.push_back(errorOf([&] { run(script); }));
    EXPECT_EQ(direct[0].toArray().size(), 3u);
    EXPECT_EQ(direct[1], Variant(VariantArray{Variant(u"caf\u00E9 \U0001F600"), Variant(u""),
                                              Variant(u"\u00AD\u2028end")}));
    EXPECT_EQ(direct[2], Variant(VariantArray{Variant(u"x")}));
    EXPECT_EQ(direct[3], Variant(VariantArray{Variant(u"cell"), Variant(u"\u00E9t\u00E9")}));
    // A cell without lines answers with an empty array, not with an error.
    EXPECT_TRUE(direct[4].toArray().empty());
    EXPECT_EQ(direct[5], Variant(VariantArray{Variant(u"\u0004 note"), Variant(u"on")}));
    EXPECT_EQ(direct[6], Variant(VariantArray{Variant(u"\U0001F600")}));
    // In these messages the owner is counted from 1 and the missing item from 0, as the script
    // wrote it: stories[1] is "story 2", and footnotes[2] is "no footnote 2".
    EXPECT_THAT(directErrors,
                ElementsAre(HasSubstr("Index out of range: the application has 3 documents"),
                            HasSubstr("there is no story 2"),
                            HasSubstr("story 2 has 2 footnotes; there is no footnote 2"),
                            HasSubstr("story 2 has 1 table; there is no table 1"),
                            HasSubstr("story 2 table 1 has 2 cells; there is no cell 2"),
                            HasSubstr("story 1 has 0 footnotes; there is no footnote 0")));

    // Any other script, even a harmless one, sends the same questions to the engine.
    run(u"1");
    for (size_t i = 0; i < std::size(scripts); ++i)
        EXPECT_EQ(run(scripts[i]), direct[i]);
    // The error texts are compared in full here, not by a part, so even a small difference in
    // wording between the two routes fails.
    for (size_t i = 0; i < std::size(faulty); ++i)
        EXPECT_EQ(errorOf([&] { run(faulty[i]); }), directErrors[i]);
    run(u"app = { documents: [ { stories: [ { lines: { everyItem: function () {"
        u" return { contents: ['mine'] }; } } } ] } ] }");
    // The new `app` outlives the script that set it. Only the first script is asked again, since
    // the replacement has just one document with one story.
    EXPECT_EQ(run(scripts[0]), Variant(VariantArray{Variant(u"mine")}));

    // An answer keeps the texts it was given where they lie, also after their document closed.
    app()->getObject(kDispDocuments)->item(3)->call(kDispClose, {Variant(kSaveOptionNo), Variant::omitted()});
    // This array came from the cell in wide.indd, which is document 3 counted from 1 and has just
    // been closed.
    EXPECT_EQ(direct[3], Variant(VariantArray{Variant(u"cell"), Variant(u"\u00E9t\u00E9")}));
}

// A result's elements are read once each, getters included, whatever mix of values it holds.
TEST_F(StandinHostTest, ScriptResultsAreReadOnceIntoPlainValues) {
    const auto run = [&](const char16_t* script) {
        return app()->call(kDispDoScript, {Variant(script), Variant(kScriptLanguageJavaScript)});
    };
    const auto text = [](const char16_t* value) { return Variant(value); };
    struct Case {
        const char16_t* script;
        Variant result;
    };
    // The order matters, since variables live on from one script to the next and `reads` is a
    // running total: 1 after the first getter, then one more each for b and c, making 3. In b the
    // getter at index 1 replaces the 3 at index 2 before that is read, so 'r' shows that elements
    // are taken in order and not copied beforehand. Both null and an object without a plain value
    // arrive as an empty Variant.
    const Case cases[] = {
        {u"['\\u00e9', '\\ud83d\\ude00', '']",
         Variant(VariantArray{text(u"\u00E9"), text(u"\U0001F600"), text(u"")})},
        {u"['a\\u00e9', 1, ['b', true], 'c']",
         Variant(VariantArray{text(u"a\u00E9"), Variant(1), Variant(VariantArray{text(u"b"), Variant(true)}),
                              text(u"c")})},
        {u"var reads = 0; var a = ['x', 'y', 'z'];"
         u"Object.defineProperty(a, 1, { get: function () { reads++; return 'Y'; } }); a",
         Variant(VariantArray{text(u"x"), text(u"Y"), text(u"z")})},
        {u"reads", Variant(1)},
        {u"var b = ['p', 'q', 3];"
         u"Object.defineProperty(b, 1, { get: function () { reads++; b[2] = 'r'; return 'Q'; } }); b",
         Variant(VariantArray{text(u"p"), text(u"Q"), text(u"r")})},
        {u"var c = ['s', null, {}];"
         u"Object.defineProperty(c, 0, { get: function () { reads++; return 's'; } }); c",
         Variant(VariantArray{text(u"s"), Variant(), Variant()})},
        {u"reads", Variant(3)},
        {u"[]", Variant(VariantArray{})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script, c.script + std::char_traits<char16_t>::length(c.script)));
        EXPECT_EQ(run(c.script), c.result);
    }
    // A getter that throws halfway makes the whole call fail; the 'ok' already read is not handed
    // over as a partial result.
    EXPECT_THAT(errorOf([&] {
                    run(u"var d = ['ok', 'then'];"
                        u"Object.defineProperty(d, 1, { get: function () { throw new Error('no line'); } }); d");
                }),
                HasSubstr("JavaScript error: Error: no line"));
}

TEST_F(StandinHostTest, JournalRecordsOpensSelectionsZoomsScriptsAndCloses) {
    folder.write("ch2.indd", kChapter2);
    const ObjectRef application = app();
    const ObjectRef opened =
        application->call(kDispOpen, {Variant(hostPath("ch2.indd")), Variant(false)}).toObject();
    EXPECT_EQ(host->activeDocumentName(), "ch1.indd"); // opened without a window
    // No ch1.indd exists on disk here. The open succeeds because the session already holds a
    // document with that path, and the count stays at 3.
    const ObjectRef again =
        application->call(kDispOpen, {Variant(hostPath("ch1.indd")), Variant(true)}).toObject();
    EXPECT_EQ(application->getObject(kDispDocuments)->count(), 3);

    // The word is handed over through its own interface and not as the collection item, and the
    // host must still recognise it as the same word.
    const ObjectRef word = line(1, 1)->getObject(kDispWords)->item(-1)->query(kIidWord);
    document()->call(kDispSelect, {Variant(word), Variant(kSelectReplaceWith)});
    application->getObject(kDispActiveWindow)->put("zoomPercentage", Variant(250));
    application->call(kDispDoScript, {Variant(u"app.documents.length"), Variant(kScriptLanguageJavaScript)});
    opened->call(kDispClose, {Variant(kSaveOptionNo), Variant::omitted()});

    const std::string ch1 = hostPath8("ch1.indd");
    const std::string ch2 = hostPath8("ch2.indd");
    // The list is exact and in order, so it also shows that reads such as counts and item lookups
    // leave no entry. The word keeps the index it was asked for, -1, and is not rewritten to 3.
    // Opens record the full path, the other entries the document's name.
    EXPECT_THAT(host->journal().lines(),
                ElementsAre("open " + ch2 + " window=false", "open " + ch1 + " window=true (already open)",
                            "select ch1.indd story 1 line 1 word -1 \"ham\" repW", "zoom 250",
                            "script app.documents.length", "close ch2.indd save=no"));
    EXPECT_EQ(host->selection("ch1.indd"),
              std::make_pair(std::string("story 1 line 1 word -1"), std::u16string(u"ham")));
    EXPECT_EQ(application->getObject(kDispActiveWindow)->get("zoomPercentage").toInt(), 250);
    EXPECT_THAT(host->openDocumentNames(), ElementsAre("ch1.indd", "Untitled-1"));
    // The client still holds a reference to the closed document; using it gives an error that
    // names the document.
    EXPECT_THAT(errorOf([&] { opened->getObject(kDispStories); }),
                HasSubstr("Object is invalid: the document ch2.indd has been closed"));
}

TEST_F(StandinHostTest, ScriptVersionIsKept) {
    const ObjectRef preferences = app()->getObject(kDispScriptPreferences);
    // Without a setting of its own the session starts at the version of its application, 6.0 for
    // CS4.
    EXPECT_EQ(preferences->get(kDispScriptVersion).toDouble(), 6.0);
    preferences->put(kDispScriptVersion, Variant(5.0));
    EXPECT_EQ(host->scriptVersion(), 5.0);
}

TEST_F(StandinHostTest, FailuresAreErrorsNamingWhatFailed) {
    // A file that exists but holds no document, so that its refusal can be told from that of a
    // missing file.
    folder.write("notes.txt", "just some notes");
    struct Case {
        const char* what;
        std::function<void()> action;
        std::string message;
    };
    // The actions are only stored here and run in the loop below. Collections count from 1, so
    // both 0 and 4 miss a story of 3 lines. A member asked for by id is named in the message by
    // its code, 'tlns', and one asked for by name is quoted as written.
    const Case cases[] = {
        {"index past the end", [&] { story(1)->getObject(kDispLines)->item(4); },
         "Index out of range: story 1 has 3 lines; there is no line 4"},
        {"index zero", [&] { app()->getObject(kDispDocuments)->item(0); },
         "Index out of range: the application has 2 documents; there is no document 0"},
        {"no book content",
         [&] { app()->getObject(kDispBooks)->item(1)->getObject(kDispBookContents)->item(3); },
         "Index out of range: book book.indb has 2 book contents; there is no book content 3"},
        {"never saved", [&] { app()->getObject(kDispDocuments)->item(2)->get(kDispFullName); },
         "The document Untitled-1 has not been saved yet: it has no full path"},
        {"member a page lacks",
         [&] { story(1)->getObject(kDispTextFrames)->item(1)->getObject(kDispParent)->get(kDispLines); },
         "Member not found: the page has no member 'tlns'"},
        {"unknown name", [&] { document()->get("frobnicate"); },
         "Unknown name: the document has no member \"frobnicate\""},
        {"footnote text frame",
         [&] { story(1)->getObject(kDispFootnotes)->item(1)->get("parenttextframes"); },
         "The parent text frame is not available for text in a footnote (story 1 footnote 1)"},
        {"not a document",
         [&] {
             app()->call(kDispOpen, {Variant(hostPath("notes.txt")), Variant(false)});
         },
         "not a document this host can open"},
        {"no such file",
         [&] {
             app()->call(kDispOpen, {Variant(hostPath("gone.indd")), Variant(false)});
         },
         "the file does not exist"},
        {"zoom out of range", [&] { app()->getObject(kDispActiveWindow)->put("zoomPercentage", Variant(0)); },
         "Invalid value for zoomPercentage: 0 (expected 5 to 4000)"},
        {"save option", [&] { document()->call(kDispClose, {Variant(7)}); },
         "Invalid value for the save option: 7"},
        {"select elsewhere",
         [&] {
             // Document 2 is Untitled-1, while the line comes from ch1.indd: selecting works only
             // within the document that owns the text.
             const ObjectRef other = app()->getObject(kDispDocuments)->item(2);
             other->call(kDispSelect, {Variant(line(1, 1)), Variant(kSelectReplaceWith)});
         },
         "select: the object does not belong to the document Untitled-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THAT(errorOf(c.action), HasSubstr(c.message));
    }
}

TEST_F(StandinHostTest, WithoutAnActiveDocumentTheReadsFail) {
    document()->call(kDispClose, {Variant(kSaveOptionNo)});
    // Untitled-1 still has its window and becomes active.
    EXPECT_EQ(host->activeDocumentName(), "Untitled-1");
    // The same call as before now closes Untitled-1, because document() looks up whichever
    // document is active at that moment.
    document()->call(kDispClose, {Variant(kSaveOptionNo)});
    EXPECT_EQ(app()->getObject(kDispDocuments)->count(), 0);
    EXPECT_EQ(errorOf([&] { app()->getObject(kDispActiveDocument); }), "No documents are open");
}

TEST_F(StandinHostTest, CallsAreCountedByKindOnceEachAndNotInsideScripts) {
    const ObjectRef application = app();                                  // query (the application)
    const ObjectRef documents = application->getObject(kDispDocuments);   // get
    documents->count();                                                   // get
    // Asking counts as a query even though the answer is not used.
    documents->query(kIidDocument);                                       // query
    documents->query(Guid{});                                             // none: no object answers it
    application->getObject(kDispScriptPreferences)->put(kDispScriptVersion, Variant(5.0)); // get, put
    application->call(kDispDoScript, {Variant(u"app.documents[0].stories[0].lines.length"),
                                      Variant(kScriptLanguageJavaScript)}); // call; none inside
    document()->get("Spreads", {Variant(2)}); // query, get; name, get (the item counted once)
    // The sum of the notes above: queries from app() twice and one from the collection make 3; the
    // gets are documents, count, script preferences, active document and Spreads, making 5. With 1
    // put, 1 call and 1 name lookup that is 11.
    EXPECT_EQ(host->calls().line(), "get 5, put 1, call 1, query 3, name 1; total 11");

    // A member read with an index reads the collection's item inside the host: one call.
    const ObjectRef first = story(1);
    for (const char* name : {"TextContainers", "pages"}) {
        SCOPED_TRACE(name);
        // The owner is fetched before the counts are copied, so the calls needed to reach it stay
        // out of the difference.
        const ObjectRef owner = std::string(name) == "pages" ? document() : first;
        const CallCounts before = host->calls();
        owner->get(name, {Variant(1)});
        // Only the gets are compared; turning the name into an id is counted apart, under name.
        EXPECT_EQ(host->calls().get - before.get, 1u);
    }
}
