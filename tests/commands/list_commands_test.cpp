/*
 * Covers the word list as the user works with it: row texts, walking, deleting, undo, and the
 * states of toolbar and popup menu. The fixture ties a ProgramState to a recording view and
 * window. ShowWordList brings rows, status and edit text in line with the list; the click commands
 * then take the current word from the view, change the list or the focus, and write the result
 * back. Deleted entries go to the front of a history, from which undo takes them again. A test
 * that fills the list without ShowWordList has to set the view's rows and focus by hand.
 */
#include "commands/list_commands.h"

#include <gtest/gtest.h>

#include "commands/ports.h"
#include "commands/program_state.h"
#include "tests/support/port_fakes.h"
#include "util/utf.h"

namespace {

using namespace commands;

using testsupport::RecordingView;
using testsupport::RecordingWindow;

// The defaults describe a location outside footnotes: with footnote -1 the row text has no f part.
// The page is passed as raw bytes, so a test can also hand over invalid UTF-8.
hyphenrec record(int story, int line, int footnote = -1, const char* page = "", int pageline = -1,
                 int footnoteonpage = -1) {
    hyphenrec rec;
    rec.story = story;
    rec.line = line;
    rec.footnote = footnote;
    rec.page = page;
    rec.pageline = pageline;
    rec.footnoteonpage = footnoteonpage;
    return rec;
}

class WordListView : public ::testing::Test {
protected:
    // Both texts start with a marker, so that a command that writes an empty text can be told from
    // one that writes nothing.
    WordListView() {
        window.status = "(untouched)";
        window.editText = u"(untouched)";
    }

    RecordingView view;
    RecordingWindow window;
    // Declared after view, whose address it holds: members are destroyed in reverse order, so the
    // pointer stays valid for as long as state lives.
    ProgramState state{&view};

