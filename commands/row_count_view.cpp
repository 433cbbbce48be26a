/*
 * Keeps the focused and selected row numbers, -1 for none, in step with the row count as it is set
 * or a row goes.
 */
#include "commands/row_count_view.h"

namespace commands {

void RowCountView::setRowCount(int rows) {
    m_rows = rows;
    if (m_focused >= rows)
        m_focused = -1;
    if (m_selected >= rows)
        m_selected = -1;
}

// With focus on row 5, removing row 3 moves it to 4.
void RowCountView::removeRow(int row) {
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

} // namespace commands
