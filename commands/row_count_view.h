#pragma once

#include "commands/ports.h"

namespace commands {

/// A list view without a screen: a row count with a focused and a selected row that follow
/// the rows as they are removed. The headless check lists its rows from the word list.
class RowCountView final : public ListViewPort {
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

} // namespace commands
