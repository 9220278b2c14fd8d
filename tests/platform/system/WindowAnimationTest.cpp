/*
 * Checks that mode 1 shows a window and mode 2 hides it by the time the call returns, and that a
 * null window is accepted.
 */
#include "platform/system/WindowAnimation.h"

#include <QWidget>
#include <gtest/gtest.h>

TEST(WindowAnimation, ShowsAndHidesWithoutAFadeOffscreen)
{
    QWidget window;
    platform::AnimateShowHide(1, &window, 200);
    EXPECT_TRUE(window.isVisible());
    platform::AnimateShowHide(3, &window, 200); // not a mode: nothing happens
    EXPECT_TRUE(window.isVisible());
    platform::AnimateShowHide(2, &window, 200);
    EXPECT_FALSE(window.isVisible());
    platform::AnimateShowHide(1, nullptr, 200);
}
