#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QActionGroup>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include "commands/check_commands.h"
#include "commands/list_commands.h"
#include "dialogs/vraag_box.h"
#include "host/standin_host.h"
#include "tests/ui/form_controls.h"
#include "ui/word_list_model.h"
#include "util/tick_count.h"
#include "util/utf.h"
#include "util/version_info.h"

namespace {

using testsupport::control;

const std::string kDemo = CESURIX_SOURCE_DIR "/samples/demo";

// One open document, story 1 with three breaks ("ham!burger", "kaas!schaaf", "zeb!ra"),
// story 2 with a second "ham!burger".
std::string sessionJson(bool document, bool book) {
    // The array of documents is opened here and closed after the optional document, so it is valid
    // JSON when empty too. Without a book the "books" key is left out altogether.
    std::string json = R"({"format": "cesurix-session/1", "version": "CS4",
        "windowTitles": ["Adobe InDesign CS4"], "documents": [)";
    if (document) {
        // In a raw string \r stays a backslash and an r; the JSON reader turns the pair into a
        // carriage return.
        json += R"({"path": "/tmp/cesurix-ui/alpha.indd", "pages": ["1"], "stories": [
            {"lines": ["A ham", "burger and a kaas", "schaaf with a zeb", "ra at the end.\r"]},
            {"lines": ["More ham", "burger here.\r"]}]})";
    }
    json += "]";
    if (book)
        json += R"(, "books": [{"path": "/tmp/cesurix-ui/b.indb", "contents": []}])";
    return json + "}";
}

class Window : public ::testing::Test {
protected:
    // The window was built on a raw pointer to the host, so it must be gone before the host is.
    void TearDown() override {
        form.reset();
        host.reset();
    }

    // Replaces the host first. A test that starts a second window must therefore reset form
    // beforehand, or the old window would be left with a pointer to a destroyed host.
    void start(std::unique_ptr<StandinHost> standin) {
        host = std::move(standin);
        form = std::make_unique<TForm1>(host.get());
        form->show();
        form->FormActivate();
    }
    void startWith(bool document, bool book) { start(StandinHost::loadText(sessionJson(document, book))); }
    void startDemo() { start(StandinHost::load(kDemo + "/session.json")); }

    /// Runs the posted work (error reports, deferred closes).
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // The toolbar's enabled states as one value, so that a single comparison covers them. All
    // fields are bool, so a wrong order in an expected value compiles; keep to the order given
    // here.
    struct Buttons {
        bool options, del, next, prev, load, save, exit;
        bool operator==(const Buttons&) const = default;
    };
    Buttons buttons() const {
        return {button(*form, "OptiesBtn")->isEnabled(), button(*form, "DelAfbrBtn")->isEnabled(),
                button(*form, "NextItem")->isEnabled(),  button(*form, "PrevItem")->isEnabled(),
                button(*form, "AfbrSpeed")->isEnabled(), button(*form, "EindeSaveBtn")->isEnabled(),
                button(*form, "EindeBtn")->isEnabled()};
    }
    QString row(int r) const { return VS(*form)->model()->data(VS(*form)->model()->index(r, 0)).toString(); }
    int rows() const { return VS(*form)->model()->rowCount(); }
    // Appends n distinct words without occurrences: 0 gives w!aa, 25 gives w!az and 26 gives w!ba.
    // The letters stay within a to z up to 676 words.
    void fillWords(int n) {
        for (int i = 0; i < n; ++i) {
            std::u16string word = u"w!";
            word += char16_t(u'a' + i / 26);
            word += char16_t(u'a' + i % 26);
            form->state().WordList.add(word);
        }
        // The words went straight into the list behind the view, which has to be told before
        // rows() and row() are used.
        form->ShowWordList();
    }

    // Every question box is answered at once; what it showed is recorded.
    TVraagBoxDlg::TestScope boxes{[](const VraagRecord&) { return int(vrYes); }};
    std::unique_ptr<StandinHost> host;
    std::unique_ptr<TForm1> form;
};

TEST_F(Window, StartsWithTheDesignAndOnlyTheAlwaysAvailableButtons) {
    startWith(true, false);
    // windowTitle() returns the text with its [*] placeholder; Qt puts a star there, or nothing,
    // only in the title it displays.
    EXPECT_EQ(form->windowTitle(), "Cesurix[*]") << "the mark shows while the list has changes";
    EXPECT_FALSE(form->isWindowModified());
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form->size(), QSize(381, 319));
    EXPECT_EQ(Edit(*form)->geometry(), QRect(60, 8, 315, 31)) << "placed by FormResize";
    EXPECT_EQ(Edit(*form)->font().pixelSize(), 17);
    EXPECT_EQ(control<QWidget>(*form, "Panel4")->height(), 41);
    EXPECT_EQ(control<QStatusBar>(*form, "StatusBar")->height(), 25);
    EXPECT_EQ(control<QWidget>(*form, "Panel3")->height(), 37);
    EXPECT_EQ(control<QProgressBar>(*form, "ProgressBar")->height(), 12);
    EXPECT_FALSE(control<QProgressBar>(*form, "ProgressBar")->isVisible());
    EXPECT_EQ(button(*form, "OptiesBtn")->size(), QSize(30, 24));
    EXPECT_EQ(button(*form, "OptiesBtn")->iconSize(), QSize(22, 18));
    EXPECT_FALSE(CB(*form)->isVisible());

    // With an empty list there is nothing to delete, walk or save, so options, load and exit
    // remain.
    EXPECT_EQ(buttons(), (Buttons{true, false, false, false, true, false, true}));
    EXPECT_EQ(form->statusText(), "");
    EXPECT_EQ(control<QLabel>(*form, "timel")->text(), "");
    EXPECT_TRUE(action(*form, "IDActief")->isVisible());
    // Hidden until the options menu first opens; its popup handler then shows both checks and
    // disables the one that cannot run.
    EXPECT_FALSE(action(*form, "Idboek")->isVisible());
    // The session text says CS4, which is version 6 of InDesign.
    EXPECT_EQ(form->state().InDesignVersion, 6);

    // Exit has its plain hint here because there is no list yet; after a check the hint becomes
    // "Exit without saving".
    const std::pair<QToolButton*, const char*> hints[] = {
        {button(*form, "OptiesBtn"), "Options"},
        {button(*form, "DelAfbrBtn"), "Delete item"},
        {button(*form, "NextItem"), "Skip item"},
        {button(*form, "PrevItem"), "Back"},
        {button(*form, "AfbrSpeed"), "Load file to check"},
        {button(*form, "EindeSaveBtn"), "Save file"},
        {button(*form, "EindeBtn"), "Exit"},
    };
    for (const auto& [button, hint] : hints)
        EXPECT_EQ(button->toolTip(), hint);
}

