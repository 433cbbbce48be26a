#include "ui/recovery_file.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include "core/list_files.h"
#include "commands/check_commands.h"
#include "commands/list_commands.h"
#include "commands/program_state.h"
#include "dialogs/vraag_box.h"
#include "host/standin_host.h"
#include "tests/host/temp_folder.h"
#include "tests/ui/form_controls.h"
#include "ui/main_window_files.h"
#include "ui/main_window.h"
#include "ui/word_list_model.h"
#include "util/utf.h"

namespace {

const std::string kDemo = CESURIX_SOURCE_DIR "/samples/demo";

// One open document: "ham!burger" in stories 1 and 2, "kaas!schaaf" and "zeb!ra" in story 1.
constexpr const char* kSession = R"({"format": "cesurix-session/1", "version": "CS4",
    "windowTitles": ["Adobe InDesign CS4"], "documents": [
    {"path": "/tmp/cesurix-ui/alpha.indd", "pages": ["1"], "stories": [
        {"lines": ["A ham", "burger and a kaas", "schaaf with a zeb", "ra at the end.\r"]},
        {"lines": ["More ham", "burger here.\r"]}]}]})";

/// Each occurrence of a list as its word and record, in list order.
using Occurrences = std::vector<std::pair<std::u16string, hyphenrec>>;
// Copies the records, so the result can still be compared after the list has been cleared or
// refilled. A word whose occurrences are null adds no entry and so goes unnoticed in a comparison.
Occurrences occurrencesOf(const TMyStringList& list) {
    Occurrences out;
    for (int i = 0; i < list.count(); ++i)
        if (const Treclist* recs = list.occurrences(i))
            for (int r = 0; r < recs->count(); ++r)
                out.emplace_back(list.word(i), *recs->record(r));
    return out;
}

// The window with the user's data folder and the list's folder in temporary folders.
class ListKeeping : public ::testing::Test {
protected:
    void SetUp() override {
        previousDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.path()));
    }
    // The window holds a raw pointer to the host, so it goes first. The environment is put back
    // last, so that whatever the window does on its way out still sees the temporary folder.
    void TearDown() override {
        form.reset();
        host.reset();
        qputenv("XDG_DATA_HOME", previousDataHome);
    }

    // Destroys the old window before its host is replaced, which lets a test call this again for a
    // second session. FormActivate is called by hand so that the start does not depend on an
    // activation event from the platform.
    void start(std::unique_ptr<StandinHost> standin) {
        form.reset();
        host = std::move(standin);
        form = std::make_unique<TForm1>(host.get());
        form->show();
        form->FormActivate();
    }
    void startDocument() { start(StandinHost::loadText(kSession)); }
    void startDemo() { start(StandinHost::load(kDemo + "/session.json")); }
    // Several rounds, because work run in one round may post more for the next.
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    std::string row(int r) const {
        return VS(*form)->model()->data(VS(*form)->model()->index(r, 0)).toString().toStdString();
    }
    std::vector<std::string> allRows() const {
        std::vector<std::string> out;
        for (int r = 0; r < VS(*form)->model()->rowCount(); ++r)
            out.push_back(row(r));
        return out;
    }
    std::string listFolder() const { return work.path() + "/"; }

    // Declared before the window and so destroyed after it: a question asked while the window goes
    // away still gets its answer.
    TVraagBoxDlg::TestScope boxes{[](const VraagRecord&) { return int(vrYes); }};
    TempFolder data;
    TempFolder work;
    QByteArray previousDataHome;
    std::unique_ptr<StandinHost> host;
    std::unique_ptr<TForm1> form;
};

// Undo has to bring back the occurrence records and not just the word. The row shows both places,
// the double click lists them for a jump, and the saved file proves that they reach the disk.
TEST_F(ListKeeping, UndoBringsTheOccurrencesBackToTheJumpAndTheSave) {
    startDocument();
    action(*form, "IDActief")->trigger();
    ASSERT_EQ(row(0), "ham!burger 1:1;  2:1");
    button(*form, "DelAfbrBtn")->click();
    action(*form, "MNUndelete")->trigger();
    EXPECT_EQ(row(0), "ham!burger 1:1;  2:1");

    form->VSDblClick();
    ASSERT_EQ(CB(*form)->count(), 2) << "the occurrence list shows them again";
    EXPECT_TRUE(CB(*form)->isVisible());
    EXPECT_EQ(CB(*form)->occurrences()[1].story, 2);

    form->state().DefaultFolder = listFolder();
    button(*form, "EindeSaveBtn")->click();
    TMyStringList saved;
    ASSERT_TRUE(core::LoadWorkFile(saved, work.file(kWorkFileName)));
    // The loaded work file has one entry per occurrence, so ham!burger in stories 1 and 2 is
    // counted twice.
    int hamburgers = 0;
    for (int i = 0; i < saved.count(); ++i)
        hamburgers += saved.word(i) == u"ham!burger";
    EXPECT_EQ(hamburgers, 2) << "the work file keeps both occurrences";
}

