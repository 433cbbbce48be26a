/*
 * Drives the main window against a host loaded from JSON text and checks how the review switch and
 * the flagged-only filter change the word list. The ReviewWindow fixture builds the host and
 * clears the remembered choice before each test; start() then opens the form, and the IDActief
 * action fills the list. Tests act through menu actions, buttons and command functions, then read
 * back model rows, edit text, status text and form state. The filter hides rows but leaves the
 * word list whole, so a row number and an entry number can differ, and many checks here depend on
 * that difference.
 */
#include "ui/review_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFont>
#include <QIcon>
#include <QSettings>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>

#include <filesystem>

#include "commands/list_commands.h"
#include "dialogs/vraag_box.h"
#include "host/standin_host.h"
#include "tests/ui/form_controls.h"
#include "ui/main_window.h"
#include "ui/word_list_model.h"

namespace {

// The remembered choice goes to a folder of the test run, never to the user's settings.
QString settingsFolder() {
    // The process id keeps test runs that go on at the same time out of each other's folder.
    // applicationPid is static, so it works before an application object exists.
    return QDir::tempPath() + "/cesurix-ui-settings-" + QString::number(QCoreApplication::applicationPid());
}
// Initialised before main runs, because setPath has no effect on QSettings objects that already
// exist.
const bool kTestSettings = [] {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder());
    return true;
}();

// Story 1: ham!burger ends line 1 and a!bout line 3 (short); story 2: ham!burger again.
const char* const kSession = R"({"format": "cesurix-session/1", "version": "CS4",
    "windowTitles": ["Adobe InDesign CS4"], "documents": [
    {"path": "/tmp/cesurix-ui-review/alpha.indd", "pages": ["1"], "stories": [
        {"lines": ["A ham", "burger stand.", "It was a", "bout time.\r"]},
        {"lines": ["More ham", "burger here.\r"]}]}]})";

// Sorted: a!bout, e!vent, ham!burger, o!ver (twice), pic!ture, won!der. The three short
// words are flagged, the others not.
const char* const kSixWords = R"({"format": "cesurix-session/1", "version": "CS4",
    "windowTitles": ["Adobe InDesign CS4"], "documents": [
    {"path": "/tmp/cesurix-ui-review/beta.indd", "pages": ["1"], "stories": [
        {"lines": ["A ham", "burger stand.", "It was a", "bout time.", "One e", "vent here.", "Once o",
                   "ver there.\r"]},
        {"lines": ["A pic", "ture here.", "A won", "der there.", "Look o", "ver it.\r"]}]}]})";

// Keeps one host for the whole test while the form can be closed and opened again by start(). The
// form gets a raw pointer to the host, so it has to go first; declaring it after the host gives
// that order on destruction too.
class ReviewWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kTestSettings);
        // Without this, a test that left the review on would change the starting state of the
        // next.
        QSettings("Cesurix", "Cesurix").remove("review/on");
        // session() is virtual and is called here rather than in a constructor, so a derived
        // fixture's text is the one loaded.
        host = StandinHost::loadText(session());
    }
    virtual const char* session() const { return kSession; }
    void TearDown() override {
        // The form is closed before its settings folder is removed, so nothing it does on closing
        // can come after the clean-up.
        form.reset();
        QDir(settingsFolder()).removeRecursively();
    }
    void start() {
        form = std::make_unique<TForm1>(host.get());
        form->show();
        form->FormActivate();
    }
    QVariant rowData(int row, int role) const {
        QAbstractItemModel* model = VS(*form)->model();
        return model->data(model->index(row, 0), role);
    }

    // Answers every message box with yes for the life of the fixture, so no test waits for a user.
    TVraagBoxDlg::TestScope boxes{[](const VraagRecord&) { return int(vrYes); }};
    std::unique_ptr<StandinHost> host;
    std::unique_ptr<TForm1> form;
};

