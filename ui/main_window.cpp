/*
 * Builds the main window in code and connects its buttons, menus, list and timer to command
 * functions, which work on the shared m_state and call back into the form to show status, progress
 * and the current word. Every check goes through runCheck, which counts itself in m_checkDepth.
 * Events are still handled while a check runs, so handlers that would change the list first ask
 * checkRunning, and a close is put off until the check has ended. m_nextSource has to be set
 * before runCheck, because it becomes the window's title once the list has been built anew.
 */
#include "ui/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

#if __has_include(<unicode/uversion.h>)
#include <unicode/uversion.h>
#endif
#if __has_include(<duktape.h>)
#include <duktape.h>
#endif

#include "commands/check_commands.h"
#include "commands/file_commands.h"
#include "commands/list_commands.h"
#include "commands/review_commands.h"
#include "commands/save_command.h"
#include "core/ansi_codepage.h"
#include "core/list_files.h"
#include "core/review_patterns.h"
#include "core/user_locale.h"
#include "indesign/automation.h"
#include "ui/recovery_file.h"
#include "ui/review_menu.h"
#include "ui/translations/language.h"
#include "ui/word_list_model.h"
#include "util/text_helpers.h"
#include "util/tick_count.h"
#include "util/version_info.h"

// Q_INIT_RESOURCE cannot be used inside a namespace, so this function stands before the unnamed
// one. The explicit call keeps the icons available even when they are linked in from a static
// library.
static void initIconResources() {
    Q_INIT_RESOURCE(icons);
}

namespace {

constexpr int kClientWidth = 381;
// The strips and the status bar have fixed heights and the list takes the rest: 319 - 41 - 37 - 25
// = 216 pixels at the starting size.
constexpr int kClientHeight = 319;
constexpr int kTopStripHeight = 41;
constexpr int kBottomStripHeight = 37;
constexpr int kProgressHeight = 12;
constexpr int kButtonPanelHeight = 26;
constexpr int kStatusHeight = 25;
constexpr int kSquareSize = 6;
constexpr int kToolButtonWidth = 30;
constexpr int kToolButtonHeight = 24;
/// Right of the running time and the three squares of the bottom strip.
constexpr int kToolbarLeftmost = 96;
constexpr int kMinimumListHeight = 60;
const QSize kPictureSize(22, 18);

// Used when the form was given no window titles, so that code expecting a WindowTitles object has
// one that simply lists nothing.
class NoTitles final : public WindowTitles {
public:
    std::vector<std::string> topLevelTitles() const override { return {}; }
};

// The families are tried in this order. The size is in pixels, not points, to match the fixed
// pixel geometry of the strips.
QFont trebuchet(int pixels) {
    QFont font;
    font.setFamilies({"Trebuchet MS", "DejaVu Sans", "Liberation Sans", "Arial"});
    font.setPixelSize(pixels);
    return font;
}

// No file is set for the disabled state; Qt derives a greyed picture from the normal one.
QIcon toolIcon(const QString& name) {
    QIcon icon;
    icon.addFile(":/cesurix/icons/" + name + ".svg", kPictureSize, QIcon::Normal);
    // The button under the mouse shows the brighter set.
    icon.addFile(":/cesurix/icons/" + name + "_hot.svg", kPictureSize, QIcon::Active);
    return icon;
}

/// The copyright, the licence and the versions of the libraries in use, below name and version.
QStringList aboutLines() {
    QStringList components{QStringLiteral("Qt %1").arg(QString::fromLatin1(qVersion()))};
#if __has_include(<unicode/uversion.h>)
    // ICU, like qVersion above, is asked for the version loaded at run time, whereas Duktape's
    // number below comes from the header used to build.
    UVersionInfo icu;
    u_getVersion(icu);
    char icuText[U_MAX_VERSION_STRING_LENGTH];
    u_versionToString(icu, icuText);
    components << QStringLiteral("ICU %1").arg(QString::fromLatin1(icuText));
#endif
#if __has_include(<duktape.h>)
    // The number packs three parts with two digits each for the last two: 10203 gives 1, 2 and 3.
    components << QStringLiteral("Duktape %1.%2.%3")
                      .arg(DUK_VERSION / 10000)
                      .arg(DUK_VERSION / 100 % 100)
                      .arg(DUK_VERSION % 100);
#endif
    return {TForm1::tr("Copyright © 2026 the Cesurix developers"), TForm1::tr("All rights reserved."),
            TForm1::tr("Uses %1").arg(components.join(QStringLiteral(", ")))};
}

// QString holds UTF-16 itself, so the units are copied as they are. The size is passed along, so a
// null character inside the text does not end it.
QString fromUtf16(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// ---------------------------------------------------------------------------------------------

Square::Square(QWidget* parent) : QWidget(parent) {
    setFixedSize(kSquareSize, kSquareSize);
}

// Draws a raised bevel: light at the top and left, dark at the bottom and right. The dark lines
// come last and so own the two corners they share with the light ones.
void Square::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, palette().color(QPalette::Button).darker(112));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

// Works like a button: releasing outside the square cancels the click. The modifier keys travel
// with the signal because Panel2 picks its direction of conversion from them.
void Square::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked(event->modifiers());
}

// ---------------------------------------------------------------------------------------------

