/*
 * Tests the question and message box along two routes. With a test answerer installed, a box
 * returns the answerer's code and leaves a VraagRecord with its captions, lines and layout, which
 * the tests then inspect. Without one the real window opens, and keys and clicks are sent to it
 * from inside its modal loop. Settings are made on the box before Ask, ShowInfo or ShowError; many
 * go back to their defaults after the box, so tests that show several boxes set them again.
 */
#include "dialogs/vraag_box.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "dialogs/vraag_form.h"

namespace {

using Captions = std::vector<std::string>;

// GoogleTest builds a new fixture for each test, so the answerer is installed before the body
// runs. A test may replace it with setTestAnswerer.
class VraagBoxTest : public ::testing::Test {
protected:
    /// Answers every box with the code of its first button.
    TVraagBoxDlg::TestScope scope{[](const VraagRecord&) { return vrYes; }};

    // Call this only after a box has been recorded, because back() on an empty sequence is
    // undefined.
    const VraagRecord& last() const { return TVraagBoxDlg::testRecords().back(); }
};

TEST_F(VraagBoxTest, CaptionsByLanguage) {
    struct Case {
        TLanguage language;
        Captions captions;
    };
    const Case cases[] = {
        {lgEnglish, {"&Yes", "&No", "Yes to &All", "No &to All", "&Stop"}},
        {lgNederlands, {"&Ja", "&Nee", "Ja/&Alle", "N&ee/alle", "&Stop"}},
        {lgDeutsch, {"&Ja", "&Nein", "Ja/&Alle", "N&ein/Alle", "&Stop"}},
    };
    TVraagBoxDlg box;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        box.Language = c.language;
        // Set in every pass, because each box resets the count to 0. Five buttons bring all the
        // translated captions into view.
        box.NrOfButtons = 5;
        box.Ask();
        EXPECT_EQ(last().captions, c.captions);
        // A message puts "&OK" on its button in every language.
        box.ShowInfo();
        EXPECT_EQ(last().captions, Captions{"&OK"});
    }
    EXPECT_EQ(box.Language, lgDeutsch) << "the language survives the reset";
}

