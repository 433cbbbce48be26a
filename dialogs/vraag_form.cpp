/*
 * Builds the modal question window and turns clicks and keys into the code it ends with. The
 * constructor creates each control once, with pictures and buttons hidden; added lines wait in
 * m_pending. A caller sets the fonts, takes measure() for the layout computation and hands the
 * resulting VraagLayout to applyLayout, in that order, because the measurements hold for the fonts
 * of that moment. The applied layout stays in m_layout and, with m_cancel, steers focus and key
 * handling afterwards. Clicks and handled keys both end in pressButton.
 */
#include "dialogs/vraag_form.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

#include "dialogs/vraag_pictures.h"

namespace {

// The size is in pixels, not points, to match the layout's unscaled pixel constants.
QFont designFont() {
    QFont font(QStringLiteral("Trebuchet MS"));
    font.setPixelSize(13);
    return font;
}

QColor buttonFace() {
    return QApplication::palette().color(QPalette::Button);
}

// Only the Window role changes, so text and button colours stay as they were. Without
// autoFillBackground a child widget would not paint that colour.
void fillWith(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

/// The text as the text area shows it: a long path may wrap after each of its separators.
QString wrappableText(const std::vector<QString>& lines) {
    // Comparing addresses rather than contents finds the first line even when lines are empty or
    // repeated: "a", "a" gives "a\na". With no lines the loop never runs, so front() is not called
    // on an empty vector.
    QString text;
    for (const QString& line : lines) {
        if (&line != &lines.front())
            text += u'\n';
        for (const QChar c : line) {
            text += c;
            if (c == u'/' || c == u'\\')
                text += QChar(0x200B); // zero-width space: a place to break, nothing to see
        }
    }
    return text;
}

/// A text area as the box's own, for measuring.
void configureTextArea(QLabel* label) {
    // Plain text keeps a line such as "<b>" as typed; QLabel would otherwise guess whether it is
    // rich text. Tekst and the measuring label share these settings, so both wrap alike.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setFocusPolicy(Qt::NoFocus);
}

// The parent owns the label. It stays hidden at a provisional height until applyLayout chooses the
// picture and moves it.
QLabel* makePicture(QWidget* parent, TuImage kind) {
    auto* picture = new QLabel(parent);
    picture->setPixmap(vraagPicture(kind));
    picture->setGeometry(20, 46, 43, 66);
    picture->setAttribute(Qt::WA_TranslucentBackground);
    picture->hide();
    return picture;
}

} // namespace

// A title bar, so that the box can be moved off what it covers; no close box: only a button
// closes it.
TVraagForm::TVraagForm()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("VraagForm"));
    setWindowTitle(QGuiApplication::applicationDisplayName());
    setWindowModality(Qt::ApplicationModal);
    setFont(designFont());
    QPalette palette = this->palette();
    // Child labels inherit this role, so the message stays black whatever the desktop theme uses.
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    resize(600, 239);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Panel1->setLineWidth(1);
    Panel1->setGeometry(rect());

    VraagImage = makePicture(Panel1, imQuestion);
    FoutImage = makePicture(Panel1, imError);
    Meldimage = makePicture(Panel1, imInfo);

    // Not disabled as in a classic form: a disabled label greys its text. Without focus and
    // without text interaction it can be neither selected nor edited all the same.
    Panel2 = new QFrame(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(80, 8, 509, 176);
    Panel2->setFocusPolicy(Qt::NoFocus);
    Panel2->setCursor(Qt::ArrowCursor);

    Tekst = new QLabel(Panel2);
    Tekst->setObjectName(QStringLiteral("Tekst"));
    Tekst->setGeometry(6, 6, 497, 164);
    configureTextArea(Tekst);
    // Set on the label itself, so that its family and size do not follow a later setWindowFont,
    // which child widgets otherwise inherit.
    Tekst->setFont(designFont());

    // Buttons are numbered from right to left: Button1 starts at 528, Button6 at 152. applyLayout
    // replaces these positions.
    constexpr int lefts[] = {528, 456, 384, 312, 240, 152};
    for (int i = 0; i < kVraagButtonCount; ++i) {
        auto* button = new QPushButton(Panel1);
        button->setObjectName(QStringLiteral("Button%1").arg(i + 1));
        button->setGeometry(lefts[i], 192, i == 5 ? 75 : 64, 30);
        // Push buttons in a QDialog are auto-default unless told otherwise; turning that off
        // leaves the default button to applyLayout.
        button->setAutoDefault(false);
        button->hide();
        const int number = i + 1;
        // The number is captured by value, so each button keeps its own instead of sharing the
        // loop variable.
        connect(button, &QPushButton::clicked, this, [this, number] { pressButton(number); });
        m_buttons[i] = button;
    }
    // Together with the loop this gives the focus order 2, 1, 3, 4, 5, 6, the same order in which
    // vraagFocusButton looks for a button.
    setTabOrder(m_buttons[1], m_buttons[0]);
    for (int i = 1; i + 1 < kVraagButtonCount; ++i) {
        setTabOrder(m_buttons[i == 1 ? 0 : i], m_buttons[i + 1]);
    }
    setColours({}, {});
    setBevels(bvLowered, bvNone);
}

