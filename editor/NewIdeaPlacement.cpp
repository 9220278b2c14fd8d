/*
 * Works on command names and rectangles alone: directionOf turns a command's ending into a
 * Direction, newIdeaPoint gives the spot for a new idea on that side, and liesInDirection tests
 * whether another idea is already there. Vertical coordinates grow downwards, so an idea below has
 * the larger top.
 */
#include "editor/NewIdeaPlacement.h"

namespace newidea {

namespace {

// [a0, a1] and [b0, b1] share a point: one end of b inside a, or b covering a.
bool overlaps(int a0, int a1, int b0, int b1)
{
    const auto inside = [&](int v) { return v >= a0 && v <= a1; };
    return inside(b0) || inside(b1) || (b0 <= a0 && b1 >= a1);
}

} // namespace

Direction directionOf(const QString &command)
{
    static const struct {
        const char *ending;
        Direction direction;
    } kEndings[] = {
        {"Down", Direction::Down}, {"Top", Direction::Top},   {"Right", Direction::Right},
        {"Left", Direction::Left}, {"More", Direction::More}, {"Parent", Direction::Parent},
    };
    // The match is case-sensitive and looks only at the end, so "ChildNewIdeaDown" gives Down.
    for (const auto &e : kEndings)
        if (command.endsWith(QLatin1String(e.ending)))
            return e.direction;
    return Direction::None;
}

QPoint newIdeaPoint(Direction direction, const platform::canvas::Bounds &b)
{
    switch (direction) {
    case Direction::Down:
    case Direction::More:
        return {b.left, b.bottom + kGap};
    case Direction::Left:
        // The new idea is taken to be as wide as b: left 100 and width 200 give 100 - 200 - 30 =
        // -130.
        return {b.left - b.width() - kGap, b.top};
    case Direction::Top:
        return {b.left, b.top - b.height() - kGap};
    case Direction::Right:
        return {b.right + kGap, b.top};
    case Direction::Parent:
    case Direction::None:
        break;
    }
    return {b.left, b.top};
}

bool liesInDirection(Direction direction, const platform::canvas::Bounds &f, const platform::canvas::Bounds &o)
{
    // Touching counts across the direction but not along it: with f from 0 to 100 in x, an o
    // starting at x 100 overlaps f horizontally, yet does not lie to its Right.
    const bool horizontal = overlaps(f.left, f.right, o.left, o.right);
    const bool vertical = overlaps(f.top, f.bottom, o.top, o.bottom);
    switch (direction) {
    case Direction::Down:
    case Direction::More:
        return o.top > f.bottom && horizontal;
    case Direction::Top:
        return o.bottom < f.top && horizontal;
    case Direction::Right:
        return o.left > f.right && vertical;
    case Direction::Left:
        return o.right < f.left && vertical;
    case Direction::Parent:
    case Direction::None:
        break;
    }
    return false;
}

} // namespace newidea
