#pragma once
// The geometry of an object as the renderer draws it and the hit test and the
// connector routing measure it: one path per object, so the three agree.
#include "platform/canvas/CanvasObject.h"

#include <QPainterPath>
#include <QPointF>

namespace platform::canvas {

// The object's path in drawing units: closed for shapes, pictures and text
// boxes, open for lines (type 14 as a smooth curve).
QPainterPath objectPath(const CanvasObject &object);
// The curve through the points of a type-14 line: four points are a cubic
// Bezier (start, two controls, end); other counts a smooth spline through them.
QPainterPath curvePath(const QList<QPoint> &points);
QPointF centreOf(const Bounds &bounds);
// Where the ray from the object's centre towards `towards` leaves its outline
// (rectangle, rounded rectangle as a rectangle, ellipse).
QPointF outlinePointToward(const CanvasObject &object, const QPointF &towards);

} // namespace platform::canvas
