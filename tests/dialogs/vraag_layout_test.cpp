/*
 * Checks the arithmetic of a question box by passing settings to computeVraagLayout and comparing
 * the returned rectangles, flags and button numbers with values worked out by hand. The layout
 * tests start from baseInput, whose measuring functions give fixed widths, so the expected pixels
 * depend on no installed font or screen. A test changes only the fields it is about; the
 * table-driven ones build a fresh input for each row. The last two tests call the helpers
 * defaultTextMaxWidth and stripAccelerator directly.
 */
#include "dialogs/vraag_layout.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace {

// A fixed measure: text 10 px a character, display lines 16 px high, captions 2 px a
// character without their "&".
VraagLayoutInput baseInput(int nrOfButtons = 1) {
    // Fields not set here, such as textMaxWidth, textWidth and buttonPos, keep the defaults of
    // VraagLayoutInput, and several expected values rest on them.
    VraagLayoutInput in;
    in.measure.textWidth = [](const QString& line) { return static_cast<int>(line.size()) * 10; };
    in.measure.lineHeight = 16;
    in.measure.captionWidth = [](const QString& caption) {
        return static_cast<int>(stripAccelerator(caption).size()) * 2;
    };
    in.lines = {QStringLiteral("hello")};
    in.captions = {QStringLiteral("&Yes"),       QStringLiteral("&No"),   QStringLiteral("Yes to &All"),
                   QStringLiteral("No &to All"), QStringLiteral("&Stop"), QString()};
    in.nrOfButtons = nrOfButtons;
    in.kindPicture = imQuestion;
    in.screenWidth = 1024;
    in.monitorAt = [](QPoint) { return QRect(0, 0, 1024, 768); };
    in.atCursor = false;
    in.owner = QRect(100, 100, 600, 400);
    return in;
}

using Place = VraagPlacement;

QString chars(int count) {
    return QString(count, u'x');
}

// A line's w is its measured width plus 2, and it wraps only when w exceeds the maximum: 48
// characters give 482, which stays on one line at 482. With twAuto the area is the widest w,
// capped at the maximum; with twMaxWidth it is the maximum plus 4, whatever the text.
TEST(VraagLayout, MeasuresAndWrapsText) {
    struct Case {
        const char* name;
        std::vector<QString> lines;
        int textMaxWidth;
        TTextWidth textWidth;
        // Counted after wrapping and summed over the lines: two lines of w 1002 at 340 take 3
        // each, so 6. An empty line counts as one.
        int displayLines;
        int textAreaWidth;
        // The tall rows match (text height - 50) / 2: 160 px gives 55 and 96 px gives 23.
        int pictureTop;
    };
    // clang-format off
    const Case cases[] = {
        // 1000 px gives w 1002: 1002 div 480 + 1 lines, the text no wider than the maximum.
        {"wrapped line", {chars(100)}, 480, twAuto, 3, 480, 8},
        {"exactly the maximum", {chars(47) + "x"}, 482, twAuto, 1, 482, 8},
        {"widest line counts", {chars(3), chars(20), QString()}, 480, twAuto, 3, 202, 8},
        {"twMaxWidth ignores the text", {chars(1)}, 480, twMaxWidth, 1, 484, 8},
        {"twMaxWidth with a wrapped line", {chars(100)}, 300, twMaxWidth, 4, 304, 8},
        // 10 lines of 16 px: the pictures stand beside the middle of the text.
        {"tall text centres the pictures", std::vector<QString>(10, chars(5)), 480, twAuto, 10, 52, 55},
        {"96 px of text", {chars(100), chars(100)}, 340, twAuto, 6, 340, 23},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VraagLayoutInput in = baseInput();
        in.lines = c.lines;
        in.textMaxWidth = c.textMaxWidth;
        in.textWidth = c.textWidth;
        const VraagLayout out = computeVraagLayout(in);
        EXPECT_EQ(out.displayLines, c.displayLines);
        // The text lies 6 px inside panel2 on each side, hence the 12 px added to the panel's
        // width and height.
        EXPECT_EQ(out.text, QRect(6, 6, c.textAreaWidth, 16 * c.displayLines));
        EXPECT_EQ(out.panel2, QRect(80, 8, c.textAreaWidth + 12, 16 * c.displayLines + 12));
        EXPECT_EQ(out.pictureTop, c.pictureTop);
    }
}

