/*
 * Gives a canvas its tool, drawing size and event mask in one call, so that coordinates agree
 * between the working canvases.
 */
#include "editor/OffscreenCanvas.h"

#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasTypes.h"
#include "platform/canvas/SquareDrawing.h"

namespace offscreen {

void setUpCanvas(platform::CMetaDraw &canvas)
{
    canvas.SetDrawTool(platform::canvas::kToolPointer);
    platform::canvas::setUpSquareDrawing(canvas, kDrawingSize);
    canvas.SetEventMask(platform::canvas::kEventMaskNone);
}

} // namespace offscreen