TEST_F(VraagBoxTest, MessagesShowOneButton) {
    TVraagBoxDlg box;
    // An escapeCode of 0 means that Escape gives no answer. NrOfButtons never adds buttons to a
    // message, but it does affect Escape: an information box with count 0 gives vrYes, with 3 it
    // gives 0. An error gives 0 in either case.
    struct Case {
        const char* name;
        bool error;
        int nrOfButtons;
        std::string button1Text;
        Captions captions;
        int escapeCode;
        VraagKind kind;
        TuImage picture;
    };
    const Case cases[] = {
        {"information", false, 0, "Default", {"&OK"}, vrYes, VraagKind::Info, imInfo},
        {"information, buttons set", false, 3, "Default", {"&OK"}, 0, VraagKind::Info, imInfo},
        {"information, own caption", false, 2, "&Close", {"&Close"}, 0, VraagKind::Info, imInfo},
        {"error", true, 0, "Default", {"&OK"}, 0, VraagKind::Error, imError},
        {"error, buttons set", true, 4, "Default", {"&OK"}, 0, VraagKind::Error, imError},
        {"error, own caption", true, 0, "&Retry", {"&Retry"}, 0, VraagKind::Error, imError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box.AddLine("line");
        // The previous row's box has reset both settings, so they are filled in anew for each row.
        box.NrOfButtons = c.nrOfButtons;
        box.Button1Text = c.button1Text;
        EXPECT_EQ(c.error ? box.ShowError() : box.ShowInfo(), vrYes);
        EXPECT_EQ(last().kind, c.kind);
        EXPECT_EQ(last().captions, c.captions);
        EXPECT_EQ(last().escapeCode(), c.escapeCode);
        EXPECT_EQ(last().layout.picture, c.picture);
        EXPECT_EQ(box.NrOfButtons, 0) << "reset after the box";
    }
}

TEST_F(VraagBoxTest, AskWithThreeDefaultButtons) {
    TVraagBoxDlg box;
    // Answers with the button that Enter would press, so the result of Ask shows which button is
    // the default.
    TVraagBoxDlg::setTestAnswerer([](const VraagRecord& record) { return record.enterCode(); });
    box.AddLine("Overwrite the file hyphens.txt in this folder?");
    EXPECT_EQ(box.Ask(), vrNo);
    const VraagRecord& record = last();
    EXPECT_EQ(record.captions, (Captions{"&Yes", "&No", "Yes to &All"}));
    EXPECT_EQ(record.layout.picture, imQuestion);
    // focusButton counts from 1 while the buttons array counts from 0, so 2 stands for buttons[1],
    // "&No".
    EXPECT_EQ(record.layout.focusButton, 2);
    // Right to left in a row under the text.
    ASSERT_EQ(record.layout.buttonPos, posBottom);
    // The first button is the rightmost: "&Yes", then "&No" to its left, then "Yes to &All".
    EXPECT_GT(record.layout.buttons[0].x(), record.layout.buttons[1].x());
    EXPECT_GT(record.layout.buttons[1].x(), record.layout.buttons[2].x());
    EXPECT_EQ(record.summary(), "question: Overwrite the file hyphens.txt in this folder?");
}

TEST_F(VraagBoxTest, AskWithSixButtons) {
    TVraagBoxDlg box;
    for (const char* pressed : {"&Update all", "&Stop", "No &to All"}) {
        SCOPED_TRACE(pressed);
        // Looks the code up by caption, so each pass tests how one button maps to its return
        // value.
        TVraagBoxDlg::setTestAnswerer(
            [pressed](const VraagRecord& record) { return record.codeOf(pressed); });
        box.AddLine("The links are out of date.");
        box.NrOfButtons = 6;
        // Button5Text falls back to "Default" after each box and has to be set in every pass.
        // Button6Text would keep its value.
        box.Button5Text = "&Update all";
        box.Button6Text = "&Stop";
        const int code = box.Ask();
        // The code does not follow the button's position: the fourth button gives 5, the fifth 3
        // and the sixth 1.
        EXPECT_EQ(code, std::string(pressed) == "&Update all" ? 3 : std::string(pressed) == "&Stop" ? 1 : 5);
        EXPECT_EQ(last().captions,
                  (Captions{"&Yes", "&No", "Yes to &All", "No &to All", "&Update all", "&Stop"}));
        const auto& buttons = last().layout.buttons;
        for (const QRect& button : buttons) {
            // The buttons share one width, although their captions differ in length.
            EXPECT_EQ(button.width(), buttons[0].width());
        }
        // "&No" comes before "&Stop" for Escape.
        EXPECT_EQ(last().escapeCode(), vrNo);
    }
    EXPECT_EQ(box.Button6Text, "&Stop") << "Button6Text is never reset";
}

TEST_F(VraagBoxTest, MainWindowBoxUsesItsStoredWidthOnlyOnce) {
    QWidget owner;
    owner.setGeometry(100, 100, 400, 300);
    TVraagBoxDlg vb(&owner);
    // The stored settings replace the default maximum text width until the next box has been
    // shown.
    vb.LoadStored(VraagStoredSettings::mainWindow());
    EXPECT_EQ(vb.TextMaxWidth, 480);
    const std::string wide(400, 'W'); // wider than both maximums in any font
    vb.AddLine(wide);
    vb.ShowInfo();
    // A line this wide is held to the maximum, so the width of the text shows which maximum was in
    // force.
    EXPECT_EQ(last().layout.textWidth, 480);
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    // The reset computes the maximum from the screen width and does not return to the stored 480,
    // so the second box is laid out differently.
    EXPECT_EQ(vb.TextMaxWidth, defaultTextMaxWidth(screenWidth));
    vb.AddLine(wide);
    vb.ShowInfo();
    EXPECT_EQ(last().layout.textWidth, defaultTextMaxWidth(screenWidth));
}

TEST_F(VraagBoxTest, CentredOverTheOwner) {
    QWidget owner;
    owner.setGeometry(200, 150, 500, 400);
    owner.show();
    TVraagBoxDlg box(&owner);
    box.AddLine("Saved.");
    // Turning AtCursor off is what selects placement over the owner. It is true again after the
    // box, so the second box below goes to the anchor.
    box.AtCursor = false;
    box.ShowInfo();
    const VraagLayout& layout = last().layout;
    EXPECT_EQ(layout.vertical, VraagPlacement::OverOwner);
    EXPECT_EQ(layout.horizontal, VraagPlacement::OverOwner);
    // Centring uses the frame, window decorations included, and integer halves. For a frame 500
    // wide at x 200 and a box 120 wide, x is 200 + 250 - 60 = 390.
    const QRect frame = owner.frameGeometry();
    EXPECT_EQ(layout.window.x(), frame.x() + frame.width() / 2 - layout.window.width() / 2);
    EXPECT_EQ(layout.window.y(), frame.y() + frame.height() / 2 - layout.window.height() / 2);
    EXPECT_TRUE(box.AtCursor) << "reset after the box";

    box.AddLine("At the pointer.");
    box.ShowInfo();
    EXPECT_EQ(last().layout.vertical, VraagPlacement::AtAnchor);
}

TEST_F(VraagBoxTest, ImageSettersStayConsistent) {
    // The two setters adjust each other, so their order matters. setImage(imError) while the
    // picture is off ends as imNone, but imInfo set while it is on is still stored after the
    // picture is turned off. Image() alone therefore does not tell whether a picture is shown.
    struct Case {
        const char* name;
        bool withImageFirst;
        TuImage image;
        bool withImage;
        TuImage expectedImage;
        bool expectedWithImage;
    };
    // Each case: setWithImage(withImageFirst), setImage(image), setWithImage(withImage).
    const Case cases[] = {
        {"picture off stores imNone", false, imError, false, imNone, false},
        {"imNone turns the picture off", true, imNone, false, imNone, false},
        {"turning it on gives imDefault", true, imNone, true, imDefault, true},
        {"a picture stays", true, imInfo, true, imInfo, true},
        {"turning off keeps a picture", true, imInfo, false, imInfo, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new box for each case, so that no picture state carries over from the row before.
        TVraagBoxDlg box;
        box.setWithImage(c.withImageFirst);
        box.setImage(c.image);
        box.setWithImage(c.withImage);
        EXPECT_EQ(box.Image(), c.expectedImage);
        EXPECT_EQ(box.WithImage(), c.expectedWithImage);
    }
}

TEST_F(VraagBoxTest, ResetKeepsOnlyTheLastingSettings) {
    TVraagBoxDlg box;
    // The settings expected to be reset get values other than their defaults here; otherwise their
    // checks below would pass without any reset taking place.
    box.Button1Text = "&Go";
    box.Button5Text = "&Later";
    box.Button6Text = "&Free";
    box.ButtonPos = posRight;
    box.Language = lgNederlands;
    box.NrOfButtons = 4;
    box.TextMaxWidth = 100;
    box.TextWidth = twMaxWidth;
    box.FormColor = Qt::red;
    box.TextBevelOuter = bvRaised;
    box.Tekstfont = QFont("Serif");
    box.VraagFontname = "Sans";
    box.AtCursor = false;
    box.CenterOnX = true;
    box.AnchorY = 9;
    box.DefaultButton = 2;
    box.setImage(imError);

    box.ResetDefaults();
    EXPECT_EQ(box.Button1Text, "Default");
    EXPECT_EQ(box.Button5Text, "Default");
    EXPECT_EQ(box.ButtonPos, posDefault);
    EXPECT_EQ(box.NrOfButtons, 0);
    EXPECT_EQ(box.TextMaxWidth, defaultTextMaxWidth(QGuiApplication::primaryScreen()->geometry().width()));
    EXPECT_EQ(box.TextWidth, twAuto);
    // The default form colour is the application palette's button colour, not a fixed value.
    EXPECT_EQ(box.FormColor, QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(box.TextBevelInner, bvLowered);
    EXPECT_EQ(box.TextBevelOuter, bvNone);
    EXPECT_TRUE(box.AtCursor);
    EXPECT_FALSE(box.CenterOnX);
    EXPECT_EQ(box.AnchorY, 0);
    EXPECT_EQ(box.DefaultButton, 0);
    // These survive.
    EXPECT_EQ(box.Button6Text, "&Free");
    EXPECT_EQ(box.Language, lgNederlands);
    EXPECT_EQ(box.Image(), imError);
    EXPECT_TRUE(box.Tekstfont.has_value());
    EXPECT_EQ(box.VraagFontname, "Sans");

    // Unlike imError above, imNone does not survive: the reset turns the picture on again with
    // imDefault.
    box.setImage(imNone);
    box.ResetDefaults();
    EXPECT_EQ(box.Image(), imDefault);
    EXPECT_TRUE(box.WithImage());
}

TEST_F(VraagBoxTest, PendingLines) {
    TVraagBoxDlg box;
    // The three calls give five lines. The break at the end leaves an empty line after it, the
    // empty string adds another, and "\r\n" counts as one break.
    box.AddLine("ends with a break\n");
    box.AddLine("");
    box.AddLine("one\r\ntwo");
    EXPECT_EQ(box.pendingLines(), (Captions{"ends with a break", "", "", "one", "two"}));
    box.ShowError();
    // text() joins the lines with " | ", so the two empty lines show as bare separators.
    EXPECT_EQ(last().text(), "ends with a break |  |  | one | two");
    EXPECT_TRUE(box.pendingLines().empty()) << "the window and its text are gone";

    // Nothing pending: one line of two spaces.
    box.ShowInfo();
    EXPECT_EQ(last().lines, Captions{"  "});
    // The summary is "info: " followed by the two spaces, hence three spaces in a row.
    EXPECT_EQ(TVraagBoxDlg::lastSummary(), "info:   ");
}

TEST_F(VraagBoxTest, FailedLayoutDropsTheTextAndKeepsTheSettings) {
    TVraagBoxDlg box;
    box.AddLine("lost");
    // One more than the box can show, so Ask throws while laying out. That happens before the box
    // is recorded and before the settings are reset, which is why the checks below still find 7
    // and "&Go".
    box.NrOfButtons = 7;
    box.Button1Text = "&Go";
    try {
        box.Ask();
        FAIL() << "seven buttons were laid out";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "The question box shows 1 to 6 buttons, not 7");
    }
    // The window is gone, and the pending text with it, so a caller that tries again has to add
    // its lines anew.
    EXPECT_EQ(box.form(), nullptr);
    EXPECT_EQ(box.NrOfButtons, 7);
    EXPECT_EQ(box.Button1Text, "&Go");
    EXPECT_TRUE(TVraagBoxDlg::testRecords().empty());
}

TEST_F(VraagBoxTest, AnswerOfAHiddenButtonIsAnError) {
    TVraagBoxDlg box;
    // An information box has a single button, which returns vrYes. An answer of vrNo belongs to no
    // button on it and raises logic_error.
    TVraagBoxDlg::setTestAnswerer([](const VraagRecord&) { return vrNo; });
    box.AddLine("Saved.");
    EXPECT_THROW(box.ShowInfo(), std::logic_error);
}

// The real window, shown offscreen and driven by keys from inside its modal loop.
class ShownVraagBoxTest : public ::testing::Test {
protected:
    // With no answerer the box opens its real window. Records from earlier tests are dropped as
    // well.
    void SetUp() override {
        TVraagBoxDlg::setTestAnswerer(nullptr);
        TVraagBoxDlg::clearTestRecords();
    }

    /// Runs `show` while `drive` acts on the shown window; a box still open after two seconds is
    /// closed with -1 so that no test can hang.
    int run(const std::function<int()>& show, const std::function<void(TVraagForm&)>& drive) {
        // The timer can fire only once an event loop runs, and that is the modal loop entered by
        // show() below. By then box.form() points to the open window.
        QTimer::singleShot(0, [this, drive] {
            // A QPointer becomes null when the window is deleted, so the late timer below can tell
            // whether there is still something to close.
            QPointer<TVraagForm> form = box.form();
            if (!form) {
                return;
            }
            // Keys are sent to the focus widget, which is null as long as no window of the
            // application is active.
            EXPECT_TRUE(QTest::qWaitForWindowActive(form));
            drive(*form);
            // Started after drive has returned, so the two seconds do not include the time drive
            // takes.
            QTimer::singleShot(2000, [form] {
                if (form) {
                    form->done(-1);
                }
            });
        });
        return show();
    }

    // A member and not a local, so that the timer callback in run can reach the window through it.
    TVraagBoxDlg box;
};

TEST_F(ShownVraagBoxTest, EnterPressesTheFocusedButton) {
    box.AddLine("Continue?");
    const int code = run([this] { return box.Ask(); },
                         [](TVraagForm& form) {
                             // button() counts from 1, so this is "&No", the default of a
                             // question.
                             EXPECT_TRUE(form.button(2)->hasFocus());
                             EXPECT_TRUE(form.isVisible());
                             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                         });
    EXPECT_EQ(code, vrNo);
    // The window does not outlive the call; whatever a test wants to know about the form must be
    // checked inside the drive callback.
    EXPECT_EQ(box.form(), nullptr);
}

TEST_F(ShownVraagBoxTest, EscapeDependsOnTheKindOfMessage) {
    // In an error message Escape does nothing; the box stays until its button is pressed.
    box.AddLine("Broken.");
    int code = run([this] { return box.ShowError(); },
                   [](TVraagForm& form) {
                       QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                       EXPECT_TRUE(form.isVisible());
                       // Space presses the focused button and ends the modal loop. Had Escape
                       // closed the box, the visibility check before it would fail.
                       QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
                   });
    EXPECT_EQ(code, vrYes);

    box.AddLine("Done.");
    // In an information box Escape counts as its only button and returns vrYes; in the question
    // below it returns the code of "&No".
    code = run([this] { return box.ShowInfo(); },
               [](TVraagForm&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
    EXPECT_EQ(code, vrYes);

    box.AddLine("Continue?");
    code = run([this] { return box.Ask(); },
               [](TVraagForm&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
    EXPECT_EQ(code, vrNo);
}

TEST_F(ShownVraagBoxTest, AccessKeysAndClicksPressTheirButtons) {
    box.AddLine("Replace all?");
    // The letter alone, without Alt, is enough: A presses "Yes to &All".
    int code = run([this] { return box.Ask(); },
                   [](TVraagForm&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_A); });
    EXPECT_EQ(code, vrYesToAll);

    box.AddLine("The links are out of date.");
    box.NrOfButtons = 6;
    box.Button5Text = "&Update all";
    box.Button6Text = "&Stop";
    // DefaultButton counts from 1 and moves the focus away from "&No". Clicking the sixth button
    // shows that the mouse does not depend on the focus.
    box.DefaultButton = 5;
    code = run([this] { return box.Ask(); },
               [](TVraagForm& form) {
                   EXPECT_TRUE(form.button(5)->hasFocus());
                   QTest::mouseClick(form.button(6), Qt::LeftButton);
               });
    EXPECT_EQ(code, vrButton6);
}

} // namespace

namespace {

TEST_F(ShownVraagBoxTest, TextIsNeverCutAndALongPathWrapsAtItsSeparators) {
    // The path has 362 characters: ten folders of 8, thirty of 9 and a file name of 12. It
    // contains no space, so it can wrap only inside the path itself.
    QString path;
    for (int i = 0; i < 40; ++i)
        path += QStringLiteral("/folder%1").arg(i);
    path += QStringLiteral("/geopend.txt");
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    box.AddLine("Bestand " + path.toStdString());
    box.AddLine("kan niet geopend worden");
    // The checks run inside the callback because the form is gone once ShowError returns. The
    // returned code is not looked at.
    run([this] { return box.ShowError(); },
        [screenWidth](TVraagForm& form) {
            EXPECT_FALSE(form.windowFlags() & Qt::FramelessWindowHint) << "a title bar to move it by";
            EXPECT_TRUE(form.windowFlags() & Qt::WindowTitleHint);
            EXPECT_LE(form.frameGeometry().width(), screenWidth);
            // The text area is as high as its wrapped text, descenders of the last line included.
            EXPECT_GE(form.Tekst->height(), form.Tekst->heightForWidth(form.Tekst->width()));
            // Two lines were added, so two is the least even without wrapping; the height check
            // that follows is what proves the wrap.
            EXPECT_GE(form.layout().displayLines, 2);
            EXPECT_GT(form.Tekst->height(), 2 * QFontMetrics(form.Tekst->font()).lineSpacing())
                << "the path wraps onto several lines";
            // Ends the modal loop. Without the click the box would stay open until the timer in
            // run closes it.
            QTest::mouseClick(form.button(1), Qt::LeftButton);
        });
}

} // namespace