// imDefault leaves the choice to kindPicture; a specific image wins over it. Without an image the
// panel starts at 6 instead of 80.
TEST(VraagLayout, ChoosesPictureAndPanelPlace) {
    struct Case {
        bool withImage;
        TuImage image;
        TuImage kindPicture;
        TuImage shown;
        int panelLeft;
    };
    // clang-format off
    const Case cases[] = {
        {true, imDefault, imQuestion, imQuestion, 80}, {true, imDefault, imError, imError, 80},
        {true, imInfo, imQuestion, imInfo, 80},        {true, imError, imInfo, imError, 80},
        {false, imNone, imInfo, imNone, 6},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.withImage << " " << c.image << " " << c.kindPicture);
        VraagLayoutInput in = baseInput();
        in.withImage = c.withImage;
        in.image = c.image;
        in.kindPicture = c.kindPicture;
        const VraagLayout out = computeVraagLayout(in);
        EXPECT_EQ(out.picture, c.shown);
        EXPECT_EQ(out.panel2.x(), c.panelLeft);
    }
}

// The buttons go to the right when the panel's right edge is less than nrOfButtons × commonWidth,
// and below when it is equal or greater. Three buttons of 64 need 192, so an edge of 150 gives
// posRight and 192 gives posBottom.
TEST(VraagLayout, ResolvesButtonPlacement) {
    struct Case {
        int panelRight;
        int nrOfButtons;
        int captionLength; // 2 px a character + 16
        int commonWidth;
        TButtonPos expected;
    };
    // clang-format off
    const Case cases[] = {
        {560, 4, 67, 150, posRight}, // 560 < 4 × 150
        {600, 4, 67, 150, posBottom},
        {601, 4, 67, 150, posBottom},
        {150, 3, 3, 64, posRight}, // the design width 64 is the least
        {192, 3, 3, 64, posBottom},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "right edge " << c.panelRight << ", " << c.nrOfButtons);
        VraagLayoutInput in = baseInput(c.nrOfButtons);
        in.textWidth = twMaxWidth;
        // Works back from the wanted edge: the area is the maximum plus 4, the panel adds 12 and
        // starts at 80. An edge of 560 needs 464, as 464 + 4 + 12 + 80 = 560.
        in.textMaxWidth = c.panelRight - 80 - 12 - 4;
        // The long caption sits on the last visible button, so a width search that stopped too
        // early would miss it.
        in.captions[c.nrOfButtons - 1] = chars(c.captionLength);
        const VraagLayout out = computeVraagLayout(in);
        // The edge the choice saw; a row of buttons may widen the panel afterwards.
        EXPECT_EQ(80 + out.text.width() + 12, c.panelRight);
        EXPECT_EQ(out.commonButtonWidth, c.commonWidth);
        EXPECT_EQ(out.buttonPos, c.expected);
        for (int i = 0; i < c.nrOfButtons; ++i) {
            EXPECT_EQ(out.buttons[i].width(), c.commonWidth) << "button " << i + 1;
        }
    }
}

