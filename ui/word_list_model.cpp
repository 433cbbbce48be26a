#include "ui/word_list_model.h"

#include <QKeyEvent>

#include "core/program_state.h"
#include "core/word_list_view.h"

WordListModel::WordListModel(const ProgramState& state, QObject* parent)
    : QAbstractListModel(parent), m_state(state) {}

int WordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

QVariant WordListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows)
        return {};
    int entry = index.row();
    if (m_removing >= 0) {
        // The list lost the entry before the view is told: the later rows have moved up.
        if (entry == m_removing)
            return QString();
        if (entry > m_removing)
            --entry;
    }
    const std::u16string text = VSGetText(m_state, entry);
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

void WordListModel::setRows(int rows) {
    beginResetModel();
    m_rows = std::max(rows, 0);
    endResetModel();
}

void WordListModel::removeOneRow(int row) {
    if (row < 0 || row >= m_rows)
        return;
    m_removing = row;
    beginRemoveRows(QModelIndex(), row, row);
    m_removing = -1;
    --m_rows;
    endRemoveRows();
}

void WordListModel::refreshAll() {
    if (m_rows > 0)
        emit dataChanged(index(0), index(m_rows - 1), {Qt::DisplayRole});
}

TWordListView::TWordListView(const ProgramState& state, QWidget* parent)
    : QListView(parent), m_model(new WordListModel(state, this)) {
    setModel(m_model);
    // One height for all rows: the view then never asks for the text of rows it doesn't paint.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

int TWordListView::rowCount() const {
    return m_model->rowCount();
}

void TWordListView::setRowCount(int rows) {
    m_model->setRows(rows);
}

void TWordListView::removeRow(int row) {
    m_model->removeOneRow(row);
}

int TWordListView::focusedRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TWordListView::setFocusedRow(int row) {
    selectionModel()->setCurrentIndex(m_model->index(row), QItemSelectionModel::NoUpdate);
}

int TWordListView::selectedCount() const {
    int count = 0;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        count += range.height();
    return count;
}

int TWordListView::firstSelectedRow() const {
    int first = -1;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        if (first == -1 || range.top() < first)
            first = range.top();
    }
    return first;
}

void TWordListView::selectOnly(int row) {
    selectionModel()->select(m_model->index(row), QItemSelectionModel::ClearAndSelect);
}

void TWordListView::scrollIntoView(int row) {
    scrollTo(m_model->index(row), QAbstractItemView::EnsureVisible);
}

void TWordListView::beginUpdate() {
    if (m_updateDepth++ == 0)
        setUpdatesEnabled(false);
}

void TWordListView::endUpdate() {
    if (m_updateDepth > 0 && --m_updateDepth == 0)
        setUpdatesEnabled(true);
}

void TWordListView::keyReleaseEvent(QKeyEvent* event) {
    QListView::keyReleaseEvent(event);
    if (!event->isAutoRepeat())
        emit keyReleased(event->key());
}