    // Touches the list only, not the view's rows or HyphenationCount. A word without records gets
    // a null occurrence list, not an empty one.
    void addWord(std::u16string word, std::vector<hyphenrec> recs = {}) {
        std::unique_ptr<Treclist> list;
        if (!recs.empty()) {
            list = std::make_unique<Treclist>();
            for (auto& rec : recs)
                list->add(std::make_unique<hyphenrec>(rec));
        }
        state.WordList.add(std::move(word), std::move(list));
    }
    // These words have no records, so the hyphenation count is set by hand as one per word. The
    // closing ShowWordList makes the first word current, from which the tests then walk.
    void fill(std::initializer_list<const char16_t*> words) {
        for (const char16_t* w : words)
            addWord(w);
        state.HyphenationCount = static_cast<int>(words.size());
        ShowWordList(state, window);
    }
    std::vector<std::u16string> words() const {
        std::vector<std::u16string> out;
        for (int i = 0; i < state.WordList.count(); ++i)
            out.push_back(state.WordList.word(i));
        return out;
    }
    int current() { return CurrentIndex(state); }
    // Runs from the front of the history, so the most recently deleted word comes first.
    std::vector<std::u16string> history() const {
        std::vector<std::u16string> out;
        for (const DeletedEntry& entry : state.DeletedWords)
            out.push_back(entry.word);
        return out;
    }
};

TEST_F(WordListView, RowTextShowsLocationsInBothForms) {
    addWord(u"hyphen!ation", {record(3, 12, -1, "7", 5), record(3, 4, 2, "9", 30, 1)});
    addWord(u"dis-cretionary", {record(1, 1, -1, "iv", 2)});
    addWord(u"restored");
    struct Case {
        bool pagenumbers;
        char16_t token;
        int row;
        std::u16string text;
    } cases[] = {
        {false, u'!', 0, u"hyphen!ation 3:12;  3:f2:4"},
        {true, u'!', 0, u"hyphen!ation 7:5;  9:30f1:4"},
        {true, u'_', 0, u"hyphen_ation 7:5;  9:30f1:4"},
        {false, u'~', 1, u"dis-cretionary 1:1"},
        {true, u'-', 1, u"dis-cretionary iv:2"},
        {false, u'_', 2, u"restored"},
        {false, u'!', 3, u""},
        {false, u'!', -1, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf16ToUtf8(c.text));
        state.Include.pagenumbers = c.pagenumbers;
        state.HyphenToken = c.token;
        EXPECT_EQ(VSGetText(state, c.row), c.text);
    }
}

// The printed rows are the shown rows in UTF-8, made without the UTF-16 text: what cannot be
// encoded becomes U+FFFD as the conversion makes it.
TEST_F(WordListView, PrintedRowTextIsTheShownTextInUtf8) {
    addWord(u"\u00FCber!all", {record(1, 7, -1, "\u00EFv", 3)});
    addWord(u"\U0001F600!x", {record(2, 1, -1, "5", 1), record(2, 9, 1, "5", 9, 1)});
    addWord(u"lone\xD800", {record(4, 4, -1, "bad\xFF", 4)});
    addWord(u"\xDC00lo!w");
    // Ends in a high surrogate right before the mark. With '!' as token it stays alone and becomes
    // U+FFFD; with the token U+DC00 the two units form a pair and give U+10000. The token must
    // therefore be filled in before the units are encoded.
    addWord(u"high\xD800!", {record(5, 5)});
    struct Case {
        bool pagenumbers;
        char16_t token;
        int row;
        const char* text;
    } cases[] = {
        {false, u'!', 0, "\u00FCber!all 1:7"},
        {true, u'_', 0, "\u00FCber_all \u00EFv:3"},
        {true, u'!', 1, "\U0001F600!x 5:1;  5:9f1:9"},
        {false, u'\u00B7', 1, "\U0001F600\u00B7x 2:1;  2:f1:9"},
        {true, u'!', 2, "lone\uFFFD bad\uFFFD:4"},
        {false, u'-', 3, "\uFFFDlo-w"},
        {false, u'!', 4, "high\uFFFD! 5:5"},
        {false, u'\xDC00', 4, "high\U00010000 5:5"},
        {false, u'!', 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        state.Include.pagenumbers = c.pagenumbers;
        state.HyphenToken = c.token;
        // The text already present shows that the row is appended and that the buffer is not
        // overwritten, not even for a row outside the list.
        std::string printed = "before|";
        AppendRowText(printed, state, c.row);
        EXPECT_EQ(printed, std::string("before|") + c.text);
        // The shown text is held to the same expected value, so the two ways of building a row
        // cannot drift apart.
        EXPECT_EQ(utf16ToUtf8(VSGetText(state, c.row)), c.text);
    }
}

TEST_F(WordListView, ShowWordListSetsCountsRowsAndFirstWord) {
    addWord(u"ham!burger", {record(1, 1), record(1, 5)});
    addWord(u"kaas!schaaf koken", {record(2, 1)});
    // Set by hand to the number of records added, 2 + 1, since the status takes its second figure
    // from here.
    state.HyphenationCount = 3;
    state.HyphenToken = u'_';
    ShowWordList(state, window);
    EXPECT_EQ(window.status, "2 words in list; 3 hyphenations");
    EXPECT_EQ(view.rows, 2);
    EXPECT_EQ(current(), 0);
    // The edit field shows a plain hyphen although the chosen token is '_'; the token applies to
    // the rows.
    EXPECT_EQ(window.editText, u"ham-burger");

    NextItemClick(state, window);
    EXPECT_EQ(window.editText, u"kaas-schaaf") << "text after the space is left out";
    EXPECT_EQ(view.updateDepth, 0);
}

TEST_F(WordListView, ShowWordListOfAnEmptyListClearsEditAndRows) {
    // Rows left over from an earlier list, which an empty list must bring down to 0.
    view.rows = 4;
    ShowWordList(state, window);
    EXPECT_EQ(window.status, "No hyphenated words");
    EXPECT_EQ(window.editText, u"");
    EXPECT_EQ(view.rows, 0);
    EXPECT_EQ(window.buttonUpdates, 1);
}

TEST_F(WordListView, WalkingStopsAtBothEnds) {
    fill({u"a!a", u"b!b", u"c!c"});
    PrevItemClick(state, window);
    EXPECT_EQ(current(), 0);
    NextItemClick(state, window);
    NextItemClick(state, window);
    // One step more than the list has, so this click must stay on the last word.
    NextItemClick(state, window);
    EXPECT_EQ(current(), 2);
    EXPECT_EQ(window.editText, u"c-c");

    // Both have to go: a single selected row counts as the current word even without focus.
    view.focused = -1;
    view.selected.clear();
    PrevItemClick(state, window);
    EXPECT_EQ(current(), 0) << "no current word: Back goes to the first";
}

TEST_F(WordListView, ToolbarFollowsListAndCurrentWord) {
    // Save needs a list that is not empty, delete also needs a current word. Without a current
    // word Next is enabled and Back is not.
    struct Case {
        const char* what;
        int words;
        int focus;
        bool del, next, prev, save;
    } cases[] = {
        {"empty", 0, -1, false, false, false, false},
        {"first of three", 3, 0, true, true, false, true},
        {"middle", 3, 1, true, true, true, true},
        {"last", 3, 2, true, false, true, true},
        {"no current word", 3, -1, false, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        state.WordList.clear();
        for (int i = 0; i < c.words; ++i)
            addWord(u"w!" + std::u16string(1, char16_t(u'a' + i)));
        view.rows = c.words;
        view.focused = c.focus;
        // A remaining selection would win over the focus that the case has just set.
        view.selected.clear();
        const ToolbarStates s = toolbarStates(state, true);
        EXPECT_EQ(s.DelAfbrBtn, c.del);
        EXPECT_EQ(s.NextItem, c.next);
        EXPECT_EQ(s.PrevItem, c.prev);
        EXPECT_EQ(s.EindeSaveBtn, c.save);
        EXPECT_TRUE(s.OptiesBtn && s.AfbrSpeed && s.EindeBtn);

        // With false as second argument every button is off, whatever the list holds.
        const ToolbarStates off = toolbarStates(state, false);
        EXPECT_FALSE(off.OptiesBtn || off.DelAfbrBtn || off.NextItem || off.PrevItem ||
                     off.AfbrSpeed || off.EindeSaveBtn || off.EindeBtn);
    }
}

TEST_F(WordListView, DuringACheckOnlyOptionsAndExitStayEnabled) {
    fill({u"a!a", u"b!b", u"c!c"});
    // Moves to the middle word, where the whole toolbar would normally be enabled, so that what is
    // off below is off because of ScanBusy.
    NextItemClick(state, window);
    state.ScanBusy = true;
    const ToolbarStates s = toolbarStates(state, true);
    EXPECT_TRUE(s.OptiesBtn);
    EXPECT_TRUE(s.EindeBtn) << "it stops the check";
    EXPECT_FALSE(s.DelAfbrBtn || s.NextItem || s.PrevItem || s.AfbrSpeed || s.EindeSaveBtn);
}

TEST_F(WordListView, DeletingMovesToNextThenLastThenEmpty) {
    fill({u"a!a", u"b!b", u"c!c"});
    // Makes b!b at row 1 current. Once it is deleted, c!c moves up to row 1, so the index stays
    // while the word changes.
    NextItemClick(state, window);
    DeleteClick(state, window);
    EXPECT_EQ(words(), (std::vector<std::u16string>{u"a!a", u"c!c"}));
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(window.editText, u"c-c");
    EXPECT_EQ(window.status, "2 words in list");
    EXPECT_EQ(view.rows, 2);
    EXPECT_EQ(view.removed, std::vector<int>{1});

    // Row 1 is now the last row, so the index has to drop to 0.
    DeleteClick(state, window);
    EXPECT_EQ(current(), 0) << "removing the last word makes the new last current";
    EXPECT_EQ(window.editText, u"a-a");

    DeleteClick(state, window);
    EXPECT_EQ(state.WordList.count(), 0);
    EXPECT_EQ(window.status, "List is empty");
    EXPECT_EQ(window.editText, u"a-a") << "the edit field keeps the removed word";
    EXPECT_EQ(view.updateDepth, 0);
    // Deleted in the order b!b, c!c, a!a, and kept with the newest first.
    EXPECT_EQ(history(), (std::vector<std::u16string>{u"a!a", u"c!c", u"b!b"}));

    DeleteClick(state, window); // nothing current: nothing happens
    EXPECT_EQ(state.DeletedWords.size(), 3u);
}

TEST_F(WordListView, UndoPutsWordsBackInCodeUnitOrder) {
    // The focus differs from case to case to show that the place found does not depend on where
    // the search begins. The restored word becomes current: putting e into b, d, f gives row 2. An
    // equal word goes in before the one already there, so d put into b, d becomes row 1.
    struct Case {
        const char* what;
        std::vector<std::u16string> list;
        int focus;
        std::u16string word;
        std::vector<std::u16string> after;
        int current;
    } cases[] = {
        {"before current", {u"b", u"d", u"f"}, 2, u"a", {u"a", u"b", u"d", u"f"}, 0},
        {"between, from below", {u"b", u"d", u"f"}, 0, u"e", {u"b", u"d", u"e", u"f"}, 2},
        {"between, from above", {u"b", u"d", u"f"}, 2, u"c", {u"b", u"c", u"d", u"f"}, 1},
        {"after every word", {u"b", u"d"}, 0, u"z", {u"b", u"d", u"z"}, 2},
        {"equal word", {u"b", u"d"}, 1, u"d", {u"b", u"d", u"d"}, 1},
        {"no current word", {u"b", u"d"}, -1, u"c", {u"b", u"c", u"d"}, 1},
        // Code units, not collation: upper case sorts before lower case.
        {"code units", {u"a", u"b"}, 0, u"Z", {u"Z", u"a", u"b"}, 0},
        {"empty list", {}, -1, u"only", {u"only"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        state.WordList.clear();
        for (const auto& w : c.list)
            addWord(w);
        view.rows = static_cast<int>(c.list.size());
        view.focused = c.focus;
        view.selected.clear();
        state.DeletedWords.clear();
        state.DeletedWords.push_back({c.word, nullptr});
        // A second entry, to show that one undo takes the front entry and leaves the rest of the
        // history alone.
        state.DeletedWords.push_back({u"older", nullptr});
        MNUndeleteClick(state, window);
        EXPECT_EQ(words(), c.after);
        EXPECT_EQ(current(), c.current);
        EXPECT_EQ(view.rows, static_cast<int>(c.after.size()));
        // Undo words its status differently from delete, and it uses the plural for a single word
        // too.
        EXPECT_EQ(window.status, std::to_string(c.after.size()) + " words in lijst");
        EXPECT_EQ(history(), std::vector<std::u16string>{u"older"});
        EXPECT_EQ(view.updateDepth, 0);
    }
}

TEST_F(WordListView, UndoAfterRemovingTheOnlyWordRestoresItAsTheOnlyEntry) {
    addWord(u"enig!ste", {record(1, 2)});
    ShowWordList(state, window);
    DeleteClick(state, window);
    MNUndeleteClick(state, window);
    ASSERT_EQ(state.WordList.count(), 1);
    EXPECT_EQ(current(), 0);
    EXPECT_EQ(VSGetText(state, 0), u"enig!ste 1:2");
    EXPECT_EQ(window.editText, u"enig-ste");
    EXPECT_EQ(window.status, "1 words in lijst");

    const std::string before = window.status;
    MNUndeleteClick(state, window); // empty history: nothing
    EXPECT_EQ(state.WordList.count(), 1);
    EXPECT_EQ(window.status, before);
}

TEST_F(WordListView, UndoBringsBackTheEntryWithItsOccurrences) {
    addWord(u"a!a", {record(1, 1)});
    addWord(u"b!b", {record(2, 3), record(4, 5, 1, "9", 30, 1)});
    addWord(u"c!c", {record(6, 7)});
    ShowWordList(state, window);
    const std::u16string before = VSGetText(state, 1);

    NextItemClick(state, window);
    // Removes b!b, after which c!c takes over row 1 and is removed next. The undos run the other
    // way: c!c returns first, and b!b then goes in between the other two.
    DeleteClick(state, window);
    DeleteClick(state, window); // c!c: the history is most recent first
    MNUndeleteClick(state, window);
    MNUndeleteClick(state, window);
    ASSERT_EQ(words(), (std::vector<std::u16string>{u"a!a", u"b!b", u"c!c"}));
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(VSGetText(state, 1), before);
    ASSERT_NE(state.WordList.occurrences(1), nullptr);
    ASSERT_EQ(state.WordList.occurrences(1)->count(), 2);
    // Compares the second record by value, including its page fields, which the row text without
    // page numbers would not show.
    EXPECT_EQ(*state.WordList.occurrences(1)->record(1), record(4, 5, 1, "9", 30, 1));
    EXPECT_EQ(VSGetText(state, 2), u"c!c 6:7");
}

TEST_F(WordListView, RemovingAndUndoMarkTheListModified) {
    fill({u"a!a", u"b!b"});
    EXPECT_FALSE(state.ListModified);
    DeleteClick(state, window);
    EXPECT_TRUE(state.ListModified);
    // Reset by hand, so that the mark seen next can come only from the undo.
    state.ListModified = false;
    MNUndeleteClick(state, window);
    EXPECT_TRUE(state.ListModified);

    // Operations that change nothing leave the mark alone.
    state.ListModified = false;
    MNUndeleteClick(state, window); // empty history
    view.focused = -1;
    view.selected.clear();
    DeleteClick(state, window); // no current word
    EXPECT_FALSE(state.ListModified);
}

TEST_F(WordListView, HistoryKeepsThe25MostRecentWordsExactly) {
    std::vector<std::u16string> all;
    // The last two letters run from aa to cf (25 gives c and f), so the 26 words differ and are
    // already in code unit order. Undo sorts by that order and therefore rebuilds the sequence.
    for (int i = 0; i < 26; ++i) {
        // Non-ASCII and astral characters must come back unchanged.
        std::u16string w = u"w\u00e9\U0001F600!";
        w += char16_t(u'a' + i / 10);
        w += char16_t(u'a' + i % 10);
        all.push_back(w);
        addWord(w);
    }
    ShowWordList(state, window);
    // The first row is current each time, so the words leave the list from front to back and the
    // first word made is the oldest in the history.
    for (int i = 0; i < 26; ++i)
        DeleteClick(state, window);
    EXPECT_EQ(state.WordList.count(), 0);
    ASSERT_EQ(state.DeletedWords.size(), 25u);
    // One undo more than the history holds; the last one finds it empty and must change nothing.
    for (int i = 0; i < 26; ++i)
        MNUndeleteClick(state, window);
    std::vector<std::u16string> expected(all.begin() + 1, all.end());
    EXPECT_EQ(words(), expected) << "the first removed word is gone";
}

TEST_F(WordListView, PopupEntriesFollowListAndHistory) {
    struct Case {
        int words;
        bool history;
        bool remove, undo;
    } cases[] = {
        {0, false, false, false},
        {0, true, false, true},
        {2, false, true, false},
        {2, true, true, true},
    };
    for (const auto& c : cases) {
        // Gives each case its own label: 0, 1, 20 and 21.
        SCOPED_TRACE(c.words * 10 + c.history);
        state.WordList.clear();
        for (int i = 0; i < c.words; ++i)
            addWord(u"x");
        state.DeletedWords.clear();
        if (c.history)
            state.DeletedWords.push_back({u"y", nullptr});
        // Remove depends on the list and undo on the history, independently of each other: with an
        // empty list and one deleted word only undo is offered.
        const PopupEntries p = afbrpopPopup(state);
        EXPECT_EQ(p.Delete1, c.remove);
        EXPECT_EQ(p.MNUndelete, c.undo);
    }
}

TEST_F(WordListView, DisplayHyphenTags) {
    const char16_t tokens[] = {u'!', u'_', u'~', u'-'};
    // Runs downwards so that tag 0 comes last and leaves '!' behind, the value that the rejected
    // tag below must not change.
    for (int tag = 3; tag >= 0; --tag) {
        EXPECT_TRUE(excla1Click(state.HyphenToken, tag));
        EXPECT_EQ(state.HyphenToken, tokens[tag]);
    }
    // Tag 4 is one past the four tokens: the call returns false and the token stays as it was.
    EXPECT_FALSE(excla1Click(state.HyphenToken, 4));
    EXPECT_EQ(state.HyphenToken, u'!');
}

} // namespace
