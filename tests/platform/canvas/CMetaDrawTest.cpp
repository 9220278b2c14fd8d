#include "platform/canvas/CMetaDraw.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::canvas;

TEST(CMetaDrawWalk, EmptyDrawingWalkEndsAtOnce)
{
    CMetaDraw canvas;
    canvas.WalkObjects(kWalkFirst);
    EXPECT_EQ(canvas.GetCurrentHandle(), 0);
}
