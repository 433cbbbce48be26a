#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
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
    std::string json = R"({"format": "cesurix-session/1", "version": "CS4",
        "windowTitles": ["Adobe InDesign CS4"], "documents": [)";
    if (document) {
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
    void TearDown() override {
        form.reset();
        host.reset();
    }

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
    void fillWords(int n) {
        for (int i = 0; i < n; ++i) {
            std::u16string word = u"w!";
            word += char16_t(u'a' + i / 26);
            word += char16_t(u'a' + i % 26);
            form->state().WordList.add(word);
        }
        form->ShowWordList();
    }

    // Every question box is answered at once; what it showed is recorded.
    TVraagBoxDlg::TestScope boxes{[](const VraagRecord&) { return int(vrYes); }};
    std::unique_ptr<StandinHost> host;
    std::unique_ptr<TForm1> form;
};

TEST_F(Window, StartsWithTheDesignAndOnlyTheAlwaysAvailableButtons) {
    startWith(true, false);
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

    EXPECT_EQ(buttons(), (Buttons{true, false, false, false, true, false, true}));
    EXPECT_EQ(form->statusText(), "");
    EXPECT_EQ(control<QLabel>(*form, "timel")->text(), "");
    EXPECT_TRUE(action(*form, "IDActief")->isVisible());
    EXPECT_FALSE(action(*form, "Idboek")->isVisible());
    EXPECT_EQ(form->state().InDesignVersion, 6);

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

TEST_F(Window, OptionsMenuHasEveryEntryWithItsStartState) {
    startWith(true, false);
    struct Entry {
        QAction* action;
        const char* caption;
        bool checkable, checked;
    } entries[] = {
        {action(*form, "IDActief"), "Check &active document", false, false},
        {action(*form, "Idboek"), "Check book", false, false},
        {action(*form, "MNRestore"), "Restore discarded list", false, false},
        {menu(*form, "Include1")->menuAction(), "Include", false, false},
        {action(*form, "mettabel"), "Tables", true, true},
        {action(*form, "metfootnotes"), "Footnotes", true, true},
        {action(*form, "plussoft"), "Discretionary hyphens", true, false},
        {action(*form, "pagenumbers"), "Page numbers (in files only)", true, false},
        {menu(*form, "Display1")->menuAction(), "Display", false, false},
        {action(*form, "HintBtn"), "&Hints off", false, false},
        {action(*form, "Keepontop1"), "Keep on top", true, true},
        {menu(*form, "Hyphentoken1")->menuAction(), "Display hyphen (list)", false, false},
        {action(*form, "excla1"), "Exclamation mark", true, true},
        {action(*form, "Underscore1"), "Underscore", true, false},
        {action(*form, "ilde1"), "Tilde", true, false},
        {action(*form, "Hyphen1"), "Hyphen", true, false},
        {action(*form, "MNOver"), "&About", false, false},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.caption);
        EXPECT_EQ(e.action->text(), e.caption);
        EXPECT_EQ(e.action->isCheckable(), e.checkable);
        EXPECT_EQ(e.action->isChecked(), e.checked);
    }
    EXPECT_TRUE(action(*form, "excla1")->actionGroup() &&
                action(*form, "excla1")->actionGroup()->isExclusive());
    EXPECT_EQ(menu(*form, "OptiePop")->actions().size(), 10)
        << "2 checks, Restore, N4, Include, Display, the review's two, N2, About";
    EXPECT_TRUE(form->state().Include.mettabel && form->state().Include.metfootnotes);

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
        form.reset();
        startWith(c.document, c.book);
        ASSERT_TRUE(form->OptiePopPopup());
        EXPECT_EQ(action(*form, "IDActief")->isVisible(), c.active);
        EXPECT_EQ(action(*form, "Idboek")->isVisible(), c.bookEntry);
    }
}

TEST_F(Window, OptionsMenuWithoutInDesignReportsAndStaysShut) {
    start(nullptr);
    action(*form, "Idboek")->setVisible(true);
    button(*form, "OptiesBtn")->click();
    settle();
    EXPECT_FALSE(menu(*form, "OptiePop")->isVisible());
    EXPECT_TRUE(action(*form, "Idboek")->isVisible()) << "keeps its previous visibility";
    EXPECT_EQ(TVraagBoxDlg::lastSummary(),
              "error: InDesign is not running: no automation server for InDesign.Application.CS5");
}