TForm1::TForm1(const WindowTitles* titles, QWidget* parent)
    : QMainWindow(parent), VB(this), m_messages(VB), m_toolTips(this), m_titles(titles) {
    // Must come before the first icon is loaded, which is the window icon a few lines down.
    initIconResources();
    // The box's buttons speak the language of the rest.
    VB.Language = InstalledLanguage() == u"nl" ? lgNederlands : lgEnglish;
    setWindowIcon(QIcon(QStringLiteral(":/cesurix/icons/cesurix.svg")));
    showModified();
    // With CustomizeWindowHint the title bar gets just the parts listed here, so there is no
    // maximize button. The stay-on-top flag matches the menu entry Keepontop1, which starts
    // ticked.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setFont(trebuchet(13));
    // The order matters: the list menu is attached to VS, which createControls makes, and
    // describeControls also names both menus. FormCreate comes last because it sets the state of
    // the finished buttons and list.
    createControls();
    createOptionsMenu();
    createListMenu();
    describeControls();
    // Narrower, the toolbar would run over the running time and off the window's left edge;
    // lower, the list would have no room for a row.
    setMinimumSize(kToolbarLeftmost + ToolBar1->sizeHint().width() + 2,
                   kTopStripHeight + kMinimumListHeight + kBottomStripHeight + kStatusHeight);
    resize(kClientWidth, kClientHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(kClientWidth / 2, kClientHeight / 2));
    FormCreate();

}

// The override cursor belongs to the whole application and would outlive a window destroyed while
// busy. Showlist points at VS, which Qt deletes together with the window, so the pointer is
// cleared first.
TForm1::~TForm1() {
    if (m_busyCursor)
        QGuiApplication::restoreOverrideCursor();
    m_state.Showlist = nullptr;
}

// Stacks the top strip, the list and the bottom strip; only the list stretches. Inside the strips
// the controls are placed by hand, so FormResize and layoutStrips have to move them when the width
// changes.
void TForm1::createControls() {
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Panel4 = new QWidget(central);
    Panel4->setObjectName("Panel4");
    Panel4->setFixedHeight(kTopStripHeight);
    for (int i = 0; i < 4; ++i) {
        TopSquares[i] = new Square(Panel4);
        TopSquares[i]->move(8 + 12 * i, 19);
    }
    // The second ornament doubles as the Roman numeral converter; the other squares have no
    // handler.
    Panel2 = TopSquares[1];
    Panel2->setObjectName("Panel2");
    Panel2->setToolTip(tr("Ctrl+click: number to Roman numeral; Shift+click: Roman numeral to number"));
    connect(Panel2, &Square::clicked, this,
            [this](Qt::KeyboardModifiers modifiers) { guarded([&] { Panel2Click(modifiers); }); });
    Edit = new QLineEdit(Panel4);
    Edit->setObjectName("Edit");
    Edit->setGeometry(72, 8, 297, 31);
    Edit->setFont(trebuchet(17));
    Edit->setPlaceholderText(tr("Current word"));
    column->addWidget(Panel4);

    VS = new WordListView(m_state, central);
    VS->setObjectName("VS");
    VS->setFrameShape(QFrame::StyledPanel);
    VS->setPlaceholderText(tr("Choose a check from the options menu, or drop files here"));
    column->addWidget(VS, 1);
    connect(VS, &QAbstractItemView::clicked, this, [this] { guarded([&] { VSClick(); }); });
    connect(VS, &WordListView::keyReleased, this, [this](int key) { guarded([&] { VSKeyUp(key); }); });
    // The current word is the focused row, however the focus got there.
    connect(VS, &WordListView::searched, this, [this] { guarded([&] { ShowCurrentWord(); }); });
    connect(VS, &WordListView::enterPressed, this, [this] { guarded([&] { VSDblClick(); }); });

    Panel3 = new QWidget(central);
    Panel3->setObjectName("Panel3");
    Panel3->setFixedHeight(kBottomStripHeight);
    ProgressBar = new QProgressBar(Panel3);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setRange(0, 100);
    ProgressBar->setTextVisible(false);
    ProgressBar->hide();
    ButtonPanel = new QFrame(Panel3);
    ButtonPanel->setObjectName("ButtonPanel");
    ButtonPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    timel = new QLabel(ButtonPanel);
    timel->setObjectName("timel");
    timel->setGeometry(2, 0, 56, kButtonPanelHeight);
    // The squares start at 60, 72 and 84 and are 6 wide, so they end at 90, left of
    // kToolbarLeftmost.
    for (int i = 0; i < 3; ++i)
        (new Square(ButtonPanel))->move(60 + 12 * i, (kButtonPanelHeight - kSquareSize) / 2);

    ToolBar1 = new QWidget(ButtonPanel);
    ToolBar1->setObjectName("ToolBar1");
    auto* row = new QHBoxLayout(ToolBar1);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // addToolButton appends to the layout of ToolBar1, so that layout must exist by now, and the
    // order of these calls is the order on screen.
    OptiesBtn = addToolButton("options", tr("Options"));
    OptiesBtn->setObjectName("OptiesBtn");
    addToolSeparator();
    DelAfbrBtn = addToolButton("delete", tr("Delete item"));
    DelAfbrBtn->setObjectName("DelAfbrBtn");
    NextItem = addToolButton("next", tr("Skip item"));
    NextItem->setObjectName("NextItem");
    PrevItem = addToolButton("previous", tr("Back"));
    PrevItem->setObjectName("PrevItem");
    addToolSeparator();
    AfbrSpeed = addToolButton("open", tr("Load file to check"));
    AfbrSpeed->setObjectName("AfbrSpeed");
    EindeSaveBtn = addToolButton("save", tr("Save file"));
    EindeSaveBtn->setObjectName("EindeSaveBtn");
    EindeBtn = addToolButton("exit", tr("Exit"));
    EindeBtn->setObjectName("EindeBtn");
    connect(OptiesBtn, &QToolButton::clicked, this, [this] { guarded([&] { OptiesBtnClick(); }); });
    connect(DelAfbrBtn, &QToolButton::clicked, this, [this] { guarded([&] { DeleteClick(); }); });
    connect(NextItem, &QToolButton::clicked, this, [this] { guarded([&] { NextItemClick(); }); });
    connect(PrevItem, &QToolButton::clicked, this, [this] { guarded([&] { PrevItemClick(); }); });
    connect(AfbrSpeed, &QToolButton::clicked, this, [this] { guarded([&] { AfbrSpeedClick(); }); });
    connect(EindeSaveBtn, &QToolButton::clicked, this, [this] { guarded([&] { EindeSaveClick(); }); });
    connect(EindeBtn, &QToolButton::clicked, this, [this] { guarded([&] { EindeClick(); }); });
    createShortcuts();
    column->addWidget(Panel3);
    setCentralWidget(central);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setFixedHeight(kStatusHeight);
    m_statusLabel = new QLabel(StatusBar);
    m_statusLabel->setObjectName("StatusText");
    m_statusLabel->setContentsMargins(4, 0, 0, 0);
    StatusBar->addWidget(m_statusLabel, 1);
    setStatusBar(StatusBar);

    createOccurrenceList();
    CB->setObjectName("CB");

    // Only set up here; startTimer starts it and replaces the interval.
    Timer = new QTimer(this);
    Timer->setObjectName("Timer");
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, [this] { guarded([&] { TimerTimer(); }); });
}

