/*
 * Shows a message box whose text, buttons and appearance are gathered first and then used for one
 * showing. Adding a line creates the form on demand; ShowInfo, ShowError and Ask then fix the
 * kind, button count and captions before handing over to Execute. Execute collects the settings
 * into one layout input, applies the computed layout and either runs the dialog or asks a test
 * answerer shared by the whole process. Afterwards the form is dropped and the settings return to
 * their defaults, so a box is set up afresh before each showing.
 */
#include "dialogs/vraag_box.h"

#include <limits>
#include <stdexcept>
#include <utility>

#include <QApplication>
#include <QCursor>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include "dialogs/vraag_form.h"

namespace {

struct TestHook {
    TVraagBoxDlg::Answerer answerer;
    std::vector<VraagRecord> records;
};

// One instance serves every box, created on first use, so a test can install an answerer before
// any box exists.
TestHook& testHook() {
    static TestHook hook;
    return hook;
}

// Without an application there is no palette to ask, and the colour is left invalid.
QColor buttonFace() {
    return QApplication::instance() ? QApplication::palette().color(QPalette::Button) : QColor();
}

QRect primaryScreen() {
    if (QGuiApplication::instance()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            return screen->geometry();
        }
    }
    return QRect(0, 0, 1024, 768);
}

// Measures the squared distance from the point to each screen's rectangle, 0 on an axis where the
// point lies within its bounds. A screen spanning x 0 to 1919 is 81 away from x = 2000. On a tie
// the screen listed first wins.
QRect monitorNearest(QPoint point) {
    QRect best = primaryScreen();
    long long bestDistance = std::numeric_limits<long long>::max();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect bounds = screen->geometry();
        const long long dx = point.x() < bounds.left()    ? bounds.left() - point.x()
                             : point.x() > bounds.right() ? point.x() - bounds.right()
                                                          : 0;
        const long long dy = point.y() < bounds.top()      ? bounds.top() - point.y()
                             : point.y() > bounds.bottom() ? point.y() - bounds.bottom()
                                                           : 0;
        if (dx * dx + dy * dy < bestDistance) {
            bestDistance = dx * dx + dy * dy;
            best = bounds;
        }
    }
    return best;
}

// A child widget's own position is relative to its parent, so it is mapped to global coordinates;
// a window gives its frame, title bar included.
QRect screenFrame(const QWidget& widget) {
    if (widget.isWindow()) {
        return widget.frameGeometry();
    }
    return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
}

/// Stands in for the application's main form when a box has no owner.
QRect mainWindowFrame() {
    QWidget* active = QApplication::activeWindow();
    // Message forms are passed over here and below, so that a box is not placed relative to itself
    // or to another box.
    if (active && !qobject_cast<TVraagForm*>(active)) {
        return screenFrame(*active);
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && !qobject_cast<TVraagForm*>(widget)) {
            return screenFrame(*widget);
        }
    }
    return primaryScreen();
}

TuImage pictureOfKind(VraagKind kind) {
    switch (kind) {
    case VraagKind::Info:
        return imInfo;
    case VraagKind::Error:
        return imError;
    case VraagKind::Question:
        return imQuestion;
    case VraagKind::Plain:
        break;
    }
    return imNone;
}

const char* nameOfKind(VraagKind kind) {
    switch (kind) {
    case VraagKind::Info:
        return "info";
    case VraagKind::Error:
        return "error";
    case VraagKind::Question:
        return "question";
    case VraagKind::Plain:
        break;
    }
    return "box";
}

} // namespace

std::string VraagRecord::text() const {
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i != 0) {
            joined += " | ";
        }
        joined += lines[i];
    }
    return joined;
}

std::string VraagRecord::summary() const {
    return std::string(nameOfKind(kind)) + ": " + text();
}

// The caption must match exactly, "&" included, and the first match wins. Captions are stored from
// button 1 on, so index 0 asks for the code of button 1.
int VraagRecord::codeOf(const std::string& caption) const {
    for (std::size_t i = 0; i < captions.size(); ++i) {
        if (captions[i] == caption) {
            return vraagButtonCode(static_cast<int>(i) + 1);
        }
    }
    throw std::invalid_argument("No button captioned \"" + caption + "\" in the box \"" + summary() + "\"");
}

