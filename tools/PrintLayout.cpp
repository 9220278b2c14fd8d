/*
 * Works out grids, card rectangles and page numbers from its arguments alone, keeping no state.
 * SlotRect builds on cellSide and gridFor, so a perPage without a case of its own means one cell
 * per page there, while PageCount and pageIndexFor divide by the number as given.
 */
#include "tools/PrintLayout.h"

#include <algorithm>

namespace printlayout {

Grid gridFor(int perPage)
{
    switch (perPage) {
    case 2:
        return {2, 1};
    case 4:
        return {2, 2};
    case 6:
        return {3, 2};
    default:
        return {1, 1};
    }
}

int cellSide(int perPage)
{
    const Grid g = gridFor(perPage);
    return std::min(kPageHeight / g.rows, kPageWidth / g.columns);
}

std::optional<QRect> SlotRect(int slot, int perPage, int width, int height)
{
    if (width <= 0 || height <= 0 || slot < 0)
        return std::nullopt;
    const Grid g = gridFor(perPage);
    const int s = cellSide(perPage);
    // Four per page: s is 200 and target 180, so a 360 x 90 drawing becomes 180 x 45, and slot 3
    // puts it at (210, 278).
    const int target = s - 20 <= 10 ? s : s - 20;
    const int longer = std::max(width, height);
    // 64-bit products: a drawing may be tens of thousands of units wide.
    const int w = std::max(1, int(qint64(width) * target / longer));
    const int h = std::max(1, int(qint64(height) * target / longer));
    const int column = slot % g.columns;
    const int row = slot / g.columns;
    const int cx = s * column + s / 2;
    const int cy = s * row + s / 2;
    return QRect(cx - w / 2, cy - h / 2, w, h);
}

int PageCount(int cards, int perPage)
{
    const int per = std::max(1, perPage);
    return cards <= 0 ? 0 : (cards + per - 1) / per;
}

int pageIndexFor(int start, int perPage, int pages)
{
    const int per = std::max(1, perPage);
    int index = 0;
    // With start 5, perPage 4 and 3 pages, 0 and 4 are below 5 but 8 is not, so the index is 1.
    for (int i = 1; i <= pages; ++i)
        if (qint64(i - 1) * per < start)
            index = i - 1;
    return index;
}

} // namespace printlayout
