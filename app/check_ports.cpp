#include "app/check_ports.h"

#include "core/program_state.h"
#include "core/word_list_view.h"

namespace {

// The answer code of the question box's first button ("Yes" / "OK").
constexpr int kFirstButtonCode = 6;

} // namespace

void TextListView::setRowCount(int rows) {
    m_rows = rows;
    if (m_focused >= rows)
        m_focused = -1;
    if (m_selected >= rows)
        m_selected = -1;
}

void TextListView::removeRow(int row) {
    if (row < 0 || row >= m_rows)
        return;
    --m_rows;
    if (m_focused == row)
        m_focused = -1;
    else if (m_focused > row)
        --m_focused;
    if (m_selected == row)
        m_selected = -1;
    else if (m_selected > row)
        --m_selected;
}

void TextWindow::ShowStatus(const std::string& text) {
    if (!text.empty())
        std::fprintf(m_out, "status: %s\n", text.c_str());
}

void TextWindow::ShowCurrentWord() {
    ::ShowCurrentWord(m_state, *this);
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
    ::ShowWordList(m_state, *this);
}

void TextMessages::show(const char* prefix) {
    std::string text;
    for (const std::string& line : m_lines) {
        size_t start = 0;
        for (;;) {
            const size_t end = line.find('\n', start);
            if (!text.empty())
                text += " | ";
            text += line.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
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
