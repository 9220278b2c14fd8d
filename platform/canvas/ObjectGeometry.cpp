#include "platform/canvas/ObjectGeometry.h"

#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace platform::canvas {

namespace {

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
        const qreal radius = cornerRadius(r);
        path.addRoundedRect(r, radius, radius);
    } else
        path.addRect(r);
    return path;
}

QRectF rectOf(const Bounds &b)
{
    return QRectF(QPointF(b.left, b.top), QPointF(b.right, b.bottom));
}

double cornerRadius(const QRectF &r) { return std::min(r.width(), r.height()) / 4.0; }

QPointF centreOf(const Bounds &b)
{
    return QPointF((b.left + b.right) / 2.0, (b.top + b.bottom) / 2.0);
}

namespace {

// The parameter at which the ray (from the centre) d t leaves a rounded rectangle whose
// rectangle exit is at t; past the straight edges it meets the corner arc.
double roundedExit(const QPointF &d, double a, double b, double r, double t)
{
    const QPointF p = d * t;
    if (r <= 0 || std::abs(p.x()) <= a - r || std::abs(p.y()) <= b - r)
        return t;
    const QPointF k(std::copysign(a - r, d.x()), std::copysign(b - r, d.y())); // arc centre, from c
    // |d t - k|^2 = r^2, the far root.
    const double qa = d.x() * d.x() + d.y() * d.y();
    const double qb = -2 * (d.x() * k.x() + d.y() * k.y());
    const double qc = k.x() * k.x() + k.y() * k.y() - r * r;
    const double disc = qb * qb - 4 * qa * qc;
    if (disc < 0)
        return t;
    return (-qb + std::sqrt(disc)) / (2 * qa);
}

} // namespace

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
        if (object.type == kTypeRoundedRectangle)
            t = roundedExit(d, a, b, cornerRadius(rectOf(object.bounds)), t);
    }
    t = std::min(t, 1.0); // never past the other end
    return c + d * t;
}

double penWidth(const Attributes &attr, double zoom)
{
    return std::max<double>(attr.lineWidth, 1.0 / std::max(zoom, 0.01));
}

QPolygonF arrowHead(const LineEnd &end, QPointF tip, QPointF from, double pen)
{
    const QPointF d = tip - from;
    const double len = std::hypot(d.x(), d.y());
    if (end.style == kLineEndNone || len <= 0)
        return {};
    const double length = end.length > 0 ? end.length : 4 * pen;
    const double width = end.width > 0 ? end.width : 4 * pen;
    const QPointF u = d / len;
    const QPointF n(-u.y(), u.x());
    const QPointF base = tip - u * length;
    return QPolygonF({base + n * (width / 2), tip, base - n * (width / 2)});
}

namespace {

// A turned box: the bounding box of its four corners turned about its centre.
QRectF turned(const QRectF &box, double degrees)
{
    if (degrees == 0)
        return box;
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    t.rotate(-degrees);
    t.translate(-box.center().x(), -box.center().y());
    return t.mapRect(box);
}

} // namespace

QRectF visualBounds(const CanvasObject &o, double zoom)
{
    const double pen = penWidth(o.attr, zoom);
    const double aa = 1.0 / std::max(zoom, 0.01); // one device pixel of anti-aliasing
    if (o.isLine()) {
        if (o.points.isEmpty())
            return rectOf(o.bounds);
        // A mitred join reaches at most the miter limit (Qt's default: twice
        // the pen width) beyond its point; arrow tips are such joins.
        QRectF r = objectPath(o).controlPointRect();
        const double pad = 2 * pen + aa;
        r.adjust(-pad, -pad, pad, pad);
        if (o.points.size() >= 2) {
            const QList<QPoint> &p = o.points;
            for (const QPolygonF &head : {arrowHead(o.attr.ends[0], p.first(), p[1], pen),
                                          arrowHead(o.attr.ends[1], p.last(), p[p.size() - 2], pen)})
                if (!head.isEmpty())
                    r |= head.boundingRect().adjusted(-pad, -pad, pad, pad);
        }
        return r;
    }
    const QRectF box = rectOf(o.bounds);
    QRectF r = box;
    if (o.type != kTypePicture && o.type != kTypeText) {
        // A rectangle's mitred corner reaches half the width times sqrt 2.
        const double pad = pen * 0.75 + aa;
        r.adjust(-pad, -pad, pad, pad);
    } else
        r.adjust(-aa, -aa, aa, aa);
    if (!o.text.isEmpty()) // text is clipped to its box, give or take a unit
        r |= turned(box.adjusted(-1 - aa, -1 - aa, 1 + aa, 1 + aa), o.attr.textAngle);
    return r;
}

} // namespace platform::canvas
