/*
 * Checks the list of a word's occurrences, CB: where it is placed, when it appears and hides, and
 * what choosing an entry makes InDesign do. The placement is tested as plain arithmetic; the
 * JumpWindow tests send mouse clicks and keys to a real window over a StandinHost. Tests with
 * their own words call start(), then addWord(), then showList(), since words added to the state
 * are not yet in the view. The host keeps a journal of what it was asked, and tests clear it
 * before an action to compare just that action's lines.
 */
#include "ui/occurrence_list.h"

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include "commands/program_state.h"
#include "core/treclist.h"
#include "dialogs/vraag_box.h"
#include "host/standin_host.h"
#include "tests/ui/form_controls.h"
#include "ui/main_window.h"
#include "ui/word_list_model.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const std::string kData = std::string(CESURIX_TEST_DATA) + "/jump/";

TEST(PlaceOccurrenceListTest, UnderTheRowMovedUpOrFillingTheView) {
    struct Case {
        const char* name;
        int rowBottom;
        int entries;
        OccurrenceListPlace place;
    };
    // A list view of 216 pixels at y 41 and 381 wide: the list's left edge is 381 - 73 - 22.
    const Case cases[] = {
        {"3 entries under the first row", 18, 3, {286, 59, 58}},
        {"ending exactly at the bottom", 158, 3, {286, 199, 58}},
        {"near the bottom: moved up", 200, 3, {286, 199, 58}},
        {"20 entries: the view's top and height", 18, 20, {286, 41, 216}},
        {"12 entries, 220 pixels: just too tall", 0, 12, {286, 41, 216}},
        {"11 entries, 202 pixels: moved up only", 90, 11, {286, 55, 202}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With the row's bottom at 18 the list starts at 41 + 18 = 59 and fits. At 200 it would
        // end at 241 + 58 = 299, beyond 257, so it moves up to 257 - 58 = 199. Once the height
        // exceeds 216, it takes the view's own top and height.
        EXPECT_EQ(PlaceOccurrenceList(41, 381, 216, c.rowBottom, c.entries), c.place);
    }
}

// Fields not set here keep hyphenrec's defaults. The tests expect a jump with `bookdoc` -1 to
// select in the active chapter1.indd, and one with 2 in the book's second document, chapter2.indd.
hyphenrec occurrence(int32_t story, int32_t line, int32_t bookdoc = -1) {
    hyphenrec rec;
    rec.story = story;
    rec.line = line;
    rec.bookdoc = bookdoc;
    return rec;
}

// Leaves out the other journal entries, such as opened documents, so a test can look at what was
// selected and zoomed alone.
std::vector<std::string> selections(const StandinHost& host) {
    std::vector<std::string> lines;
    for (const JournalEntry& entry : host.journal().entries())
        if (entry.kind == JournalEntry::Kind::Select || entry.kind == JournalEntry::Kind::Zoom)
            lines.push_back(entry.line());
    return lines;
}

// The window over the book session: chapter1.indd open and active, chapter2.indd closed.
class JumpWindow : public ::testing::Test {
protected:
    // The window goes first, as it was given a raw pointer to the host. Calling this twice does no
    // harm, which the test that calls it by hand relies on.
    void TearDown() override {
        form.reset();
        host.reset();
    }

    void start(const std::string& session) {
        // An empty name gives no host at all, which stands for InDesign not running. An earlier
        // window must be gone before this line, because replacing the host destroys the one it
        // points to.
        host = session.empty() ? nullptr : StandinHost::load(kData + session);
        form = std::make_unique<TForm1>(host.get());
        form->show();
        form->FormActivate();
    }

    /// Adds a word with its occurrences; showList shows the list.
    void addWord(std::u16string word, const std::vector<hyphenrec>& records) {
        // The list owns its records, so each one is copied to the heap; callers can pass the same
        // records for several words.
        auto occurrences = std::make_unique<Treclist>();
        for (const hyphenrec& rec : records)
            occurrences->add(std::make_unique<hyphenrec>(rec));
        form->state().WordList.add(std::move(word), std::move(occurrences));
    }
    void showList() {
        form->ShowWordList();
        settle();
    }

    int rowOf(const std::u16string& word) const {
        const TMyStringList& list = form->state().WordList;
        for (int i = 0; i < list.count(); ++i)
            if (list.word(i) == word)
                return i;
        return -1;
    }

    void doubleClickRow(int row) {
        WordListView* view = VS(*form);
        // A row outside the visible part has no point to click, so it is scrolled into view before
        // its position is taken.
        view->scrollTo(view->model()->index(row, 0));
        const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
        // What the system sends for a double-click: press, release, double-click, release.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
        settle();
    }
    void clickEntry(int entry) {
        OccurrenceListBox* box = CB(*form);
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualItemRect(box->item(entry)).center());
        settle();
    }

    /// The bottom edge of a row within VS.
    int rowBottom(int row) const {
        const QRect rect = VS(*form)->visualRect(VS(*form)->model()->index(row, 0));
        // Item rectangles are relative to the viewport. Mapping them adds the viewport's offset
        // within VS, which makes the result comparable with VS's own geometry.
        return VS(*form)->viewport()->mapTo(VS(*form), QPoint(0, rect.y() + rect.height())).y();
    }

    std::vector<std::string> entryTexts() const {
        std::vector<std::string> texts;
        for (int i = 0; i < CB(*form)->count(); ++i)
            texts.push_back(CB(*form)->item(i)->text().toStdString());
        return texts;
    }

    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Answers each box with Yes and records it, so a failed jump can be checked by its text
    // instead of waiting for a user.
    TVraagBoxDlg::TestScope boxes{[](const VraagRecord&) { return int(vrYes); }};
    std::unique_ptr<StandinHost> host;
    std::unique_ptr<TForm1> form;
};