// A zero timer fires when the running check processes its messages. From inside it the test tries
// the commands by button, key, action and direct handler call, then compares the list with that of
// an undisturbed run.
TEST_F(ListKeeping, ListCommandsDoNothingWhileACheckRuns) {
    startDemo();
    form->IdboekClick();
    const std::vector<std::string> full = allRows();
    const std::string fullStatus = form->statusText().toStdString();
    ASSERT_GT(full.size(), 1);
    button(*form, "DelAfbrBtn")->click(); // one word in the history, for the Undo below
    form->IdboekClick();
    ASSERT_EQ(allRows(), full);
    // The occurrences of a word with several, shown for a jump.
    TMyStringList& list = form->state().WordList;
    // The null test comes first, so words without occurrences are skipped and not dereferenced. If
    // no word has two, the index ends at count() and the assertion below stops the test before it
    // is used.
    int several = 0;
    while (several < list.count() && (!list.occurrences(several) || list.occurrences(several)->count() < 2))
        ++several;
    ASSERT_LT(several, list.count());
    // VSDblClick takes no row, so the word has to be made current beforehand.
    commands::SetCurrentIndex(form->state(), several);
    form->VSDblClick();
    ASSERT_TRUE(CB(*form)->isVisible());
    // Qt delivers shortcuts to the active window. Without this wait the Delete and Ctrl+Z keys
    // below could do nothing for the wrong reason.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    VS(*form)->setFocus();
    // Entries left by the preparation must not be taken for jumps made during the check.
    host->journal().clear();

    const std::string listFile = work.write("list.txt", "ham-burger\r\nkaas-schaaf\r\n");
    // The dialog would answer with a real file of two words, so a load that slipped through would
    // show in the rows as well as in the dialog records.
    OpenDialog::TestScope dialog([&](const OpenDialogRecord&) { return OpenDialogAnswer{{listFile}, -1}; });
    struct Enabled {
        bool options, del, next, prev, load, save, exit, remove, undo, check, book;
        bool operator==(const Enabled&) const = default;
    } during{};
    QString exitHint;
    bool ran = false;
    // Starts as true, the failing value, so the expectation cannot pass unless the timer code has
    // set it.
    bool shownMidCheck = true;
    QTimer::singleShot(0, form.get(), [&] {
        ran = true;
        during = {button(*form, "OptiesBtn")->isEnabled(),  button(*form, "DelAfbrBtn")->isEnabled(),
                  button(*form, "NextItem")->isEnabled(),   button(*form, "PrevItem")->isEnabled(),
                  button(*form, "AfbrSpeed")->isEnabled(),  button(*form, "EindeSaveBtn")->isEnabled(),
                  button(*form, "EindeBtn")->isEnabled(),   action(*form, "Delete1")->isEnabled(),
                  action(*form, "MNUndelete")->isEnabled(), action(*form, "IDActief")->isEnabled(),
                  action(*form, "Idboek")->isEnabled()};
        exitHint = button(*form, "EindeBtn")->toolTip();
        // Points a save that slipped through at the folder searched for the work file below.
        form->state().DefaultFolder = listFolder();
        for (QToolButton* button : {button(*form, "EindeSaveBtn"), button(*form, "AfbrSpeed"),
                                    button(*form, "DelAfbrBtn"), button(*form, "NextItem")})
            button->click();
        QTest::keyClick(VS(*form), Qt::Key_Delete);
        QTest::keyClick(VS(*form), Qt::Key_Z, Qt::ControlModifier);
        for (QAction* entry : {action(*form, "Delete1"), action(*form, "MNUndelete"),
                               action(*form, "IDActief"), action(*form, "Idboek")})
            entry->trigger();
        // The handlers themselves refuse too.
        form->EindeSaveClick();
        form->DeleteClick();
        form->MNUndeleteClick();
        form->AfbrSpeedClick();
        form->CBClick();
        form->VSDblClick();
        shownMidCheck = CB(*form)->isVisible();
    });
    // The check runs inside this call, and the timer code above runs inside the check.
    action(*form, "Idboek")->trigger();
    settle();

    ASSERT_TRUE(ran) << "the check processed its messages";
    // Options and Exit are the two that stay enabled; Exit now serves to abort the check.
    EXPECT_EQ(during, (Enabled{true, false, false, false, false, false, true, false, false, false, false}));
    EXPECT_EQ(exitHint.toStdString(), "Abort");
    EXPECT_FALSE(std::filesystem::exists(work.file(kWorkFileName))) << "nothing saved mid-check";
    EXPECT_TRUE(OpenDialog::testRecords().empty()) << "no file dialog mid-check";
    // This is the word deleted before the check. A deletion that got through would add a second
    // entry, and an undo alone would leave none.
    EXPECT_EQ(form->state().DeletedWords.size(), 1u);
    EXPECT_FALSE(shownMidCheck) << "no occurrence list of a list being built";
    for (const JournalEntry& entry : host->journal().entries())
        EXPECT_NE(entry.kind, JournalEntry::Kind::Select) << "no jump mid-check: " << entry.line();
    EXPECT_EQ(allRows(), full);
    EXPECT_EQ(form->statusText().toStdString(), fullStatus);

    // Afterwards everything is back.
    EXPECT_TRUE(button(*form, "EindeSaveBtn")->isEnabled() && button(*form, "AfbrSpeed")->isEnabled() &&
                button(*form, "DelAfbrBtn")->isEnabled());
    EXPECT_TRUE(action(*form, "Delete1")->isEnabled());
    EXPECT_TRUE(action(*form, "MNUndelete")->isEnabled());
    EXPECT_TRUE(action(*form, "IDActief")->isEnabled());
}