TVraagForm::~TVraagForm() = default;

// Nothing is shown yet; Tekst receives the pending lines only in applyLayout.
void TVraagForm::addLine(const QString& line) {
    m_pending.append(line);
}

std::array<QString, kVraagButtonCount> TVraagForm::captions() const {
    std::array<QString, kVraagButtonCount> result;
    for (int i = 0; i < kVraagButtonCount; ++i) {
        result[i] = m_buttons[i]->text();
    }
    return result;
}

void TVraagForm::setWindowFont(const QFont& font) {
    setFont(font);
}

void TVraagForm::setTextFont(const QFont& font) {
    Tekst->setFont(font);
}

QFont TVraagForm::textFont() const {
    return Tekst->font();
}

void TVraagForm::setColours(const QColor& formColor, const QColor& textBackground) {
    const QColor window = formColor.isValid() ? formColor : buttonFace();
    fillWith(this, window);
    fillWith(Panel1, window);
    fillWith(Panel2, textBackground.isValid() ? textBackground : buttonFace());
}

// Each cut that is not bvNone adds one pixel of frame width, and the outer cut decides the look
// when both are set. Lowered inside with none outside gives a sunken frame of 1; two cuts give a
// width of 2.
void TVraagForm::setBevels(TBevelCut inner, TBevelCut outer) {
    const int edges = (inner != bvNone ? 1 : 0) + (outer != bvNone ? 1 : 0);
    if (edges == 0) {
        Panel2->setFrameStyle(QFrame::NoFrame);
        return;
    }
    const TBevelCut shown = outer != bvNone ? outer : inner;
    Panel2->setFrameStyle(QFrame::Panel | (shown == bvRaised ? QFrame::Raised : QFrame::Sunken));
    Panel2->setLineWidth(edges);
}

// The callbacks hold copies of the fonts, so they do not follow a later font change. Call this
// after the fonts are set.
VraagMeasure TVraagForm::measure() const {
    const QFontMetrics text(Tekst->font());
    const QFontMetrics caption(font());
    VraagMeasure result;
    result.textWidth = [text](const QString& line) { return text.horizontalAdvance(line); };
    // The leading counts too, so that wrapped lines are not clipped.
    result.lineHeight = std::max(text.height(), text.lineSpacing());
    // Accelerator marks are removed first, because a mark takes no room in the drawn caption.
    result.captionWidth = [caption](const QString& label) {
        return caption.horizontalAdvance(stripAccelerator(label));
    };
    result.wrappedHeight = [font = Tekst->font()](const std::vector<QString>& lines, int width) {
        // A label that is never shown does the wrapping, with the same settings, font and break
        // points as Tekst, so the height matches what Tekst will need.
        QLabel probe;
        configureTextArea(&probe);
        probe.setFont(font);
        probe.setText(wrappableText(lines));
        return probe.heightForWidth(width);
    };
    return result;
}