// A submenu is checked through its menuAction(), which carries the caption shown in the parent
// menu.
TEST_F(Window, OptionsMenuHasEveryEntryWithItsStartState) {
    startWith(true, false);
    struct Entry {
        QAction* action;
        const char* caption;
        bool checkable, checked;
    } entries[] = {
        {action(*form, "IDActief"), "Check &active document", false, false},
        {action(*form, "Idboek"), "Check &book", false, false},
        {action(*form, "MNRestore"), "&Restore discarded list", false, false},
        {menu(*form, "Include1")->menuAction(), "&Include", false, false},
        {action(*form, "mettabel"), "&Tables", true, true},
        {action(*form, "metfootnotes"), "&Footnotes", true, true},
        {action(*form, "plussoft"), "&Discretionary hyphens", true, false},
        {action(*form, "pagenumbers"), "&Page numbers (in files only)", true, false},
        {menu(*form, "Display1")->menuAction(), "&Display", false, false},
        {action(*form, "HintBtn"), "&Hints off", false, false},
        {action(*form, "Keepontop1"), "&Keep on top", true, true},
        {menu(*form, "Hyphentoken1")->menuAction(), "Display hyphen (&list)", false, false},
        {action(*form, "excla1"), "&Exclamation mark", true, true},
        {action(*form, "Underscore1"), "&Underscore", true, false},
        {action(*form, "ilde1"), "&Tilde", true, false},
        {action(*form, "Hyphen1"), "&Hyphen", true, false},
        {action(*form, "MNOver"), "&About", false, false},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.caption);
        EXPECT_EQ(e.action->text(), e.caption);
        EXPECT_EQ(e.action->isCheckable(), e.checkable);
        EXPECT_EQ(e.action->isChecked(), e.checked);
    }
    // The exclusive group is what unchecks the former hyphen sign when another is chosen.
    EXPECT_TRUE(action(*form, "excla1")->actionGroup() &&
                action(*form, "excla1")->actionGroup()->isExclusive());
    // Counts direct entries, separators included, and none from inside the submenus.
    EXPECT_EQ(menu(*form, "OptiePop")->actions().size(), 12)
        << "2 checks, Restore, N4, Include, Display, Roman numerals, the review's three, N2, About";
    EXPECT_TRUE(form->state().Include.mettabel && form->state().Include.metfootnotes);

    // One trigger flips a checkable entry: page numbers start off and go on, tables start on and
    // go off. The state must follow the check mark.
    action(*form, "pagenumbers")->trigger();
    action(*form, "mettabel")->trigger();
    EXPECT_TRUE(form->state().Include.pagenumbers);
    EXPECT_FALSE(form->state().Include.mettabel);
}