TVraagBoxDlg::TVraagBoxDlg(QWidget* owner) : m_owner(owner) {
    ResetDefaults();
}

TVraagBoxDlg::~TVraagBoxDlg() = default;

// Switching pictures on replaces imNone with imDefault; switching them off leaves the chosen image
// in place.
void TVraagBoxDlg::setWithImage(bool withImage) {
    m_withImage = withImage;
    if (m_image == imNone && withImage) {
        m_image = imDefault;
    }
}

// While pictures are off a new image is ignored and imNone is kept. Choosing imNone while they are
// on switches them off.
void TVraagBoxDlg::setImage(TuImage image) {
    if (!m_withImage) {
        m_image = imNone;
        return;
    }
    m_image = image;
    if (image == imNone) {
        m_withImage = false;
    }
}

// Also runs after each completed showing. A picture other than imNone survives it, and the
// language, the text font and the sixth button's caption are not touched.
void TVraagBoxDlg::ResetDefaults() {
    Button1Text = Button2Text = Button3Text = Button4Text = Button5Text = "Default";
    ButtonPos = posDefault;
    m_withImage = true;
    if (m_image == imNone) {
        m_image = imDefault;
    }
    NrOfButtons = 0;
    TextMaxWidth = defaultTextMaxWidth(primaryScreen().width());
    TextWidth = twAuto;
    FormColor = buttonFace();
    TextBackgroundColor = buttonFace();
    TextBevelInner = bvLowered;
    TextBevelOuter = bvNone;
    AtCursor = true;
    CenterOnX = false;
    CenterOnY = false;
    AnchorX = 0;
    AnchorY = 0;
    DefaultButton = 0;
}

void TVraagBoxDlg::LoadStored(const VraagStoredSettings& stored) {
    Button1Text = stored.buttonTexts[0];
    Button2Text = stored.buttonTexts[1];
    Button3Text = stored.buttonTexts[2];
    Button4Text = stored.buttonTexts[3];
    Button5Text = stored.buttonTexts[4];
    ButtonPos = stored.buttonPos;
    // Switched on first, because setImage would otherwise discard the stored image. A stored
    // imNone combined with withImage true ends as imDefault, through setWithImage.
    m_withImage = true;
    setImage(stored.image);
    setWithImage(stored.withImage);
    if (!stored.withImage) {
        m_image = imNone;
    }
    Language = stored.language;
    NrOfButtons = stored.nrOfButtons;
    TextMaxWidth = stored.textMaxWidth;
    TextWidth = stored.textWidth;
    FormColor = stored.formColor.isValid() ? stored.formColor : buttonFace();
    TextBackgroundColor = stored.textBackgroundColor.isValid() ? stored.textBackgroundColor : buttonFace();
    TextBevelInner = stored.textBevelInner;
    TextBevelOuter = stored.textBevelOuter;
}

TVraagForm& TVraagBoxDlg::ensureForm() {
    if (!m_form) {
        m_form = std::make_unique<TVraagForm>();
    }
    return *m_form;
}

// The owner's font goes first, so that the more specific choices can override it. An explicit
// Tekstfont takes precedence over VraagFontname, which changes only font families and keeps the
// sizes.
void TVraagBoxDlg::applyFonts() {
    TVraagForm& form = ensureForm();
    if (m_owner) {
        form.setWindowFont(m_owner->window()->font());
    }
    if (Tekstfont) {
        form.setTextFont(*Tekstfont);
    } else if (!VraagFontname.empty()) {
        QFont windowFont = form.font();
        windowFont.setFamily(QString::fromStdString(VraagFontname));
        form.setWindowFont(windowFont);
        QFont textFont = form.textFont();
        textFont.setFamily(QStringLiteral("Arial"));
        form.setTextFont(textFont);
    }
}

void TVraagBoxDlg::AddLine(const std::string& line) {
    AddLine(QString::fromStdString(line));
}

