#pragma once
// Where a new idea placed by direction goes, and which joined idea already
// lies in a direction: the geometry behind the "ChildNewIdea..." commands,
// apart from the card window so that it is checked on plain numbers.
#include "platform/canvas/CanvasTypes.h"

#include <QPoint>
#include <QString>

namespace newidea {

enum class Direction { None, Down, Top, Right, Left, More, Parent };

// The direction a command's name ends in; None for any other ending.
Direction directionOf(const QString &command);

// The gap between an idea and the one placed beside it.
constexpr int kGap = 30;

// The new idea's top-left beside an idea of bounds `from`: below it for Down
// and More, to its right, or one idea's width (height) plus the gap to its
// left (above it). Left and Top may give negative coordinates near the
// drawing's edge; the canvas takes them. Parent and None give `from`'s
// top-left (they place nothing).
QPoint newIdeaPoint(Direction direction, const platform::canvas::Bounds &from);

// True when `other` lies wholly beyond `from` in the direction and overlaps
// it across that direction (More counts as Down).
bool liesInDirection(Direction direction, const platform::canvas::Bounds &from,
                     const platform::canvas::Bounds &other);

} // namespace newidea
