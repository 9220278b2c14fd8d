#pragma once
// Where a click lands on an object of a card: for tests and benchmarks that
// drive a card window with the mouse.
#include "model/CardObject.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasObject.h"

#include <QPoint>

#include <algorithm>
#include <cstdlib>

namespace testenv {

// A window point where a click hits one of the object's own canvas objects
// (its first or second), searched from the middle of canvas object `which`
// outwards, so that the point lies well inside it; (-1, -1) when none does.
inline QPoint windowPointOf(platform::CMetaDraw &c, const CardObject &object, int which)
{
    using namespace platform::canvas;
    const CanvasObject *o = c.drawing().find(object.canvasHandle(which));
    if (!o)
        return {-1, -1};
    const Bounds b = o->bounds;
    const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    for (int r = 0; r <= std::max(b.right - b.left, b.bottom - b.top); ++r)
        for (int y = std::max(b.top, cy - r); y <= std::min(b.bottom, cy + r); ++y)
            for (int x = std::max(b.left, cx - r); x <= std::min(b.right, cx + r); ++x) {
                if (std::max(std::abs(x - cx), std::abs(y - cy)) != r || c.ObjectAtPoint(x, y, 0) == kHitNone)
                    continue;
                c.WalkObjects(kWalkLastHit);
                const int hit = c.GetCurrentHandle();
                if (hit == object.canvasHandle(1) || hit == object.canvasHandle(2))
                    return QPoint(c.ToWindowX(x), c.ToWindowY(y));
            }
    return {-1, -1};
}

} // namespace testenv
