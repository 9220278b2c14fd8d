#pragma once
// Where the capture window's controls go for a given window size: the pure
// arithmetic of its layout, apart from the widgets, so that it can be tested
// as a table.
#include <QRect>

struct PickwellLayout {
    QRect column;  // the frame of the Add Card column along the right edge
    QRect addCard;
    QRect canvas;
    QRect editor;
};

// `window` is the window's rectangle in its own coordinates, `stripBottom`
// the bottom of the strip of buttons and `columnWidth` how far the Add Card
// column reaches in from the right edge (it keeps its width as the window
// grows). The canvas takes a third of the width left of the column and the
// editor the rest. Rectangles of no width or height come out empty, never
// negative.
PickwellLayout pickwellLayout(const QRect &window, int stripBottom, int columnWidth);