// Three occurrences of chap!ter in the closed chapter 2: story text, table cell, footnote.
std::vector<hyphenrec> threeInChapter2() {
    hyphenrec inCell = occurrence(1, 1, 2);
    inCell.table = 1;
    inCell.cell = 2;
    hyphenrec inFootnote = occurrence(1, 1, 2);
    inFootnote.footnote = 1;
    inFootnote.footnoteonpage = 1;
    inFootnote.page = "2";
    inFootnote.pageline = 1;
    hyphenrec inStory = occurrence(1, 1, 2);
    inStory.page = "1";
    inStory.pageline = 1;
    inCell.page = "1";
    inCell.pageline = 2;
    // The order matters: the tests address the entries by position, 0 for the story text, 1 for
    // the cell and 2 for the footnote.
    return {inStory, inCell, inFootnote};
}

TEST_F(JumpWindow, DoubleClickShowsTheOccurrencesUnderTheRow) {
    start("book-session.json");
    addWord(u"chap!ter", threeInChapter2());
    addWord(u"wan!ders", {occurrence(1, 1, 2)});
    showList();
    // The pixel values below rest on this height, so a different layout stops the test here.
    ASSERT_EQ(VS(*form)->height(), 216);
    EXPECT_FALSE(CB(*form)->isVisible());

    doubleClickRow(0);
    ASSERT_TRUE(CB(*form)->isVisible());
    const int listLeft = VS(*form)->width() - 73 - 22;
    // Three entries give 3 * 18 + 4 = 58 pixels, and the list's top touches the bottom of the
    // clicked row.
    EXPECT_EQ(CB(*form)->geometry(), QRect(listLeft, VS(*form)->y() + rowBottom(0), 73, 58));
    EXPECT_EQ(CB(*form)->visualItemRect(CB(*form)->item(0)).height(), 18);
    EXPECT_FALSE(CB(*form)->verticalScrollBar()->isVisible());
    EXPECT_THAT(entryTexts(), ElementsAre("1:1", "1:1", "1:f1:1"));
    EXPECT_EQ(CB(*form)->currentRow(), 0);
    EXPECT_TRUE(VS(*form)->hasFocus()) << "the keyboard focus stays where it was";
    EXPECT_THAT(selections(*host), IsEmpty()) << "nothing is selected before an entry is clicked";

    // Switches the entry texts to page numbers. The list is hidden first, so its being visible
    // again must come from the Enter key, which also fills it anew.
    action(*form, "pagenumbers")->trigger();
    CB(*form)->hide();
    VS(*form)->setFocus();
    QTest::keyClick(VS(*form), Qt::Key_Return);
    settle();
    EXPECT_TRUE(CB(*form)->isVisible()) << "Enter jumps as a double-click does";
    EXPECT_THAT(entryTexts(), ElementsAre("1:1", "1:2", "2:1f1:1"));
}

