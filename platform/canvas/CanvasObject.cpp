/*
 * Implements how a drawing object keeps its named data and geometry. Named values are reduced to
 * an int or a string on the way in and looked up by a linear search over a small ordered list.
 * Moving and resizing rewrite an object's points and its bounds together, so the two stay in step,
 * and the free rectangle helpers at the end supply the bounds for that.
 */
#include "platform/canvas/CanvasObject.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace platform::canvas {

namespace {

// The number 0 and false are not empty, so they are stored rather than removing the entry.
bool isEmptyValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return true;
    return value.typeId() == QMetaType::QString && value.toString().isEmpty();
}

int clampToInt(double v)
{
    // The negated comparison also catches NaN, which would otherwise reach lround; it becomes
    // INT_MIN.
    if (!(v > double(INT_MIN)))
        return INT_MIN;
    if (!(v < double(INT_MAX)))
        return INT_MAX;
    return int(std::lround(v));
}

} // namespace

QVariant CanvasObject::value(const QString &name) const
{
    for (const NamedValue &entry : data)
        if (entry.name == name)
            return entry.value;
    return {};
}

void CanvasObject::setValue(const QString &name, const QVariant &value)
{
    auto it = std::find_if(data.begin(), data.end(),
                           [&](const NamedValue &e) { return e.name == name; });
    if (isEmptyValue(value)) {
        if (it != data.end())
            data.erase(it);
        return;
    }
    // Only ints and strings are stored, as the control kept them.
    QVariant stored = value.typeId() == QMetaType::Int || value.typeId() == QMetaType::Short
            || value.typeId() == QMetaType::Bool || value.typeId() == QMetaType::LongLong
            || value.typeId() == QMetaType::UInt
        ? QVariant(value.toInt())
        : QVariant(value.toString());
    // Replacing keeps the entry's place in the order; removing a name and setting it again moves
    // it to the end.
    if (it != data.end())
        it->value = stored;
    else
        data.append({name, stored});
}

void CanvasObject::fitBoundsToPoints()
{
    if (!points.isEmpty())
        bounds = boundsOfPoints(points);
}

void CanvasObject::translate(int dx, int dy)
{
    bounds = {bounds.left + dx, bounds.top + dy, bounds.right + dx, bounds.bottom + dy};
    for (QPoint &p : points)
        p += QPoint(dx, dy);
}

void CanvasObject::mapInto(const Bounds &to)
{
    const Bounds from = bounds;
    // A width of 10 mapped to 30 gives a scale of 3, so a point 5 from the old left lands 15 from
    // the new one. A zero width or height scales by 1, which avoids dividing by zero.
    const double sx = from.width() ? double(to.width()) / from.width() : 1.0;
    const double sy = from.height() ? double(to.height()) / from.height() : 1.0;
    for (QPoint &p : points)
        p = QPoint(clampToInt(to.left + (p.x() - from.left) * sx),
                   clampToInt(to.top + (p.y() - from.top) * sy));
    bounds = to;
    if (from.width() == 0 || from.height() == 0)
        fitBoundsToPoints(); // a flat line keeps its flat side
}

QString valueText(const QVariant &value)
{
    if (!value.isValid())
        return {};
    if (value.typeId() == QMetaType::Int)
        return QString::number(value.toInt());
    return value.toString();
}

Bounds normalised(int left, int top, int right, int bottom)
{
    return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

Bounds unite(const Bounds &a, const Bounds &b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

Bounds boundsOfPoints(const QList<QPoint> &points)
{
    if (points.isEmpty())
        return {};
    // Starts from the first point, not from zero, so (5,5) and (9,7) do not stretch to the origin.
    Bounds b{points[0].x(), points[0].y(), points[0].x(), points[0].y()};
    for (const QPoint &p : points)
        b = unite(b, {p.x(), p.y(), p.x(), p.y()});
    return b;
}

} // namespace platform::canvas
