/*
 * Computes the complete geometry of the question box, and which buttons take focus and Escape,
 * without touching a widget. Text is measured through callbacks; its size gives the panel, the
 * panel gives the button positions, and these give the window size, which is finally placed on the
 * screen. The steps must keep that order, since each reads rectangles left by the one before.
 * Panel and buttons are in window coordinates, the text in panel coordinates and the window in
 * screen coordinates. The caption and Escape rules also serve the live window's key handling.
 */
#include "dialogs/vraag_layout.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

// The design of the window; the layout's constants are in these pixels, unscaled.
constexpr int kPictureHeight = 66;
// Leaves room for the picture, which the form puts at 20 with a width of 43, so it ends at 63.
constexpr int kPanelLeft = 80;
constexpr int kPanelLeftWithoutImage = 6;
constexpr int kPanelTop = 8;
constexpr int kTextInset = 6;
constexpr int kButtonHeight = 30;
constexpr int kButtonGap = 4;
constexpr int kButtonRowTop = 192;
constexpr std::array<int, kVraagButtonCount> kButtonLefts{528, 456, 384, 312, 240, 152};
constexpr std::array<int, kVraagButtonCount> kButtonWidths{64, 64, 64, 64, 64, 75};

// One past the last pixel, unlike QRect::right(), which is one less: x 80 and width 509 give 589.
// The sums below rely on this.
int rightEdge(const QRect& rect) {
    return rect.x() + rect.width();
}
int bottomEdge(const QRect& rect) {
    return rect.y() + rect.height();
}

// imDefault takes the picture that belongs to the kind of box. The result does not affect the
// panel's left edge, which follows withImage alone.
TuImage visiblePicture(const VraagLayoutInput& in) {
    if (!in.withImage) {
        return imNone;
    }
    switch (in.image) {
    case imDefault:
        return in.kindPicture;
    case imInfo:
    case imQuestion:
    case imError:
        return in.image;
    case imNone:
        break;
    }
    return imNone;
}

// Puts the buttons in a row 8 below the panel, Button1 flush with its right edge and the others to
// the left. The buttons must already have their common width. With the edge at 392 and width 64,
// Button1 starts at 328 and Button2 at 260.
void placeBottom(VraagLayout& out) {
    const int n = out.nrOfButtons;
    QRect& panel = out.panel2;
    int left = rightEdge(panel);
    for (int i = 0; i < n; ++i) {
        left -= out.buttons[i].width() + (i == 0 ? 0 : kButtonGap);
        out.buttons[i].moveTo(left, bottomEdge(panel) + 8);
    }
    int width = rightEdge(panel) + 8;
    // When the row is too wide, panel and window grow and the buttons move right, which leaves the
    // leftmost at 8. With the panel's edge at 192 and four buttons of 64, needed is 284 against
    // 200: Button4 moves from -76 to 8.
    const int needed = n * (out.commonButtonWidth + kButtonGap) + 12;
    if (needed > width) {
        const int growth = needed - width;
        width = needed;
        panel.setWidth(panel.width() + growth);
        for (QRect& button : out.buttons) {
            button.translate(growth, 0);
        }
    }
    out.window.setSize({width, panel.height() + out.buttons[0].height() + 25});
}

// Stacks the buttons upwards to the right of the panel, with Button1 level with the panel's
// bottom.
void placeRight(VraagLayout& out, int screenWidth) {
    const int n = out.nrOfButtons;
    QRect& panel = out.panel2;
    int top = bottomEdge(panel);
    for (int i = 0; i < n; ++i) {
        top -= out.buttons[i].height() + (i == 0 ? 0 : kButtonGap);
        out.buttons[i].moveTo(rightEdge(panel) + 8, top);
    }
    int width = rightEdge(out.buttons[0]) + 8;
    if (width > screenWidth) {
        // The text gives way; the panel and the column of buttons follow it so that the buttons
        // stay inside the window.
        const int excess = width - screenWidth;
        width = screenWidth;
        out.text.setWidth(std::max(0, out.text.width() - excess));
        panel.setWidth(std::max(0, panel.width() - excess));
        for (int i = 0; i < n; ++i) {
            out.buttons[i].translate(-excess, 0);
        }
    }
    int height = bottomEdge(panel) + 12;
    // A column taller than the window moves down until its top button starts at 4, and panel and
    // window grow along. With a panel height of 28 and three buttons, column is 102 and height 48:
    // the buttons move by 66, the panel becomes 90 high and the window 110.
    const int column = n * (out.buttons[0].height() + kButtonGap);
    if (column > height) {
        for (int i = 0; i < n; ++i) {
            out.buttons[i].translate(0, column - height + 12);
        }
        panel.setHeight(panel.height() + column - height + 8);
        height = column + 8;
    }
    out.window.setSize({width, height});
}

} // namespace

