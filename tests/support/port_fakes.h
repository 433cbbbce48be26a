#pragma once

// Stand-ins for the window behind the ports: null ones that only keep what the callers read
// back, and recording ones whose fields the tests read and set.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "commands/ports.h"

namespace testsupport {

/// A list view whose state the tests read and set directly. Removing a row behaves as the
/// window's view: a focus past the end is lost and the selection is cleared.
class RecordingView final : public ListViewPort {
public:
    /// `rows` -1 tells whether the list ever set the count.
    explicit RecordingView(int rows = 0) : rows(rows) {}

    int rowCount() const override { return rows; }
    void setRowCount(int count) override { rows = count; }
    void removeRow(int row) override {
        removed.push_back(row);
        --rows;
        if (focused >= rows)
            focused = -1;
        selected.clear();
    }
    int focusedRow() const override { return focused; }
    void setFocusedRow(int row) override {
        focused = row;
        ++focusMoves;
    }
    int selectedCount() const override { return static_cast<int>(selected.size()); }
    int firstSelectedRow() const override { return selected.empty() ? -1 : *selected.begin(); }
    void selectOnly(int row) override { selected = {row}; }
    void scrollIntoView(int row) override { scrolledTo = row; }
    /// Updates nest; a finished change leaves the depth at 0.
    void beginUpdate() override { ++updateDepth; }
    void endUpdate() override { --updateDepth; }

    int rows;
    int focused = -1;
    std::set<int> selected;
    int scrolledTo = -1;
    int updateDepth = 0;
    int focusMoves = 0;
    std::vector<int> removed;
};

/// Message boxes that show nothing and answer `answer`.
class NullMessages final : public MessagePort {
public:
    explicit NullMessages(int answer = 0) : m_answer(answer) {}

    void AddLine(const std::string&) override {}
    void setAtCursor(bool) override {}
    int ShowError() override { return m_answer; }
    int ShowInfo() override { return m_answer; }
    int Ask() override { return m_answer; }

private:
    int m_answer;
};

/// Records the calls in order ("AddLine text", "Centred", "ShowError", ...) and each box shown
/// as one text ("error: line | line", "error centred: ..." when not at the cursor); every box
/// is answered with `answer`.
class RecordingMessages final : public MessagePort {
public:
    void AddLine(const std::string& line) override {
        calls.push_back("AddLine " + line);
        m_lines.push_back(line);
    }
    void setAtCursor(bool atCursor) override {
        calls.push_back(atCursor ? "AtCursor" : "Centred");
        m_atCursor = atCursor;
    }
    int ShowError() override { return show("ShowError", "error"); }
    int ShowInfo() override { return show("ShowInfo", "info"); }
    int Ask() override { return show("Ask", "ask"); }

    /// The error boxes shown.
    int errors() const {
        int count = 0;
        for (const std::string& box : shown)
            count += box.rfind("error", 0) == 0 ? 1 : 0;
        return count;
    }

    std::vector<std::string> calls;
    std::vector<std::string> shown;
    int answer = 0;

private:
    int show(const char* call, const std::string& kind) {
        calls.push_back(call);
        std::string text = kind + (m_atCursor ? "" : " centred") + ":";
        for (size_t i = 0; i < m_lines.size(); ++i)
            text += (i == 0 ? " " : " | ") + m_lines[i];
        shown.push_back(text);
        m_lines.clear();
        m_atCursor = true;
        return answer;
    }

    std::vector<std::string> m_lines;
    bool m_atCursor = true;
};

/// The window port (or a port derived from it) as a log of calls: "ShowStatus text",
/// "UpdateButtons true", "ShowCurrentWord". The status and the current-word field keep their
/// last text; `onShowCurrentWord` and `onProcessMessages` let a test act at those calls.
template <class Port = WindowPort> class WindowRecorder : public Port {
public:
    void ShowStatus(const std::string& text) override {
        status = text;
        calls.push_back("ShowStatus " + text);
    }
    void UpdateButtons(bool enabled) override {
        ++buttonUpdates;
        calls.push_back(enabled ? "UpdateButtons true" : "UpdateButtons false");
    }
    void ShowCurrentWord() override {
        calls.push_back("ShowCurrentWord");
        if (onShowCurrentWord)
            onShowCurrentWord();
    }
    void setEditText(const std::u16string& text) override { editText = text; }
    void processMessages() override {
        ++messagePasses;
        if (onProcessMessages)
            onProcessMessages();
    }

    /// The calls whose text starts with `prefix`, in order.
    std::vector<std::string> callsStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& call : calls)
            if (call.rfind(prefix, 0) == 0)
                out.push_back(call);
        return out;
    }

    std::vector<std::string> calls;
    std::string status;
    std::u16string editText;
    int buttonUpdates = 0;
    int messagePasses = 0;
    std::function<void()> onShowCurrentWord;
    std::function<void()> onProcessMessages;
};

using RecordingWindow = WindowRecorder<WindowPort>;

} // namespace testsupport