TEST_F(Window, OptionsMenuOffersTheChecksInDesignCanRun) {
    struct Case {
        const char* what;
        bool document, book;
        bool active, bookEntry;
    } cases[] = {
        {"nothing open", false, false, false, false},
        {"one document", true, false, true, false},
        {"document and book", true, true, true, true},
        {"book only", false, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous window must go before startWith replaces the host it points to.
        form.reset();
        startWith(c.document, c.book);
        // Runs what opening the menu runs, without showing it: the entries are set by what the
        // session has open at that moment.
        ASSERT_TRUE(form->OptiePopPopup());
        for (const char* name : {"IDActief", "Idboek"})
            EXPECT_TRUE(action(*form, name)->isVisible()) << name << ": disabled, not gone";
        EXPECT_EQ(action(*form, "IDActief")->isEnabled(), c.active);
        EXPECT_EQ(action(*form, "Idboek")->isEnabled(), c.bookEntry);
        // An entry that can run shows its caption as its tip, as Qt does by default.
        EXPECT_EQ(action(*form, "IDActief")->toolTip(),
                  c.active ? "Check active document" : "No document is open in InDesign");
        EXPECT_EQ(action(*form, "Idboek")->toolTip(), c.bookEntry ? "Check book" : "No book is open in InDesign");
    }
}

// The menu has to open without an error box even though there is no host to ask, and the disabled
// checks explain themselves in their tips.
TEST_F(Window, OptionsMenuOpensWithoutInDesign) {
    start(nullptr);
    button(*form, "OptiesBtn")->click();
    settle();
    QMenu* options = menu(*form, "OptiePop");
    EXPECT_TRUE(options->isVisible());
    // Qt menus do not show the tips of their entries unless this is switched on, and the reason
    // for a disabled check would then stay unseen.
    EXPECT_TRUE(options->toolTipsVisible());
    EXPECT_TRUE(TVraagBoxDlg::testRecords().empty()) << TVraagBoxDlg::lastSummary();
    for (const char* name : {"IDActief", "Idboek"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(action(*form, name)->isVisible());
        EXPECT_FALSE(action(*form, name)->isEnabled());
        EXPECT_EQ(action(*form, name)->toolTip(),
                  "InDesign is not running: no automation server for InDesign.Application.CS5");
    }
    // These need nothing from InDesign and so stay usable.
    for (const char* name : {"mettabel", "HintBtn", "Keepontop1", "MNOver"})
        EXPECT_TRUE(action(*form, name)->isEnabled()) << name;
    // Closes the popup, which would otherwise stay open when the window is destroyed.
    options->hide();
}

TEST_F(Window, BadSessionFileStartsTheWindowAndSaysWhy) {
    const std::string folder = ::testing::TempDir() + "cesurix-ui-session/";
    std::filesystem::create_directories(folder);
    // The binary case splits its literal after \x7f because a hex escape takes as many hex digits
    // as follow, and would swallow the E.
    struct Case {
        const char* what;
        const char* file;
        const char* content; // null: the file is missing
        const char* fault;
    } cases[] = {
        {"missing", "missing.json", nullptr, "cannot read the file"},
        {"broken", "broken.json", "{\"format\": ", "not valid JSON"},
        {"binary", "binary.json", "\x7f" "ELF\x02\x01\x01", "not valid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder + c.file;
        // A file left by an earlier run would make the missing case find something to read.
        std::filesystem::remove(path);
        if (c.content)
            std::ofstream(path, std::ios::binary) << c.content;
        std::string why;
        try {
            StandinHost::load(path);
        } catch (const std::exception& error) {
            why = error.what();
        }
        // If load does not throw, why stays empty, the search finds nothing and the test stops
        // here.
        ASSERT_NE(why.find(c.fault), std::string::npos) << why;
        form.reset();
        start(nullptr);
        // The records pile up over the cases, so each case counts from its own start and expects
        // exactly one more box.
        const size_t before = TVraagBoxDlg::testRecords().size();
        form->reportSessionError(why);
        settle();
        EXPECT_TRUE(form->isVisible());
        ASSERT_EQ(TVraagBoxDlg::testRecords().size(), before + 1);
        const VraagRecord& box = TVraagBoxDlg::testRecords().back();
        EXPECT_EQ(box.kind, VraagKind::Error);
        EXPECT_EQ(box.lines,
                  (std::vector<std::string>{"The InDesign session cannot be loaded; InDesign is not running.", why}));
    }
}

// ham!burger occurs in both stories but makes one row with two locations, hence 3 words and 4
// hyphenations. Rows show the break as the chosen sign, while the edit field shows a hyphen.
TEST_F(Window, CheckFromTheMenuFillsTheList) {
    startWith(true, false);
    action(*form, "IDActief")->trigger();
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(row(0), "ham!burger 1:1;  2:1");
    EXPECT_EQ(row(2), "zeb!ra 1:3");
    EXPECT_EQ(form->statusText(), "3 words in list; 4 hyphenations");
    EXPECT_EQ(Edit(*form)->text(), "ham-burger");
    EXPECT_EQ(VS(*form)->currentIndex().row(), 0);
    // The first word is current, so there is no way back yet; everything else is available.
    EXPECT_EQ(buttons(), (Buttons{true, true, true, false, true, true, true}));
    // The marks of a running check must be gone again: the busy flag, the timer and the progress
    // bar.
    EXPECT_FALSE(form->state().ScanBusy);
    EXPECT_FALSE(control<QTimer>(*form, "Timer")->isActive());
    EXPECT_EQ(button(*form, "EindeBtn")->toolTip(), "Exit without saving");
    EXPECT_FALSE(control<QProgressBar>(*form, "ProgressBar")->isVisible());
}

TEST_F(Window, FeedbackAfterChecksLoadsAndSaves) {
    startWith(true, false);
    EXPECT_FALSE(form->windowIcon().isNull());
    EXPECT_EQ(Edit(*form)->placeholderText(), "Current word");
    EXPECT_EQ(VS(*form)->placeholderText(), "Choose a check from the options menu, or drop files here");

    action(*form, "IDActief")->trigger();
    EXPECT_EQ(form->windowTitle(), "alpha.indd[*] \u2013 Cesurix") << "names the checked document";
    EXPECT_FALSE(control<QLabel>(*form, "timel")->text().isEmpty()) << "the running time stays after the check";
    // Becoming active again must not wipe the result of the check from the status line.
    form->FormActivate();
    EXPECT_EQ(form->statusText(), "3 words in list; 4 hyphenations") << "kept when the window is active again";

    // Makes a change first, so that the save has a mark to clear.
    button(*form, "DelAfbrBtn")->click();
    EXPECT_TRUE(form->isWindowModified());
    const std::string folder = ::testing::TempDir() + "cesurix-ui-feedback/";
    std::filesystem::create_directories(folder);
    form->state().DefaultFolder = folder;
    button(*form, "EindeSaveBtn")->click();
    EXPECT_EQ(form->statusText().toStdString(), "Saved in " + folder);
    EXPECT_FALSE(form->isWindowModified());

    // A loaded list names its file.
    OpenDialog::TestScope dialogs{[&](const OpenDialogRecord&) { return OpenDialogAnswer{{folder + "hyphens.txt"}}; }};
    // Loads the hyphens.txt that the save above wrote. Deleting ham!burger removed two of the four
    // places, which leaves 2 words and 2 hyphenations.
    button(*form, "AfbrSpeed")->click();
    form->FormActivate();
    EXPECT_EQ(form->windowTitle(), "hyphens.txt[*] \u2013 Cesurix");
    EXPECT_EQ(form->statusText(), "2 words in list; 2 hyphenations");
}

// Buttons, keys, mouse and typing all move the same current row, and the edit field and the
// buttons must follow whichever was used.
TEST_F(Window, WalkingDeletingAndUndoThroughTheControls) {
    startWith(true, false);
    action(*form, "IDActief")->trigger();
    button(*form, "NextItem")->click();
    button(*form, "NextItem")->click();
    EXPECT_EQ(Edit(*form)->text(), "zeb-ra");
    // On the last of three rows there is no next word, but there is a previous one.
    EXPECT_EQ(buttons(), (Buttons{true, true, false, true, true, true, true}));
    button(*form, "PrevItem")->click();
    EXPECT_EQ(Edit(*form)->text(), "kaas-schaaf");

    // Keyboard: the view's own navigation, then the edit field follows on key release.
    VS(*form)->setFocus();
    QTest::keyClick(VS(*form), Qt::Key_Up);
    EXPECT_EQ(Edit(*form)->text(), "ham-burger");
    QTest::keyClick(VS(*form), Qt::Key_End);
    EXPECT_EQ(Edit(*form)->text(), "zeb-ra");

    // A click on a row makes it current.
    const QRect second = VS(*form)->visualRect(VS(*form)->model()->index(1, 0));
    // visualRect is in viewport coordinates, so the click goes to the viewport and not to the view
    // itself.
    QTest::mouseClick(VS(*form)->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(Edit(*form)->text(), "kaas-schaaf");
    // Typing searches the rows; the edit field and the buttons follow at once.
    QTest::keyClicks(VS(*form), "ze");
    EXPECT_EQ(VS(*form)->currentIndex().row(), 2);
    EXPECT_EQ(Edit(*form)->text(), "zeb-ra");
    EXPECT_FALSE(button(*form, "NextItem")->isEnabled()) << "on the last word";

    // Deletes from the end upwards: zeb!ra, then kaas!schaaf, then ham!burger.
    button(*form, "DelAfbrBtn")->click();
    EXPECT_EQ(form->statusText(), "2 words in list");
    EXPECT_EQ(Edit(*form)->text(), "kaas-schaaf") << "the new last word is current";
    button(*form, "DelAfbrBtn")->click();
    button(*form, "DelAfbrBtn")->click();
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(form->statusText(), "List is empty");
    // With the list empty no word replaces the last one deleted, so its text stays in the field.
    EXPECT_EQ(Edit(*form)->text(), "ham-burger");
    EXPECT_EQ(buttons(), (Buttons{true, false, false, false, true, false, true}));

    // Undo takes the latest deletion first, so ham!burger returns before kaas!schaaf and zeb!ra.
    action(*form, "MNUndelete")->trigger();
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(row(0), "ham!burger 1:1;  2:1") << "back with its locations";
    EXPECT_EQ(form->statusText(), "1 words in lijst");
    action(*form, "MNUndelete")->trigger();
    action(*form, "MNUndelete")->trigger();
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(row(2), "zeb!ra 1:3");
    EXPECT_EQ(VS(*form)->currentIndex().row(), 2) << "appended at the end, current";
    EXPECT_EQ(Edit(*form)->text(), "zeb-ra");
}

// Deletes one word more than the history holds. Of 26 deletions 25 are remembered, so the last
// Ctrl+Z finds nothing and w!aa stays lost.
TEST_F(Window, RemoveAndUndoKeysWorkWhileTheListHasTheFocus) {
    startWith(true, false);
    fillWords(26);
    form->activateWindow();
    VS(*form)->setFocus();
    // Shortcuts need an active window, and activation is asynchronous on most platforms.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    for (int i = 0; i < 26; ++i)
        QTest::keyClick(VS(*form), Qt::Key_Delete);
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(form->state().DeletedWords.size(), 25u);
    for (int i = 0; i < 26; ++i)
        QTest::keyClick(VS(*form), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(rows(), 25);
    EXPECT_EQ(row(0), "w!ab") << "the first removed word is gone";
    EXPECT_EQ(row(24), "w!az");
}

// Covers the keys of the list first and those of the whole window after that. The order matters
// near the end: Ctrl+S saves the changed list before Ctrl+Q closes the window.
TEST_F(Window, StandardKeysReachTheCommands) {
    startWith(true, false);
    action(*form, "IDActief")->trigger();
    form->activateWindow();
    VS(*form)->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

    // Remove, undo, and redo of the undo.
    QTest::keyClick(VS(*form), Qt::Key_Delete);
    ASSERT_EQ(rows(), 2);
    QTest::keyClick(VS(*form), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(rows(), 3);
    // Redo is offered only after an undo; the popup handler has to run before the entry's
    // visibility says so.
    form->afbrpopPopup();
    EXPECT_TRUE(action(*form, "MNRedelete")->isVisible());
    QTest::keyClick(VS(*form), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(rows(), 2);
    EXPECT_EQ(row(0), "kaas!schaaf 1:2") << "the word Undo brought back is gone again";
    EXPECT_EQ(form->state().DeletedWords.size(), 1u) << "and can be brought back once more";
    // The redo before this used up the one undone word, so this key must leave the rows alone.
    QTest::keyClick(VS(*form), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(rows(), 2) << "nothing left to redo";
    form->afbrpopPopup();
    EXPECT_FALSE(action(*form, "MNRedelete")->isVisible());

    // Window-wide keys.
    OpenDialog::TestScope dialogs{[](const OpenDialogRecord&) { return OpenDialogAnswer{}; }};
    // A button's key presses it as a click would, after the press has shown.
    auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(form.get(), key, modifiers);
        // Qt's animated press sends the click about 100 ms after it begins. Checking sooner would
        // look before the command has run.
        QTest::qWait(250);
    };
    press(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(OpenDialog::testRecords().size(), 1u) << "Ctrl+O opens the file dialog";
    QTest::keyClick(form.get(), Qt::Key_F1);
    ASSERT_FALSE(TVraagBoxDlg::testRecords().empty());
    EXPECT_EQ(TVraagBoxDlg::testRecords().back().lines.front(), "Cesurix") << "F1 shows About";
    const std::string folder = ::testing::TempDir() + "cesurix-ui-keys/";
    std::filesystem::create_directories(folder);
    // A file from an earlier run would let the check below pass without a save.
    std::filesystem::remove(folder + "hyphens.txt");
    form->state().DefaultFolder = folder;
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(std::filesystem::exists(folder + "hyphens.txt")) << "Ctrl+S saves";
    press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(form->isVisible()) << "Ctrl+Q exits";
    // Closing only hid the window and did not destroy it, so it can be shown again to try the
    // other key.
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_F4, Qt::AltModifier);
    EXPECT_FALSE(form->isVisible()) << "so does Alt+F4";
}

// Collects the letter after each ampersand and checks that removing duplicates loses none, apart
// from the one known pair in the options menu.
TEST_F(Window, EveryMenuEntryHasItsOwnAccessKey) {
    startWith(true, true);
    for (const char* name : {"OptiePop", "Include1", "Display1", "Hyphentoken1", "afbrpop"}) {
        SCOPED_TRACE(name);
        QStringList keys;
        int entries = 0;
        for (QAction* entry : menu(*form, name)->actions()) {
            // A separator has no caption and so no access key; it must not count as an entry
            // either.
            if (entry->isSeparator())
                continue;
            ++entries;
            const QString caption = entry->text();
            const qsizetype at = caption.indexOf(u'&');
            ASSERT_GE(at, 0) << caption.toStdString();
            // Access keys ignore case, so "&Hints" and "&hyphen" would clash.
            keys << caption.mid(at + 1, 1).toLower();
        }
        keys.removeDuplicates();
        // "Check &active document" and "&About" share their key as they always have.
        const int shared = std::string(name) == "OptiePop" ? 1 : 0;
        EXPECT_EQ(keys.size() + shared, entries) << keys.join(' ').toStdString();
    }
}

// The sign is a matter of display: the row changes to an underscore while the stored word keeps
// its exclamation mark and the edit field its hyphen.
TEST_F(Window, DisplayHyphenChangesRowsNotTheEditField) {
    startWith(true, false);
    action(*form, "IDActief")->trigger();
    action(*form, "Underscore1")->trigger();
    EXPECT_EQ(row(0), "ham_burger 1:1;  2:1");
    EXPECT_EQ(Edit(*form)->text(), "ham-burger");
    EXPECT_TRUE(action(*form, "Underscore1")->isChecked());
    EXPECT_FALSE(action(*form, "excla1")->isChecked());
    button(*form, "NextItem")->click();
    EXPECT_EQ(Edit(*form)->text(), "kaas-schaaf");
    EXPECT_EQ(form->state().WordList.word(0), u"ham!burger");

    action(*form, "pagenumbers")->trigger();
    EXPECT_EQ(row(2), "zeb_ra :-1") << "no page pass ran: empty page, line -1";
}

TEST_F(Window, ListPopupShowsOnlyWhatCanBeDone) {
    startWith(true, false);
    struct Case {
        const char* what;
        int words;
        bool history;
        bool remove, undo;
    } cases[] = {
        {"empty, no history", 0, false, false, false},
        {"empty, history", 0, true, false, true},
        {"words, no history", 2, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One window serves all the cases, so what the previous one left behind is cleared first.
        form->state().WordList.clear();
        form->state().DeletedWords.clear();
        // One entry is enough to make undo available, and its occurrences may be null.
        if (c.history)
            form->state().DeletedWords.push_back({u"weg!gegooid", nullptr});
        // Called for 0 words too, since it also refreshes the view after the clearing above.
        fillWords(c.words);
        form->afbrpopPopup();
        EXPECT_EQ(action(*form, "Delete1")->isVisible(), c.remove);
        EXPECT_EQ(action(*form, "MNUndelete")->isVisible(), c.undo);
    }
    // The last case left MNUndelete hidden. Opening and closing the menu must show both entries
    // again, because Qt ignores the shortcut of an invisible action.
    menu(*form, "afbrpop")->popup(QPoint(10, 10));
    menu(*form, "afbrpop")->hide();
    EXPECT_TRUE(action(*form, "Delete1")->isVisible() && action(*form, "MNUndelete")->isVisible())
        << "shown again, so their shortcuts keep working";
    EXPECT_EQ(action(*form, "Delete1")->shortcut(), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(action(*form, "MNUndelete")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
}

TEST_F(Window, HintsOffSwallowsToolTipsForTheWholeProgram) {
    startWith(true, false);
    // Records the tool tip events that reach the button past the application's filters.
    struct Recorder final : QObject {
        int toolTips = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            toolTips += event->type() == QEvent::ToolTip;
            // Lets the event go on to the button, which then shows its tip.
            return false;
        }
    } recorder;
    button(*form, "OptiesBtn")->installEventFilter(&recorder);
    // Returns the tip's text only if the event got through to the button. A swallowed event gives
    // an empty string, so the text of an earlier tip cannot be mistaken for a new one.
    auto askForToolTip = [&] {
        const int before = recorder.toolTips;
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), button(*form, "OptiesBtn")->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(button(*form, "OptiesBtn"), &help);
        return recorder.toolTips > before ? QToolTip::text() : QString();
    };
    EXPECT_EQ(askForToolTip(), "Options");

    action(*form, "HintBtn")->trigger();
    // The caption names what the next trigger will do, so it reads "on" while hints are off.
    EXPECT_EQ(action(*form, "HintBtn")->text(), "&Hints on");
    EXPECT_FALSE(form->hintsOn());
    EXPECT_EQ(askForToolTip(), "");

    action(*form, "HintBtn")->trigger();
    EXPECT_EQ(action(*form, "HintBtn")->text(), "&Hints off");
    EXPECT_EQ(askForToolTip(), "Options");
    // Keeps the tip from staying on screen into the next test.
    QToolTip::hideText();
}

// Qt hides a window when its flags change, so the window must be shown again after each switch;
// the visibility checks guard that.
TEST_F(Window, KeepOnTopSwitches) {
    startWith(true, false);
    action(*form, "Keepontop1")->trigger();
    EXPECT_FALSE(action(*form, "Keepontop1")->isChecked());
    EXPECT_FALSE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form->isVisible());
    action(*form, "Keepontop1")->trigger();
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(Window, AboutBoxShowsNameVersionCopyrightAndLibraries) {
    startWith(true, false);
    action(*form, "MNOver")->trigger();
    ASSERT_EQ(TVraagBoxDlg::testRecords().size(), 1u);
    const VraagRecord& box = TVraagBoxDlg::testRecords().back();
    const std::string version = ExeFileVersion();
    EXPECT_EQ(box.kind, VraagKind::Info);
    // The lines are indexed below, so a wrong count has to stop the test here.
    ASSERT_EQ(box.lines.size(), 7u) << box.text();
    EXPECT_EQ(std::vector<std::string>(box.lines.begin(), box.lines.begin() + 3),
              (std::vector<std::string>{"Cesurix", "", "Versie: " + version.substr(0, 3) + " (Build " + version + ")"}));
    EXPECT_EQ(box.lines[3].rfind("Copyright © ", 0), 0u) << box.lines[3];
    EXPECT_EQ(box.lines[4], "All rights reserved.");
    const std::string libraries = box.lines[5];
    // Only the beginning is compared with the Qt version in use at run time; what follows differs
    // between installations.
    EXPECT_EQ(libraries.rfind("Uses Qt " + std::string(qVersion()) + ", ICU ", 0), 0u) << libraries;
    EXPECT_NE(libraries.find(", Duktape 2."), std::string::npos) << libraries;
    EXPECT_EQ(box.lines[6], " ");
    EXPECT_EQ(box.captions, std::vector<std::string>{"&OK"});
    EXPECT_EQ(form->VersionText, version);
}

// Ctrl turns a number into a Roman numeral, Shift does the reverse, and both together or the menu
// entry go by what the field holds. A plain click changes nothing and raises no box. 949 is 900 +
// 40 + 9, so cm, xl and ix.
TEST_F(Window, RomanConverterBySquareOrMenuRefusesWhatItCannotConvert) {
    startWith(true, false);
    const auto menuEntry = Qt::KeyboardModifiers(Qt::MetaModifier); // stands for the menu entry
    struct Case {
        Qt::KeyboardModifiers modifiers;
        const char* before;
        const char* after;
        bool refused;
    } cases[] = {
        {Qt::ControlModifier, "949", "cmxlix", false},
        {Qt::ShiftModifier, "cmxlix", "949", false},
        {Qt::ShiftModifier | Qt::ControlModifier, "XIV", "14", false},
        {Qt::NoModifier, "949", "949", false},
        {menuEntry, "949", "cmxlix", false},
        {menuEntry, "mwcmxcix", "9999", false},
        {Qt::ControlModifier, "12abc", "12abc", true},
        {Qt::ShiftModifier, "abc", "abc", true},
        {Qt::ControlModifier, "-5", "-5", true},
        {Qt::ControlModifier, "10000", "10000", true},
        {menuEntry, "iiii", "iiii", true},
        {menuEntry, "", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        // Counted per case, since the boxes of earlier refusals stay in the records.
        const size_t boxes = TVraagBoxDlg::testRecords().size();
        Edit(*form)->setText(c.before);
        if (c.modifiers == menuEntry)
            action(*form, "MNConvert")->trigger();
        else
            QTest::mouseClick(control<Square>(*form, "Panel2"), Qt::LeftButton, c.modifiers, QPoint(3, 3));
        // A refused text must be left as typed, so that the user can correct it.
        EXPECT_EQ(Edit(*form)->text(), c.after);
        // One box for a refusal and none otherwise, which also catches a conversion that succeeds
        // but still complains.
        ASSERT_EQ(TVraagBoxDlg::testRecords().size(), boxes + (c.refused ? 1 : 0));
        if (c.refused) {
            // The summary joins the kind of box and its lines, with a bar between the lines; the
            // message quotes the text that was refused.
            EXPECT_EQ(TVraagBoxDlg::lastSummary(),
                      "error: \"" + std::string(c.before) +
                          "\" cannot be converted. | Give a whole number from 1 to 9999, or a Roman numeral "
                          "from i to mwcmxcix.");
        }
    }
    EXPECT_FALSE(control<Square>(*form, "Panel2")->toolTip().isEmpty());
    EXPECT_EQ(action(*form, "MNConvert")->text(), "Roman &numerals");
}

TEST_F(Window, MinimumSizeKeepsEveryToolbarButtonReachable) {
    startWith(true, false);
    // Smaller than the window allows, so Qt holds it at its minimum, the size at which the toolbar
    // is then measured.
    form->resize(150, 100);
    settle();
    EXPECT_GE(form->width(), form->minimumWidth());
    EXPECT_EQ(form->size(), form->minimumSize());
    const QRect window = form->rect();
    const QRect time = control<QLabel>(*form, "timel")->geometry();
    for (const char* name : {"OptiesBtn", "DelAfbrBtn", "NextItem", "PrevItem", "AfbrSpeed", "EindeSaveBtn", "EindeBtn"}) {
        SCOPED_TRACE(name);
        QToolButton* tool = button(*form, name);
        // The position is mapped to the window because a button's own geometry is relative to its
        // parent.
        const QRect place(tool->mapTo(form.get(), QPoint(0, 0)), tool->size());
        EXPECT_TRUE(window.contains(place)) << "inside the window";
        // The 36 pixels leave room for the squares between the time and the first button.
        EXPECT_GE(place.left(), time.right() + 36) << "right of the running time and the squares";
    }
    EXPECT_GT(VS(*form)->height(), 0) << "room for the list";
    EXPECT_GT(Edit(*form)->width(), 0);
}

TEST_F(Window, ToolbarPicturesAreSharpAtEveryScale) {
    startWith(true, false);
    // The pictures are drawn from their SVG at the screen's scale, not blown up from 22 × 18.
    for (const qreal scale : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(scale);
        const QPixmap picture = button(*form, "EindeBtn")->icon().pixmap(QSize(22, 18), scale);
        EXPECT_EQ(picture.devicePixelRatio(), scale);
        // At scale 1.5 this is 33 × 27 device pixels. QIcon does not enlarge a stored bitmap, so a
        // picture kept at 22 × 18 alone would come out too small here.
        EXPECT_EQ(picture.size(), (QSizeF(22, 18) * scale).toSize());
    }
}

TEST_F(Window, EveryControlHasANameForScreenReadersAndATip) {
    startWith(true, false);
    // The progress bar and the status text need a name but are not required to have a tip.
    struct Control {
        const char* name;
        bool tip;
    } controls[] = {
        {"Panel2", true},   {"Edit", true},        {"VS", true},        {"CB", true},
        {"timel", true},    {"ProgressBar", false}, {"StatusText", false}, {"OptiesBtn", true},
        {"DelAfbrBtn", true}, {"NextItem", true},  {"PrevItem", true},  {"AfbrSpeed", true},
        {"EindeSaveBtn", true}, {"EindeBtn", true},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        QWidget* widget = control<QWidget>(*form, c.name);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        // Stops before the name is asked of a widget without an accessible interface.
        ASSERT_NE(accessible, nullptr);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty());
        if (c.tip) {
            EXPECT_FALSE(widget->toolTip().isEmpty());
        }
    }
    // Finds the squares by type at any depth, so one added later is checked without an entry in
    // the table.
    for (Square* square : form->findChildren<Square*>())
        EXPECT_FALSE(square->accessibleName().isEmpty());
    // The button shows a picture and no text, so its spoken name has to say what it does.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(button(*form, "EindeSaveBtn"))->text(QAccessible::Name),
              "Save file");
}

TEST_F(Window, TimerShowsTheRunningTime) {
    startWith(true, false);
    // Sets the start 65 seconds back instead of waiting. The display counts whole seconds, so the
    // moment that passes before the next call does not change 0:01:05.
    form->state().ScanStartTick = TickCount() - 65'000u;
    form->TimerTimer();
    EXPECT_EQ(control<QLabel>(*form, "timel")->text(), "0:01:05");
    form->stopTimer();
    EXPECT_EQ(control<QLabel>(*form, "timel")->text(), "0:01:05") << "the last running time stays";
    // The time goes back to zero at once and not with the first tick, which is a second away.
    form->startTimer(1000);
    EXPECT_EQ(control<QLabel>(*form, "timel")->text(), "0:00:00") << "until the next check starts";
    form->stopTimer();
}

TEST_F(Window, ExitDuringABookCheckStopsItAndKeepsTheWindow) {
    startDemo();
    // An undisturbed run gives the count that the stopped one must stay below.
    form->IdboekClick();
    const int fullCount = rows();
    ASSERT_GT(fullCount, 0);

    // The zero timer fires when the check processes its messages, so the click meets a check in
    // progress.
    QTimer::singleShot(0, button(*form, "EindeBtn"), &QToolButton::click);
    action(*form, "Idboek")->trigger();
    settle();
    EXPECT_TRUE(form->isVisible());
    EXPECT_GT(rows(), 0);
    EXPECT_LT(rows(), fullCount) << "stopped after the first document";
    // The request must be cleared at the end, or the next check would find it still set.
    EXPECT_FALSE(form->state().StopRequested);

    button(*form, "EindeBtn")->click();
    EXPECT_FALSE(form->isVisible()) << "no check runs: Exit closes at once";
}

// A close asked for during a check is put off until the check has ended, because the check is
// still filling the list that closing releases. Exit during a check of files closes the window
// afterwards, whereas Exit during a book check only stops it.
TEST_F(Window, ClosingDuringACheckWaitsForItsEnd) {
    struct Case {
        const char* what;
        std::function<void(TForm1&)> close;
        bool fromFiles;
    } cases[] = {
        {"close box, book check", [](TForm1& f) { f.close(); }, false},
        {"Exit, check of files", [](TForm1& f) { button(f, "EindeBtn")->click(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        form.reset();
        startDemo();
        bool visibleAfterCheck = false;
        int rowsAfterCheck = 0;
        // Queued before the check starts, so it is handled when the check processes its messages.
        QTimer::singleShot(0, form.get(), [&] { c.close(*form); });
        if (c.fromFiles) {
            const std::vector<std::string> files{kDemo + "/brood.indd", kDemo + "/rivers.indd"};
            // Files are checked through runCheck as well, so that closing is held back in the same
            // way as for a book.
            form->runCheck([&](commands::CheckEnvironment& env) {
                commands::ScanDocuments(env, files, false);
                form->ShowWordList();
            });
        } else {
            form->IdboekClick();
        }
        // Read before settle runs: the check has returned, but the deferred close has not been
        // carried out yet.
        visibleAfterCheck = form->isVisible();
        rowsAfterCheck = form->state().WordList.count();
        EXPECT_TRUE(visibleAfterCheck) << "the list was not released under the check";
        EXPECT_GT(rowsAfterCheck, 0);
        settle();
        EXPECT_FALSE(form->isVisible()) << "closed once the check had ended";
        // Closing releases the list, which is why the row count was taken before.
        EXPECT_EQ(form->state().WordList.count(), 0);
    }
}

TEST_F(Window, ASecondCheckDoesNotStartInsideTheFirst) {
    startWith(true, false);
    // Starts as true, so the test fails if the outer check never runs its body.
    bool inner = true;
    form->runCheck([&](commands::CheckEnvironment&) { inner = form->runCheck([](commands::CheckEnvironment&) {}); });
    EXPECT_FALSE(inner);
    // The refused inner call must not leave the window marked as busy once the outer check is
    // done.
    EXPECT_FALSE(form->checkRunning());
}

// Saving into a folder that does not exist fails inside the click handler. An exception must not
// pass through Qt's event handling, so the failure is turned into a posted error box.
TEST_F(Window, ErrorsEscapingAHandlerAreReportedAndTheProgramGoesOn) {
    startWith(true, false);
    action(*form, "IDActief")->trigger();
    form->state().DefaultFolder = "/nonexistent-cesurix-folder/";
    button(*form, "EindeSaveBtn")->click();
    EXPECT_TRUE(TVraagBoxDlg::testRecords().empty()) << "posted, not shown inside the handler";
    settle();
    ASSERT_FALSE(TVraagBoxDlg::testRecords().empty());
    EXPECT_EQ(TVraagBoxDlg::testRecords().back().kind, VraagKind::Error);
    EXPECT_NE(TVraagBoxDlg::lastSummary().find("nonexistent-cesurix-folder"), std::string::npos)
        << TVraagBoxDlg::lastSummary();
    EXPECT_TRUE(form->isVisible());
}

TEST_F(Window, ListModelIsAValidModelThroughEveryChange) {
    startWith(true, false);
    // A message handler is a plain function pointer, so its lambda cannot capture; a static vector
    // is reachable without that. It outlives the test, hence the clearing before use.
    static std::vector<std::string> complaints;
    complaints.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            // The category may be null and is tested before it becomes a string. Messages of other
            // categories are no concern of this test and are dropped.
            if (type != QtDebugMsg && context.category && std::string(context.category) == "qt.modeltest")
                complaints.push_back(text.toStdString());
        });
    // The tester checks the model on each of its signals. In Warning mode it logs what it finds,
    // which lets the handler above collect it.
    QAbstractItemModelTester tester(VS(*form)->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    // Fills, deletes, restores, redraws with another sign, rebuilds, extends and finally empties
    // the list, so that rows are added, removed and changed while the tester listens.
    action(*form, "IDActief")->trigger();
    form->DeleteClick();
    form->MNUndeleteClick();
    form->excla1Click(2);
    action(*form, "IDActief")->trigger();
    fillWords(3);
    form->state().WordList.clear();
    form->ShowWordList();
    // Put back before the expectations, so that later messages go their usual way whatever the
    // outcome.
    qInstallMessageHandler(previous);
    EXPECT_EQ(rows(), 0);
    // The streamed text is evaluated only on failure, so front() is not called on an empty vector.
    EXPECT_TRUE(complaints.empty()) << complaints.front();
}

} // namespace
