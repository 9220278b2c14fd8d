/*
 * Computes where the symbol buttons, the grip and the scroll range go for a given number of
 * symbols, 16 to a row and at most 16 rows in view, and how the wheel moves the rows.
 */
#include "editor/MathSymbolsLayout.h"

#include <gtest/gtest.h>

TEST(MathSymbolsLayout, GripClientAndScrollRangeFollowTheCount)
{
    constexpr int sb = 17;
    struct Case
    {
        int count;
        QPoint grip;
        QSize client;
        int scrollMax;
    } cases[] = {
        {0, {512, -32}, {244, 32}, 0},         // the grip stays where it always stood
        {14, {448, 0}, {460, 32}, 0},          // the defaults: one row
        {16, {512, 0}, {524, 32}, 0},          // a full row, grip at its right
        {17, {32, 32}, {512, 64}, 0},          // a second row with the grip after it
        {256, {512, 480}, {524, 512}, 0},      // sixteen rows still fit
        {257, {32, 512}, {512 + sb, 512}, 1},  // one row more scrolls
    };
    for (const Case &c : cases) {
        const MathSymbolsLayout l = MathSymbolsLayout::of(c.count, 0, sb);
        EXPECT_EQ(l.grip, QRect(c.grip, QSize(12, 32))) << c.count;
        EXPECT_EQ(l.client, c.client) << c.count;
        EXPECT_EQ(l.scrollBar, c.scrollMax > 0) << c.count;
        EXPECT_EQ(l.scrollMax, c.scrollMax) << c.count;
        EXPECT_EQ(l.scrollPos, 0) << c.count;
        ASSERT_EQ(l.buttons.size(), std::size_t(c.count));
        // Index 16 gives column 0, row 1, so the last button starts a new row at (0, 32).
        if (c.count > 0)
            EXPECT_EQ(l.buttons.back(), QRect(32 * ((c.count - 1) % 16), 32 * ((c.count - 1) / 16), 32, 32));
    }
}

TEST(MathSymbolsLayout, TheKeptSymbolsRowComesIntoViewAndAWheelNotchMovesOneRow)
{
    // Symbol 256 is in row 16, just below the visible rows 0 to 15, while symbol 255 is still in
    // view.
    EXPECT_EQ(MathSymbolsLayout::of(257, 256, 17).scrollPos, 1);
    EXPECT_EQ(MathSymbolsLayout::of(257, 255, 17).scrollPos, 0);
    // 600 symbols need 38 rows, so the last position is 22.
    EXPECT_EQ(MathSymbolsLayout::of(600, 599, 17).scrollPos, 38 - 16);
    EXPECT_EQ(MathSymbolsLayout::of(600, 20 * 16, 17).scrollPos, 20);

    EXPECT_EQ(MathSymbolsLayout::wheel(0, -120, 1), 1);
    EXPECT_EQ(MathSymbolsLayout::wheel(1, -120, 1), 1);
    EXPECT_EQ(MathSymbolsLayout::wheel(1, 120, 1), 0);
    EXPECT_EQ(MathSymbolsLayout::wheel(0, 120, 1), 0);
    // A notch is 120, so -360 moves three rows down.
    EXPECT_EQ(MathSymbolsLayout::wheel(5, -360, 20), 8);
    EXPECT_EQ(MathSymbolsLayout::wheel(0, -120, 0), 0);
}