// Drops each mark and keeps the character after it, so "&OK" gives "OK" and "R&&D" gives "R&D". A
// mark at the end is dropped.
QString stripAccelerator(const QString& caption) {
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            ++i;
            if (i == caption.size()) {
                break;
            }
        }
        plain += caption[i];
    }
    return plain;
}

// Five twelfths of the screen width, rounded to nearest with ties to even: 1920 gives 800, and
// 1938 gives 807.5, which becomes 808. The product is long long so that it cannot overflow an int.
int defaultTextMaxWidth(int screenWidth) {
    const long long scaled = 5LL * screenWidth;
    long long quotient = scaled / 12;
    const long long remainder = scaled % 12;
    if (remainder > 6 || (remainder == 6 && quotient % 2 != 0)) {
        ++quotient;
    }
    return static_cast<int>(quotient);
}

// A flagged button wins over any caption, so a flag on Button5 goes before "Cancel" on Button1.
// Otherwise the first visible button with one of these exact captions counts, case included. 0
// means that Escape has no button.
int vraagEscapeButton(const std::array<QString, kVraagButtonCount>& captions,
                      const std::array<bool, kVraagButtonCount>& visible,
                      const std::array<bool, kVraagButtonCount>& cancel) {
    for (int i = 0; i < kVraagButtonCount; ++i) {
        if (visible[i] && cancel[i]) {
            return i + 1;
        }
    }
    for (int i = 0; i < kVraagButtonCount; ++i) {
        const QString plain = stripAccelerator(captions[i]);
        if (visible[i] &&
            (plain == u"Cancel" || plain == u"Annuleren" || plain == u"Stop" || plain == u"No")) {
            return i + 1;
        }
    }
    return 0;
}

// A hidden or out-of-range default is passed over. Button2 then comes first, or Button1 when it is
// the only one shown.
int vraagFocusButton(int defaultButton, const std::array<bool, kVraagButtonCount>& visible) {
    if (defaultButton >= 1 && defaultButton <= kVraagButtonCount && visible[defaultButton - 1]) {
        return defaultButton;
    }
    for (int button : {2, 1, 3, 4, 5, 6}) {
        if (visible[button - 1]) {
            return button;
        }
    }
    return 0;
}