TEST_F(Window, CheckFromTheMenuFillsTheList) {
    startWith(true, false);
    action(*form, "IDActief")->trigger();
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(row(0), "ham!burger 1:1;  2:1");
    EXPECT_EQ(row(2), "zeb!ra 1:3");
    EXPECT_EQ(form->statusText(), "3 words in list; 4 hyphenations");
    EXPECT_EQ(Edit(*form)->text(), "ham-burger");
    EXPECT_EQ(VS(*form)->currentIndex().row(), 0);
    EXPECT_EQ(buttons(), (Buttons{true, true, true, false, true, true, true}));
    EXPECT_FALSE(form->state().ScanBusy);
    EXPECT_FALSE(control<QTimer>(*form, "Timer")->isActive());
    EXPECT_EQ(button(*form, "EindeBtn")->toolTip(), "Exit without saving");
    EXPECT_FALSE(control<QProgressBar>(*form, "ProgressBar")->isVisible());
}

TEST_F(Window, WalkingDeletingAndUndoThroughTheControls) {
    startWith(true, false);
    action(*form, "IDActief")->trigger();
    button(*form, "NextItem")->click();
    button(*form, "NextItem")->click();
    EXPECT_EQ(Edit(*form)->text(), "zeb-ra");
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
    QTest::mouseClick(VS(*form)->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(Edit(*form)->text(), "kaas-schaaf");
    // Typing searches the rows; the edit field follows only at the next navigation.
    QTest::keyClicks(VS(*form), "ze");
    EXPECT_EQ(VS(*form)->currentIndex().row(), 2);
    EXPECT_EQ(Edit(*form)->text(), "kaas-schaaf");
    form->VSClick();
    EXPECT_EQ(Edit(*form)->text(), "zeb-ra");

    button(*form, "DelAfbrBtn")->click();
    EXPECT_EQ(form->statusText(), "2 words in list");
    EXPECT_EQ(Edit(*form)->text(), "kaas-schaaf") << "the new last word is current";
    button(*form, "DelAfbrBtn")->click();
    button(*form, "DelAfbrBtn")->click();
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(form->statusText(), "List is empty");
    EXPECT_EQ(Edit(*form)->text(), "ham-burger");
    EXPECT_EQ(buttons(), (Buttons{true, false, false, false, true, false, true}));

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

TEST_F(Window, RemoveAndUndoKeysWorkWhileTheListHasTheFocus) {
    startWith(true, false);
    fillWords(26);
    form->activateWindow();
    VS(*form)->setFocus();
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
        form->state().WordList.clear();
        form->state().DeletedWords.clear();
        if (c.history)
            form->state().DeletedWords.push_back({u"weg!gegooid", nullptr});
        fillWords(c.words);
        form->afbrpopPopup();
        EXPECT_EQ(action(*form, "Delete1")->isVisible(), c.remove);
        EXPECT_EQ(action(*form, "MNUndelete")->isVisible(), c.undo);
    }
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
            return false;
        }
    } recorder;
    button(*form, "OptiesBtn")->installEventFilter(&recorder);
    auto askForToolTip = [&] {
        const int before = recorder.toolTips;
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), button(*form, "OptiesBtn")->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(button(*form, "OptiesBtn"), &help);
        return recorder.toolTips > before ? QToolTip::text() : QString();
    };
    EXPECT_EQ(askForToolTip(), "Options");

    action(*form, "HintBtn")->trigger();
    EXPECT_EQ(action(*form, "HintBtn")->text(), "&Hints on");
    EXPECT_FALSE(form->hintsOn());
    EXPECT_EQ(askForToolTip(), "");

    action(*form, "HintBtn")->trigger();
    EXPECT_EQ(action(*form, "HintBtn")->text(), "&Hints off");
    EXPECT_EQ(askForToolTip(), "Options");
    QToolTip::hideText();
}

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

