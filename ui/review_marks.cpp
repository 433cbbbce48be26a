/*
 * Supplies the icon, colour, font and tool tip for review marks on a word list row. The marks of
 * an entry are split into flag bits and an accepted bit, and the item role picks what is returned.
 * Where only one look is possible, flags win over acceptance; font and tool tip show both.
 */
#include "ui/review_marks.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QString>

#include "commands/program_state.h"
#include "core/review.h"

namespace {

constexpr int kIconSize = 12;

/// A dark red triangle with a white bar: a warning sign, by its shape in any colour scheme.
const QIcon& flaggedIcon() {
    // Drawn once, on the first call, which needs a running GUI application because it paints on a
    // pixmap.
    static const QIcon icon = [] {
        QPixmap pixmap(kIconSize, kIconSize);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xA0, 0x10, 0x10));
        painter.drawPolygon(QPolygonF({QPointF(kIconSize / 2.0, 0), QPointF(kIconSize, kIconSize), QPointF(0, kIconSize)}));
        painter.setBrush(Qt::white);
        // The bar spans x 5 to 7, centred in the 12 pixels, and y 4 to 8.5.
        painter.drawRect(QRectF(kIconSize / 2.0 - 1, 4, 2, 4.5));
        return QIcon(pixmap);
    }();
    return icon;
}

/// A grey ring: seen and accepted before.
const QIcon& acceptedIcon() {
    static const QIcon icon = [] {
        QPixmap pixmap(kIconSize, kIconSize);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x70, 0x70, 0x70), 2));
        // The 2-pixel pen straddles the outline, so the ring reaches from 1 to 11 and is not
        // clipped at the edge.
        painter.drawEllipse(QRectF(2, 2, kIconSize - 4, kIconSize - 4));
        return QIcon(pixmap);
    }();
    return icon;
}

QString flagText(uint8_t flags) {
    QString text = QString::fromStdString(core::ReviewFlagNames(flags));
    // Turns "a,b" into "a, b" for reading.
    text.replace(',', ", ");
    return text;
}

} // namespace

QVariant ReviewRowData(const ProgramState& state, int entry, int role) {
    if (!state.Review.on || entry < 0 || entry >= state.WordList.count())
        return {};
    const uint8_t marks = core::EntryFlags(state.WordList, entry);
    // Leaves out the accepted bit, which would otherwise colour an accepted word as flagged.
    const uint8_t flags = marks & review::kAllFlags;
    const bool accepted = (marks & review::kAccepted) != 0;
    if (!flags && !accepted)
        return {};
    switch (role) {
    case Qt::DecorationRole:
        return flags ? flaggedIcon() : acceptedIcon();
    case Qt::ForegroundRole:
        return QBrush(flags ? QColor(0xA0, 0x10, 0x10) : QColor(0x70, 0x70, 0x70));
    case Qt::FontRole: {
        QFont font;
        font.setBold(flags != 0);
        font.setItalic(accepted);
        return font;
    }
    case Qt::ToolTipRole: {
        QString tip = flags ? QObject::tr("Flags: %1").arg(flagText(flags)) : QString();
        // The line break goes in only when a flags line precedes it.
        if (accepted)
            tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + QObject::tr("Accepted word");
        return tip;
    }
    default:
        return {};
    }
}
