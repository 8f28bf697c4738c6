/*
 * Paints the icon in code at six sizes and keeps the result for later calls. Each size is drawn
 * afresh from the same shapes, so none is a scaled copy of another.
 */
#include "core/ui/program_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace pv {

namespace {

void triangle(QPainter& p, QPointF a, QPointF b, QPointF c)
{
    const QPointF corners[] = {a, b, c};
    p.drawPolygon(corners, 3);
}

QPixmap drawn(int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap's content is undefined; this also leaves the corners outside the rounded square
    // see-through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // All coordinates below are on a 32-unit grid; at size 48 the factor is 1.5.
    p.scale(size / 32.0, size / 32.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x4e, 0x8c));
    p.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), 6, 6);

    // Body, head, raised wing and tail, in white; the beak in amber.
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(8, 15, 15, 8));
    p.drawEllipse(QRectF(20, 12, 6, 6));
    QPainterPath wing;
    wing.moveTo(11, 17);
    wing.cubicTo(11, 9, 15, 5, 21, 4);
    wing.cubicTo(19, 9, 18, 14, 19, 18);
    wing.closeSubpath();
    p.drawPath(wing);
    triangle(p, {10, 18}, {3, 15}, {4, 23});
    p.setBrush(QColor(0xf2, 0xa9, 0x00));
    triangle(p, {25.5, 14}, {29, 15.5}, {25.5, 16.5});
    // The eye reuses the background blue on the white head.
    p.setBrush(QColor(0x1f, 0x4e, 0x8c));
    p.drawEllipse(QRectF(22.5, 13.7, 1.4, 1.4));
    return pixmap;
}

} // namespace

QIcon programIcon()
{
    // Built on the first call, which must come after the application object exists because pixmaps
    // need it.
    static const QIcon icon = [] {
        QIcon made;
        for (int size : {16, 24, 32, 48, 64, 128})
            made.addPixmap(drawn(size));
        return made;
    }();
    return icon;
}

} // namespace pv
