#include "controller/NoticePlacement.h"

#include <algorithm>
#include <array>

namespace {

// Between a notice and what it stands beside, so the two read as apart.
constexpr int kGap = 8;

// `r` moved, not resized, to lie inside `area` as far as it fits.
QRect keptInside(QRect r, const QRect &area)
{
    if (area.isEmpty())
        return r;
    r.moveRight(std::min(r.right(), area.right()));
    r.moveBottom(std::min(r.bottom(), area.bottom()));
    r.moveLeft(std::max(r.left(), area.left()));
    r.moveTop(std::max(r.top(), area.top()));
    return r;
}

bool isFree(const QRect &r, const QRect &inside, const QRect &covered)
{
    return (inside.isEmpty() || inside.contains(r)) && (covered.isEmpty() || !r.intersects(covered));
}

} // namespace

QRect placeNotice(const NoticeSurroundings &around, QSize size)
{
    const QRect &covered = around.covered;
    const QRect within = around.work.isEmpty() ? around.window : around.work;
    // Beside the work, aligned with its start, shifted along the side to stay in the view.
    if (!covered.isEmpty() && !within.isEmpty()) {
        const std::array<QPoint, 4> besides{
            QPoint(covered.left(), covered.bottom() + 1 + kGap),            // below
            QPoint(covered.right() + 1 + kGap, covered.top()),              // right
            QPoint(covered.left(), covered.top() - kGap - size.height()),   // above
            QPoint(covered.left() - kGap - size.width(), covered.top()),    // left
        };
        for (std::size_t i = 0; i < besides.size(); ++i) {
            QRect r(besides[i], size);
            // Only along the side: the move never brings it back over the work.
            const bool vertical = i == 0 || i == 2;
            const QRect kept = keptInside(r, within);
            if (vertical)
                r.moveLeft(kept.left());
            else
                r.moveTop(kept.top());
            if (isFree(r, within, covered))
                return keptInside(r, around.screen);
        }
    }
    // The window's status corner, then the other corners.
    const QRect frame = !around.window.isEmpty() ? around.window : around.screen;
    if (frame.isEmpty())
        return QRect(QPoint(), size);
    const QRect inner = frame.adjusted(kGap, kGap, -kGap, -kGap);
    const std::array<QPoint, 4> corners{
        QPoint(inner.right() + 1 - size.width(), inner.bottom() + 1 - size.height()),
        QPoint(inner.left(), inner.bottom() + 1 - size.height()),
        QPoint(inner.right() + 1 - size.width(), inner.top()),
        QPoint(inner.left(), inner.top()),
    };
    for (const QPoint &corner : corners) {
        const QRect r = keptInside(QRect(corner, size), around.screen);
        if (covered.isEmpty() || !r.intersects(covered))
            return r;
    }
    // The work fills the window: just below it, or above when the screen ends.
    QRect below(QPoint(frame.right() + 1 - size.width(), frame.bottom() + 1 + kGap), size);
    if (!around.screen.isEmpty() && !around.screen.contains(below))
        below.moveBottom(frame.top() - 1 - kGap);
    return keptInside(below, around.screen);
}
