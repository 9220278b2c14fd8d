#pragma once
// Which object lies under a drawing point: the topmost visible one. Inside a
// filled shape, a picture or a text box gives kHitInside; on an outline or a
// line (within the tolerance) kHitOutline; hollow shapes are hit on their
// outline only, so a hollow marker never swallows clicks meant for what lies
// inside it.
#include "platform/canvas/CanvasObject.h"

#include <QPoint>

namespace platform::canvas {

class Drawing;

struct Hit {
    int handle = 0;
    int result = kHitNone;
};

// Tolerance: max(3 px / zoom, half the line width).
Hit hitTest(const Drawing &drawing, QPoint point, double zoom);
int hitObject(const CanvasObject &object, QPointF point, double zoom);

} // namespace platform::canvas
