#include "editor/OffscreenCanvas.h"

#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasTypes.h"

namespace offscreen {

void setUpCanvas(platform::CMetaDraw &canvas)
{
    canvas.SetDrawTool(platform::canvas::kToolPointer);
    canvas.PutProperty21(0);
    canvas.SetDrawingWidth(kDrawingSize);
    canvas.SetDrawingHeight(kDrawingSize);
    canvas.SetZoom(1.0f);
    canvas.SetExtentLeft(0);
    canvas.SetExtentTop(0);
    canvas.SetExtentRight(kDrawingSize);
    canvas.SetExtentBottom(kDrawingSize);
    canvas.SetEventMask(platform::canvas::kEventMaskNone);
}

} // namespace offscreen
