#pragma once

// Recorders of the window's ports for the checks and file commands, shared by this folder's
// tests.

#include <functional>
#include <string>
#include <vector>

#include "commands/check_commands.h"
#include "commands/list_commands.h"
#include "commands/ports.h"
#include "commands/program_state.h"

namespace checktest {

class FakeView final : public ListViewPort {
public:
    int rowCount() const override { return rows; }
    void setRowCount(int n) override { rows = n; }
    void removeRow(int) override { --rows; }
    int focusedRow() const override { return focused; }
    void setFocusedRow(int row) override { focused = row; }
    int selectedCount() const override { return selected >= 0 ? 1 : 0; }
    int firstSelectedRow() const override { return selected; }
    void selectOnly(int row) override { selected = row; }
    void scrollIntoView(int) override {}
    void beginUpdate() override { ++updates; }
    void endUpdate() override { --updates; }

    int rows = 0;
    int focused = -1;
    int selected = -1;
    int updates = 0;
};

/// Records what the window was told, in order, as short texts ("status ...", "progress 50").
class RecordingWindow final : public CheckWindowPort {
public:
    explicit RecordingWindow(ProgramState& state) : m_state(state) {}

    void ShowStatus(const std::string& text) override {
        status = text;
        events.push_back("status " + text);
    }
    void UpdateButtons(bool) override {}
    void ShowCurrentWord() override { commands::ShowCurrentWord(m_state, *this); }
    void setEditText(const std::u16string& text) override { editText = text; }
    void processMessages() override {
        ++messagePasses;
        if (onProcessMessages)
            onProcessMessages();
    }
    void showProgress(int position) override { events.push_back("progress " + std::to_string(position)); }
    void hideProgress() override { events.push_back("progress hidden"); }
    void setExitHint(const std::string& hint) override { events.push_back("hint " + hint); }
    void startTimer(int interval) override { events.push_back("timer " + std::to_string(interval)); }
    void stopTimer() override { events.push_back("timer stopped"); }
    void setBusy(bool busy) override { events.push_back(busy ? "busy" : "not busy"); }
    void ShowWordList() override {
        events.push_back("ShowWordList");
        commands::ShowWordList(m_state, *this);
    }

    std::vector<std::string> eventsStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& e : events)
            if (e.rfind(prefix, 0) == 0)
                out.push_back(e);
        return out;
    }

    std::vector<std::string> events;
    std::string status;
    std::u16string editText;
    int messagePasses = 0;
    std::function<void()> onProcessMessages;

private:
    ProgramState& m_state;
};

/// Each message box as "error: line | line" (with "centred" when not at the cursor).
class RecordingMessages final : public MessagePort {
public:
    void AddLine(const std::string& line) override { m_lines.push_back(line); }
    void setAtCursor(bool value) override { m_atCursor = value; }
    int ShowError() override { return show("error"); }
    int ShowInfo() override { return show("info"); }
    int Ask() override { return show("ask"); }

    std::vector<std::string> shown;

private:
    int show(const std::string& kind) {
        std::string text = kind + (m_atCursor ? "" : " centred") + ":";
        for (size_t i = 0; i < m_lines.size(); ++i)
            text += (i == 0 ? " " : " | ") + m_lines[i];
        shown.push_back(text);
        m_lines.clear();
        m_atCursor = true;
        return 6;
    }

    std::vector<std::string> m_lines;
    bool m_atCursor = true;
};

/// The program state, the ports and the environment a check runs in.
struct CheckRig {
    CheckRig() : state(&view), window(state), env{state, window, messages, nullptr} {}

    FakeView view;
    ProgramState state;
    RecordingWindow window;
    RecordingMessages messages;
    commands::CheckEnvironment env;
};

} // namespace checktest
