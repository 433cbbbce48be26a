#pragma once

#include <string>

#include "core/ports.h"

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
