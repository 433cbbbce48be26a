/*
 * Shows the occurrences of a double-clicked word in a small pop-up over the word list and jumps to
 * the chosen one in InDesign. A double click copies the word's records into the pop-up, which is
 * then filled with texts, placed under the row and shown; a click or a key that moves the
 * selection leads to the jump. Records and rows share one index, so both are replaced together.
 * The pop-up is hidden again when the current word changes or the list is reset or shortened.
 */
#include "ui/occurrence_list.h"

#include <algorithm>

#include <QKeyEvent>

#include "commands/program_state.h"
#include "core/occurrence_text.h"
#include "core/review.h"
#include "indesign/jump.h"
#include "ui/main_window.h"
#include "ui/word_list_model.h"

// Example with viewTop 10, viewWidth 300, viewHeight 200 and rowBottom 180: left is 300 - 73 - 22
// = 205 and the view ends at 210. Three entries need 3 * 18 + 4 = 58 pixels; starting at 190 they
// would end at 248, so the list moves up to 152. Twelve entries need 220, which would put the top
// at -10, so the list takes top 10 and height 200.
OccurrenceListPlace PlaceOccurrenceList(int viewTop, int viewWidth, int viewHeight, int rowBottom,
                                        int entries) {
    OccurrenceListPlace place;
    place.left = viewWidth - kOccurrenceListWidth - kOccurrenceListRightGap;
    place.top = viewTop + rowBottom;
    place.height = entries * kOccurrenceEntryHeight + 4;
    const int viewBottom = viewTop + viewHeight;
    if (place.top + place.height > viewBottom) {
        place.top = viewBottom - place.height;
        if (place.top < viewTop) {
            place.top = viewTop;
            place.height = viewHeight;
        }
    }
    return place;
}

// ---------------------------------------------------------------------------------------------

OccurrenceListBox::OccurrenceListBox(QWidget* parent) : QListWidget(parent) {
    // A 2-pixel frame: n entries fill n * 18 + 4 pixels exactly.
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    resize(kOccurrenceListWidth, kOccurrenceListDesignHeight);
    connect(this, &QAbstractItemView::clicked, this, [this] { emit entryChosen(); });
}

void OccurrenceListBox::setOccurrences(std::vector<hyphenrec> occurrences) {
    clear();
    m_occurrences = std::move(occurrences);
    // Adds one blank row per record, so that row i stands for `m_occurrences[i]`.
    for (size_t i = 0; i < m_occurrences.size(); ++i) {
        auto* item = new QListWidgetItem(this);
        // The fixed height is what makes the height computed by `PlaceOccurrenceList` fit the
        // rows.
        item->setSizeHint(QSize(1, kOccurrenceEntryHeight));
    }
}

void OccurrenceListBox::setEntryTexts(const std::vector<std::string>& texts) {
    // Surplus texts are dropped, and rows without a text stay blank.
    const int n = std::min(count(), static_cast<int>(texts.size()));
    for (int i = 0; i < n; ++i)
        item(i)->setText(QString::fromStdString(texts[static_cast<size_t>(i)]));
}

// The pointer goes into `m_occurrences` and is valid only until the next `setOccurrences`.
const hyphenrec* OccurrenceListBox::selectedOccurrence() const {
    const int row = currentRow();
    if (row < 0 || static_cast<size_t>(row) >= m_occurrences.size())
        return nullptr;
    return &m_occurrences[static_cast<size_t>(row)];
}

void OccurrenceListBox::keyPressEvent(QKeyEvent* event) {
    // The base class moves the row, so comparing before and after catches whatever key did it.
    // Arrow down on the last row changes nothing and emits nothing.
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (currentRow() != before && currentRow() >= 0)
        emit entryChosen();
}

// ---------------------------------------------------------------------------------------------
// The handlers of the main window

void TForm1::createOccurrenceList() {
    // A sibling of `VS`, not a child, so its geometry is in the same coordinates as `VS->y()`.
    CB = new OccurrenceListBox(VS->parentWidget());
    CB->hide();
    connect(CB, &OccurrenceListBox::entryChosen, this, [this] { guarded([&] { CBClick(); }); });
    connect(VS, &QAbstractItemView::doubleClicked, this, [this] { guarded([&] { VSDblClick(); }); });
    // Bound to the present selection model. A later `setModel` on the view would bring a new one
    // without this connection, so the model has to be set first.
    connect(VS->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { guarded([&] { VSFocusChanged(); }); });
    // A new or shortened list changes the current word without telling the selection.
    connect(VS->model(), &QAbstractItemModel::modelReset, this, [this] { guarded([&] { VSFocusChanged(); }); });
    connect(VS->model(), &QAbstractItemModel::rowsRemoved, this, [this] { guarded([&] { VSFocusChanged(); }); });
}

