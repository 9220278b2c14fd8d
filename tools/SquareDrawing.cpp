/*
 * Gives a canvas one side length for its width, height, right and bottom extents, and resets zoom
 * and scroll so that the drawing starts at its corner.
 */
#include "tools/SquareDrawing.h"

#include "platform/canvas/CMetaDraw.h"

namespace squaredrawing {

void setUp(platform::CMetaDraw &canvas, int side)
{
    canvas.PutProperty21(0);
    canvas.SetDrawingWidth(float(side));
    canvas.SetDrawingHeight(float(side));
    canvas.SetZoom(1.0f);
    canvas.SetScrollX(0);
    canvas.SetScrollY(0);
    canvas.SetExtentLeft(0);
    canvas.SetExtentTop(0);
    canvas.SetExtentRight(side);
    canvas.SetExtentBottom(side);
}

} // namespace squaredrawing