VraagLayout computeVraagLayout(const VraagLayoutInput& in) {
    if (in.nrOfButtons < 1 || in.nrOfButtons > kVraagButtonCount) {
        throw std::invalid_argument("The question box shows 1 to 6 buttons, not " +
                                    std::to_string(in.nrOfButtons));
    }
    // The width is a divisor below, so zero must not get through.
    if (in.textMaxWidth <= 0) {
        throw std::invalid_argument("The question box needs a positive TextMaxWidth, not " +
                                    std::to_string(in.textMaxWidth));
    }
    VraagLayout out;
    const int n = in.nrOfButtons;
    out.nrOfButtons = n;

    out.cancel = in.cancel;
    // With three or more buttons the caller's flags are replaced: only a visible "Cancel" is
    // flagged. The other captions can still answer Escape through vraagEscapeButton.
    if (n > 2) {
        for (int i = 0; i < kVraagButtonCount; ++i) {
            out.cancel[i] = i < n && stripAccelerator(in.captions[i]) == u"Cancel";
        }
    }

    int widest = 0;
    for (const QString& line : in.lines) {
        const int w = in.measure.textWidth(line) + 2;
        // Estimates the wrapped rows: 1000 pixels at a maximum of 480 count as 3. An empty line
        // still counts as one.
        out.displayLines += w > in.textMaxWidth ? w / in.textMaxWidth + 1 : 1;
        widest = std::max(widest, w);
    }
    out.textWidth = std::min(widest, in.textMaxWidth);
    out.textHeight = in.measure.lineHeight * out.displayLines;
    const int textAreaWidth = in.textWidth == twMaxWidth ? in.textMaxWidth + 4 : out.textWidth;
    // Breaking at words can need more rows than the division predicts. The measured height can
    // only raise the estimate, and the callback may be absent.
    if (in.measure.wrappedHeight) {
        out.textHeight = std::max(out.textHeight, in.measure.wrappedHeight(in.lines, textAreaWidth));
    }

    // Centres the picture beside taller text: a text height of 106 gives 20 + 8 = 28.
    out.pictureTop =
        out.textHeight < kPictureHeight ? kPanelTop : (out.textHeight - kPictureHeight) / 2 + kPanelTop;
    out.picture = visiblePicture(in);

    out.text = QRect(kTextInset, kTextInset, textAreaWidth, out.textHeight);
    out.panel2 = QRect(in.withImage ? kPanelLeft : kPanelLeftWithoutImage, kPanelTop, textAreaWidth + 12,
                       out.textHeight + 12);

    for (int i = 0; i < kVraagButtonCount; ++i) {
        out.buttons[i] = QRect(kButtonLefts[i], kButtonRowTop, kButtonWidths[i], kButtonHeight);
        out.visible[i] = i < n;
    }

    // All visible buttons get the width of the widest caption plus 16, but at least 64. This comes
    // before the choice of side, which depends on it.
    out.commonButtonWidth = kButtonWidths[0];
    for (int i = 0; i < n; ++i) {
        if (!in.captions[i].isEmpty()) {
            out.commonButtonWidth =
                std::max(out.commonButtonWidth, in.measure.captionWidth(in.captions[i]) + 16);
        }
    }
    for (int i = 0; i < n; ++i) {
        out.buttons[i].setWidth(out.commonButtonWidth);
    }

    out.buttonPos = in.buttonPos;
    if (out.buttonPos == posDefault) {
        // The buttons go to the right when their widths together exceed the panel's right edge. At
        // 192, three buttons of 64 still fit below; four do not.
        out.buttonPos = rightEdge(out.panel2) < n * out.commonButtonWidth ? posRight : posBottom;
    }
    if (out.buttonPos == posBottom) {
        placeBottom(out);
    } else {
        placeRight(out, in.screenWidth);
    }
    // A picture 66 high that starts at 8 must fit, even beside a single short line.
    out.window.setHeight(std::max(out.window.height(), kPictureHeight + 8));

    bool centerOnX = in.centerOnX;
    bool centerOnY = in.centerOnY;
    out.anchorX = in.anchorX;
    out.anchorY = in.anchorY;
    // The cursor replaces both the anchor and the two centring flags.
    if (in.atCursor) {
        out.anchorX = in.mouse.x();
        out.anchorY = in.mouse.y();
        centerOnX = true;
        centerOnY = true;
    }

    const int width = out.window.width();
    const int height = out.window.height();
    int top = 0;
    if (centerOnY) {
        out.vertical = VraagPlacement::AtAnchor;
        // With buttons below, the middle of Button1 lands on the anchor: anchor 500, button at 100
        // and 30 high give top 385. With buttons at the side the window's middle does.
        top = out.buttonPos == posBottom ? out.anchorY - out.buttons[0].y() - out.buttons[0].height() / 2
                                         : out.anchorY - height / 2;
        if (top < 0) {
            top = 2;
        }
        if (in.monitorAt) {
            const QRect monitor = in.monitorAt(QPoint(out.anchorX, out.anchorY));
            if (top + height > bottomEdge(monitor)) {
                top = bottomEdge(monitor) - height - 2;
            }
        }
    } else if (in.owner) {
        out.vertical = VraagPlacement::OverOwner;
        top = in.owner->y() + in.owner->height() / 2 - height / 2;
    } else {
        out.vertical = VraagPlacement::OverMainWindow;
        top = in.mainWindow.y() + in.mainWindow.height() / 2 - height / 2;
    }
    // Also catches a box taller than its monitor or owner. It must come before the horizontal
    // step, which looks up the monitor with this top.
    top = std::max(top, 0);

    int left = 0;
    if (centerOnX) {
        out.horizontal = VraagPlacement::AtAnchor;
        left = out.anchorX - width / 2;
        if (in.monitorAt) {
            const QRect monitor = in.monitorAt(QPoint(out.anchorX, top));
            if (left < monitor.x()) {
                left = monitor.x() + 2;
            }
            // Tested after the left edge, so for a box wider than the monitor the right side is
            // the one kept in view.
            if (left + width > rightEdge(monitor)) {
                left = rightEdge(monitor) - width - 2;
            }
        }
    } else if (in.owner) {
        out.horizontal = VraagPlacement::OverOwner;
        left = in.owner->x() + in.owner->width() / 2 - width / 2;
    } else {
        out.horizontal = VraagPlacement::OverMainWindow;
        // Here anchorX is an offset from the main window's centre, not a screen position.
        left = in.mainWindow.x() + in.mainWindow.width() / 2 + in.anchorX - width / 2;
    }
    out.window.moveTo(left, top);

    // Only the range is checked here; vraagFocusButton checks visibility. Default 5 with three
    // buttons puts the focus on Button2.
    out.defaultButton = in.defaultButton >= 1 && in.defaultButton <= kVraagButtonCount ? in.defaultButton : 0;
    out.focusButton = vraagFocusButton(out.defaultButton, out.visible);
    out.escapeButton = vraagEscapeButton(in.captions, out.visible, out.cancel);
    return out;
}