void TForm1::VSDblClick() {
    // The list is being built anew.
    if (checkRunning())
        return;
    const int row = VS->focusedRow();
    if (row == -1)
        return;
    std::vector<hyphenrec> occurrences;
    // Rows count what is shown, entries count the whole word list; `Shown` maps one to the other,
    // and the result is checked before it is used.
    const int entry = m_state.Shown.entryOf(row);
    if (entry < 0 || entry >= m_state.WordList.count())
        return;
    // Copies each record, skipping null ones, so the pop-up does not depend on the word list
    // staying as it is.
    if (const Treclist* records = m_state.WordList.occurrences(entry)) {
        for (int i = 0; i < records->count(); ++i)
            if (const hyphenrec* rec = records->record(i))
                occurrences.push_back(*rec);
    }
    CB->setOccurrences(std::move(occurrences));
    if (CB->count() == 0) {
        CB->hide();
        return;
    }
    const QRect rowRect = VS->visualRect(VS->model()->index(row, 0));
    // The row's rectangle within VS: the viewport sits inside the frame.
    const int rowBottom = VS->viewport()->mapTo(VS, QPoint(0, rowRect.y() + rowRect.height())).y();
    const OccurrenceListPlace place = PlaceOccurrenceList(VS->y(), VS->width(), VS->height(), rowBottom, CB->count());
    // `CBClick` reads the selected row, so a row must be current before the direct call below.
    // Setting it here does not emit `entryChosen`.
    CB->setCurrentRow(0);
    // With a single occurrence there is nothing to choose, so it jumps at once and skips texts and
    // placement.
    if (CB->count() == 1) {
        CBClick();
        return;
    }
    std::vector<std::string> texts;
    for (const hyphenrec& rec : CB->occurrences()) {
        texts.push_back(core::OccurrenceText(rec, m_state.Include.pagenumbers));
        // Flag names are added only with the review on and at least one flag bit set; an accepted
        // mark alone adds nothing.
        if (m_state.Review.on && (rec.review & review::kAllFlags))
            texts.back() += "  " + core::ReviewFlagNames(rec.review);
    }
    CB->setEntryTexts(texts);
    // Entries of table cells look alike ("1:1"): the tool tip tells where each one is.
    for (int i = 0; i < CB->count(); ++i)
        CB->item(i)->setToolTip(occurrenceToolTip(CB->occurrences()[static_cast<size_t>(i)]));
    CB->setGeometry(place.left, place.top, kOccurrenceListWidth, place.height);
    CB->raise();
    CB->show();
}

QString TForm1::occurrenceToolTip(const hyphenrec& rec) const {
    QStringList parts;
    if (!m_state.LastFileCheck.empty()) {
        // Document numbers count from 1, and -1 stands for the first file. With three files
        // checked, `bookdoc` 2 names the second; 0 and 4 fall outside the range and leave the
        // document out.
        const size_t number = rec.bookdoc == -1 ? 1 : static_cast<size_t>(std::max(rec.bookdoc, 0));
        if (number >= 1 && number <= m_state.LastFileCheck.size())
            parts << tr("Document %1").arg(filesSourceName({m_state.LastFileCheck[number - 1]}));
    } else if (rec.bookdoc != -1) {
        parts << (m_source.isEmpty() ? tr("Document %1 of the book").arg(rec.bookdoc)
                                     : tr("Document %1 of %2").arg(rec.bookdoc).arg(m_source));
    } else if (!m_source.isEmpty()) {
        parts << tr("Document %1").arg(m_source);
    }
    parts << tr("story %1").arg(rec.story);
    // For table and footnote alike, -1 means the occurrence is not in one.
    if (rec.table != -1)
        parts << tr("table %1, cell %2").arg(rec.table).arg(rec.cell);
    if (rec.footnote != -1)
        parts << tr("footnote %1").arg(rec.footnote);
    parts << tr("line %1").arg(rec.line);
    if (!rec.page.empty())
        parts << tr("page %1, line %2 of the page").arg(QString::fromUtf8(rec.page.data(), static_cast<qsizetype>(rec.page.size()))).arg(rec.pageline);
    return parts.join(QStringLiteral(", "));
}

void TForm1::CBClick() {
    // InDesign is busy with the check.
    if (checkRunning())
        return;
    const hyphenrec* selected = CB->selectedOccurrence();
    if (!selected)
        return;
    // A copy, since `selected` points into the pop-up's vector, which a new `setOccurrences` would
    // replace.
    const hyphenrec occurrence = *selected;
    // The focus stays in the pop-up, so the next occurrence is one key away.
    indesign::CBClick(m_state.LastFileCheck, m_state.InDesignVersion, m_titles, occurrence, [this] {
        // Asked when the callback runs: after a direct jump from a double click the pop-up may be
        // hidden, and then the word list gets the focus.
        if (CB->isVisible())
            CB->setFocus();
        else
            VS->setFocus();
    });
}

// A visible pop-up would otherwise go on listing the occurrences of the word that was current
// before.
void TForm1::VSFocusChanged() {
    CB->hide();
}
