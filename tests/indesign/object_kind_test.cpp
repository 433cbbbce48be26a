/*
 * Checks how objects are told apart by the kind they answer to, and how the search for a text
 * frame or page climbs from there. Fakes are built with the slots they answer and the members they
 * hold, then linked through their parent members into chains such as word, cell, table, frame,
 * page. Each search result is compared by label, so a test shows which object the climb ended at,
 * while a dead end gives null or an AutomationError depending on the kind.
 */
#include "indesign/object_kind.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_objects.h"

namespace {

using fakes::Fake;
using fakes::collection;
using fakes::make;

// A null reference gives "null" and an object that is not a Fake gives "?", so a failed check
// shows which of the two came back.
std::string labelOf(const ObjectRef& object) {
    const auto* fake = dynamic_cast<const Fake*>(object.get());
    return fake ? fake->label() : (object ? "?" : "null");
}

// These numbers serve both as the slots a fake answers and as the kinds expected back, so a wrong
// value here would change both sides of a check together.
constexpr int kTextRange = 1, kWord = 2, kCharacter = 4, kKind5 = 5, kTextFrame = 7, kPage = 10,
              kSpread = 11, kInsertionPoint = 12, kTextFrames = 20, kTable = 21, kCell = 22, kStory = 25;

TEST(ObjectKind, FirstAnsweredSlotWins) {
    struct Case {
        std::vector<int> kinds;
        int32_t expected;
    };
    // The lowest slot number wins, not the first one listed: {11, 10} gives 10 and {25, 7} gives
    // 7. An object answering no slot gives -1.
    const Case cases[] = {
        {{}, -1}, {{kTextFrame, kStory}, kTextFrame}, {{kStory, kTextFrame}, kTextFrame},
        {{kPage}, kPage}, {{31}, 31}, {{kSpread, kPage}, kPage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.kinds));
        ObjectRef object = make(c.kinds);
        EXPECT_EQ(ObjectKind(object), c.expected);
    }
    ObjectRef none;
    EXPECT_EQ(ObjectKind(none), -1);
    EXPECT_EQ(VariantKind(Variant()), -1);
    // A variant holding the number 3 has no kind, even though 3 is itself a valid kind number;
    // only an object held in the variant counts.
    EXPECT_EQ(VariantKind(Variant(int32_t{3})), -1);
}

TEST(ObjectKind, TextRangeIsNarrowedByItsCharacterCount) {
    struct Case {
        int characters;
        int32_t expected;
        std::string becomes;
    };
    const Case cases[] = {{0, kInsertionPoint, "insertion point"}, {1, kCharacter, "character"}, {3, kTextRange, "range"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.characters);
        auto range = make({kTextRange}, "range");
        std::vector<ObjectRef> characters;
        for (int i = 0; i < c.characters; ++i)
            characters.push_back(make({kCharacter}, "character"));
        range->value(kDispCharacters, Variant(ObjectRef(collection(characters))));
        range->value(kDispInsertionPoints, Variant(ObjectRef(collection({make({kInsertionPoint}, "insertion point")}))));

        // ObjectKind may replace the reference it is given, so it gets a copy here and the label
        // is read after the call. With 0 characters the copy ends up at the insertion point (12),
        // with 1 at the character (4), and with 3 it stays the range (1).
        ObjectRef object = range;
        EXPECT_EQ(ObjectKind(object), c.expected);
        EXPECT_EQ(labelOf(object), c.becomes);

        // Through a variant the kind is the same, but the variant keeps the range.
        const Variant held{ObjectRef(range)};
        EXPECT_EQ(VariantKind(held), c.expected);
        EXPECT_EQ(labelOf(held.toObject()), "range");
    }
}

TEST(ObjectKind, TextKinds) {
    // The loop starts at -1 so that "no kind" is covered too, and it crosses the gaps at 7, 8, 10
    // and 11 between the text kinds.
    for (int32_t kind = -1; kind <= 31; ++kind) {
        SCOPED_TRACE(kind);
        const bool text = kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 5 || kind == 6 ||
                          kind == 9 || kind == 12;
        EXPECT_EQ(IsTextKind(kind), text);
    }
}

/// A page named `name` inside a spread.
std::shared_ptr<Fake> page(const std::string& name) {
    auto p = make({kPage}, name);
    // The name is widened char by char, which is right for ASCII names only.
    p->value(kDispDefault, Variant(std::u16string(name.begin(), name.end())));
    return p;
}

std::shared_ptr<Fake> frameWithParent(const ObjectRef& parent, const std::string& label = "frame") {
    auto frame = make({kTextFrame}, label);
    // The parent is set under its name and under its dispatch id, so a lookup by either one
    // reaches the same object.
    frame->value("Parent", Variant(parent));
    frame->value(kDispParent, Variant(parent));
    return frame;
}

TEST(FindPage, FrameOnAPageTakesOneStep) {
    const auto onPage = page("12");
    // The query count below must be read before the second search, which reaches the same page
    // object and could add to it.
    EXPECT_EQ(labelOf(FindPage(frameWithParent(onPage), kTextFrame)), "12");
    // Its kind costs a query per slot up to the page's; the page's interface comes with it.
    EXPECT_EQ(onPage->queries(), kPage);
    EXPECT_EQ(labelOf(FindPage(frameWithParent(onPage), 0)), "12");
}