// The button shows a picture without text, so the hint also serves as its name for screen readers.
QToolButton* TForm1::addToolButton(const QString& icon, const QString& hint) {
    auto* button = new QToolButton(ToolBar1);
    button->setIcon(toolIcon(icon));
    button->setIconSize(kPictureSize);
    button->setFixedSize(kToolButtonWidth, kToolButtonHeight);
    button->setAutoRaise(true);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->layout()->addWidget(button);
    return button;
}

void TForm1::addToolSeparator() {
    auto* line = new QFrame(ToolBar1);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedSize(8, kToolButtonHeight - 4);
    ToolBar1->layout()->addWidget(line);
}

void TForm1::describeControls() {
    // Names for screen readers; the tool tips say what a control is for.
    for (Square* square : TopSquares)
        square->setAccessibleName(tr("Ornament"));
    // Panel2 is one of the TopSquares, so this has to follow the loop, which would otherwise
    // overwrite its name with the ornament's.
    Panel2->setAccessibleName(tr("Roman numeral converter"));
    Panel2->setAccessibleDescription(Panel2->toolTip());
    for (Square* square : ButtonPanel->findChildren<Square*>(Qt::FindDirectChildrenOnly))
        square->setAccessibleName(tr("Ornament"));
    Edit->setAccessibleName(tr("Current word"));
    Edit->setToolTip(tr("The current word, with a hyphen at its break"));
    VS->setAccessibleName(tr("Hyphenated words"));
    VS->setToolTip(tr("Every word broken across two lines, with where it occurs; Enter or a double-click "
                      "lists its occurrences"));
    CB->setAccessibleName(tr("Occurrences"));
    CB->setToolTip(tr("Click an occurrence to select it in InDesign"));
    timel->setAccessibleName(tr("Running time"));
    timel->setToolTip(tr("Running time of the check"));
    ProgressBar->setAccessibleName(tr("Progress"));
    m_statusLabel->setAccessibleName(tr("Status"));
    StatusBar->setAccessibleName(tr("Status"));
    OptiePop->setAccessibleName(tr("Options"));
    afbrpop->setAccessibleName(tr("Word"));
}

// The shortcuts belong to the buttons, so a button disabled by UpdateButtons does not react to its
// key either. Alt+F4 is an action of the window itself and goes through closeEvent like the title
// bar's close button.
void TForm1::createShortcuts() {
    // Fixed keys, not the platform's standard ones: Quit has none on Windows.
    EindeSaveBtn->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    AfbrSpeed->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    EindeBtn->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Where the window manager does not close the window on Alt+F4 itself.
    auto* closeKey = new QAction(this);
    closeKey->setObjectName("CloseKey");
    closeKey->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    connect(closeKey, &QAction::triggered, this, &QWidget::close);
    addAction(closeKey);
}

