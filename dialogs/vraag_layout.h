#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include <QPoint>
#include <QRect>
#include <QString>

#include "dialogs/vraag_types.h"

// The pixel arithmetic of the question box, apart from any widget: everything it needs from the
// screen and the fonts comes in through VraagLayoutInput, so every rule can be checked with a
// fixed measure.

/// Text measurement in the box's fonts.
struct VraagMeasure {
    /// Width of one line of text in the text area's font.
    std::function<int(const QString&)> textWidth;
    /// Height of "kp" in the text area's font: the height of one display line.
    int lineHeight = 0;
    /// Width of a button caption (with its "&" marks) in the buttons' font.
    std::function<int(const QString&)> captionWidth;
    /// Height the whole text needs when wrapped at the given width, as the text area draws it
    /// (unset: display lines × lineHeight alone). The text area is never lower than this, so
    /// neither descenders nor lines wrapped at other places than the estimate are cut off.
    std::function<int(const std::vector<QString>&, int)> wrappedHeight;
};

/// How the box found its place on one axis.
enum class VraagPlacement { AtAnchor, OverOwner, OverMainWindow };

struct VraagLayoutInput {
    std::vector<QString> lines;
    std::array<QString, kVraagButtonCount> captions;
    /// Cancel buttons as the show operation left them (before the caption rule).
    std::array<bool, kVraagButtonCount> cancel{};
    /// The picture the show operation asks for when `image` is imDefault (imNone: none).
    TuImage kindPicture = imNone;

    int nrOfButtons = 1;
    TButtonPos buttonPos = posDefault;
    bool withImage = true;
    TuImage image = imDefault;
    int textMaxWidth = 480;
    TTextWidth textWidth = twAuto;
    bool atCursor = true;
    bool centerOnX = false;
    bool centerOnY = false;
    int anchorX = 0;
    int anchorY = 0;
    int defaultButton = 0;

    VraagMeasure measure;
    QPoint mouse;
    /// Width of the primary screen.
    int screenWidth = 1024;
    /// Bounds of the monitor nearest to a point.
    std::function<QRect(QPoint)> monitorAt;
    /// The owner's frame on the screen, when the owner is a window or control.
    std::optional<QRect> owner;
    /// The main window's frame, used when there is no owner.
    QRect mainWindow;
};

/// Every geometry of one box. Rectangles of the panel, the pictures and the buttons are in
/// window coordinates, the text area in the panel's, the window on the screen.
struct VraagLayout {
    int displayLines = 0;
    int textWidth = 0;  ///< widest line + 2, at most TextMaxWidth
    int textHeight = 0; ///< lineHeight × displayLines

    TuImage picture = imNone; ///< the visible picture: imNone, imQuestion, imInfo or imError
    int pictureTop = 8;       ///< top of all three pictures (left is always 20)

    QRect text;
    QRect panel2;
    QRect window;

    int nrOfButtons = 1;
    int commonButtonWidth = 64;
    TButtonPos buttonPos = posBottom; ///< the resolved choice, never posDefault
    std::array<QRect, kVraagButtonCount> buttons;
    std::array<bool, kVraagButtonCount> visible{};
    std::array<bool, kVraagButtonCount> cancel{};

    VraagPlacement vertical = VraagPlacement::AtAnchor;
    VraagPlacement horizontal = VraagPlacement::AtAnchor;
    int anchorX = 0; ///< the anchor after the mouse was taken (AtCursor)
    int anchorY = 0;

    int defaultButton = 0; ///< 1 to 6, or 0 for none
    int focusButton = 1;   ///< the button that has the focus when the box opens
    int escapeButton = 0;  ///< the button Escape presses, 0 when Escape does nothing
};

/// Runs the layout steps of Execute on `input`.
/// Throws std::invalid_argument when nrOfButtons is not 1 to 6 or textMaxWidth is not positive.
VraagLayout computeVraagLayout(const VraagLayoutInput& input);

/// The default TextMaxWidth: five twelfths of the screen width, rounded half to even.
int defaultTextMaxWidth(int screenWidth);

/// The caption without its access-key marks ("&&" keeps one "&").
QString stripAccelerator(const QString& caption);

/// The button Escape presses among the visible ones: the first cancel button, else the first
/// captioned exactly "Cancel", "Annuleren", "Stop" or "No" (without "&"); 0 for none.
int vraagEscapeButton(const std::array<QString, kVraagButtonCount>& captions,
                      const std::array<bool, kVraagButtonCount>& visible,
                      const std::array<bool, kVraagButtonCount>& cancel);

/// The button that takes the focus first: the default button when it is shown, else Button2,
/// Button1, Button3 to Button6, the first of them shown.
int vraagFocusButton(int defaultButton, const std::array<bool, kVraagButtonCount>& visible);
