/*
 * Checks that OffsetColor moves the red, green and blue of one colour slot by the same step, and
 * that a refused index or amount leaves the colour alone. Each row sets a slot, offsets it and
 * reads it back.
 */
#include "platform/widgets/CHoverButton.h"
#include "platform/system/ColorRef.h"

#include <gtest/gtest.h>

TEST(HoverButtonOffset, ShiftsTheChannelsAlikeInsideTheirRange)
{
    const struct {
        platform::COLORREF colour;
        // Slots run from 0 to 5. The channel with the least room limits the step for all three:
        // (100, 50, 200) has room for -30 everywhere, so the full amount applies.
        int index, amount;
        int result;
        platform::COLORREF after;
    } cases[] = {
        {platform::rgb(240, 100, 20), 0, 30, CHoverButton::kColorOk, platform::rgb(255, 115, 35)}, // red 240: all by 15
        {platform::rgb(0, 0, 0), 0, -30, CHoverButton::kColorOk, platform::rgb(0, 0, 0)},          // black stays
        {platform::rgb(100, 50, 200), 2, -30, CHoverButton::kColorOk, platform::rgb(70, 20, 170)},
        {platform::rgb(100, 20, 200), 5, -30, CHoverButton::kColorOk, platform::rgb(80, 0, 180)},  // green 20: all by -20
        {platform::rgb(1, 2, 3), 0, 0, CHoverButton::kColorOk, platform::rgb(1, 2, 3)},
        {platform::rgb(1, 2, 3), 6, 30, CHoverButton::kColorBadIndex, platform::rgb(1, 2, 3)},
        {platform::rgb(1, 2, 3), -1, 30, CHoverButton::kColorBadIndex, platform::rgb(1, 2, 3)},
        {platform::rgb(1, 2, 3), 0, 300, CHoverButton::kColorBadAmount, platform::rgb(1, 2, 3)},
        {platform::rgb(1, 2, 3), 0, -256, CHoverButton::kColorBadAmount, platform::rgb(1, 2, 3)},
    };
    for (const auto &c : cases) {
        CHoverButton button;
        // A refused index has no slot to read, so slot 0 stands in and must come back unchanged.
        const int slot = c.index >= 0 && c.index < 6 ? c.index : 0;
        button.SetColor(slot, c.colour);
        EXPECT_EQ(button.OffsetColor(c.index, c.amount), c.result) << c.index << " " << c.amount;
        EXPECT_EQ(button.GetColor(slot), c.after) << c.index << " " << c.amount;
    }
}
