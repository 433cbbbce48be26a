/*
 * Shows the word list as rows of equal height. The model keeps its own row count and fetches a
 * text when a row is asked for; the view turns rows into pixels and back by the row height, with
 * the vertical scroll bar counted in pixels. The list changes first and setRowCount or removeRow
 * follows, so for a while the model may count rows the list no longer has. Painting measures the
 * rows it draws, and that width sets the horizontal scroll range.
 */
#include "ui/word_list_model.h"

#include <algorithm>
#include <climits>

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "commands/list_commands.h"
#include "commands/program_state.h"
#include "ui/review_marks.h"

WordListModel::WordListModel(const ProgramState& state, QObject* parent)
    : QAbstractListModel(parent), m_state(state) {}

int WordListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : m_rows;
}

QVariant WordListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    // While a removal is being announced, the other roles give nothing; the text alone is mapped
    // to the moved entries.
    if (role != Qt::DisplayRole && m_removing >= 0)
        return {};
    int row = index.row();
    if (m_removing >= 0) {
        // The list lost the entry before the view is told: the later rows have moved up.
        if (row == m_removing)
            return QString();
        // With row 2 being removed, the view's row 3 is already row 2 of the list, so it is looked
        // up one lower.
        if (row > m_removing)
            --row;
    }
    // A row the list no longer has (the view not yet told) shows nothing.
    const int entry = m_state.Shown.entryOf(row);
    if (entry < 0)
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    if (role != Qt::DisplayRole)
        return ReviewRowData(m_state, entry, role);
    const std::u16string text = commands::VSGetText(m_state, entry);
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

void WordListModel::setRows(int rows) {
    // A reset makes the view drop its selection and current row, so a caller that wants them kept
    // must set them again afterwards. A negative count becomes 0.
    beginResetModel();
    m_rows = std::max(rows, 0);
    endResetModel();
}

void WordListModel::removeOneRow(int row) {
    if (row < 0 || row >= m_rows)
        return;
    // Set just for beginRemoveRows, during which the view still counts the old rows and may ask
    // for their data. It is cleared before the count drops, because from then on the model's rows
    // and the list's rows agree again.
    m_removing = row;
    beginRemoveRows(QModelIndex(), row, row);
    m_removing = -1;
    --m_rows;
    endRemoveRows();
}

void WordListModel::refreshAll() {
    // Without rows there is no last index to name, so nothing is sent.
    if (m_rows > 0)
        emit dataChanged(index(0), index(m_rows - 1), {Qt::DisplayRole});
}

// The model is a child of the view and is deleted with it; `state` is held by reference and must
// outlive both.
WordListView::WordListView(const ProgramState& state, QWidget* parent)
    : QAbstractItemView(parent), m_model(new WordListModel(state, this)) {
    setModel(m_model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    measureRowHeight();
}

void WordListView::measureRowHeight() {
    // At least 1, because the row height is a divisor in indexAt, moveCursor, setSelection and
    // paintEvent.
    m_rowHeight = std::max(fontMetrics().height() + 2, 1);
}

void WordListView::changeEvent(QEvent* event) {
    QAbstractItemView::changeEvent(event);
    // Both changes can alter the font metrics. The scroll range is built from the row height, so
    // it has to be computed again after measuring.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        measureRowHeight();
        updateGeometries();
    }
}

QRect WordListView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= m_model->rowCount())
        return {};
    // A row is at least as wide as the viewport, so its selection reaches the right edge even when
    // the texts are short.
    const int width = std::max(viewport()->width(), m_contentWidth);
    // Content position less scroll offset: with rows of 18 pixels and the bar at 100, row 10 lies
    // at 180 - 100 = 80.
    return QRect(-horizontalOffset(), index.row() * m_rowHeight - verticalOffset(), width, m_rowHeight);
}

void WordListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid())
        return;
    // `top` is counted from the start of the content, as the bar's value is, not from the top of
    // the viewport. The bar limits what it is given to its range, so the cases below need no check
    // near the ends.
    const int top = index.row() * m_rowHeight;
    const int height = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    switch (hint) {
    case EnsureVisible:
        // Scrolls as little as needed. In a view 100 pixels high with rows of 18, row 10 ends at
        // 198, so a bar at 0 moves to 98; a row in full view moves nothing.
        if (top < bar->value())
            bar->setValue(top);
        else if (top + m_rowHeight > bar->value() + height)
            bar->setValue(top + m_rowHeight - height);
        break;
    case PositionAtTop:
        bar->setValue(top);
        break;
    case PositionAtBottom:
        bar->setValue(top + m_rowHeight - height);
        break;
    case PositionAtCenter:
        bar->setValue(top + m_rowHeight / 2 - height / 2);
        break;
    }
}

