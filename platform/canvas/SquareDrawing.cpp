/*
 * Gives a canvas the settings of a square drawing: width, height and extents all take `side`, and
 * the zoom goes to 1.
 */
#include "platform/canvas/SquareDrawing.h"

#include "platform/canvas/CMetaDraw.h"

namespace platform::canvas {

void setUpSquareDrawing(CMetaDraw &canvas, int side)
{
    canvas.PutProperty21(0);
    canvas.SetDrawingWidth(float(side));
    canvas.SetDrawingHeight(float(side));
    canvas.SetZoom(1.0f);
    canvas.SetExtentLeft(0);
    canvas.SetExtentTop(0);
    canvas.SetExtentRight(side);
    canvas.SetExtentBottom(side);
}

} // namespace platform::canvas