TEST(VraagLayout, ButtonRowUnderTheText) {
    VraagLayoutInput in = baseInput(1);
    // "hello": w 52; panel 80..144, 28 high.
    VraagLayout out = computeVraagLayout(in);
    // The row starts 8 px below the panel (36 + 8 = 44) and Button1 ends flush with the panel's
    // right edge (80 + 64 = 144). Another 8 px make the window 152 wide, and 44 + 30 + 9 make it
    // 83 high.
    EXPECT_EQ(out.buttonPos, posBottom);
    EXPECT_EQ(out.buttons[0], QRect(80, 44, 64, 30));
    EXPECT_EQ(out.window.size(), QSize(152, 83));
    EXPECT_EQ(out.visible, (std::array<bool, 6>{true, false, false, false, false, false}));

    // Three buttons under a narrow text: the window widens to the row and the panel with it.
    in = baseInput(3);
    in.lines = {QStringLiteral("hi")};
    // Set explicitly, because the panel ends at 80 + 34 = 114, below 3 × 64 = 192, and the
    // automatic choice would be posRight.
    in.buttonPos = posBottom;
    out = computeVraagLayout(in);
    // The panel alone would need 114 + 8 = 122 px, the row needs 216. The 94 px between them widen
    // the panel too.
    EXPECT_EQ(out.window.size(), QSize(3 * 68 + 12, 83));
    EXPECT_EQ(out.panel2, QRect(80, 8, 34 + 94, 28));
    // Button1 is the rightmost; each later button stands 64 + 4 px further left.
    EXPECT_EQ(out.buttons[0], QRect(144, 44, 64, 30));
    EXPECT_EQ(out.buttons[1], QRect(76, 44, 64, 30));
    EXPECT_EQ(out.buttons[2], QRect(8, 44, 64, 30));
    // Hidden buttons move along with the row.
    EXPECT_EQ(out.buttons[5], QRect(152 + 94, 192, 75, 30));
}

TEST(VraagLayout, ButtonColumnRightOfTheText) {
    VraagLayoutInput in = baseInput(3);
    in.lines = {QStringLiteral("hi")};
    VraagLayout out = computeVraagLayout(in);
    ASSERT_EQ(out.buttonPos, posRight);
    // The column is taller than the text: the window grows to it, the buttons move down.
    EXPECT_EQ(out.window.size(), QSize(122 + 64 + 8, 3 * 34 + 8));
    // The text alone gives a window 48 px high and the column needs 110, so the panel grows by 62.
    // The buttons stack upwards from Button1, 34 px apart.
    EXPECT_EQ(out.panel2, QRect(80, 8, 34, 28 + 62));
    EXPECT_EQ(out.buttons[0], QRect(122, 72, 64, 30));
    EXPECT_EQ(out.buttons[1], QRect(122, 38, 64, 30));
    EXPECT_EQ(out.buttons[2], QRect(122, 4, 64, 30));

    // One line and one button: 48 px would be lower than the pictures.
    in = baseInput(1);
    in.buttonPos = posRight;
    out = computeVraagLayout(in);
    EXPECT_EQ(out.buttons[0], QRect(152, 6, 64, 30));
    EXPECT_EQ(out.window.size(), QSize(224, 74));

    // Wider than the screen: the text gives way and the buttons stay inside the window.
    in = baseInput(1);
    in.lines = {chars(30)};
    in.buttonPos = posRight;
    // Without this limit the panel would end at 80 + 314 = 394 and the window at 394 + 8 + 64 + 8
    // = 474. The excess of 174 px is taken from the text and the panel.
    in.screenWidth = 300;
    out = computeVraagLayout(in);
    EXPECT_EQ(out.window.width(), 300);
    EXPECT_EQ(out.text.width(), 302 - 174);
    EXPECT_EQ(out.panel2.width(), 314 - 174);
    EXPECT_EQ(out.buttons[0].x() + out.buttons[0].width() + 8, 300);
}