QModelIndex WordListView::indexAt(const QPoint& point) const {
    const int y = point.y() + verticalOffset();
    // Needed because integer division rounds towards zero: -5 / 18 would give row 0 for a point
    // above the content.
    if (y < 0)
        return {};
    const int row = y / m_rowHeight;
    // A point below the last row hits no row.
    return row < m_model->rowCount() ? m_model->index(row) : QModelIndex();
}

QModelIndex WordListView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int rows = m_model->rowCount();
    if (rows == 0)
        return {};
    const int current = focusedRow();
    // Without a current row, whichever key is pressed goes to the first row.
    if (current == -1)
        return m_model->index(0);
    // The number of whole rows that fit, for example 100 / 18 = 5; at least 1, so the page keys
    // still move in a very low view.
    const int page = std::max(viewport()->height() / m_rowHeight, 1);
    int row = current;
    switch (action) {
    case MoveUp:
    case MovePrevious:
        row = current - 1;
        break;
    case MoveDown:
    case MoveNext:
        row = current + 1;
        break;
    case MovePageUp:
        row = current - page;
        break;
    case MovePageDown:
        row = current + page;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    // Left and right keep the current row, as there is one column.
    case MoveLeft:
    case MoveRight:
        break;
    }
    // Moves past an end stop at the first or last row instead of giving an invalid index.
    return m_model->index(std::clamp(row, 0, rows - 1));
}

int WordListView::horizontalOffset() const {
    return horizontalScrollBar()->value();
}

int WordListView::verticalOffset() const {
    return verticalScrollBar()->value();
}

bool WordListView::isIndexHidden(const QModelIndex&) const {
    return false;
}

void WordListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) {
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    const QRect r = rect.normalized();
    // The rectangle is in viewport coordinates. With rows of 18 pixels and no scrolling, a span
    // from y 30 to y 60 takes rows 1 to 3. The clamp makes a rectangle outside the content take
    // the nearest end row.
    const int first = std::clamp((r.top() + verticalOffset()) / m_rowHeight, 0, rows - 1);
    const int last = std::clamp((r.bottom() + verticalOffset()) / m_rowHeight, 0, rows - 1);
    selectionModel()->select(QItemSelection(m_model->index(first), m_model->index(last)), flags);
}

QRegion WordListView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const QRect shown = viewport()->rect();
    for (const QItemSelectionRange& range : selection) {
        // The two end rows bound the whole range, so the work grows with the number of ranges, not
        // with the selected rows.
        const QRect top = visualRect(m_model->index(range.top()));
        const QRect bottom = visualRect(m_model->index(range.bottom()));
        region += QRect(top.topLeft(), bottom.bottomRight()).intersected(shown);
    }
    return region;
}

void WordListView::updateGeometries() {
    const QSize shown = viewport()->size();
    // Multiplied in 64 bits, as the height of a very long list can pass the range of int. The
    // bar's maximum is the part that does not fit: 1000 rows of 18 pixels in a view of 400 give
    // 17600. When all rows fit it is 0.
    const qint64 contentHeight = qint64(m_model->rowCount()) * m_rowHeight;
    QScrollBar* vertical = verticalScrollBar();
    vertical->setSingleStep(m_rowHeight);
    vertical->setPageStep(shown.height());
    vertical->setRange(0, int(std::clamp<qint64>(contentHeight - shown.height(), 0, INT_MAX)));
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setSingleStep(m_rowHeight);
    horizontal->setPageStep(shown.width());
    horizontal->setRange(0, std::max(m_contentWidth - shown.width(), 0));
    QAbstractItemView::updateGeometries();
}

