#pragma once
// The page geometry of the Print Center, as pure arithmetic: a page of
// 400 x 600 drawing units holds one, two, four or six cards in square cells
// from its top-left corner, and each card is fitted into its cell with a
// margin of 10 units on every side.
#include <QRect>

#include <optional>

namespace printlayout {

constexpr int kPageWidth = 400;
constexpr int kPageHeight = 600;

// Rows and columns for `perPage` cards: 2 gives 2 x 1, 4 gives 2 x 2, 6 gives
// 3 x 2, anything else 1 x 1.
struct Grid
{
    int rows = 1;
    int columns = 1;
};
Grid gridFor(int perPage);
// The side of one square cell.
int cellSide(int perPage);

// Where slot `slot` (from 0) puts a drawing of `width` x `height` units: the
// drawing scaled so that its longer side fills the cell less its margin,
// centred in the cell. Nothing for a drawing without extent, whose slot
// stays empty.
std::optional<QRect> SlotRect(int slot, int perPage, int width, int height);

// ceil(cards / perPage), with perPage at least 1.
int PageCount(int cards, int perPage);
// The combo index (from 0) of the page that starts at or before card
// `start` (from 1): the last page i with (i - 1) x perPage < start; 0 when
// there is none.
int pageIndexFor(int start, int perPage, int pages);

} // namespace printlayout
