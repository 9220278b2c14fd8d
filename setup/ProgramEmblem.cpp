/*
 * Paints the emblem from coordinates that are fractions of the shorter side, so one routine serves
 * every size asked for; the icon gathers pixmaps painted by it.
 */
#include "setup/ProgramEmblem.h"

#include <QPainter>

namespace emblem {

void Draw(QPainter &painter, const QRectF &place)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = std::min(place.width(), place.height());
    const QPointF o = place.topLeft();
    const auto at = [&](qreal x, qreal y) { return o + QPointF(x * s, y * s); };
    const QPointF centre = at(0.5, 0.42), left = at(0.2, 0.78), right = at(0.8, 0.78);
    // The lines go first so that the ellipses cover their ends. At 16 units the width 0.8 is
    // raised to 1.
    painter.setPen(QPen(QColor(60, 90, 140), std::max(1.0, s * 0.05), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre, left);
    painter.drawLine(centre, right);
    painter.setPen(QPen(QColor(40, 60, 100), std::max(1.0, s * 0.025)));
    painter.setBrush(QColor(250, 205, 70));
    painter.drawEllipse(centre, s * 0.26, s * 0.2);
    painter.setBrush(QColor(120, 190, 120));
    painter.drawEllipse(left, s * 0.16, s * 0.12);
    painter.setBrush(QColor(130, 170, 230));
    painter.drawEllipse(right, s * 0.16, s * 0.12);
    painter.restore();
}

QPixmap Pixmap(int size, qreal devicePixelRatio)
{
    // Size 16 at ratio 2 makes 32 by 32 device pixels, while the painter still works in 16 by 16
    // logical ones.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    Draw(painter, QRectF(0, 0, size, size));
    return pixmap;
}

QIcon Icon()
{
    QIcon icon;
    for (int size : {16, 32, 48})
        for (qreal ratio : {1.0, 2.0})
            icon.addPixmap(Pixmap(size, ratio));
    return icon;
}

} // namespace emblem