void WordListView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const int rows = m_model->rowCount();
    if (rows == 0) {
        if (hasFocus()) {
            // With no row to carry it, the focus shows on the view itself.
            QStyleOptionFocusRect focus;
            focus.initFrom(viewport());
            focus.rect = viewport()->rect().adjusted(1, 1, -1, -1);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, viewport());
        }
        if (!m_placeholder.isEmpty()) {
            painter.setPen(palette().color(QPalette::PlaceholderText));
            painter.drawText(viewport()->rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                             m_placeholder);
        }
        return;
    }
    // Only rows touching the area to repaint are drawn: with rows of 18 pixels, y 40 to 75 at
    // offset 0 means rows 2 to 4.
    const QRect area = event->rect();
    const int first = std::max((area.top() + verticalOffset()) / m_rowHeight, 0);
    const int last = std::min((area.bottom() + verticalOffset()) / m_rowHeight, rows - 1);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex current = currentIndex();
    int widest = m_contentWidth;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_model->index(row);
        QStyleOptionViewItem rowOption = option;
        rowOption.rect = visualRect(index);
        if (selectionModel()->isSelected(index))
            rowOption.state |= QStyle::State_Selected;
        // The focus mark follows the current row, which need not be the selected one.
        if (index == current && hasFocus())
            rowOption.state |= QStyle::State_HasFocus;
        itemDelegate()->paint(&painter, rowOption, index);
        widest = std::max(widest, itemDelegate()->sizeHint(rowOption, index).width());
    }
    // Acts only when a wider row turned up, so repainting the same rows queues nothing. The
    // horizontal range can therefore grow as the user scrolls to longer texts. The queued call is
    // tied to `this` and is dropped if the view is destroyed first.
    if (widest > m_contentWidth) {
        m_contentWidth = widest;
        // Changing the scroll range while painting would recurse; do it right after.
        QMetaObject::invokeMethod(this, [this] { updateGeometries(); }, Qt::QueuedConnection);
    }
}

int WordListView::rowCount() const {
    return m_model->rowCount();
}

void WordListView::setRowCount(int rows) {
    m_model->setRows(rows);
}

void WordListView::removeRow(int row) {
    m_model->removeOneRow(row);
}

int WordListView::focusedRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void WordListView::setFocusedRow(int row) {
    // NoUpdate moves the focus and leaves the selection alone. A row outside the model, such as
    // -1, gives an invalid index and leaves no row focused, which focusedRow reports as -1.
    selectionModel()->setCurrentIndex(m_model->index(row), QItemSelectionModel::NoUpdate);
}

int WordListView::selectedCount() const {
    int count = 0;
    // The selection is stored as ranges of neighbouring rows, so their heights are added.
    for (const QItemSelectionRange& range : selectionModel()->selection())
        count += range.height();
    return count;
}

int WordListView::firstSelectedRow() const {
    int first = -1;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        // The ranges come in no promised order, so each top is compared.
        if (first == -1 || range.top() < first)
            first = range.top();
    }
    return first;
}

void WordListView::selectOnly(int row) {
    // Replaces the selection without moving the focus; a row outside the model leaves nothing
    // selected.
    selectionModel()->select(m_model->index(row), QItemSelectionModel::ClearAndSelect);
}

void WordListView::scrollIntoView(int row) {
    scrollTo(m_model->index(row), QAbstractItemView::EnsureVisible);
}

void WordListView::beginUpdate() {
    // Calls may nest: the outermost begin stops repainting and its matching end allows it again.
    // An end without a begin is ignored.
    if (m_updateDepth++ == 0)
        setUpdatesEnabled(false);
}

void WordListView::endUpdate() {
    if (m_updateDepth > 0 && --m_updateDepth == 0)
        setUpdatesEnabled(true);
}

void WordListView::setPlaceholderText(const QString& text) {
    m_placeholder = text;
    viewport()->update();
}

void WordListView::keyboardSearch(const QString& search) {
    const int before = focusedRow();
    QAbstractItemView::keyboardSearch(search);
    // A search that finds the row already focused moves nothing and sends no signal.
    if (focusedRow() != before)
        emit searched();
}

void WordListView::keyPressEvent(QKeyEvent* event) {
    // Enter on the numeric keypad carries KeypadModifier, which must not count as a modifier here.
    // Enter with Shift, Ctrl or Alt goes to the base class.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
        event->accept();
        emit enterPressed();
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

void WordListView::keyReleaseEvent(QKeyEvent* event) {
    QAbstractItemView::keyReleaseEvent(event);
    // A held key sends repeated release events; these are skipped, so the signal comes once, at
    // the real release.
    if (!event->isAutoRepeat())
        emit keyReleased(event->key());
}
