#pragma once
// The geometry of an object as the renderer draws it and the hit test and the
// connector routing measure it: one path per object, so the three agree.
#include "platform/canvas/CanvasObject.h"

#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

namespace platform::canvas {

// The object's path in drawing units: closed for shapes, pictures and text
// boxes, open for lines (type 14 as a smooth curve).
QPainterPath objectPath(const CanvasObject &object);
// The curve through the points of a type-14 line: four points are a cubic
// Bezier (start, two controls, end); other counts a smooth spline through them.
QPainterPath curvePath(const QList<QPoint> &points);
QPointF centreOf(const Bounds &bounds);
QRectF rectOf(const Bounds &bounds);
// The corner radius of a rounded rectangle of that size.
double cornerRadius(const QRectF &rect);
// Where the ray from the object's centre towards `towards` leaves its outline
// (rectangle, rounded rectangle with its rounded corners, ellipse).
QPointF outlinePointToward(const CanvasObject &object, const QPointF &towards);

// The pen width in drawing units: the line width, and never less than one
// device pixel at `zoom`.
double penWidth(const Attributes &attr, double zoom);
// The head at one end of a line, pointing at `tip` coming from `from`; empty
// for line-end style 0 or a zero-length end segment.
QPolygonF arrowHead(const LineEnd &end, QPointF tip, QPointF from, double penWidth);
// Everything drawing the object can touch, in drawing units: the stroke with
// its mitred joins, arrow heads, turned text, and a margin for anti-aliasing.
// Export, culling, change areas and selection grips all use this one box.
QRectF visualBounds(const CanvasObject &object, double zoom = 1.0);

} // namespace platform::canvas