// Away from the cursor the window is centred on the owner, or on the main window when there is no
// owner. At the cursor, the pointer's height meets the middle of the button row, 44 + 15 = 59 px
// below the window's top. The result is then kept 2 px inside the monitor, whereas over the owner
// the top stops at 0.
TEST(VraagLayout, PlacesTheWindow) {
    // "hello" with one button: the window is 152 × 83, Button1's top 44.
    struct Case {
        const char* name;
        bool atCursor;
        QPoint mouse;
        std::optional<QRect> owner;
        QRect mainWindow;
        int anchorX;
        QPoint topLeft;
        VraagPlacement placement;
    };
    const QRect owner(100, 100, 600, 400);
    // clang-format off
    const Case cases[] = {
        {"over the owner", false, {}, owner, {}, 0, {100 + 300 - 76, 100 + 200 - 41}, Place::OverOwner},
        {"owner high above: top 0", false, {}, QRect(0, -500, 800, 200), {}, 0, {324, 0},
         Place::OverOwner},
        {"over the main window, shifted by AnchorX", false, {}, std::nullopt, QRect(0, 0, 400, 300), 10,
         {200 + 10 - 76, 150 - 41}, Place::OverMainWindow},
        // At the cursor the row of buttons lies at the pointer.
        {"at the cursor", true, {500, 300}, owner, {}, 0, {500 - 76, 300 - 44 - 15}, Place::AtAnchor},
        {"cursor near the top: 2", true, {500, 10}, owner, {}, 0, {424, 2}, Place::AtAnchor},
        {"cursor near the bottom", true, {500, 760}, owner, {}, 0, {424, 768 - 83 - 2}, Place::AtAnchor},
        {"cursor near the left", true, {10, 300}, owner, {}, 0, {2, 241}, Place::AtAnchor},
        {"cursor near the right", true, {1020, 300}, owner, {}, 0, {1024 - 152 - 2, 241},
         Place::AtAnchor},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VraagLayoutInput in = baseInput(1);
        in.atCursor = c.atCursor;
        in.mouse = c.mouse;
        in.owner = c.owner;
        in.mainWindow = c.mainWindow;
        in.anchorX = c.anchorX;
        const VraagLayout out = computeVraagLayout(in);
        // For the cursor near the bottom, 760 - 59 = 701 would put the lower edge at 784, so the
        // top moves up to 683.
        EXPECT_EQ(out.window, QRect(c.topLeft, QSize(152, 83)));
        EXPECT_EQ(out.vertical, c.placement);
        EXPECT_EQ(out.horizontal, c.placement);
    }
}

// The two axes are decided separately: with centerOnY alone, the vertical place follows the anchor
// while the horizontal one stays over the owner.
TEST(VraagLayout, AnchorWithoutCursorAndOnTheSecondMonitor) {
    VraagLayoutInput in = baseInput(3);
    in.lines = {chars(40)}; // posBottom, window 502 × 83
    in.centerOnY = true;
    in.anchorX = 1500;
    in.anchorY = 400;
    // The monitors differ in height, so a lower edge limited to 600 - 2 shows that the anchor's
    // own monitor was used.
    in.monitorAt = [](QPoint p) { return p.x() >= 1024 ? QRect(1024, 0, 800, 600) : QRect(0, 0, 1024, 768); };
    VraagLayout out = computeVraagLayout(in);
    EXPECT_EQ(out.vertical, Place::AtAnchor);
    EXPECT_EQ(out.horizontal, Place::OverOwner);
    EXPECT_EQ(out.window.y(), 400 - 44 - 15);

    // Vertically centred on the anchor when the buttons stand at the right.
    in.centerOnX = true;
    in.buttonPos = posRight;
    in.anchorX = 1700;
    in.anchorY = 590;
    out = computeVraagLayout(in);
    // The window is now 574 × 110. Centred on the anchor it would reach down to 645 and right to
    // 1987, so both edges are pulled back to 2 px inside the second monitor.
    EXPECT_EQ(out.window.y(), 600 - out.window.height() - 2);
    EXPECT_EQ(out.window.x() + out.window.width(), 1024 + 800 - 2);
}