void TVraagForm::applyLayout(const VraagLayout& layout) {
    m_layout = layout;
    // Replaces flags set earlier through setCancelButton; a flag set after this call counts when
    // Escape is pressed.
    m_cancel = layout.cancel;

    setGeometry(layout.window);
    // The children have fixed positions and no layout manager, so the user must not be able to
    // resize the window.
    setFixedSize(layout.window.size());
    Panel1->setGeometry(0, 0, layout.window.width(), layout.window.height());
    Panel2->setGeometry(layout.panel2);
    Tekst->setGeometry(layout.text);
    Tekst->setText(wrappableText({m_pending.cbegin(), m_pending.cend()}));

    // With imNone none of the three comparisons holds and all pictures are hidden.
    VraagImage->setVisible(layout.picture == imQuestion);
    FoutImage->setVisible(layout.picture == imError);
    Meldimage->setVisible(layout.picture == imInfo);
    for (QLabel* picture : {VraagImage, FoutImage, Meldimage}) {
        picture->move(20, layout.pictureTop);
    }

    for (int i = 0; i < kVraagButtonCount; ++i) {
        QPushButton* button = m_buttons[i];
        button->setGeometry(layout.buttons[i]);
        button->setVisible(layout.visible[i]);
        button->setDefault(layout.defaultButton == i + 1);
    }
    if (layout.defaultButton != 0) {
        // The default button goes first in the focus order, the others keep theirs.
        QPushButton* first = m_buttons[layout.defaultButton - 1];
        // Each step links the next button behind the previous one. With default button 4 the order
        // becomes 4, 2, 1, 3, 5, 6.
        QWidget* previous = first;
        for (int number : {2, 1, 3, 4, 5, 6}) {
            if (number != layout.defaultButton) {
                setTabOrder(previous, m_buttons[number - 1]);
                previous = m_buttons[number - 1];
            }
        }
    }
    if (layout.focusButton != 0) {
        m_buttons[layout.focusButton - 1]->setFocus();
    }
}

void TVraagForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    activateWindow();
    // Focus is set again after the base class has handled the event, so the layout's choice
    // stands. Enter and Space depend on it.
    if (m_layout.focusButton != 0) {
        m_buttons[m_layout.focusButton - 1]->setFocus();
    }
}

// done() hides the dialog and makes exec() return the code. It does not pass through reject(),
// which is empty here.
void TVraagForm::pressButton(int number) {
    done(vraagButtonCode(number));
}

int TVraagForm::focusedButton() const {
    for (int i = 0; i < kVraagButtonCount; ++i) {
        if (m_layout.visible[i] && m_buttons[i]->hasFocus()) {
            return i + 1;
        }
    }
    return 0;
}

// Returns the lowest-numbered visible button whose caption marks this key, ignoring case, or 0.
// Keys without text, and control characters, fail the first test.
int TVraagForm::buttonWithAccessKey(const QString& key) const {
    if (key.size() != 1 || !key[0].isLetterOrNumber()) {
        return 0;
    }
    const QString wanted = key.toLower();
    for (int i = 0; i < kVraagButtonCount; ++i) {
        if (!m_layout.visible[i]) {
            continue;
        }
        const QString caption = m_buttons[i]->text();
        // A doubled mark is a literal ampersand and is skipped as a pair; the first single mark
        // decides and ends the search. In "R&&D &Go" the pair at 1 is skipped and the mark at 5
        // gives "g". A mark at the very end has no key after it.
        for (qsizetype at = caption.indexOf(u'&'); at >= 0 && at + 1 < caption.size();
             at = caption.indexOf(u'&', at + 2)) {
            if (caption[at + 1] != u'&') {
                if (QString(caption[at + 1]).toLower() == wanted) {
                    return i + 1;
                }
                break;
            }
        }
    }
    return 0;
}

// Sees the keys that the focused widget has left unhandled. The keypad flag is dropped so that
// keypad Enter and digits work like the main ones.
void TVraagForm::keyPressEvent(QKeyEvent* event) {
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Escape: {
            // Asks the same function as the layout computation, but with the present captions and
            // flags. The event is accepted even when no button answers, so Escape then does
            // nothing.
            const int number = vraagEscapeButton(captions(), m_layout.visible, m_cancel);
            if (number != 0) {
                pressButton(number);
            }
            event->accept();
            return;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: {
            // The focused button goes before the default one. Space never falls back to the
            // default button, only Return and Enter do.
            int number = focusedButton();
            if (number == 0 && event->key() != Qt::Key_Space) {
                number = m_layout.defaultButton;
            }
            if (number != 0) {
                pressButton(number);
            }
            event->accept();
            return;
        }
        default:
            break;
        }
    }
    // Access keys work with or without Alt. Combinations with Ctrl or Shift go on to QDialog.
    if (modifiers == Qt::NoModifier || modifiers == Qt::AltModifier) {
        if (const int number = buttonWithAccessKey(event->text()); number != 0) {
            pressButton(number);
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}