// The click on Exit arrives while the check runs, so it stops the check, keeps the window and
// leaves a shorter list.
TEST_F(ListKeeping, AStoppedCheckSaysSoInTheStatusLine) {
    startDemo();
    form->IdboekClick();
    const int full = form->state().WordList.count();
    EXPECT_EQ(form->statusText().toStdString(),
              std::to_string(full) + " words in list; " + std::to_string(form->state().HyphenationCount) +
                  " hyphenations");

    QTimer::singleShot(0, button(*form, "EindeBtn"), &QToolButton::click);
    action(*form, "Idboek")->trigger();
    const int stopped = form->state().WordList.count();
    // Fewer words than the full run proves that the stop came in time; otherwise the status line
    // would be that of a completed check.
    ASSERT_LT(stopped, full);
    EXPECT_EQ(form->statusText().toStdString(), "Stopped: " + std::to_string(stopped) + " words so far");
    EXPECT_TRUE(form->isVisible());
}

TEST_F(ListKeeping, TitleMarksAListChangedSinceItWasBuiltLoadedOrSaved) {
    startDocument();
    // Also checks at every step that the window's mark and the state's flag agree.
    auto marked = [&] {
        EXPECT_EQ(form->isWindowModified(), form->state().ListModified);
        return form->isWindowModified();
    };
    action(*form, "IDActief")->trigger();
    EXPECT_FALSE(marked());
    button(*form, "DelAfbrBtn")->click();
    EXPECT_TRUE(marked());
    // windowTitle() keeps the [*] placeholder, so the star itself has to be read from the native
    // window's title.
    EXPECT_EQ(form->windowHandle()->title().toStdString(), "alpha.indd* \u2013 Cesurix") << "the source, marked";
    form->state().DefaultFolder = listFolder();
    button(*form, "EindeSaveBtn")->click();
    EXPECT_FALSE(marked()) << "saved";
    // Undo after a save counts as a change too: the list now differs from the saved file, although
    // it has the words of the original check again.
    action(*form, "MNUndelete")->trigger();
    EXPECT_TRUE(marked());
    action(*form, "IDActief")->trigger();
    EXPECT_FALSE(marked()) << "built anew";
    button(*form, "DelAfbrBtn")->click();
    form->runCheck([](commands::CheckEnvironment&) {});
    EXPECT_TRUE(marked()) << "a check that built nothing leaves the list as it was";
}

