#pragma once
// Automatic arrangement of a drawing: a layered layout over the connector
// graph (end 0 -> end 1). Roots are objects with no incoming connector, in
// drawing order; breadth-first levels become rows; isolated objects form the
// last row. Spacing shrinks (down to 0) when the rows do not fit. Deterministic.
#include "platform/canvas/CanvasTypes.h"

namespace platform::canvas {

class Drawing;

// Moves every non-connector object into `area` (connectors follow); returns
// the number of objects placed.
int arrangeLayered(Drawing &drawing, const Bounds &area, int hSpacing, int vSpacing);

} // namespace platform::canvas