void TForm1::createOptionsMenu() {
    OptiePop = new QMenu(this);
    OptiePop->setObjectName("OptiePop");
    OptiePop->setToolTipsVisible(true);
    IDActief = OptiePop->addAction(tr("Check &active document"));
    IDActief->setObjectName("IDActief");
    Idboek = OptiePop->addAction(tr("Check &book"));
    Idboek->setObjectName("Idboek");
    // Stays hidden until OptiePopPopup shows it when the menu is opened.
    Idboek->setVisible(false);
    connect(IDActief, &QAction::triggered, this, [this] { guarded([&] { IDActiefClick(); }); });
    connect(Idboek, &QAction::triggered, this, [this] { guarded([&] { IdboekClick(); }); });
    MNRestore = OptiePop->addAction(tr("&Restore discarded list"));
    MNRestore->setObjectName("MNRestore");
    MNRestore->setEnabled(HasRecoveryList());
    connect(MNRestore, &QAction::triggered, this, [this] { guarded([&] { MNRestoreClick(); }); });
    OptiePop->addSeparator(); // N4

    Include1 = OptiePop->addMenu(tr("&Include"));
    Include1->setObjectName("Include1");
    // Adds a ticked or unticked entry bound to one member of m_state.Include. The starting value
    // is stored by hand because the entry is set before its signal is connected. Changing the page
    // numbers redraws the rows at once; for the other options the setting is just stored here.
    auto toggle = [this](QMenu* menu, const QString& caption, bool ticked, bool IncludeOptions::*option) {
        QAction* action = menu->addAction(caption);
        action->setCheckable(true);
        action->setChecked(ticked);
        m_state.Include.*option = ticked;
        connect(action, &QAction::toggled, this, [this, option](bool on) {
            m_state.Include.*option = on;
            if (option == &IncludeOptions::pagenumbers)
                VS->wordModel()->refreshAll();
        });
        return action;
    };
    mettabel = toggle(Include1, tr("&Tables"), true, &IncludeOptions::mettabel);
    mettabel->setObjectName("mettabel");
    metfootnotes = toggle(Include1, tr("&Footnotes"), true, &IncludeOptions::metfootnotes);
    metfootnotes->setObjectName("metfootnotes");
    Include1->addSeparator(); // N1
    plussoft = toggle(Include1, tr("&Discretionary hyphens"), false, &IncludeOptions::plussoft);
    plussoft->setObjectName("plussoft");
    Include1->addSeparator(); // N3
    pagenumbers = toggle(Include1, tr("&Page numbers (in files only)"), false, &IncludeOptions::pagenumbers);
    pagenumbers->setObjectName("pagenumbers");

    Display1 = OptiePop->addMenu(tr("&Display"));
    Display1->setObjectName("Display1");
    HintBtn = Display1->addAction(tr("&Hints off"));
    HintBtn->setObjectName("HintBtn");
    connect(HintBtn, &QAction::triggered, this, [this] { guarded([&] { HintBtnClick(); }); });
    Keepontop1 = Display1->addAction(tr("&Keep on top"));
    Keepontop1->setObjectName("Keepontop1");
    Keepontop1->setCheckable(true);
    Keepontop1->setChecked(true);
    connect(Keepontop1, &QAction::triggered, this, [this] { guarded([&] { Keepontop1Click(); }); });
    Hyphentoken1 = Display1->addMenu(tr("Display hyphen (&list)"));
    Hyphentoken1->setObjectName("Hyphentoken1");
    m_hyphenGroup = new QActionGroup(this);
    m_hyphenGroup->setExclusive(true);
    const QString captions[] = {tr("&Exclamation mark"), tr("&Underscore"), tr("&Tilde"), tr("&Hyphen")};
    std::array<QAction*, 4> tokens{};
    // The tag is the index into captions, tokens and the group's actions alike, and it is also
    // what excla1Click receives. Adding or moving an entry has to keep these in step.
    for (int tag = 0; tag < 4; ++tag) {
        tokens[tag] = Hyphentoken1->addAction(captions[tag]);
        tokens[tag]->setCheckable(true);
        tokens[tag]->setData(tag);
        m_hyphenGroup->addAction(tokens[tag]);
        connect(tokens[tag], &QAction::triggered, this, [this, tag] { guarded([&] { excla1Click(tag); }); });
    }
    excla1 = tokens[0];
    excla1->setObjectName("excla1");
    Underscore1 = tokens[1];
    Underscore1->setObjectName("Underscore1");
    ilde1 = tokens[2];
    ilde1->setObjectName("ilde1");
    Hyphen1 = tokens[3];
    Hyphen1->setObjectName("Hyphen1");
    // Agrees with the u'!' that FormCreate puts in HyphenToken. Setting the tick from code does
    // not emit triggered, so no handler runs here.
    excla1->setChecked(true);

    MNConvert = OptiePop->addAction(tr("Roman &numerals"));
    MNConvert->setObjectName("MNConvert");
    MNConvert->setToolTip(tr("Converts the word field between a number and a Roman numeral"));
    connect(MNConvert, &QAction::triggered, this, [this] { guarded([&] { MNConvertClick(); }); });
    m_reviewMenu = new ReviewMenu(
        OptiePop, m_state, [this] { guarded([&] { commands::ShowAcceptedWords(m_state, *this, m_messages); }); },
        [this](bool on) { guarded([&] { FlaggedOnlyClick(on); }); }, this);

    OptiePop->addSeparator(); // N2
    MNOver = OptiePop->addAction(tr("&About"));
    MNOver->setObjectName("MNOver");
    MNOver->setShortcut(QKeySequence(Qt::Key_F1));
    addAction(MNOver); // F1 works with the menu shut
    connect(MNOver, &QAction::triggered, this, [this] { guarded([&] { OverClick(); }); });
}

void TForm1::createListMenu() {
    afbrpop = new QMenu(VS);
    afbrpop->setObjectName("afbrpop");
    Delete1 = afbrpop->addAction(tr("&Remove"));
    Delete1->setObjectName("Delete1");
    Delete1->setShortcut(QKeySequence(Qt::Key_Delete));
    MNUndelete = afbrpop->addAction(tr("&Undo"));
    MNUndelete->setObjectName("MNUndelete");
    MNUndelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    MNRedelete = afbrpop->addAction(tr("R&edo"));
    MNRedelete->setObjectName("MNRedelete");
    MNRedelete->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    // Added to the list with WidgetShortcut, the keys work only while the list itself has the
    // focus. Delete and Ctrl+Z in the word field therefore keep their usual meaning for editing
    // text.
    for (QAction* action : {Delete1, MNUndelete, MNRedelete}) {
        action->setShortcutContext(Qt::WidgetShortcut);
        VS->addAction(action);
    }
    connect(Delete1, &QAction::triggered, this, [this] { guarded([&] { DeleteClick(); }); });
    connect(MNUndelete, &QAction::triggered, this, [this] { guarded([&] { MNUndeleteClick(); }); });
    connect(MNRedelete, &QAction::triggered, this, [this] { guarded([&] { MNRedeleteClick(); }); });
    // A hidden entry's shortcut would not fire; the entries are hidden only while the menu shows.
    connect(afbrpop, &QMenu::aboutToHide, this, [this] {
        Delete1->setVisible(true);
        MNUndelete->setVisible(true);
        MNRedelete->setVisible(true);
    });
    VS->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(VS, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        guarded([&] {
            // Which entries are visible has to be settled before the menu is shown. The position
            // comes in coordinates of the viewport, not of the list widget.
            afbrpopPopup();
            afbrpop->popup(VS->viewport()->mapToGlobal(at));
        });
    });
}

// ---------------------------------------------------------------------------------------------
// Start and end

void TForm1::FormCreate() {
    static const NoTitles noTitles;
    Getappversion(m_titles ? *m_titles : noTitles, m_state.InDesignVersion);
    // The character type locale decides both the code page and the first review language; the
    // sorting order has its own locale, taken separately below.
    m_state.AnsiCodePage = core::LocaleAnsiCodePage(core::ctypeLocaleFromEnvironment());
    m_state.Review.languages.front() = core::DictionaryOfLocale(core::ctypeLocaleFromEnvironment());
    m_state.CollationLocale = core::collateLocaleFromEnvironment();
    m_state.HyphenToken = u'!';
    UpdateButtons(false);
    m_state.DeletedWords.clear();
    m_state.WordList.clear();
    m_state.Showlist = VS;
    acceptFileDrops(true);
}