// Two ways of discarding close the window and two replace the list. In each case the list as it
// stood just before must be found in the recovery file.
TEST_F(ListKeeping, AChangedListIsKeptBeforeItIsDiscarded) {
    const std::string dropped = kDemo + "/brood.indd";
    struct Case {
        const char* what;
        std::function<void(TForm1&)> discard;
        bool closes;
    } cases[] = {
        {"Exit", [](TForm1& f) { button(f, "EindeBtn")->click(); }, true},
        {"close box", [](TForm1& f) { f.close(); }, true},
        {"new check", [](TForm1& f) { action(f, "Idboek")->trigger(); }, false},
        {"drop of InDesign files", [&](TForm1& f) { f.HandleDroppedFiles({dropped}); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the list kept by the previous case, which would otherwise satisfy the check for
        // a recovery file.
        std::filesystem::remove_all(data.path());
        startDemo();
        EXPECT_FALSE(HasRecoveryList());
        form->IdboekClick();
        form->state().DefaultFolder = listFolder();
        button(*form, "DelAfbrBtn")->click();
        // Copied now, since the discard below clears or replaces the list.
        const Occurrences shown = occurrencesOf(form->state().WordList);

        c.discard(*form);
        settle();
        EXPECT_EQ(form->isVisible(), !c.closes);
        ASSERT_TRUE(HasRecoveryList());
        TMyStringList kept;
        ASSERT_TRUE(core::LoadWorkFile(kept, RecoveryListPath()));
        EXPECT_EQ(occurrencesOf(kept), shown);
        EXPECT_EQ(RecoveredDefaultFolder(), listFolder());
    }
}

TEST_F(ListKeeping, AChangedListThatCannotBeKeptKeepsTheWindowOpen) {
    // A file where the data folder should be: the folder cannot be made.
    const std::string blocked = work.write("not-a-folder", "");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(blocked));
    startDocument();
    action(*form, "IDActief")->trigger();
    button(*form, "DelAfbrBtn")->click();
    form->close();
    settle();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->state().WordList.count(), 2) << "the list is still there to be saved";
    ASSERT_FALSE(TVraagBoxDlg::testRecords().empty());
    EXPECT_EQ(TVraagBoxDlg::testRecords().back().kind, VraagKind::Error);
    // rfind with position 0 tests for a prefix. The slash after the blocked path shows that the
    // message names something below it; the rest of the text is left open.
    EXPECT_EQ(TVraagBoxDlg::lastSummary().rfind("error: Cannot create the data folder " + blocked + "/", 0), 0u)
        << TVraagBoxDlg::lastSummary();
}

TEST_F(ListKeeping, AnUnchangedListIsNotKept) {
    startDocument();
    action(*form, "IDActief")->trigger();
    form->close();
    EXPECT_FALSE(HasRecoveryList());
}

TEST_F(ListKeeping, RestoreLoadsTheKeptListBackIntoItsFolder) {
    startDocument();
    // The menu's popup handler is run before the entry is examined, so its state reflects whether
    // a kept list exists.
    ASSERT_TRUE(form->OptiePopPopup());
    EXPECT_FALSE(action(*form, "MNRestore")->isEnabled()) << "nothing kept yet";
    action(*form, "IDActief")->trigger();
    form->state().DefaultFolder = listFolder();
    button(*form, "DelAfbrBtn")->click();
    const std::vector<std::string> before = allRows();
    form->close();

    // A new window with a fresh state: what returns below can have come only from the recovery
    // file.
    startDocument();
    ASSERT_TRUE(form->OptiePopPopup());
    ASSERT_TRUE(action(*form, "MNRestore")->isEnabled());
    action(*form, "MNRestore")->trigger();
    EXPECT_EQ(allRows(), before);
    // The full list has 3 words and 4 hyphenations; deleting ham!burger took away one word and two
    // places.
    EXPECT_EQ(form->statusText().toStdString(), "2 words in list; 2 hyphenations");
    EXPECT_EQ(form->state().DefaultFolder, listFolder());
    EXPECT_TRUE(form->isWindowModified()) << "saved nowhere yet";
    button(*form, "EindeSaveBtn")->click();
    EXPECT_TRUE(std::filesystem::exists(work.file(kWorkFileName)));
}

// Restore swaps the lists. The first window leaves kaas and zeb in the recovery file and the
// second one shows ham and zeb; restoring shows the first pair and keeps the second, and restoring
// again turns that round.
TEST_F(ListKeeping, RestoreOverAChangedListKeepsThatListInstead) {
    startDocument();
    action(*form, "IDActief")->trigger();
    button(*form, "DelAfbrBtn")->click(); // ham!burger
    form->close();
    startDocument();
    action(*form, "IDActief")->trigger();
    button(*form, "NextItem")->click();
    button(*form, "DelAfbrBtn")->click(); // kaas!schaaf
    const std::vector<std::string> changed = allRows();

    action(*form, "MNRestore")->trigger();
    EXPECT_EQ(allRows(), (std::vector<std::string>{"kaas!schaaf 1:2", "zeb!ra 1:3"}));
    action(*form, "MNRestore")->trigger();
    EXPECT_EQ(allRows(), changed) << "the list shown before was kept in its place";
}

} // namespace
