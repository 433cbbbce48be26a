#pragma once

#include <QAbstractListModel>
#include <QAbstractItemView>

#include "commands/ports.h"

struct ProgramState;

/// The rows of `VS`: row i shows entry i of the word list, or the entry the filter (`Shown`)
/// maps it to, its text asked for only when painted.
/// The model keeps its own row count, as the list view of the design does, so the list can
/// change under it until the view is told the new count.
class WordListModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WordListModel)

public:
    explicit WordListModel(const ProgramState& state, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void setRows(int rows);
    /// Removes a row whose entry the list has already removed.
    void removeOneRow(int row);
    /// Every row's text may have changed (display hyphen, location form).
    void refreshAll();

private:
    const ProgramState& m_state;
    int m_rows = 0;
    int m_removing = -1; ///< the row being removed, while the view is told of it
};

/// `VS`: the list view bound to the word list as its `Showlist`. Every row has the same
/// height, so finding, painting and scrolling to a row is arithmetic: nothing in the view
/// grows with the length of the list, and only painted rows are asked for their text.
class WordListView final : public QAbstractItemView, public ListViewPort {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WordListView)

public:
    explicit WordListView(const ProgramState& state, QWidget* parent = nullptr);

    WordListModel* wordModel() const { return m_model; }
    int rowHeight() const { return m_rowHeight; }

    int rowCount() const override;
    void setRowCount(int rows) override;
    void removeRow(int row) override;
    int focusedRow() const override;
    void setFocusedRow(int row) override;
    int selectedCount() const override;
    int firstSelectedRow() const override;
    void selectOnly(int row) override;
    void scrollIntoView(int row) override;
    void beginUpdate() override;
    void endUpdate() override;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

    void keyboardSearch(const QString& search) override;
    /// What the empty list says, centred in it.
    void setPlaceholderText(const QString& text);
    const QString& placeholderText() const { return m_placeholder; }

signals:
    /// A key was released while the view had the focus.
    void keyReleased(int key);
    /// Typing moved the focus by the incremental search.
    void searched();
    /// Enter or Return was pressed on the view.
    void enterPressed();

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void measureRowHeight();

    WordListModel* m_model;
    int m_updateDepth = 0;
    int m_rowHeight = 18;
    int m_contentWidth = 0; ///< widest row painted so far
    QString m_placeholder;
};