TEST(FindPage, FrameOnASpreadTakesItsSecondPageWhenItHasTwo) {
    for (const int pages : {1, 2}) {
        SCOPED_TRACE(pages);
        std::vector<ObjectRef> spreadPages;
        for (const char* name : {"left", "right"})
            if (static_cast<int>(spreadPages.size()) < pages)
                spreadPages.push_back(page(name));
        auto spread = make({kSpread}, "spread");
        const auto pageCollection = collection(spreadPages);
        // Without arguments the member gives the collection, with one argument the page at that
        // 1-based index. Index 2 reads at(1), the right page; on a spread of one page it would
        // throw.
        spread->on("pages", [pageCollection, spreadPages](const VariantArgs& args) {
            if (args.empty())
                return Variant(ObjectRef(pageCollection));
            return Variant(spreadPages.at(static_cast<size_t>(args[0].toInt() - 1)));
        });
        EXPECT_EQ(labelOf(FindPage(frameWithParent(spread), kTextFrame)), pages == 2 ? "right" : "left");
    }
}

TEST(FindPage, FrameAnchoredInTextLiesOnThePageOfTheOuterFrame) {
    const auto outer = frameWithParent(page("7"), "outer");
    auto anchor = make({kCharacter}, "anchor");
    anchor->value("parenttextframes", Variant(ObjectRef(collection({outer}, {kTextFrames}))));
    const auto inner = frameWithParent(anchor, "inner");

    EXPECT_EQ(labelOf(FindPage(inner, kTextFrame)), "7");
    // The inner frame's parent is a character, so page 7 can only have been reached through the
    // outer frame.
    EXPECT_EQ(VariantKind(inner->get(kDispParent)), kCharacter);
}

TEST(FindPage, AnchoredTextWithoutAFrameIsAnError) {
    auto story = make({kStory}, "story");
    auto anchor = make({kCharacter}, "anchor"); // no parenttextframes, parent a story
    anchor->value(kDispParent, Variant(ObjectRef(story)));
    // Text lying in a story without a frame throws, unlike a parent of no known kind, for which
    // the search returns null.
    EXPECT_THROW(FindPage(frameWithParent(anchor), kTextFrame), AutomationError);
}

TEST(FindPage, ObjectOfNoKindHasNoPage) {
    EXPECT_EQ(FindPage(make({}), 0), nullptr);
    EXPECT_EQ(FindPage(nullptr, 0), nullptr);
    // A frame whose parent chain ends in nothing known.
    EXPECT_EQ(FindPage(frameWithParent(make({}, "pasteboard")), kTextFrame), nullptr);
}

TEST(FindTextFrame, ParentTextFramesGivesTheFrame) {
    const auto frame = frameWithParent(page("1"));
    auto word = make({kWord}, "word");
    word->value("parenttextframes", Variant(ObjectRef(collection({frame}, {kTextFrames}))));
    EXPECT_EQ(labelOf(FindTextFrame(word, 0)), "frame");
    // A collection of frames stands for its first item's frame.
    EXPECT_EQ(labelOf(FindTextFrame(collection({word}, {kTextFrames}), 0)), "frame");
}

TEST(FindTextFrame, WordInAStoryFallsBackToItsFirstCharacter) {
    const auto frame = frameWithParent(page("3"));
    auto character = make({kCharacter}, "character");
    // The frame comes wrapped in an array of one here, not as a collection. The word has no
    // parenttextframes and its parent is a story, so the search goes on to its first character and
    // takes the frame from this array.
    character->value(kDispParentTextFrame, Variant(VariantArray{Variant(ObjectRef(frame))}));
    auto word = make({kWord}, "word"); // its parenttextframes fails
    word->value(kDispParent, Variant(ObjectRef(make({kStory}, "story"))));
    word->value(kDispCharacters, Variant(ObjectRef(collection({character}))));

    EXPECT_EQ(labelOf(FindTextFrame(word, kWord)), "frame");
    EXPECT_EQ(labelOf(FindPage(word, 0)), "3");
}

TEST(FindTextFrame, CharacterOrInsertionPointDirectlyInAStoryIsAnError) {
    // A word in a story can fall back on its first character, but these kinds have no such way out
    // and must throw. Kind 3 counts as text as well.
    for (const int kind : {kCharacter, kInsertionPoint, 3}) {
        SCOPED_TRACE(kind);
        auto text = make({kind});
        text->value(kDispParent, Variant(ObjectRef(make({kStory}))));
        EXPECT_THROW(FindTextFrame(text, kind), AutomationError);
    }
}

TEST(FindTextFrame, WordInATableCellClimbsCellAndTableToTheFrame) {
    const auto frame = frameWithParent(page("5"));
    auto table = make({kTable}, "table");
    table->value(kDispParent, Variant(ObjectRef(frame)));
    auto cell = make({kCell}, "cell");
    cell->value(kDispParent, Variant(ObjectRef(table)));
    auto word = make({kWord}, "word"); // parenttextframes of cell text fails
    word->value(kDispParent, Variant(ObjectRef(cell)));

    // The climb runs from word (2) to cell (22) to table (21) to frame (7), and FindPage then goes
    // on from that frame to its page.
    EXPECT_EQ(labelOf(FindTextFrame(word, 0)), "frame");
    EXPECT_EQ(labelOf(FindPage(word, 0)), "5");

    // A table whose parent is missing ends the climb without a frame.
    auto orphanTable = make({kTable});
    orphanTable->value(kDispParent, Variant());
    auto orphanCell = make({kCell});
    orphanCell->value(kDispParent, Variant(ObjectRef(orphanTable)));
    auto orphanWord = make({kWord});
    orphanWord->value(kDispParent, Variant(ObjectRef(orphanCell)));
    EXPECT_EQ(FindTextFrame(orphanWord, 0), nullptr);
}

TEST(FindTextFrame, KindFiveWithoutParentFramesHasNone) {
    auto text = make({kKind5});
    text->value(kDispParent, Variant(ObjectRef(make({kStory}))));
    // The same parent story that makes kinds 3, 4 and 12 throw gives null for kind 5.
    EXPECT_EQ(FindTextFrame(text, 0), nullptr);
}

} // namespace
