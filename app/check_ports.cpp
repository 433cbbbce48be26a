#include "app/check_ports.h"

#include "commands/list_commands.h"
#include "commands/program_state.h"

namespace {

// The answer code of the question box's first button ("Yes" / "OK").
constexpr int kFirstButtonCode = 6;

} // namespace

void TextWindow::ShowStatus(const std::string& text) {
    if (!text.empty())
        std::fprintf(m_out, "status: %s\n", EscapeControls(text).c_str());
}

void TextWindow::ShowCurrentWord() {
    commands::ShowCurrentWord(m_state, *this);
}

void TextWindow::showProgress(int position) {
    // Only a check of several documents moves the bar; its start at 0 is not worth a line.
    if (m_quiet || position == m_progress || (position == 0 && m_progress < 0)) {
        m_progress = position;
        return;
    }
    m_progress = position;
    std::fprintf(m_out, "progress: %d%%\n", position);
}

void TextWindow::hideProgress() {
    m_progress = -1;
}

void TextWindow::ShowWordList() {
    commands::ShowWordList(m_state, *this);
}

void TextMessages::show(const char* prefix) {
    std::string text;
    for (const std::string& line : m_lines) {
        if (!text.empty())
            text += " | ";
        text += EscapeControls(line);
    }
    m_lines.clear();
    std::fprintf(m_out, "%s%s\n", prefix, text.c_str());
}

int TextMessages::ShowError() {
    show("error: ");
    m_errorShown = true;
    return kFirstButtonCode;
}

int TextMessages::ShowInfo() {
    show("info: ");
    return kFirstButtonCode;
}

int TextMessages::Ask() {
    show("ask: ");
    return kFirstButtonCode;
}
