/*
 * Divides the window below the button strip into canvas, editor and Add Card column by plain
 * arithmetic, with no state and no widgets touched.
 */
#include "capture/PickwellLayout.h"

#include <algorithm>

namespace {

constexpr int kGap = 5;

// Right and bottom are exclusive edges here, as the window's own are.
QRect span(int left, int top, int right, int bottom)
{
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

} // namespace

PickwellLayout pickwellLayout(const QRect &window, int stripBottom, int columnWidth)
{
    const int left = window.left();
    const int right = window.left() + window.width();
    const int bottom = window.top() + window.height();
    const int top = stripBottom + kGap;
    const int height = std::max(0, bottom - top - kGap);
    const int x = right - columnWidth;
    PickwellLayout out;
    out.column = span(x - kGap, top, right - kGap, top + height);
    out.addCard = span(x, stripBottom + 3 * kGap, right - 2 * kGap, stripBottom + 3 * kGap + std::max(0, height - 3 * kGap));
    // With left 0, right 620 and columnWidth 100, x is 520 and w is 500 / 3 = 166: the canvas
    // spans 5 to 171, the editor 176 to 510 and the column's frame starts at 515.
    const int w = std::max(0, (x - 4 * kGap) / 3);
    out.canvas = QRect(left + kGap, top, w, height);
    out.editor = span(left + w + 2 * kGap, top, x - 2 * kGap, top + height);
    return out;
}
