#pragma once

#include <string>

// The commands reach the window only through these interfaces. The window implements them
// with Qt, the headless check as text on stderr, the tests as recorders.

/// The list view bound to the word list (`Showlist`): rows are virtual, row i shows entry i.
class ListViewPort {
public:
    virtual ~ListViewPort() = default;

    virtual int rowCount() const = 0;
    virtual void setRowCount(int rows) = 0;
    /// Removes one row; the rows after it move up by one.
    virtual void removeRow(int row) = 0;

    /// -1 when no row has the focus.
    virtual int focusedRow() const = 0;
    virtual void setFocusedRow(int row) = 0;
    virtual int selectedCount() const = 0;
    /// -1 when no row is selected.
    virtual int firstSelectedRow() const = 0;
    /// Makes `row` the only selected row.
    virtual void selectOnly(int row) = 0;
    /// Scrolls the row into view: not centred, no horizontal scrolling.
    virtual void scrollIntoView(int row) = 0;

    /// Painting stops between beginUpdate and endUpdate.
    virtual void beginUpdate() = 0;
    virtual void endUpdate() = 0;
};

/// The main window's status line, toolbar and message loop.
class WindowPort {
public:
    virtual ~WindowPort() = default;

    /// An empty text clears the status line. Texts are UTF-8.
    virtual void ShowStatus(const std::string& text) = 0;
    virtual void UpdateButtons(bool enabled) = 0;
    virtual void ShowCurrentWord() = 0;
    /// The current-word field above the list.
    virtual void setEditText(const std::u16string& text) = 0;
    /// Lets the window repaint, the timer tick and the Exit button be pressed.
    virtual void processMessages() = 0;
};

/// The question box: the call sequences every message of the system goes through.
class MessagePort {
public:
    virtual ~MessagePort() = default;

    /// Appends one line (UTF-8) to the pending text; a line break inside gives two lines.
    virtual void AddLine(const std::string& line) = 0;
    /// False centres the next box over the main window instead of at the mouse pointer.
    virtual void setAtCursor(bool atCursor) = 0;
    virtual int ShowError() = 0;
    virtual int ShowInfo() = 0;
    /// Returns the result code of the pressed button.
    virtual int Ask() = 0;
};

/// What a check of InDesign documents and the file commands need of the main window beyond
/// the status line: the progress bar, the Exit button's hint, the running-time timer, the
/// busy state while a list file is read, and showing a freshly built list.
class CheckWindowPort : public WindowPort {
public:
    /// Shows the progress bar at a position from 0 to 100.
    virtual void showProgress(int position) = 0;
    virtual void hideProgress() = 0;
    /// Tool tip of the Exit button: "Abort" during a check, "Exit without saving" after it.
    virtual void setExitHint(const std::string& hint) = 0;
    /// Starts the timer that shows the running time since `ScanStartTick`.
    virtual void startTimer(int intervalMs) = 0;
    /// Stops the timer and empties the running-time label.
    virtual void stopTimer() = 0;
    /// Hourglass pointer and main window disabled while a list file is read.
    virtual void setBusy(bool busy) = 0;
    /// `ShowWordList`: the status counts, the rows, the first word current.
    virtual void ShowWordList() = 0;
};