void TVraagBoxDlg::AddLine(const QString& line) {
    TVraagForm& form = ensureForm();
    applyFonts();
    QString text = line;
    // Pairs are replaced before single carriage returns; the other way round, "a\r\nb" would
    // become three lines with an empty one in the middle.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    for (const QString& part : text.split(u'\n')) {
        form.addLine(part);
    }
}

std::vector<std::string> TVraagBoxDlg::pendingLines() const {
    std::vector<std::string> lines;
    if (m_form) {
        for (const QString& line : m_form->pendingText()) {
            lines.push_back(line.toStdString());
        }
    }
    return lines;
}

// Button 1 with param 1 reads "&OK" in any language. Otherwise the language's numeric value picks
// the row and the button the column: button 2 in row 1 gives "&Nee". Values outside the table give
// an empty caption.
QString TVraagBoxDlg::defaultCaption(int button, TLanguage language, int param) {
    if (button == 1 && param == 1) {
        return QStringLiteral("&OK");
    }
    static const char* const captions[3][5] = {
        {"&Yes", "&No", "Yes to &All", "No &to All", "&Stop"},
        {"&Ja", "&Nee", "Ja/&Alle", "N&ee/alle", "&Stop"},
        {"&Ja", "&Nein", "Ja/&Alle", "N&ein/Alle", "&Stop"},
    };
    if (button < 1 || button > 5 || language < lgEnglish || language > lgDeutsch) {
        return {};
    }
    return QString::fromUtf8(captions[language][button - 1]);
}

void TVraagBoxDlg::SetButtonCaptions(int param) {
    TVraagForm& form = ensureForm();
    const std::string* texts[] = {&Button1Text, &Button2Text, &Button3Text, &Button4Text, &Button5Text};
    for (int button = 1; button <= 5; ++button) {
        const std::string& text = *texts[button - 1];
        // The literal text "Default" asks for the language's caption, while an empty string is
        // used as it is and leaves the button blank.
        form.button(button)->setText(text == "Default" ? defaultCaption(button, Language, param)
                                                       : QString::fromStdString(text));
    }
    form.button(6)->setText(QString::fromStdString(Button6Text));
}

int TVraagBoxDlg::ShowInfo() {
    // A box without lines gets one of two spaces. This also guarantees that the form exists, which
    // the code below relies on when it dereferences m_form.
    if (!m_form || m_form->pendingText().isEmpty()) {
        AddLine(QStringLiteral("  "));
    }
    m_kind = VraagKind::Info;
    // A count still at 0 means the caller chose no buttons: the caption becomes "&OK" whatever
    // Button1Text held, and the button also acts as cancel. With a count set, Button1Text is
    // respected, though one button is still all that is shown.
    if (NrOfButtons == 0) {
        Button1Text = "&OK";
        m_form->setCancelButton(1, true);
    }
    NrOfButtons = 1;
    SetButtonCaptions(1);
    return Execute();
}

int TVraagBoxDlg::ShowError() {
    if (!m_form || m_form->pendingText().isEmpty()) {
        AddLine(QStringLiteral("  "));
    }
    m_kind = VraagKind::Error;
    NrOfButtons = 1;
    // Param 1 turns a caption still at "Default" into "&OK" instead of "&Yes".
    SetButtonCaptions(1);
    return Execute();
}

int TVraagBoxDlg::Ask() {
    if (!m_form || m_form->pendingText().isEmpty()) {
        AddLine(QStringLiteral("  "));
    }
    m_kind = VraagKind::Question;
    // With no count chosen there are three buttons, which in English read "&Yes", "&No" and "Yes
    // to &All".
    if (NrOfButtons == 0) {
        NrOfButtons = 3;
    }
    SetButtonCaptions(3);
    return Execute();
}

