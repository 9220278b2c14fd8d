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

bool isFree(const QRect &r, const QRect &inside, const QRect &covered, const QRect &modal)
{
    return (inside.isEmpty() || inside.contains(r)) && (covered.isEmpty() || !r.intersects(covered))
        && (modal.isEmpty() || !r.intersects(modal));
}

// Off the modal dialog: the first side of it (below, above, right, left)
// where the notice fits on the screen; else `r` unchanged.
QRect offModal(const QRect &r, const QRect &modal, const QRect &screen)
{
    if (modal.isEmpty() || !r.intersects(modal))
        return r;
    const std::array<QPoint, 4> sides{
        QPoint(r.left(), modal.bottom() + 1 + kGap),
        QPoint(r.left(), modal.top() - kGap - r.height()),
        QPoint(modal.right() + 1 + kGap, r.top()),
        QPoint(modal.left() - kGap - r.width(), r.top()),
    };
    for (const QPoint &side : sides) {
        QRect moved(side, r.size());
        const QRect kept = keptInside(moved, screen);
        if (!kept.intersects(modal))
            return kept;
    }
    return r;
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
            if (isFree(r, within, covered, around.modal))
                return keptInside(r, around.screen);
        }
    }
    // The status corner of the card area (else of the window), then the other corners.
    const QRect frame = !around.window.isEmpty() ? around.window : around.screen;
    if (frame.isEmpty())
        return offModal(QRect(QPoint(), size), around.modal, around.screen);
    const QRect cornered = !around.documents.isEmpty() ? around.documents : frame;
    const QRect inner = cornered.adjusted(kGap, kGap, -kGap, -kGap);
    const std::array<QPoint, 4> corners{
        QPoint(inner.right() + 1 - size.width(), inner.bottom() + 1 - size.height()),
        QPoint(inner.left(), inner.bottom() + 1 - size.height()),
        QPoint(inner.right() + 1 - size.width(), inner.top()),
        QPoint(inner.left(), inner.top()),
    };
    for (const QPoint &corner : corners) {
        const QRect r = keptInside(QRect(corner, size), around.screen);
        if (isFree(r, QRect(), covered, around.modal))
            return r;
    }
    // The work fills the window: just below it, or above when the screen ends.
    QRect below(QPoint(frame.right() + 1 - size.width(), frame.bottom() + 1 + kGap), size);
    if (!around.screen.isEmpty() && !around.screen.contains(below))
        below.moveBottom(frame.top() - 1 - kGap);
    return offModal(keptInside(below, around.screen), around.modal, around.screen);
}
