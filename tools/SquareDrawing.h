#pragma once
// The set-up of a canvas that shows a square drawing whole: the practice
// pad and the study progress graph draw on one, from the origin at zoom 1.
namespace platform {
class CMetaDraw;
}

namespace squaredrawing {

// A `side` x `side` drawing at zoom 1, scrolled to the origin, its extents
// the whole square.
void setUp(platform::CMetaDraw &canvas, int side);

} // namespace squaredrawing