void TForm1::FormActivate() {
    // The status line keeps what it says (the list after a load from the file dialog or a
    // drop, the folder of a save) when the window becomes active again.
    UpdateButtons(true);
}

// Keeps the word field filling the top strip. The last square is at 44, so the field starts at 60;
// at a window width of 381 it becomes 381 - 66 = 315 wide and leaves 6 pixels at the right.
void TForm1::FormResize() {
    Edit->move(TopSquares[3]->x() + 16, Edit->y());
    // The top strip spans the window, but is only laid out after the first resize.
    Edit->resize(width() - 66, Edit->height());
    layoutStrips();
}

// The button panel starts at 37 - 26 = 11 and so covers the last of the progress bar's 12 rows.
// The toolbar keeps to the right edge with a margin of 2, the same 2 that the constructor adds to
// the minimum width.
void TForm1::layoutStrips() {
    const int width = this->width();
    ProgressBar->setGeometry(0, 0, width, kProgressHeight);
    ButtonPanel->setGeometry(0, kBottomStripHeight - kButtonPanelHeight, width, kButtonPanelHeight);
    const QSize bar = ToolBar1->sizeHint();
    ToolBar1->setGeometry(width - bar.width() - 2, (kButtonPanelHeight - bar.height()) / 2, bar.width(),
                          bar.height());
}

// Empties the list and the deleted words for good, so closeEvent calls it only after
// KeepDiscardedList has succeeded.
void TForm1::FormClose() {
    acceptFileDrops(false);
    m_state.WordList.clear();
    m_state.DeletedWords.clear();
    VS->setRowCount(0);
}

