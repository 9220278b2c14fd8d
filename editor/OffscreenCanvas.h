#pragma once
// The working canvases that no view shows (the paste clipboard, Auto
// Arrange): one set-up, so both copy and lay out objects on the same square
// drawing.
namespace platform {
class CMetaDraw;
}

namespace offscreen {

// The side of the square drawing, in drawing units.
constexpr int kDrawingSize = 20000;

// The pointer tool, a kDrawingSize square drawing with its extents at zoom
// 1, and no events.
void setUpCanvas(platform::CMetaDraw &canvas);

} // namespace offscreen
