#include "platform/canvas/ObjectGeometry.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

namespace platform::canvas {

namespace {

QRectF rectOf(const Bounds &b)
{
    return QRectF(QPointF(b.left, b.top), QPointF(b.right, b.bottom));
}

QPainterPath polylinePath(const QList<QPoint> &points)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points[0]);
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    return path;
}

} // namespace

QPainterPath curvePath(const QList<QPoint> &points)
{
    if (points.size() < 3)
        return polylinePath(points);
    QPainterPath path;
    path.moveTo(points[0]);
    if (points.size() == 4) {
        path.cubicTo(points[1], points[2], points[3]);
        return path;
    }
    // Catmull-Rom through every point, written as cubic segments.
    const qsizetype n = points.size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const QPointF p0 = points[std::max<qsizetype>(i - 1, 0)];
        const QPointF p1 = points[i];
        const QPointF p2 = points[i + 1];
        const QPointF p3 = points[std::min<qsizetype>(i + 2, n - 1)];
        path.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
    }
    return path;
}

QPainterPath objectPath(const CanvasObject &object)
{
    if (object.type == kTypeCurve)
        return curvePath(object.points);
    if (object.isLine())
        return polylinePath(object.points);
    QPainterPath path;
    const QRectF r = rectOf(object.bounds);
    if (isEllipseType(object.type))
        path.addEllipse(r);
    else if (object.type == kTypeRoundedRectangle) {
        const qreal radius = std::min(r.width(), r.height()) / 4.0;
        path.addRoundedRect(r, radius, radius);
    } else
        path.addRect(r);
    return path;
}

QPointF centreOf(const Bounds &b)
{
    return QPointF((b.left + b.right) / 2.0, (b.top + b.bottom) / 2.0);
}

QPointF outlinePointToward(const CanvasObject &object, const QPointF &towards)
{
    const QPointF c = centreOf(object.bounds);
    const QPointF d = towards - c;
    const double a = object.bounds.width() / 2.0;
    const double b = object.bounds.height() / 2.0;
    if ((d.x() == 0 && d.y() == 0) || a <= 0 || b <= 0)
        return c;
    double t;
    if (isEllipseType(object.type))
        t = 1.0 / std::sqrt((d.x() * d.x()) / (a * a) + (d.y() * d.y()) / (b * b));
    else {
        const double tx = d.x() != 0 ? a / std::abs(d.x()) : INFINITY;
        const double ty = d.y() != 0 ? b / std::abs(d.y()) : INFINITY;
        t = std::min(tx, ty);
    }
    t = std::min(t, 1.0); // never past the other end
    return c + d * t;
}

} // namespace platform::canvas