// Needs an existing form with its captions already set, since lines, captions, cancel flags and
// text measuring are all read from it. The mouse position and window frames are taken at this
// moment, so it runs just before the layout is computed.
VraagLayoutInput TVraagBoxDlg::layoutInput() const {
    VraagLayoutInput in;
    for (const QString& line : m_form->pendingText()) {
        in.lines.push_back(line);
    }
    in.captions = m_form->captions();
    in.cancel = m_form->cancelButtons();
    in.kindPicture = pictureOfKind(m_kind);
    in.nrOfButtons = NrOfButtons;
    in.buttonPos = ButtonPos;
    in.withImage = m_withImage;
    in.image = m_image;
    in.textMaxWidth = TextMaxWidth;
    in.textWidth = TextWidth;
    in.atCursor = AtCursor;
    in.centerOnX = CenterOnX;
    in.centerOnY = CenterOnY;
    in.anchorX = AnchorX;
    in.anchorY = AnchorY;
    in.defaultButton = DefaultButton;
    in.measure = m_form->measure();
    in.mouse = QCursor::pos();
    in.screenWidth = primaryScreen().width();
    in.monitorAt = monitorNearest;
    // Left unset without an owner; the main window's frame is passed in either case.
    if (m_owner) {
        in.owner = screenFrame(*m_owner);
    }
    in.mainWindow = mainWindowFrame();
    return in;
}

int TVraagBoxDlg::Execute() {
    if (!m_form || m_form->pendingText().isEmpty()) {
        AddLine(QStringLiteral("  "));
    }
    int result = 0;
    try {
        TVraagForm& form = *m_form;
        form.setColours(FormColor, TextBackgroundColor);
        form.setBevels(TextBevelInner, TextBevelOuter);
        const VraagLayout layout = computeVraagLayout(layoutInput());
        ButtonPos = layout.buttonPos;
        if (AtCursor) {
            AnchorX = layout.anchorX;
            AnchorY = layout.anchorY;
            CenterOnX = true;
            CenterOnY = true;
        }
        form.applyLayout(layout);

        TestHook& hook = testHook();
        // An answerer takes the place of the modal loop: the form is laid out as usual but exec is
        // not called.
        if (hook.answerer) {
            VraagRecord record;
            record.kind = m_kind;
            record.lines = pendingLines();
            for (int button = 1; button <= layout.nrOfButtons; ++button) {
                record.captions.push_back(form.button(button)->text().toStdString());
            }
            record.layout = layout;
            // Stored before the answerer runs, so the record remains available even when the
            // answer is rejected or the answerer throws.
            hook.records.push_back(record);
            result = hook.answerer(record);
            const int button = vraagButtonOfCode(result);
            // Button 0 means that the code belongs to no button. The visibility test also rejects
            // a valid code whose button this layout hides.
            if (button == 0 || !layout.visible[button - 1]) {
                throw std::logic_error("The test answer " + std::to_string(result) +
                                       " is the code of no button shown in \"" + record.summary() + "\"");
            }
        } else {
            result = form.exec();
        }
    } catch (...) {
        // A failure discards the form with its lines and resets the kind, so the next box starts
        // empty, but the caller's other settings stay as they were.
        m_form.reset();
        m_kind = VraagKind::Plain;
        throw;
    }
    m_form.reset();
    m_kind = VraagKind::Plain;
    ResetDefaults();
    return result;
}

// Passing nullptr brings back the real dialog.
void TVraagBoxDlg::setTestAnswerer(Answerer answerer) {
    testHook().answerer = std::move(answerer);
}

const std::vector<VraagRecord>& TVraagBoxDlg::testRecords() {
    return testHook().records;
}

void TVraagBoxDlg::clearTestRecords() {
    testHook().records.clear();
}

std::string TVraagBoxDlg::lastSummary() {
    const auto& records = testHook().records;
    return records.empty() ? std::string() : records.back().summary();
}

TVraagBoxDlg::TestScope::TestScope(Answerer answerer) {
    setTestAnswerer(std::move(answerer));
    clearTestRecords();
}

// Removes the answerer instead of restoring an earlier one, so scopes must not be nested: the end
// of an inner one would leave the outer without its answerer and records.
TVraagBoxDlg::TestScope::~TestScope() {
    setTestAnswerer(nullptr);
    clearTestRecords();
}