// Focus and escape count buttons from 1, and escape 0 means no button. Focus goes to the default
// button if it is visible, otherwise to the second button, or to the first when it is the only
// one. Escape prefers a button flagged as cancel and then looks at visible captions: in the error
// row "&No" is hidden, so the result is 0.
TEST(VraagLayout, CancelFocusAndEscape) {
    struct Case {
        const char* name;
        std::array<QString, 6> captions;
        int nrOfButtons;
        // With four buttons the flags are rebuilt from the captions, so Button1 loses its flag and
        // buttons 2 and 4 gain one. With two buttons they stay as given, even though the second
        // caption is "Cancel".
        std::array<bool, 6> cancelBefore;
        int defaultButton;
        std::array<bool, 6> cancel;
        int focus;
        int escape;
    };
    const QString yes = "&Yes", no = "&No", all = "Yes to &All", noAll = "No &to All", stop = "&Stop";
    // clang-format off
    const Case cases[] = {
        {"error message", {"&OK", no, all, noAll, stop, ""}, 1, {}, 0, {}, 1, 0},
        {"information message", {"&OK", no, all, noAll, stop, ""}, 1, {true}, 0, {true}, 1, 1},
        {"question", {yes, no, all, noAll, stop, ""}, 3, {}, 0, {}, 2, 2},
        {"question with a default", {yes, no, all, noAll, stop, ""}, 3, {}, 3, {}, 3, 2},
        {"hidden default", {yes, no, all, noAll, stop, ""}, 3, {}, 5, {}, 2, 2},
        {"cancel caption", {yes, "Ca&ncel", all, "Cancel", stop, ""}, 4, {true}, 0,
         {false, true, false, true}, 2, 2},
        {"two buttons keep their cancel state", {yes, "Cancel", all, noAll, stop, ""}, 2, {true}, 0,
         {true}, 2, 1},
        {"Stop among six", {"&Update", "&Keep", "&Skip", "S&kip all", "&Later", "&Stop"}, 6, {}, 0, {}, 2, 6},
        {"Annuleren", {"&Ja", "&Annuleren", all, noAll, stop, ""}, 2, {}, 1, {}, 1, 2},
        {"nothing matches", {"&Ja", "&Nee", all, noAll, stop, ""}, 2, {}, 0, {}, 2, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VraagLayoutInput in = baseInput(c.nrOfButtons);
        in.captions = c.captions;
        in.cancel = c.cancelBefore;
        in.defaultButton = c.defaultButton;
        const VraagLayout out = computeVraagLayout(in);
        EXPECT_EQ(out.cancel, c.cancel);
        EXPECT_EQ(out.focusButton, c.focus);
        EXPECT_EQ(out.escapeButton, c.escape);
    }
}

TEST(VraagLayout, RejectsSettingsItCannotLayOut) {
    // ADD_FAILURE records a missing error without leaving the test, so the later settings are
    // still checked.
    const auto expectError = [](VraagLayoutInput in, const std::string& text) {
        try {
            computeVraagLayout(in);
            ADD_FAILURE() << "no error for: " << text;
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(error.what(), text);
        }
    };
    expectError(baseInput(7), "The question box shows 1 to 6 buttons, not 7");
    expectError(baseInput(0), "The question box shows 1 to 6 buttons, not 0");
    VraagLayoutInput in = baseInput();
    in.textMaxWidth = 0;
    expectError(in, "The question box needs a positive TextMaxWidth, not 0");
}

// The expected values equal the screen width / 2.4, rounded. Exact halves go to the even
// neighbour: 6 gives 2.5 and so 2, 18 gives 7.5 and so 8, 990 gives 412.5 and so 412. Rounding
// halves up would fail on 6 and 990.
TEST(VraagLayout, DefaultTextMaxWidthRoundsHalfToEven) {
    const std::pair<int, int> cases[] = {{1024, 427}, {1200, 500}, {1280, 533}, {6, 2},
                                         {18, 8},     {990, 412},  {1002, 418}, {800, 333}};
    for (const auto& [screen, expected] : cases) {
        EXPECT_EQ(defaultTextMaxWidth(screen), expected) << screen;
    }
}

// A doubled "&" stands for one literal "&"; a single one is dropped, even at the end where no
// character follows it.
TEST(VraagLayout, StripsAccessKeyMarks) {
    EXPECT_EQ(stripAccelerator("Yes to &All"), "Yes to All");
    EXPECT_EQ(stripAccelerator("Fish && &Chips"), "Fish & Chips");
    EXPECT_EQ(stripAccelerator("end&"), "end");
}

} // namespace
