#pragma once
// The set-up every canvas of a square drawing shares (a card's, the working
// canvases no view shows, the practice pad, the study progress graph): the
// square at zoom 1, its extents the whole square. Scrolling, tools, events
// and undo stay each caller's own.
namespace platform {
class CMetaDraw;
}

namespace platform::canvas {

// A `side` x `side` drawing at zoom 1 whose extents are the whole square.
void setUpSquareDrawing(CMetaDraw &canvas, int side);

} // namespace platform::canvas
