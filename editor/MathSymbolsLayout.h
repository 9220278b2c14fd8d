#pragma once
// Where the math symbol toolbar puts its buttons, for a number of symbols:
// 16 buttons of 32 x 32 pixels to a row, the grip (12 x 32) after the last
// one, and at most 16 rows in view with a scroll bar for the rest.
#include <QRect>
#include <QSize>

#include <vector>

struct MathSymbolsLayout
{
    static constexpr int kButton = 32;
    static constexpr int kPerRow = 16;
    static constexpr int kRowsInView = 16;
    static constexpr int kGripWidth = 12;

    std::vector<QRect> buttons; // client rectangles before scrolling, in symbol order
    QRect grip;
    QSize client;        // the client size, the scroll bar's width included
    bool scrollBar = false;
    int scrollMax = 0;   // rows that can be scrolled away (range 0..scrollMax)
    int scrollPos = 0;   // first row in view

    // The layout of `count` symbols that keeps the row of symbol `keep` in
    // view; `scrollBarWidth` is what a shown scroll bar adds to the width.
    static MathSymbolsLayout of(int count, int keep, int scrollBarWidth);
    // The first row in view after a wheel turn of `delta` (120 a notch, up
    // when positive) from `pos`, held within 0..`max`.
    static int wheel(int pos, int delta, int max);
};