TEST_F(ReviewWindow, ReviewBreaksIsOffAtFirstAndRemembered) {
    start();
    QAction* review = action(*form, "ReviewBreaks");
    EXPECT_EQ(review->text(), "Re&view breaks");
    EXPECT_TRUE(review->isCheckable());
    EXPECT_FALSE(review->isChecked());
    EXPECT_FALSE(form->state().Review.on);
    EXPECT_FALSE(action(*form, "ShowAccepted")->isEnabled());

    review->trigger();
    EXPECT_TRUE(form->state().Review.on);
    // Only the form is replaced: SetUp does not run again, so the settings keep what the first
    // form stored.
    form.reset();
    start();
    EXPECT_TRUE(action(*form, "ReviewBreaks")->isChecked());
    EXPECT_TRUE(form->state().Review.on);
}

TEST_F(ReviewWindow, FlaggedWordsAreMarkedWithTheirFlags) {
    start();
    action(*form, "IDActief")->trigger();
    ASSERT_EQ(VS(*form)->model()->rowCount(), 2);
    // Off: rows are text only.
    EXPECT_FALSE(rowData(0, Qt::DecorationRole).isValid());
    // ham!burger breaks twice and a!bout once, which makes 3 hyphenations for 2 words.
    EXPECT_EQ(form->statusText(), "2 words in list; 3 hyphenations");

    action(*form, "ReviewBreaks")->trigger();
    action(*form, "IDActief")->trigger();
    EXPECT_TRUE(form->statusText().startsWith("2 words in list; 3 hyphenations; 1 flagged"))
        << form->statusText().toStdString();
    // Row 0 is a!bout, short; row 1 ham!burger, without flags.
    EXPECT_TRUE(rowData(0, Qt::DecorationRole).value<QIcon>().availableSizes().size() > 0);
    EXPECT_TRUE(rowData(0, Qt::ToolTipRole).toString().startsWith("Flags: "));
    EXPECT_TRUE(rowData(0, Qt::ToolTipRole).toString().contains("short"));
    EXPECT_TRUE(rowData(0, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(rowData(1, Qt::DecorationRole).isValid());
    EXPECT_FALSE(rowData(1, Qt::ToolTipRole).isValid());
}

// Uses six words of which entries 0, 1 and 3 are flagged. With the filter on these are rows 0, 1
// and 2, so o!ver is entry 3 but row 2.
class FlaggedOnly : public ReviewWindow {
protected:
    const char* session() const override { return kSixWords; }

    /// Review on, the list checked and the filter on.
    void startFiltered() {
        // Must be called after SetUp. A failed ASSERT below leaves only this helper, not the test
        // that called it.
        start();
        action(*form, "ReviewBreaks")->trigger();
        action(*form, "IDActief")->trigger();
        ASSERT_EQ(form->state().WordList.count(), 6);
        filter()->trigger();
        ASSERT_TRUE(filter()->isChecked());
    }
    QAction* filter() const { return action(*form, "ShowFlaggedOnly"); }
    /// The word of each row shown.
    QStringList shownWords() const {
        QStringList words;
        for (int row = 0; row < VS(*form)->model()->rowCount(); ++row)
            words << rowData(row, Qt::DisplayRole).toString().section(' ', 0, 0);
        // Row text begins with the word and is cut at the first space. Words keep their "!" here,
        // while current() reads the edit box, which shows "-" instead.
        return words;
    }
    QString current() const { return Edit(*form)->text(); }
    /// Makes the entry the current word, as a click on its row does.
    void select(int entry) {
        // Takes an entry of the whole list, not a row, so it can also pick a word the filter would
        // hide.
        commands::SetCurrentIndex(form->state(), entry);
        form->ShowCurrentWord();
    }
    // Qt ignores click() on a disabled button, so a step that had no effect shows up only in the
    // checks after it.
    void click(const char* name) { button(*form, name)->click(); }
};

TEST_F(FlaggedOnly, ShowsExactlyTheFlaggedWordsWithTheirMarksAndOccurrences) {
    startFiltered();
    EXPECT_EQ(shownWords(), QStringList({"a!bout", "e!vent", "o!ver"}));
    EXPECT_TRUE(form->statusText().startsWith("6 words in list; 7 hyphenations; 3 flagged"))
        << form->statusText().toStdString();
    EXPECT_TRUE(form->statusText().endsWith("; 3 shown")) << form->statusText().toStdString();
    EXPECT_EQ(current(), "a-bout");
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(rowData(row, Qt::ToolTipRole).toString().contains("short")) << row;

    // The pop-up lists the occurrences of the word in the row, not of the entry at its index.
    VS(*form)->setFocus();
    // Row 2 is o!ver, which has two occurrences. Entry 2 would be ham!burger with one, so the
    // count tells the two apart.
    commands::SetCurrentRow(form->state(), 2);
    form->VSDblClick();
    ASSERT_EQ(CB(*form)->count(), 2);
    for (const hyphenrec& rec : CB(*form)->occurrences())
        EXPECT_EQ(rec.line, rec.story == 1 ? 7 : 5);

    // Typing finds among the rows shown.
    commands::SetCurrentRow(form->state(), 0);
    // From row 0 the search has to land on row 2, the only shown word starting with "o".
    VS(*form)->keyboardSearch("o");
    EXPECT_EQ(current(), "o-ver");
}

TEST_F(FlaggedOnly, TurnedOnFromAHiddenWordTheNextShownOneIsCurrent) {
    start();
    action(*form, "ReviewBreaks")->trigger();
    action(*form, "IDActief")->trigger();
    // Entry 2 is hidden and the next flagged entry is 3. Entry 5 has no flagged word after it, so
    // the last shown one is taken. Entry 1 is flagged itself and stays current.
    struct Case {
        int from;
        const char* current;
    } cases[] = {{2, "o-ver"}, {5, "o-ver"}, {1, "e-vent"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        select(c.from);
        // setChecked emits toggled but not triggered, so this also shows that the filter follows
        // the checked state.
        filter()->setChecked(true);
        EXPECT_EQ(current(), c.current);
        // Entry 1 is at row 1; the other result, entry 3, is at row 2.
        EXPECT_EQ(commands::CurrentRow(form->state()), commands::CurrentIndex(form->state()) == 1 ? 1 : 2);
        filter()->setChecked(false);
    }
}

TEST_F(FlaggedOnly, StepRemoveUndoAndRedoGoByTheRowsShown) {
    startFiltered();
    click("NextItem");
    EXPECT_EQ(current(), "e-vent");
    // Steps from entry 1 to entry 3, over the hidden ham!burger.
    click("NextItem");
    EXPECT_EQ(current(), "o-ver");
    EXPECT_FALSE(button(*form, "NextItem")->isEnabled()) << "the last row shown";
    click("PrevItem");
    EXPECT_EQ(current(), "e-vent");

    click("DelAfbrBtn");
    EXPECT_EQ(shownWords(), QStringList({"a!bout", "o!ver"}));
    // After the removal ham!burger moves up to entry 1, but it is hidden, so the next shown word
    // becomes current.
    EXPECT_EQ(current(), "o-ver");
    EXPECT_EQ(form->state().WordList.count(), 5);
    // The whole text is compared: after a removal the hyphenation and flagged counts are gone from
    // it.
    EXPECT_EQ(form->statusText(), "5 words in list; 2 shown");

    action(*form, "MNUndelete")->trigger();
    EXPECT_EQ(shownWords(), QStringList({"a!bout", "e!vent", "o!ver"}));
    EXPECT_EQ(current(), "e-vent");
    EXPECT_EQ(form->state().WordList.count(), 6);
    action(*form, "MNRedelete")->trigger();
    EXPECT_EQ(shownWords(), QStringList({"a!bout", "o!ver"}));
    EXPECT_EQ(form->state().WordList.count(), 5);

    // A hidden word removed before the filter came on comes back hidden, and goes again.
    filter()->setChecked(false);
    select(1); // ham!burger
    ASSERT_EQ(current(), "ham-burger");
    click("DelAfbrBtn");
    filter()->setChecked(true);
    ASSERT_EQ(current(), "o-ver");
    action(*form, "MNUndelete")->trigger();
    EXPECT_EQ(form->state().WordList.count(), 5);
    EXPECT_EQ(form->state().WordList.word(1), u"ham!burger");
    EXPECT_EQ(shownWords(), QStringList({"a!bout", "o!ver"}));
    // The restored word takes entry 1 and pushes o!ver to entry 2, yet the current word must not
    // change.
    EXPECT_EQ(current(), "o-ver");
    action(*form, "MNRedelete")->trigger();
    EXPECT_EQ(form->state().WordList.count(), 4);
    EXPECT_EQ(shownWords(), QStringList({"a!bout", "o!ver"}));
    EXPECT_EQ(current(), "o-ver");

    // The first click removes o!ver, the last row, so a!bout has to become current for the second.
    // Two hidden words, pic!ture and won!der, remain.
    click("DelAfbrBtn");
    click("DelAfbrBtn");
    EXPECT_EQ(shownWords(), QStringList());
    EXPECT_EQ(current(), "");
    EXPECT_FALSE(button(*form, "DelAfbrBtn")->isEnabled());
    EXPECT_TRUE(button(*form, "EindeSaveBtn")->isEnabled()) << "the hidden words are still there to save";
}

TEST_F(FlaggedOnly, TurnedOffShowsEveryWordAndKeepsTheCurrentOne) {
    startFiltered();
    click("NextItem");
    click("NextItem");
    ASSERT_EQ(current(), "o-ver");
    filter()->trigger();
    EXPECT_EQ(shownWords().size(), 6);
    EXPECT_EQ(current(), "o-ver");
    // The same word moves from row 2 to row 3 once ham!burger is shown again.
    EXPECT_EQ(VS(*form)->focusedRow(), 3);
    EXPECT_FALSE(form->statusText().contains("shown")) << form->statusText().toStdString();
}

TEST_F(FlaggedOnly, ASaveWritesTheWholeListAndKeepsTheFilter) {
    startFiltered();
    click("NextItem");
    const std::string folder = ::testing::TempDir() + "cesurix-ui-flagged/";
    // Clears what an earlier run left, so that an old file cannot satisfy the checks.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    form->state().DefaultFolder = folder;
    click("EindeSaveBtn");

    QFile file(QString::fromStdString(folder + "hyphens.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file is read as UTF-16, two bytes to a unit, hence the halved size.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    for (const char* word : {"a!bout", "e!vent", "ham!burger", "o!ver", "pic!ture", "won!der"})
        EXPECT_TRUE(text.contains(QLatin1String(word))) << word;
    EXPECT_EQ(form->state().WordList.count(), 6);
    EXPECT_EQ(shownWords(), QStringList({"a!bout", "e!vent", "o!ver"}));
    EXPECT_EQ(current(), "e-vent");
    std::filesystem::remove_all(folder);
}

TEST_F(FlaggedOnly, OnlyWithTheReview) {
    start();
    action(*form, "IDActief")->trigger();
    // Emits the signal by hand, so whatever is connected to it runs without the menu being opened.
    menu(*form, "OptiePop")->aboutToShow();
    EXPECT_FALSE(filter()->isEnabled());
    EXPECT_FALSE(filter()->isChecked());

    action(*form, "ReviewBreaks")->trigger();
    action(*form, "IDActief")->trigger();
    EXPECT_TRUE(filter()->isEnabled());
    filter()->trigger();
    ASSERT_EQ(shownWords().size(), 3);
    // Moves off the first word, so the later check shows that the current word is kept and not
    // reset to a!bout.
    click("NextItem");

    // The review off takes the filter with it.
    action(*form, "ReviewBreaks")->trigger();
    EXPECT_FALSE(filter()->isEnabled());
    EXPECT_FALSE(filter()->isChecked());
    EXPECT_FALSE(form->state().Shown.on());
    EXPECT_EQ(shownWords().size(), 6);
    EXPECT_EQ(current(), "e-vent");
    // Filling the list again must not bring the filter back, and the status text has neither a
    // flagged nor a shown count.
    action(*form, "IDActief")->trigger();
    EXPECT_EQ(shownWords().size(), 6);
    EXPECT_EQ(form->statusText(), "6 words in list; 7 hyphenations");
}

} // namespace
