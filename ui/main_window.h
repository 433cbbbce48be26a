#pragma once

#include <array>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include <QMainWindow>

#include "commands/ports.h"
#include "commands/program_state.h"
#include "dialogs/vraag_box.h"
#include "ui/main_window_files.h"
#include "ui/occurrence_list.h"
#include "ui/tool_tip_switch.h"
#include "ui/vraag_message_port.h"

class ReviewMenu;
class QAction;
class QActionGroup;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QStatusBar;
class QTimer;
class QToolButton;
class WordListView;
class WindowTitles;
namespace commands {
struct CheckEnvironment;
}

/// A small raised square of the window's strips; `Panel2` reacts to clicks.
class Square final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Square)

public:
    explicit Square(QWidget* parent);

signals:
    void clicked(Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

/// The main window: the current word, the word list, the toolbar, the options menu, the status
/// line and the running time of a check. It owns the program's state and implements the ports
/// through which the lower layers reach it. Every handler reports an error that escapes it and
/// leaves the state as it was at that point.
class TForm1 final : public QMainWindow, public CheckWindowPort {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm1)

public:
    /// `titles` lists the platform's top-level window titles for finding InDesign's version
    /// (null: none).
    explicit TForm1(const WindowTitles* titles = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;

    ProgramState& state() { return m_state; }
    MessagePort& messages() { return m_messages; }
    /// The text of the status line.
    QString statusText() const;
    /// A check of InDesign documents runs (from the menu or from files).
    bool checkRunning() const { return m_checkDepth > 0; }
    /// Whether tool tips are shown.
    bool hintsOn() const { return m_toolTips.enabled(); }

    /// Runs a check of InDesign documents (or a load) with this window's environment. A changed
    /// list is kept as the recovery file first. While it runs, the commands that use the list
    /// are disabled and a close of the window becomes a stop request, the window closing when
    /// the check has ended; a second check is not started. Returns false when one was running
    /// already.
    bool runCheck(const std::function<void(commands::CheckEnvironment&)>& check);

    // Window port.
    void ShowStatus(const std::string& text) override;
    void UpdateButtons(bool enabled) override;
    void ShowCurrentWord() override;
    void setEditText(const std::u16string& text) override;
    void processMessages() override;
    // Check window port.
    void showProgress(int position) override;
    void hideProgress() override;
    void setExitHint(const std::string& hint) override;
    void startTimer(int intervalMs) override;
    void stopTimer() override;
    void setBusy(bool busy) override;
    void ShowWordList() override;

    // Handlers, named after their control and event.
    void FormActivate();
    void FormResize();
    void EindeClick();
    void OptiesBtnClick();
    /// Prepares the options menu: the checks InDesign cannot run now are disabled, their tool
    /// tips saying why. True: the menu opens, with or without InDesign.
    bool OptiePopPopup();
    void HintBtnClick();
    void Keepontop1Click();
    void OverClick();
    void TimerTimer();
    void Panel2Click(Qt::KeyboardModifiers modifiers);
    /// "Roman numerals": converts the word field whichever way its text allows.
    void MNConvertClick();
    void IDActiefClick();
    void IdboekClick();
    /// "Restore discarded list": loads the kept list as the open command would, back in the
    /// folder it had; the shown list, when changed, is kept in its place.
    void MNRestoreClick();
    void EindeSaveClick();
    void AfbrSpeedClick();
    /// The drop command with the dropped files in drop order; false when nothing was dropped.
    bool HandleDroppedFiles(const std::vector<std::string>& paths);
    void VSDblClick();
    void CBClick();
    void VSFocusChanged();
    void VSClick();
    void VSKeyUp(int key);
    void NextItemClick();
    void PrevItemClick();
    void DeleteClick();
    void MNUndeleteClick();
    /// Takes back the last Undo: the word it brought back is removed again.
    void MNRedeleteClick();
    /// "Show flagged words only" turned on or off.
    void FlaggedOnlyClick(bool on);
    void afbrpopPopup();
    void excla1Click(int tag);

    /// Runs a handler; an error escaping it goes to the default error report.
    template <typename Handler>
    void guarded(Handler&& handler) {
        try {
            handler();
        } catch (const std::exception& error) {
            reportError(error.what());
        }
    }
    /// The default error report: the error's text in a message box, posted to the event loop.
    void reportError(const std::string& text);
    /// Tells, once the window is up, that the InDesign session could not be loaded and why; the
    /// window works on without InDesign.
    void reportSessionError(const std::string& why);

    TVraagBoxDlg VB;
    ::OpenDialog OpenDialog;
    std::string VersionText;

private:
    // Controls, named as in the window's design. Each has its name as object name too, by which the
    // tests find it.
    QWidget* Panel4 = nullptr;
    std::array<Square*, 4> TopSquares{};
    Square* Panel2 = nullptr;
    QLineEdit* Edit = nullptr;
    WordListView* VS = nullptr;
    QWidget* Panel3 = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QFrame* ButtonPanel = nullptr;
    QLabel* timel = nullptr;
    QWidget* ToolBar1 = nullptr; ///< the toolbar: a row of picture buttons
    QToolButton* OptiesBtn = nullptr;
    QToolButton* DelAfbrBtn = nullptr;
    QToolButton* NextItem = nullptr;
    QToolButton* PrevItem = nullptr;
    QToolButton* AfbrSpeed = nullptr;
    QToolButton* EindeSaveBtn = nullptr;
    QToolButton* EindeBtn = nullptr;
    QStatusBar* StatusBar = nullptr;
    OccurrenceListBox* CB = nullptr;
    QTimer* Timer = nullptr;

    QMenu* OptiePop = nullptr;
    QAction* IDActief = nullptr;
    QAction* Idboek = nullptr;
    QAction* MNRestore = nullptr;
    QMenu* Include1 = nullptr;
    QAction* mettabel = nullptr;
    QAction* metfootnotes = nullptr;
    QAction* plussoft = nullptr;
    QAction* pagenumbers = nullptr;
    QMenu* Display1 = nullptr;
    QAction* HintBtn = nullptr;
    QAction* Keepontop1 = nullptr;
    QMenu* Hyphentoken1 = nullptr;
    QAction* excla1 = nullptr;
    QAction* Underscore1 = nullptr;
    QAction* ilde1 = nullptr;
    QAction* Hyphen1 = nullptr;
    QAction* MNConvert = nullptr;
    QAction* MNOver = nullptr;

    QMenu* afbrpop = nullptr;
    QAction* Delete1 = nullptr;
    QAction* MNUndelete = nullptr;
    QAction* MNRedelete = nullptr;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    void createControls();
    enum class RomanConversion { ToRoman, ToNumber, Either };
    /// Converts the word field; a text that is no number or Roman numeral in range is answered
    /// with a message and left as it is.
    void convertEdit(RomanConversion direction);
    void createShortcuts();
    void describeControls();
    void createOptionsMenu();
    void createListMenu();
    void createOccurrenceList();
    void acceptFileDrops(bool accept);
    QToolButton* addToolButton(const QString& icon, const QString& hint);
    void addToolSeparator();
    void layoutStrips();
    commands::CheckEnvironment environment();
    /// Enables what reads, changes or saves the list, unless a check runs.
    void enableListCommands();
    /// The title names where the list came from; its modified mark follows `ListModified`.
    void showModified();
    /// The name of the active document or of the first open book; empty when InDesign cannot
    /// tell.
    QString inDesignSourceName(bool book) const;
    /// The first file's name, and how many more there are.
    static QString filesSourceName(const std::vector<std::string>& files);
    /// Where an occurrence lies, in words: document, story, table and cell or footnote, line,
    /// page and line on the page.
    QString occurrenceToolTip(const hyphenrec& rec) const;

    ProgramState m_state;
    VraagMessagePort m_messages;
    ReviewMenu* m_reviewMenu = nullptr;
    ToolTipSwitch m_toolTips;
    const WindowTitles* m_titles;
    QLabel* m_statusLabel = nullptr;
    QActionGroup* m_hyphenGroup = nullptr;
    QString m_source;     ///< where the shown list came from; empty: nowhere yet
    QString m_nextSource; ///< where the list of the running command comes from
    /// Words brought back by Undo, most recent last; a removal by the user empties it.
    std::vector<std::u16string> m_redoWords;
    int m_checkDepth = 0;
    bool m_closePending = false;
    bool m_busyCursor = false;
};