TEST_F(JumpWindow, RowNearTheBottomMovesTheListUpAndALongListFillsTheView) {
    start("book-session.json");
    std::vector<hyphenrec> twenty(20, occurrence(1, 1));
    for (int i = 0; i < 30; ++i) {
        std::u16string word = u"w!a";
        // The last letter runs from 'a' (97) to '~' (97 + 29 = 126), which keeps the 30 words
        // distinct and in ascending order.
        word += char16_t(u'a' + i);
        addWord(word, i == 0 ? twenty : std::vector<hyphenrec>(3, occurrence(1, 1)));
    }
    showList();
    const int viewBottom = VS(*form)->y() + VS(*form)->height();

    // The last row that lies whole in the view.
    int row = 0;
    // Stops at the last row whose successor would end below the viewport. The 30 words are more
    // than the view can show, so the loop ends before the rows run out.
    while (rowBottom(row + 1) <= VS(*form)->viewport()->height())
        ++row;
    VS(*form)->setFocusedRow(row);
    doubleClickRow(row);
    ASSERT_TRUE(CB(*form)->isVisible());
    EXPECT_EQ(CB(*form)->height(), 58);
    // The list ends flush with the view, and its top lies above the row's bottom edge: it was
    // moved up over the row.
    EXPECT_EQ(CB(*form)->y() + CB(*form)->height(), viewBottom);
    EXPECT_LT(CB(*form)->y(), VS(*form)->y() + rowBottom(row));

    // The first word has 20 entries, which need 20 * 18 + 4 = 364 pixels, more than the view
    // offers.
    doubleClickRow(0);
    EXPECT_EQ(CB(*form)->geometry(), QRect(VS(*form)->width() - 95, VS(*form)->y(), 73, VS(*form)->height()));
    EXPECT_EQ(CB(*form)->count(), 20);
    EXPECT_TRUE(CB(*form)->verticalScrollBar()->isVisible()) << "the list scrolls";
}

TEST_F(JumpWindow, SingleOccurrenceJumpsAtOnceAndAWordWithoutAnyDoesNothing) {
    start("book-session.json");
    addWord(u"chap!ter", {occurrence(1, 1)});
    // This word has an occurrence list, but an empty one.
    addWord(u"un!done", {});
    showList();

    doubleClickRow(0);
    EXPECT_FALSE(CB(*form)->isVisible());
    EXPECT_THAT(selections(*host),
                ElementsAre("select chapter1.indd story 1 line 1 word -1 \"chap\" repW", "zoom 250"));
    EXPECT_TRUE(VS(*form)->hasFocus());

    // Removes the first word's jump, so an empty journal afterwards belongs to the second
    // double-click.
    host->journal().clear();
    doubleClickRow(1);
    EXPECT_FALSE(CB(*form)->isVisible());
    EXPECT_EQ(CB(*form)->count(), 0);
    EXPECT_THAT(host->journal().lines(), IsEmpty()) << "InDesign is not asked anything";
}

TEST_F(JumpWindow, ClickedEntryIsSelectedInTheReopenedBookDocument) {
    start("book-session.json");
    addWord(u"chap!ter", threeInChapter2());
    showList();
    doubleClickRow(0);

    const std::string path = kData + "chapter2.indd";
    const char* const expected[] = {
        "select chapter2.indd story 1 line 1 word -1 \"chap\" repW",
        "select chapter2.indd story 1 table 1 cell 2 line 1 word -1 \"con\" repW",
        "select chapter2.indd story 1 footnote 1 line 1 word -1 \"wan\" repW",
    };
    // The passes build on each other: the first one opens chapter2.indd, and the key in the last
    // one moves down from the entry clicked in the second.
    for (int entry = 0; entry < 3; ++entry) {
        SCOPED_TRACE(entry);
        host->journal().clear();
        if (entry == 2) {
            // A key that moves the selection while the list has the focus jumps as well.
            CB(*form)->setFocus();
            QTest::keyClick(CB(*form), Qt::Key_Down);
            settle();
        } else {
            // Entry 0 is already the current row when the list appears, so this also shows that
            // clicking the current entry jumps.
            clickEntry(entry);
        }
        std::vector<std::string> lines = host->journal().lines();
        ASSERT_EQ(lines.size(), 3u);
        // Only the first jump really opens the document; the later ones find it open, and the
        // journal says so.
        EXPECT_EQ(lines[0], "open " + path + " window=true" + (entry == 0 ? "" : " (already open)"));
        EXPECT_EQ(lines[1], expected[entry]);
        EXPECT_EQ(lines[2], "zoom 250");
        EXPECT_TRUE(CB(*form)->hasFocus()) << "the focus stays in the list, for the next occurrence";
        EXPECT_TRUE(CB(*form)->isVisible()) << "the list stays for the next occurrence";
    }
    EXPECT_TRUE(TVraagBoxDlg::testRecords().empty());
}

