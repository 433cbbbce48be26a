#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>

#include "dialogs/vraag_layout.h"
#include "dialogs/vraag_types.h"

class QWidget;
class TVraagForm;

/// The published settings as a window description stores them.
struct VraagStoredSettings {
    std::array<std::string, 5> buttonTexts{"Default", "Default", "Default", "Default", "Default"};
    TButtonPos buttonPos = posDefault;
    bool withImage = true;
    TuImage image = imDefault;
    TLanguage language = lgEnglish;
    int nrOfButtons = 0;
    int textMaxWidth = 480;
    TTextWidth textWidth = twAuto;
    QColor formColor;           ///< invalid: the system's button-face colour
    QColor textBackgroundColor; ///< invalid: the system's button-face colour
    TBevelCut textBevelInner = bvLowered;
    TBevelCut textBevelOuter = bvNone;

    /// The values the main window's `VB` is stored with.
    static VraagStoredSettings mainWindow() { return {}; }
};

/// What a box showed, as the test hook sees it.
struct VraagRecord {
    VraagKind kind = VraagKind::Plain;
    std::vector<std::string> lines;    ///< the pending text, UTF-8
    std::vector<std::string> captions; ///< captions of the visible buttons, Button1 first
    VraagLayout layout;

    /// The lines joined by " | ".
    std::string text() const;
    /// The kind and the text: "error: The file x | cannot be opened".
    std::string summary() const;
    /// The code of the visible button with exactly this caption; throws std::invalid_argument.
    int codeOf(const std::string& caption) const;
    /// The code Enter gives: that of the focused button.
    int enterCode() const { return vraagButtonCode(layout.focusButton); }
    /// The code Escape gives, 0 when Escape does nothing.
    int escapeCode() const { return vraagButtonCode(layout.escapeButton); }
};

/// The question box: a settings object that collects lines, lays out a modal window of up to
/// six buttons and returns the code of the pressed one. Texts are UTF-8.
class TVraagBoxDlg final {
public:
    /// `owner` (the main window for `VB`) centres the box when it is not shown at the cursor.
    explicit TVraagBoxDlg(QWidget* owner = nullptr);
    ~TVraagBoxDlg();
    TVraagBoxDlg(const TVraagBoxDlg&) = delete;
    TVraagBoxDlg& operator=(const TVraagBoxDlg&) = delete;

    // Published settings.
    std::string Button1Text = "Default";
    std::string Button2Text = "Default";
    std::string Button3Text = "Default";
    std::string Button4Text = "Default";
    std::string Button5Text = "Default";
    std::string Button6Text; ///< used exactly; never reset
    TButtonPos ButtonPos = posDefault;
    TLanguage Language = lgEnglish; ///< never reset
    int NrOfButtons = 0;            ///< 1 to 6; 0 lets the show operation choose
    int TextMaxWidth = 480;
    TTextWidth TextWidth = twAuto;
    QColor FormColor;
    QColor TextBackgroundColor;
    TBevelCut TextBevelInner = bvLowered;
    TBevelCut TextBevelOuter = bvNone;
    std::optional<QFont> Tekstfont; ///< never reset
    std::string VraagFontname;      ///< never reset

    // Settings callers set directly.
    bool AtCursor = true;
    bool CenterOnX = false;
    bool CenterOnY = false;
    int AnchorX = 0;
    int AnchorY = 0;
    int DefaultButton = 0;

    bool WithImage() const { return m_withImage; }
    /// Turning the picture on replaces imNone by imDefault.
    void setWithImage(bool withImage);
    TuImage Image() const { return m_image; }
    /// imNone turns the picture off; any picture is stored as imNone while it is off.
    void setImage(TuImage image);

    /// Restores the defaults; Language, Image (but imNone), Button6Text, Tekstfont and
    /// VraagFontname survive.
    void ResetDefaults();
    /// Takes the settings of a window description; they hold until the next reset.
    void LoadStored(const VraagStoredSettings& stored);

    /// Appends a line to the pending text (creating the window); a line break gives two lines.
    void AddLine(const std::string& line);
    void AddLine(const QString& line);
    void AddLine(const char* line) { AddLine(std::string(line)); }

    /// Information message with one "&OK" button; returns vrYes.
    int ShowInfo();
    /// Error message with one "&OK" button; returns vrYes.
    int ShowError();
    /// Question; returns the code of the pressed button.
    int Ask();
    /// Lays out, shows modally, destroys the window and resets the settings. On an error the
    /// window is destroyed, the settings stay and the error passes on.
    int Execute();

    /// Sets all six captions; `param` 1 gives "&OK" on Button1 (messages), 3 the language's.
    void SetButtonCaptions(int param);

    /// The pending lines (empty when no window exists).
    std::vector<std::string> pendingLines() const;
    QWidget* owner() const { return m_owner; }

    /// The default caption of button 1 to 5 for a language and SetButtonCaptions parameter.
    static QString defaultCaption(int button, TLanguage language, int param);

    // Test hook: while an answerer is set, every box is laid out as usual but not shown; the
    // answerer receives what it would have shown and returns the code of the button pressed
    // (a code no visible button has is an error). Every box is recorded while it is set.
    using Answerer = std::function<int(const VraagRecord&)>;
    static void setTestAnswerer(Answerer answerer);
    static const std::vector<VraagRecord>& testRecords();
    static void clearTestRecords();
    /// summary() of the last recorded box; empty when none.
    static std::string lastSummary();

    /// Sets an answerer and clears the records for one scope, and removes both again.
    class TestScope final {
    public:
        explicit TestScope(Answerer answerer);
        ~TestScope();
        TestScope(const TestScope&) = delete;
        TestScope& operator=(const TestScope&) = delete;
    };

    /// The live window, for tests that drive it (null outside a box).
    TVraagForm* form() const { return m_form.get(); }

private:
    TVraagForm& ensureForm();
    void applyFonts();
    VraagLayoutInput layoutInput() const;

    QPointer<QWidget> m_owner;
    bool m_withImage = true;
    TuImage m_image = imDefault;
    VraagKind m_kind = VraagKind::Plain;
    std::unique_ptr<TVraagForm> m_form;
};
