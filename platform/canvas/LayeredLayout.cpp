/*
 * Turns a drawing's connectors into rows of handles, then moves the objects so that the rows stack
 * down from the top of the area, each centred across it. layers() settles membership and order,
 * rowWidth() and rowHeight() measure rows from the objects' bounds, and arrangeLayered() uses
 * those sums first to choose the spacing, then to place. Objects are translated, not resized, so
 * the measurements hold throughout.
 */
#include "platform/canvas/LayeredLayout.h"

#include "platform/canvas/Drawing.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace platform::canvas {

namespace {

using Rows = std::vector<std::vector<int>>; // handles per row

// Breadth-first levels over the connectors, roots in drawing order; objects
// without any connector go in a last row of their own.
Rows layers(const Drawing &d)
{
    QHash<int, QList<int>> children;
    QSet<int> hasParent, linked;
    for (const CanvasObject &c : d.objects()) {
        if (!c.isConnector())
            continue;
        const int from = c.connectorEnds[0], to = c.connectorEnds[1];
        // A connector with an end that finds no object is ignored, so its other end can still
        // count as isolated.
        if (!d.find(from) || !d.find(to))
            continue;
        children[from].append(to);
        hasParent.insert(to);
        linked.insert(from);
        linked.insert(to);
    }
    Rows rows;
    QSet<int> placed;
    std::vector<int> isolated;
    // Levels restart at 0 on each call, so a later cycle joins the existing rows: A -> B and C ->
    // D -> C give {A, C}, {B, D}.
    auto place = [&](std::vector<int> frontier) {
        for (size_t level = 0; !frontier.empty(); ++level) {
            if (rows.size() <= level)
                rows.emplace_back();
            std::vector<int> next;
            for (int h : frontier) {
                rows[level].push_back(h);
                for (int child : children.value(h))
                    if (!placed.contains(child)) {
                        // Marked when found, not when its row is written, or a child of two
                        // parents on one level would be queued twice.
                        placed.insert(child);
                        next.push_back(child);
                    }
            }
            frontier = std::move(next);
        }
    };
    std::vector<int> roots;
    for (const CanvasObject &o : d.objects()) {
        if (o.isConnector())
            continue;
        if (!linked.contains(o.handle))
            isolated.push_back(o.handle);
        else if (!hasParent.contains(o.handle)) {
            roots.push_back(o.handle);
            placed.insert(o.handle);
        }
    }
    place(roots);
    // Cycles without a root: start from the first unplaced object in order.
    for (const CanvasObject &o : d.objects())
        if (!o.isConnector() && linked.contains(o.handle) && !placed.contains(o.handle)) {
            // place() checks only children, so an unmarked start would come round again through
            // its own cycle.
            placed.insert(o.handle);
            place({o.handle});
        }
    if (!isolated.empty())
        rows.push_back(isolated);
    return rows;
}

// Sums in 64 bits: a dozen objects near the coordinate limit pass 2^31.
qint64 rowWidth(const Drawing &d, const std::vector<int> &row, int spacing)
{
    qint64 width = 0;
    for (int h : row)
        width += d.find(h)->bounds.width();
    // layers() makes no empty row, so n objects have n - 1 gaps: widths 100, 50 and 50 at spacing
    // 20 make 240.
    return width + qint64(spacing) * qint64(row.size() - 1);
}

qint64 rowHeight(const Drawing &d, const std::vector<int> &row)
{
    qint64 height = 0;
    for (int h : row)
        height = std::max<qint64>(height, d.find(h)->bounds.height());
    return height;
}

} // namespace

int arrangeLayered(Drawing &drawing, const Bounds &area, int hSpacing, int vSpacing)
{
    const Rows rows = layers(drawing);
    if (rows.empty())
        return 0;
    Drawing::NoticeBatch batch(drawing);
    int h = std::max(0, hSpacing), v = std::max(0, vSpacing);
    // Shrink the spacing until the widest row and the stack fit (or it is 0).
    auto fits = [&] {
        qint64 total = qint64(v) * qint64(rows.size() - 1);
        for (const auto &row : rows) {
            if (rowWidth(drawing, row, h) > area.width())
                return false;
            total += rowHeight(drawing, row);
        }
        return total <= area.height();
    };
    // Truncation ends the loop: 20 goes 15, 11, 8, 6, 4, 3, 2, 1, 0. Both spacings shrink even
    // when only one direction is too tight.
    while ((h > 0 || v > 0) && !fits()) {
        h = h * 3 / 4;
        v = v * 3 / 4;
    }
    int placedCount = 0;
    qint64 y = area.top;
    for (const auto &row : rows) {
        const qint64 width = rowWidth(drawing, row, h);
        qint64 x = area.left + std::max<qint64>(0, (area.width() - width) / 2);
        for (int handle : row) {
            const Bounds b = drawing.find(handle)->bounds;
            // Keep each object inside the area even when nothing fits.
            const int left = int(std::clamp<qint64>(x, area.left, std::max(area.left, area.right - b.width())));
            // std::clamp needs low <= high; the inner max ensures it and pins an oversized object
            // to the top edge.
            const int top = int(std::clamp<qint64>(y, area.top, std::max(area.top, area.bottom - b.height())));
            drawing.modify(handle, [&](CanvasObject &o) { o.translate(left - b.left, top - b.top); });
            // Advances from the unclamped x, so objects held at the right edge may overlap.
            x += qint64(b.width()) + h;
            ++placedCount;
        }
        y += rowHeight(drawing, row) + v;
    }
    return placedCount;
}

} // namespace platform::canvas