TEST_F(JumpWindow, FailedJumpGoesToTheErrorReportAndChangesNothing) {
    struct Case {
        const char* name;
        const char* session;
        const char* error;
    };
    const Case cases[] = {
        {"no book open", "nobook-session.json",
         "error: Index out of range: the application has 0 books; there is no book 1"},
        {"InDesign not running", "", "error: InDesign is not running: no automation server for InDesign.Application.CS5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVraagBoxDlg::clearTestRecords();
        start(c.session);
        // Two occurrences are needed, because a single one would jump at once without showing the
        // list.
        addWord(u"chap!ter", {occurrence(1, 1, 2), occurrence(1, 1, 1)});
        showList();
        doubleClickRow(0);
        ASSERT_TRUE(CB(*form)->isVisible());
        clickEntry(1);
        EXPECT_EQ(TVraagBoxDlg::lastSummary(), c.error);
        EXPECT_TRUE(CB(*form)->isVisible());
        EXPECT_EQ(CB(*form)->currentRow(), 1);
        EXPECT_EQ(form->state().WordList.count(), 1);
        EXPECT_EQ(form->state().WordList.occurrences(0)->count(), 2);
        // The case without InDesign has no host, and so no journal to look at.
        if (host) {
            EXPECT_THAT(selections(*host), IsEmpty());
        }
        // The next start() replaces the host, so this case's window has to be destroyed before
        // that. The fixture's own call after the test then finds both pointers empty.
        TearDown();
    }
}

TEST_F(JumpWindow, AnotherCurrentWordHidesTheList) {
    start("book-session.json");
    addWord(u"chap!ter", threeInChapter2());
    addWord(u"wan!ders", threeInChapter2());
    showList();

    doubleClickRow(0);
    ASSERT_TRUE(CB(*form)->isVisible());
    // The jump list may hold the focus after it opens; the Down key must reach the word list to
    // change the current word.
    VS(*form)->setFocus();
    QTest::keyClick(VS(*form), Qt::Key_Down);
    EXPECT_FALSE(CB(*form)->isVisible());
    EXPECT_EQ(CB(*form)->count(), 3) << "the entries stay until the next double-click";

    doubleClickRow(1);
    ASSERT_TRUE(CB(*form)->isVisible());
    form->state().WordList.clear();
    form->ShowWordList();
    EXPECT_FALSE(CB(*form)->isVisible()) << "a new list";
}

// The numbers of a check of several files count in that check's file list, not in the book
// that happens to be open, whose second document also holds a "chap!ter".
TEST_F(JumpWindow, OccurrenceOfAFileCheckIsSelectedInTheCheckedFile) {
    start("book-session.json");
    ASSERT_TRUE(form->HandleDroppedFiles({kData + "loose1.indd", kData + "loose2.indd"}));
    settle();
    // The row is looked up because the check decides the order of the words.
    const int row = rowOf(u"sepa!rated");
    ASSERT_NE(row, -1);
    host->journal().clear();
    VS(*form)->setFocusedRow(row);
    doubleClickRow(row);
    // The word's one occurrence jumps at once. Its document is the second file of the check,
    // loose2.indd, not the book's second, chapter2.indd. The line has no "(already open)", so the
    // document was closed before the jump.
    EXPECT_THAT(host->journal().lines(),
                ElementsAre("open " + kData + "loose2.indd window=true",
                            "select loose2.indd story 1 line 1 word -1 \"sepa\" repW", "zoom 250"));

    // After a check of the book the same numbers go to the book's documents.
    form->IdboekClick();
    settle();
    const int chapter = rowOf(u"chap!ter");
    ASSERT_NE(chapter, -1);
    VS(*form)->setFocusedRow(chapter);
    doubleClickRow(chapter);
    ASSERT_EQ(CB(*form)->count(), 2) << "chapter 1, then chapter 2";
    host->journal().clear();
    // Entry 1 is the occurrence in chapter 2, which has to be opened again for the jump.
    clickEntry(1);
    EXPECT_THAT(host->journal().lines(),
                ElementsAre("open " + kData + "chapter2.indd window=true",
                            "select chapter2.indd story 1 line 1 word -1 \"chap\" repW", "zoom 250"));
}

} // namespace
