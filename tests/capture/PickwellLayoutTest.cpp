/*
 * Checks how pickwellLayout divides a window: a column of fixed width at the right, canvas and
 * editor sharing the rest, and no width or height below zero.
 */
#include "capture/PickwellLayout.h"

#include <gtest/gtest.h>

TEST(PickwellLayout, TheColumnKeepsItsWidthAndTheCanvasTakesAThirdOfTheRest)
{
    // With a strip of 33 and gaps of 5, the default window leaves 535 - 15 = 520 beside the
    // column: 520 / 3 = 173 for the canvas and 347 for the editor.
    const struct {
        const char *what;
        QRect window;
        QRect column, addCard, canvas, editor;
    } cases[] = {
        {"default size", {0, 0, 640, 260}, {535, 38, 100, 217}, {540, 48, 90, 202}, {5, 38, 173, 217}, {183, 38, 347, 217}},
        {"small", {0, 0, 300, 100}, {195, 38, 100, 57}, {200, 48, 90, 42}, {5, 38, 60, 57}, {70, 38, 120, 57}},
        {"rolled up to the strip", {0, 0, 640, 38}, {535, 38, 100, 0}, {540, 48, 90, 0}, {5, 38, 173, 0}, {183, 38, 347, 0}},
        {"narrower than the column", {0, 0, 50, 60}, {-55, 38, 100, 17}, {-50, 48, 90, 2}, {5, 38, 0, 17}, {10, 38, 0, 17}},
    };
    for (const auto &c : cases) {
        const PickwellLayout l = pickwellLayout(c.window, 33, 100);
        EXPECT_EQ(l.column, c.column) << c.what;
        EXPECT_EQ(l.addCard, c.addCard) << c.what;
        EXPECT_EQ(l.canvas, c.canvas) << c.what;
        EXPECT_EQ(l.editor, c.editor) << c.what;
    }
}
