#pragma once
// Which object lies under a drawing point: the topmost visible one. Inside a
// filled shape, a picture or a text box gives kHitInside; on an outline or a
// line (within the tolerance) kHitOutline; hollow shapes are hit on their
// outline only, so a hollow marker never swallows clicks meant for what lies
// inside it.
#include "platform/canvas/CanvasObject.h"

#include <QList>
#include <QPoint>
#include <QRectF>

namespace platform::canvas {

class Drawing;

struct Hit {
    int handle = 0;
    int result = kHitNone;
};

// Tolerance: max(3 px / zoom, half the line width).
Hit hitTest(const Drawing &drawing, QPoint point, double zoom);
int hitObject(const CanvasObject &object, QPointF point, double zoom);

// The one mouse policy for the view's hit test, rubber band and drag. The
// view hits the topmost visible object (hitTest), locked or not, so a click
// on a locked swatch never reaches what lies under it; then:
// a click, the rubber band or Ctrl/Shift may select it only when it is not
// locked (flag 0x2); a drag moves only selected objects that are visible and
// not locked; a click raises ObjectClicked when it is clickable (flag 0x1).
inline bool selectableByMouse(const CanvasObject &o) { return o.visible && !(o.attr.flags & kFlagLocked); }
inline bool movableByMouse(const CanvasObject &o) { return o.selected && selectableByMouse(o); }
inline bool clickableByMouse(const CanvasObject &o) { return o.visible && (o.attr.flags & kFlagClickable); }
// The objects a rubber band selects: selectable ones whose visual bounds lie
// inside `band` (drawing units), in drawing order.
QList<int> objectsInBand(const Drawing &drawing, const QRectF &band, double zoom);

} // namespace platform::canvas
