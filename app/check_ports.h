#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "commands/ports.h"

struct ProgramState;

/// The text with each control character (below 0x20, and 0x7F) written as \n, \r, \t or
/// \xNN, so that every line printed on stderr stays one line whatever a file name holds.
std::string EscapeControls(const std::string& text);

// The ports of the headless check: the list view is a row count with a focused row, the
// window and the question box write what they show to stderr.

class TextListView final : public ListViewPort {
public:
    int rowCount() const override { return m_rows; }
    void setRowCount(int rows) override;
    void removeRow(int row) override;
    int focusedRow() const override { return m_focused; }
    void setFocusedRow(int row) override { m_focused = row; }
    int selectedCount() const override { return m_selected >= 0 ? 1 : 0; }
    int firstSelectedRow() const override { return m_selected; }
    void selectOnly(int row) override { m_selected = row; }
    void scrollIntoView(int) override {}
    void beginUpdate() override {}
    void endUpdate() override {}

private:
    int m_rows = 0;
    int m_focused = -1;
    int m_selected = -1;
};

/// Status texts as "status: ..." (control characters escaped), the progress bar as "progress: N%" unless
/// quiet.
class TextWindow final : public CheckWindowPort {
public:
    TextWindow(ProgramState& state, std::FILE* out, bool quiet)
        : m_state(state), m_out(out), m_quiet(quiet) {}

    void ShowStatus(const std::string& text) override;
    void UpdateButtons(bool) override {}
    void ShowCurrentWord() override;
    void setEditText(const std::u16string& text) override { m_editText = text; }
    void processMessages() override {}
    void showProgress(int position) override;
    void hideProgress() override;
    void setExitHint(const std::string&) override {}
    void startTimer(int) override {}
    void stopTimer() override {}
    void setBusy(bool) override {}
    void ShowWordList() override;

    const std::u16string& editText() const { return m_editText; }

private:
    ProgramState& m_state;
    std::FILE* m_out;
    bool m_quiet;
    int m_progress = -1;
    std::u16string m_editText;
};

/// Each message as "error: " or "info: " and its lines joined by " | ", control characters
/// escaped. A question is answered with its first button.
class TextMessages final : public MessagePort {
public:
    explicit TextMessages(std::FILE* out) : m_out(out) {}

    void AddLine(const std::string& line) override { m_lines.push_back(line); }
    void setAtCursor(bool) override {}
    int ShowError() override;
    int ShowInfo() override;
    int Ask() override;

    bool errorShown() const { return m_errorShown; }

private:
    void show(const char* prefix);

    std::FILE* m_out;
    std::vector<std::string> m_lines;
    bool m_errorShown = false;
};