bool TForm1::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        guarded([&] { FormActivate(); });
    return QMainWindow::event(event);
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    guarded([&] { FormResize(); });
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (m_checkDepth > 0) {
        // The running check still uses the list: ask it to stop and close once it has ended.
        m_state.StopRequested = true;
        // Picked up at the end of runCheck, which posts a new close; that one arrives here with no
        // check running and goes through.
        m_closePending = true;
        event->ignore();
        return;
    }
    try {
        KeepDiscardedList(m_state);
    } catch (const std::exception& error) {
        // Closing would lose the changed list: stay open so that it can be saved.
        reportError(error.what());
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

// During a scan this button means stop: it asks the scan to end and leaves the window open.
// Otherwise close leads to closeEvent, which waits for a check that is still running.
void TForm1::EindeClick() {
    if (m_state.ScanBusy) {
        m_state.StopRequested = true;
        return;
    }
    close();
}

// ---------------------------------------------------------------------------------------------
// Ports

QString TForm1::statusText() const {
    return m_statusLabel->text();
}

void TForm1::ShowStatus(const std::string& text) {
    m_statusLabel->setText(CommandText(text));
}

// The rules for which button is available are in commands::toolbarStates; this only applies the
// answer, so buttons should not be enabled anywhere else.
void TForm1::UpdateButtons(bool enabled) {
    const commands::ToolbarStates states = commands::toolbarStates(m_state, enabled, checkRunning());
    OptiesBtn->setEnabled(states.OptiesBtn);
    DelAfbrBtn->setEnabled(states.DelAfbrBtn);
    NextItem->setEnabled(states.NextItem);
    PrevItem->setEnabled(states.PrevItem);
    AfbrSpeed->setEnabled(states.AfbrSpeed);
    EindeSaveBtn->setEnabled(states.EindeSaveBtn);
    EindeBtn->setEnabled(states.EindeBtn);
}

void TForm1::ShowCurrentWord() {
    commands::ShowCurrentWord(m_state, *this);
}

void TForm1::setEditText(const std::u16string& text) {
    Edit->setText(fromUtf16(text));
}

// User input is handled too, so clicks, keys and a close request can arrive in the middle of a
// check. That lets a running check be stopped, and it is why the handlers must ask checkRunning
// before they touch the list.
void TForm1::processMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TForm1::showProgress(int position) {
    ProgressBar->setValue(position);
    ProgressBar->show();
}

void TForm1::hideProgress() {
    ProgressBar->hide();
}

void TForm1::setExitHint(const std::string& hint) {
    EindeBtn->setToolTip(CommandText(hint));
}

// Shows zero at once; otherwise the time of the previous check would stay in view until the first
// tick.
void TForm1::startTimer(int intervalMs) {
    timel->setText(QString::fromStdString(ElapsedTimeText(0)));
    Timer->setInterval(intervalMs);
    Timer->start();
}

// One last update before stopping makes the shown time run to the end of the check and not just to
// the latest tick. When the timer is already idle, the text is left alone.
void TForm1::stopTimer() {
    // The running time of the last check stays in view until the next one starts.
    if (Timer->isActive())
        TimerTimer();
    Timer->stop();
}

// Qt keeps a stack of override cursors, so each set needs exactly one restore; repeated calls with
// the same value are ignored for that reason. Disabling the central widget shuts off the list and
// the tool buttons together.
void TForm1::setBusy(bool busy) {
    if (busy == m_busyCursor)
        return;
    m_busyCursor = busy;
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
    centralWidget()->setEnabled(!busy);
}

// The focus moves to the list only when it has entries, so that the arrow keys work on it right
// away.
void TForm1::ShowWordList() {
    commands::ShowWordList(m_state, *this);
    if (m_state.WordList.count() > 0)
        VS->setFocus();
}

// The text is captured by value because the caller's string may be gone when the timer fires. With
// the form as context, the call is dropped if the form has been destroyed by then.
void TForm1::reportError(const std::string& text) {
    // Posted, so the box never opens inside the call that failed.
    QTimer::singleShot(0, this, [this, text] {
        try {
            VB.AddLine(CommandText(text).toStdString());
            VB.ShowError();
        } catch (const std::exception&) {
            // The box itself failed; there is nowhere left to report it.
        }
    });
}

void TForm1::reportSessionError(const std::string& why) {
    QTimer::singleShot(0, this, [this, why] {
        try {
            VB.AddLine(tr("The InDesign session cannot be loaded; InDesign is not running.").toStdString());
            VB.AddLine(why);
            VB.AtCursor = false;
            VB.ShowError();
        } catch (const std::exception&) {
            // The box itself failed; there is nowhere left to report it.
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Checks and the save command

commands::CheckEnvironment TForm1::environment() {
    // Static, because the returned environment holds a pointer to it and is used after this
    // function has ended.
    static const NoTitles noTitles;
    return commands::CheckEnvironment{m_state, *this, m_messages, m_titles ? m_titles : &noTitles};
}

// Called when a check begins and again when it ends. Disabling an action also silences its
// shortcut, so Delete and undo cannot reach the list from the keyboard during a check.
void TForm1::enableListCommands() {
    const bool idle = !checkRunning();
    for (QAction* entry : {Delete1, MNUndelete, MNRedelete, IDActief, Idboek})
        entry->setEnabled(idle);
    MNRestore->setEnabled(idle && HasRecoveryList());
    UpdateButtons(true);
}

// For a source a.indd with unsaved changes the title reads "a.indd* – Cesurix"; without a source
// it is "Cesurix*". The title has to be set first, since Qt expects the "[*]" to be there when the
// window is marked as modified.
void TForm1::showModified() {
    // "[*]": the modified mark while the list has unsaved changes.
    setWindowTitle(m_source.isEmpty() ? QStringLiteral("Cesurix[*]")
                                      : QStringLiteral("%1[*] \u2013 Cesurix").arg(m_source));
    setWindowModified(m_state.ListModified);
}

// Gives the name for the window title: that of the active document, or of the first book, as the
// collection is asked for item 1. Any failure gives an empty name, which showModified turns into
// the plain title.
QString TForm1::inDesignSourceName(bool book) const {
    try {
        // A copy, so that looking up a name leaves the version in m_state as it is.
        int version = m_state.InDesignVersion;
        FindInDesignVersion(version, m_titles);
        const ObjectRef app = CreateInDesign(version);
        if (!app)
            return {};
        const ObjectRef source = book ? app->getObject(kDispBooks)->get(kDispDefault, {Variant(int32_t(1))}).toObject()
                                      : app->getObject(kDispActiveDocument);
        return source ? fromUtf16(source->getText(kDispDefault)) : QString();
    } catch (const std::exception&) {
        // The check itself reports what is wrong with InDesign.
        return {};
    }
}

// One file gives its name without the folder. With three files the text is the first name "and 2
// more": tr fills in %n from the count and arg fills in %1.
QString TForm1::filesSourceName(const std::vector<std::string>& files) {
    if (files.empty())
        return {};
    const QString first = QFileInfo(QFile::decodeName(QByteArray::fromStdString(files.front()))).fileName();
    return files.size() == 1 ? first : tr("%1 and %n more", nullptr, static_cast<int>(files.size() - 1)).arg(first);
}

// The single way into a check; it returns false without doing anything when one is already
// running. A changed list is put away first, before the depth is raised, so an error while doing
// that leaves the form as it was.
bool TForm1::runCheck(const std::function<void(commands::CheckEnvironment&)>& check) {
    if (m_checkDepth > 0)
        return false;
    KeepDiscardedList(m_state);
    ++m_checkDepth;
    enableListCommands();
    // Its destructor ends the check on every way out, also when the check throws. Comparing the
    // clear count with the one taken beforehand tells whether the list was built anew: if not, the
    // old list is still shown, and its title and unsaved changes must stay.
    struct EndOfCheck {
        TForm1& form;
        unsigned clears;
        ~EndOfCheck() {
            // The depth goes down before the menu entries and buttons are worked out again, as
            // these depend on whether a check is running.
            --form.m_checkDepth;
            if (form.m_state.WordList.clearCount() != clears) {
                form.m_state.ListModified = false; // built anew
                form.m_source = form.m_nextSource;
            }
            form.showModified();
            form.enableListCommands();
            if (form.m_closePending) {
                form.m_closePending = false;
                // Posted: the close must not run inside the handler that ran the check.
                QTimer::singleShot(0, &form, [f = &form] { f->close(); });
            }
        }
    } endOfCheck{*this, m_state.WordList.clearCount()};
    commands::CheckEnvironment env = environment();
    check(env);
    // A list shown without being built anew (a numbered list) gets the filter's rows too.
    const int entries = m_state.WordList.count();
    // The filter is applied again when it was worked out for another number of entries or when the
    // rows do not match. If it covers 10 entries and lets 3 through, but the list shows 10 rows,
    // the second test catches it.
    if (m_state.Shown.on() && (m_state.Shown.entries() != entries || VS->rowCount() != m_state.Shown.rows(entries)))
        commands::RefilterList(m_state, *this, {});
    return true;
}

// Asking checkRunning first keeps a click during a check from replacing the name that the running
// check will still put in the title.
void TForm1::IDActiefClick() {
    if (checkRunning())
        return;
    m_nextSource = inDesignSourceName(false);
    runCheck([](commands::CheckEnvironment& env) { commands::IDActiefClick(env); });
}

void TForm1::IdboekClick() {
    if (checkRunning())
        return;
    m_nextSource = inDesignSourceName(true);
    runCheck([](commands::CheckEnvironment& env) { commands::IdboekClick(env); });
}

// Loads the recovery file through the same path as an opened file. If the shown list has changes,
// the two swap places: the file is moved aside, runCheck keeps the shown list under the old name,
// and the load reads the moved file.
void TForm1::MNRestoreClick() {
    if (checkRunning() || !HasRecoveryList())
        return;
    const QString kept = QFile::decodeName(QByteArray::fromStdString(RecoveryListPath()));
    // Read now, since runCheck may put the shown list in the place of the recovery file.
    const std::string folder = RecoveredDefaultFolder();
    QString source = kept;
    if (m_state.ListModified && m_state.WordList.count() > 0) {
        // The shown list is kept in the file's place before it is replaced; read from aside.
        source = kept + ".restoring";
        // QFile::rename does not overwrite, so a file left from an earlier attempt has to go
        // first.
        QFile::remove(source);
        if (!QFile::rename(kept, source))
            throw std::runtime_error("Cannot move the discarded list aside: " + RecoveryListPath());
    }
    const unsigned clears = m_state.WordList.clearCount();
    m_nextSource = tr("restored list");
    try {
        runCheck([&](commands::CheckEnvironment& env) {
            commands::AfbrSpeedOpen(env, {QFile::encodeName(source).toStdString()});
        });
    } catch (...) {
        // Puts the moved file back, but only if nothing has been kept under its old name in the
        // meantime; that list must not be lost.
        if (source != kept && !QFile::exists(kept))
            QFile::rename(source, kept);
        throw;
    }
    // An unchanged count means that the load never replaced the list, so its folder and its
    // modified state stay as they were.
    if (m_state.WordList.clearCount() != clears) {
        m_state.DefaultFolder = folder;
        // Saved nowhere but in the recovery file.
        m_state.ListModified = m_state.WordList.count() > 0;
        // When damaged files were found, the moved copy stays on disk.
        if (source != kept && m_state.DamagedFiles.empty())
            QFile::remove(source);
    }
    // Needed again, because the end of runCheck has already shown the list as unmodified and the
    // recovery file may have been moved or removed since.
    showModified();
    enableListCommands();
}

void TForm1::EindeSaveClick() {
    if (checkRunning())
        return;
    // The current word is remembered by its text, as the merge during the save can change every
    // index. An empty text means that there was none.
    const int current = commands::CurrentIndex(m_state);
    const std::u16string currentWord = current >= 0 ? m_state.WordList.word(current) : std::u16string();
    // The save merges the list again and works out the flags anew, even when it fails part-way.
    std::string kept;
    try {
        kept = commands::SaveLists(m_state, m_messages);
    } catch (...) {
        commands::RefilterList(m_state, *this, currentWord);
        throw;
    }
    commands::RefilterList(m_state, *this, currentWord);
    // Reached only after a complete save. On an error the exception leaves above, and the list
    // still counts as modified.
    m_state.ListModified = false;
    showModified();
    if (!kept.empty())
        ShowStatus(commands::KeptDamagedStatus(kept));
    else
        ShowStatus(tr("Saved in %1").arg(QFile::decodeName(QByteArray::fromStdString(m_state.DefaultFolder))).toStdString());
}

// ---------------------------------------------------------------------------------------------
// Options menu

void TForm1::OptiesBtnClick() {
    if (OptiePopPopup())
        OptiePop->popup(OptiesBtn->mapToGlobal(QPoint(0, OptiesBtn->height())));
}

// Asks InDesign afresh at each opening of the menu which checks are possible. An entry that cannot
// run gets the reason as its tool tip, which shows because the menu has tool tips switched on.
bool TForm1::OptiePopPopup() {
    OptiesBtn->setDown(false);
    MNRestore->setEnabled(!checkRunning() && HasRecoveryList());
    IDActief->setVisible(true);
    Idboek->setVisible(true);
    // The menu always opens: a check InDesign cannot run is shown disabled, saying why.
    auto offer = [this](QAction* entry, bool available, const QString& why) {
        entry->setEnabled(available && !checkRunning());
        entry->setToolTip(available ? QString() : why);
    };
    ObjectRef app;
    try {
        FindInDesignVersion(m_state.InDesignVersion, m_titles);
        app = CreateInDesign(m_state.InDesignVersion);
    } catch (const std::exception& error) {
        const QString why = CommandText(error.what());
        offer(IDActief, false, why);
        offer(Idboek, false, why);
        return true;
    }
    // No object and no error: both check entries keep the enabled state they already had.
    if (!app)
        return true;
    // Documents and books are asked for in separate blocks, so a failure of one does not decide
    // the other. They also end differently: the document check stays on offer, while the book
    // check is disabled with the error as its tip.
    try {
        offer(IDActief, app->getObject(kDispDocuments)->count() > 0, tr("No document is open in InDesign"));
    } catch (const std::exception&) {
        // Not knowing the documents leaves the entry offered.
        offer(IDActief, true, {});
    }
    try {
        offer(Idboek, app->getObject(kDispBooks)->count() > 0, tr("No book is open in InDesign"));
    } catch (const std::exception& error) {
        offer(Idboek, false, CommandText(error.what()));
    }
    return true;
}

// The caption names what the next click will do, so it reads "Hints on" once they have been turned
// off.
void TForm1::HintBtnClick() {
    const bool turnOff = m_toolTips.enabled();
    m_toolTips.setEnabled(!turnOff);
    HintBtn->setText(turnOff ? tr("&Hints on") : tr("&Hints off"));
}

void TForm1::Keepontop1Click() {
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, Keepontop1->isChecked());
    // Changing the flags hides the window.
    if (wasVisible)
        show();
}

void TForm1::OverClick() {
    VersionText = ExeFileVersion();
    VB.AddLine("Cesurix\n");
    VB.AddLine(tr("Versie: ").toStdString() + VersionText.substr(0, 3) + tr(" (Build ").toStdString() + VersionText +
               ")");
    for (const QString& line : aboutLines())
        VB.AddLine(line.toStdString());
    VB.AddLine(" ");
    VB.AtCursor = false;
    VB.ShowInfo();
}

void TForm1::TimerTimer() {
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x100 gives
    // 0x200, which is 512 ticks.
    const uint32_t elapsed = TickCount() - m_state.ScanStartTick;
    timel->setText(QString::fromStdString(ElapsedTimeText(static_cast<int32_t>(elapsed))));
}

// A plain click does nothing. With both keys held, Shift wins.
void TForm1::Panel2Click(Qt::KeyboardModifiers modifiers) {
    if (modifiers & Qt::ShiftModifier)
        convertEdit(RomanConversion::ToNumber);
    else if (modifiers & Qt::ControlModifier)
        convertEdit(RomanConversion::ToRoman);
}

void TForm1::MNConvertClick() {
    convertEdit(RomanConversion::Either);
}

// Reads the word field as a number or as a Roman numeral and replaces it with the other form where
// the direction allows. "12" becomes "xii", and "XII" becomes "12" because the comparison is made
// in lower case.
void TForm1::convertEdit(RomanConversion direction) {
    const QString text = Edit->text().trimmed();
    const std::string plain = text.toStdString();
    // Only a text that converts back to itself is taken: the converters read any text and
    // would answer nonsense for the rest ("12abc", "abc", "-5").
    static const QRegularExpression digits(QStringLiteral("^[1-9][0-9]{0,3}$"));
    // One to four digits without a leading zero, so 1 to 9999; "0", "012" and "12345" are refused.
    const bool number = digits.match(text).hasMatch();
    const std::string asNumber = number ? std::string() : RomanToNumber(plain);
    const bool roman = !number && !plain.empty() && asNumber != "0" &&
                       NumberToRoman(asNumber) == text.toLower().toStdString() && asNumber.size() <= 4;
    // A text already in the form asked for, such as "12" with ToNumber, passes through all three
    // branches: it stays as it is and no error is shown.
    if (number && direction != RomanConversion::ToNumber) {
        Edit->setText(QString::fromStdString(NumberToRoman(plain)));
    } else if (roman && direction != RomanConversion::ToRoman) {
        Edit->setText(QString::fromStdString(asNumber));
    } else if (!(number && direction == RomanConversion::ToNumber) && !(roman && direction == RomanConversion::ToRoman)) {
        VB.AddLine(tr("\"%1\" cannot be converted.").arg(text).toStdString());
        VB.AddLine(tr("Give a whole number from 1 to 9999, or a Roman numeral from i to mwcmxcix.").toStdString());
        VB.AtCursor = false;
        VB.ShowError();
    }
}

// ---------------------------------------------------------------------------------------------
// The list

void TForm1::VSClick() {
    // The row is -1 when no row has the focus; the current word then stays what it was.
    const int row = VS->focusedRow();
    if (row == -1)
        return;
    commands::SetCurrentRow(m_state, row);
    ShowCurrentWord();
}

// The list has already moved its focused row when the key went down, so on release the word only
// needs to be shown. Other keys are ignored here; a move by typed search is reported through the
// searched signal.
void TForm1::VSKeyUp(int key) {
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_Down:
        ShowCurrentWord();
        break;
    default:
        break;
    }
}

void TForm1::NextItemClick() {
    commands::NextItemClick(m_state, *this);
}

void TForm1::PrevItemClick() {
    commands::PrevItemClick(m_state, *this);
}

// A new removal makes the words waiting for redo obsolete, so they are dropped. Redo itself
// therefore must not go through this function.
void TForm1::DeleteClick() {
    if (checkRunning())
        return;
    m_redoWords.clear();
    commands::DeleteClick(m_state, *this);
    showModified();
}

void TForm1::MNUndeleteClick() {
    if (checkRunning() || m_state.DeletedWords.empty())
        return;
    // The word brought back, which the filter may hide: then it is not the current word.
    std::u16string word = m_state.DeletedWords.front().word;
    // The word was copied above because this call changes DeletedWords. It goes on the redo stack
    // only afterwards, so a failing undo adds nothing there.
    commands::MNUndeleteClick(m_state, *this);
    m_redoWords.push_back(std::move(word));
    showModified();
}

// Takes the latest undone word first. After removing a and then b, two undos bring back b and a,
// and redo removes a and then b again. The word is looked up by its text because its index may
// have changed; if it is no longer in the list, it is dropped from the stack and nothing else
// happens.
void TForm1::MNRedeleteClick() {
    if (checkRunning() || m_redoWords.empty())
        return;
    const std::u16string word = m_redoWords.back();
    m_redoWords.pop_back();
    for (int i = 0; i < m_state.WordList.count(); ++i) {
        if (m_state.WordList.word(i) == word) {
            commands::RemoveEntry(m_state, *this, i);
            showModified();
            return;
        }
    }
}

// During a check only the filter's setting is changed, and runCheck applies it at the end if the
// rows do not agree with it. Turning it on has an effect then only while the review itself is on.
void TForm1::FlaggedOnlyClick(bool on) {
    if (checkRunning()) {
        // The list is being built: the filter takes effect when it is shown.
        if (on && m_state.Review.on)
            m_state.Shown.turnOn();
        else
            m_state.Shown.clear();
        return;
    }
    commands::ShowFlaggedOnly(m_state, *this, on);
}

// The command decides about removing and undoing from m_state; redo is decided here because its
// stack belongs to the form.
void TForm1::afbrpopPopup() {
    const commands::PopupEntries entries = commands::afbrpopPopup(m_state);
    Delete1->setVisible(entries.Delete1);
    MNUndelete->setVisible(entries.MNUndelete);
    MNRedelete->setVisible(!m_redoWords.empty());
}

// When the command answers false, neither the tick nor the list is touched. Otherwise the tick is
// set here as well, for a call that did not come from the menu, and the rows are refreshed because
// they show the hyphen character. A tag outside the group finds no entry and ticks nothing.
void TForm1::excla1Click(int tag) {
    if (!commands::excla1Click(m_state.HyphenToken, tag))
        return;
    if (QAction* entry = m_hyphenGroup->actions().value(tag))
        entry->setChecked(true);
    VS->wordModel()->refreshAll();
    VS->viewport()->update();
}
