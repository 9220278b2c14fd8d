/*
 * Finds the objects that a point or a selection band picks: hitTest puts the point to hitObject
 * one object at a time, while objectsInBand compares visual bounds and never looks at paths.
 */
#include "platform/canvas/HitTest.h"

#include "platform/canvas/Drawing.h"
#include "platform/canvas/ObjectGeometry.h"

#include <QPainterPathStroker>

#include <algorithm>

namespace platform::canvas {

namespace {

bool isBox(const CanvasObject &o) { return o.type == kTypePicture || o.type == kTypeText; }

bool nearPath(const QPainterPath &path, QPointF point, double tolerance)
{
    // A cheap reject first: most objects are nowhere near the point.
    if (!path.boundingRect().adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(point))
        return false;
    QPainterPathStroker stroker;
    // The stroke is centred on the path, so this reaches one tolerance to either side.
    stroker.setWidth(2 * tolerance);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path).contains(point);
}

} // namespace

int hitObject(const CanvasObject &o, QPointF point, double zoom)
{
    if (!o.visible)
        return kHitNone;
    // With zoom 2 and line width 10 this is max(1.5, 5) = 5; the 0.01 floor keeps a zero zoom from
    // dividing by zero.
    const double tolerance = std::max(3.0 / std::max(zoom, 0.01), o.attr.lineWidth / 2.0);
    const QPainterPath path = objectPath(o);
    if (o.isLine())
        return nearPath(path, point, tolerance) ? kHitOutline : kHitNone;
    const bool filled = isBox(o) || o.attr.fillStyle != kFillHollow;
    if (filled && path.contains(point))
        return kHitInside;
    return nearPath(path, point, tolerance) ? kHitOutline : kHitNone;
}

Hit hitTest(const Drawing &drawing, QPoint point, double zoom)
{
    // Backwards, so the later of two overlapping objects wins; the test below needs kHitNone to be
    // zero.
    for (int i = drawing.count() - 1; i >= 0; --i) {
        const CanvasObject &o = drawing.at(i);
        if (const int result = hitObject(o, point, zoom))
            return {o.handle, result};
    }
    return {};
}

QList<int> objectsInBand(const Drawing &drawing, const QRectF &band, double zoom)
{
    QList<int> handles;
    // An object partly outside the band is left out.
    for (const CanvasObject &o : drawing.objects())
        if (selectableByMouse(o) && band.contains(visualBounds(o, zoom)))
            handles.append(o.handle);
    return handles;
}

} // namespace platform::canvas
