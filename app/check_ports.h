#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "app/escape_controls.h"
#include "commands/ports.h"

struct ProgramState;


// The ports of the headless check: the list view is commands::RowCountView, the window and
// the question box write what they show to stderr.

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
