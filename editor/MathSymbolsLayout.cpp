/*
 * Computes the whole tool bar geometry from plain numbers, with no window involved: of() places
 * buttons and grip, sizes the client area and picks the first row in view, and wheel() later moves
 * that row within scrollMax.
 */
#include "editor/MathSymbolsLayout.h"

#include <algorithm>

MathSymbolsLayout MathSymbolsLayout::of(int count, int keep, int scrollBarWidth)
{
    MathSymbolsLayout l;
    const int n = std::max(count, 0);
    const int rows = n / kPerRow;
    const int c = n % kPerRow;
    l.buttons.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        l.buttons.emplace_back(kButton * (i % kPerRow), kButton * (i / kPerRow), kButton, kButton);
    // With no symbols the grip stands one row above the client area, as the
    // toolbar always placed it.
    l.grip = c != 0 ? QRect(kButton * c, kButton * rows, kGripWidth, kButton)
                    : QRect(kButton * kPerRow, kButton * (rows - 1), kGripWidth, kButton);

    int width = std::max(rows == 0 ? kButton * c : kButton * kPerRow, 200);
    // After a full row the grip stands past the last column, so 16 symbols give 512 + 12 = 524.
    if (c == 0 || rows == 0)
        width += kGripWidth;
    int height = rows < kRowsInView ? kButton * (c > 0 ? rows + 1 : rows) : kButton * kRowsInView;
    if (n == 0) {
        width += kButton;
        height += kButton;
    }
    const int allRows = (n + kPerRow - 1) / kPerRow;
    if (allRows > kRowsInView) {
        l.scrollBar = true;
        l.scrollMax = allRows - kRowsInView;
        width += scrollBarWidth;
        const int row = std::clamp(keep / kPerRow, 0, rows);
        // 300 symbols make 19 rows and scrollMax 3; keep 290 is in row 18, cut to 3, so rows 3 to
        // 18 show.
        l.scrollPos = row >= kRowsInView ? std::min(row, l.scrollMax) : 0;
    }
    l.client = QSize(width, height);
    return l;
}

int MathSymbolsLayout::wheel(int pos, int delta, int max)
{
    // Integer division drops part notches: a delta of 60 moves nothing.
    return std::clamp(pos - delta / 120, 0, std::max(max, 0));
}
