/*
 * Paints a box's sign onto a new transparent pixmap in two layers, the balloon first and the glyph
 * second, so the glyph covers the balloon where they overlap.
 */
#include "dialogs/vraag_pictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kWidth = 43;
constexpr int kHeight = 66;

QString glyphOf(TuImage picture) {
    switch (picture) {
    case imQuestion:
        return QStringLiteral("?");
    case imError:
        return QStringLiteral("!");
    case imInfo:
        return QStringLiteral("i");
    // These two have no glyph, so only the balloon is drawn for them.
    case imDefault:
    case imNone:
        break;
    }
    return {};
}

} // namespace

QPixmap vraagPicture(TuImage picture) {
    QPixmap pixmap(kWidth, kHeight);
    // A new QPixmap starts with undefined pixels, so it is cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    // The balloon with its tail pointing down-left, over which the sign stands.
    QPainterPath balloon;
    balloon.addEllipse(QRectF(1.5, 1.5, 40, 30));
    QPainterPath tail;
    tail.moveTo(10, 26);
    tail.lineTo(4, 40);
    tail.lineTo(19, 30);
    tail.closeSubpath();
    // One united path keeps the pen from drawing a line between balloon and tail.
    balloon = balloon.united(tail);
    painter.setPen(QPen(Qt::black, 1.2));
    painter.setBrush(Qt::white);
    painter.drawPath(balloon);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(44);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 200));
    painter.drawText(QRect(4, 18, kWidth - 4, kHeight - 18), Qt::AlignHCenter | Qt::AlignBottom,
                     glyphOf(picture));
    return pixmap;
}