TEST_F(Window, AboutBoxShowsNameAndVersionCentred) {
    startWith(true, false);
    action(*form, "MNOver")->trigger();
    ASSERT_EQ(TVraagBoxDlg::testRecords().size(), 1u);
    const VraagRecord& box = TVraagBoxDlg::testRecords().back();
    const std::string version = ExeFileVersion();
    EXPECT_EQ(box.kind, VraagKind::Info);
    EXPECT_EQ(box.lines, (std::vector<std::string>{"Cesurix", "",
                                                    "Versie: " + version.substr(0, 3) + " (Build " + version + ")",
                                                    " "}));
    EXPECT_EQ(box.captions, std::vector<std::string>{"&OK"});
    EXPECT_EQ(form->VersionText, version);
}

TEST_F(Window, Panel2ConvertsTheEditFieldWithShiftOrCtrl) {
    startWith(true, false);
    struct Case {
        Qt::KeyboardModifiers modifiers;
        const char* before;
        const char* after;
    } cases[] = {
        {Qt::ControlModifier, "949", "cmxlix"},
        {Qt::ShiftModifier, "cmxlix", "949"},
        {Qt::ShiftModifier | Qt::ControlModifier, "xiv", "14"},
        {Qt::NoModifier, "949", "949"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        Edit(*form)->setText(c.before);
        QTest::mouseClick(control<Square>(*form, "Panel2"), Qt::LeftButton, c.modifiers, QPoint(3, 3));
        EXPECT_EQ(Edit(*form)->text(), c.after);
    }
}

TEST_F(Window, TimerShowsTheRunningTime) {
    startWith(true, false);
    form->state().ScanStartTick = TickCount() - 65'000u;
    form->TimerTimer();
    EXPECT_EQ(control<QLabel>(*form, "timel")->text(), "0:01:05");
    form->stopTimer();
    EXPECT_EQ(control<QLabel>(*form, "timel")->text(), "");
}

TEST_F(Window, ExitDuringABookCheckStopsItAndKeepsTheWindow) {
    startDemo();
    form->IdboekClick();
    const int fullCount = rows();
    ASSERT_GT(fullCount, 0);

    QTimer::singleShot(0, button(*form, "EindeBtn"), &QToolButton::click);
    action(*form, "Idboek")->trigger();
    settle();
    EXPECT_TRUE(form->isVisible());
    EXPECT_GT(rows(), 0);
    EXPECT_LT(rows(), fullCount) << "stopped after the first document";
    EXPECT_FALSE(form->state().StopRequested);

    button(*form, "EindeBtn")->click();
    EXPECT_FALSE(form->isVisible()) << "no check runs: Exit closes at once";
}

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
        QTimer::singleShot(0, form.get(), [&] { c.close(*form); });
        if (c.fromFiles) {
            const std::vector<std::string> files{kDemo + "/brood.indd", kDemo + "/rivers.indd"};
            form->runCheck([&](commands::CheckEnvironment& env) {
                commands::ScanDocuments(env, files, false);
                form->ShowWordList();
            });
        } else {
            form->IdboekClick();
        }
        visibleAfterCheck = form->isVisible();
        rowsAfterCheck = form->state().WordList.count();
        EXPECT_TRUE(visibleAfterCheck) << "the list was not released under the check";
        EXPECT_GT(rowsAfterCheck, 0);
        settle();
        EXPECT_FALSE(form->isVisible()) << "closed once the check had ended";
        EXPECT_EQ(form->state().WordList.count(), 0);
    }
}

TEST_F(Window, ASecondCheckDoesNotStartInsideTheFirst) {
    startWith(true, false);
    bool inner = true;
    form->runCheck([&](commands::CheckEnvironment&) { inner = form->runCheck([](commands::CheckEnvironment&) {}); });
    EXPECT_FALSE(inner);
    EXPECT_FALSE(form->checkRunning());
}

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
    static std::vector<std::string> complaints;
    complaints.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type != QtDebugMsg && context.category && std::string(context.category) == "qt.modeltest")
                complaints.push_back(text.toStdString());
        });
    QAbstractItemModelTester tester(VS(*form)->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    action(*form, "IDActief")->trigger();
    form->DeleteClick();
    form->MNUndeleteClick();
    form->excla1Click(2);
    action(*form, "IDActief")->trigger();
    fillWords(3);
    form->state().WordList.clear();
    form->ShowWordList();
    qInstallMessageHandler(previous);
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(complaints.empty()) << complaints.front();
}

} // namespace
