#pragma once

// Stand-ins for the window behind the check window port.

#include <functional>
#include <string>

#include "commands/ports.h"
#include "tests/support/port_fakes.h"

namespace testsupport {

/// A check window that shows nothing.
class NullCheckWindow final : public CheckWindowPort {
public:
    void ShowStatus(const std::string&) override {}
    void UpdateButtons(bool) override {}
    void ShowCurrentWord() override {}
    void setEditText(const std::u16string&) override {}
    void processMessages() override {}
    void showProgress(int) override {}
    void hideProgress() override {}
    void setExitHint(const std::string&) override {}
    void startTimer(int) override {}
    void stopTimer() override {}
    void setBusy(bool) override {}
    void ShowWordList() override {}
};

/// The check window as a log of calls: the window port's, then "progress 50",
/// "progress hidden", "hint Abort", "timer 1000", "timer stopped", "busy", "not busy",
/// "ShowWordList". `onShowWordList` lets a test show the list as the window would.
class RecordingCheckWindow final : public WindowRecorder<CheckWindowPort> {
public:
    void showProgress(int position) override { calls.push_back("progress " + std::to_string(position)); }
    void hideProgress() override { calls.push_back("progress hidden"); }
    void setExitHint(const std::string& hint) override { calls.push_back("hint " + hint); }
    void startTimer(int intervalMs) override { calls.push_back("timer " + std::to_string(intervalMs)); }
    void stopTimer() override { calls.push_back("timer stopped"); }
    void setBusy(bool busy) override { calls.push_back(busy ? "busy" : "not busy"); }
    void ShowWordList() override {
        calls.push_back("ShowWordList");
        if (onShowWordList)
            onShowWordList();
    }

    std::function<void()> onShowWordList;
};

} // namespace testsupport
