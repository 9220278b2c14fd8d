// Associations on the canvas: the arrow's points, its creation between two
// ideas, a kept bend and test-mode showing.
#include "model/Assoc.h"
#include "tests/support/TestModelServices.h"
#include "model/Idea.h"
#include "platform/canvas/CMetaDraw.h"
#include "tests/model/CardObjectTestSupport.h"
#include "platform/system/AppPaths.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using namespace platform::canvas;

// The first case traced: width 2 pulls the end from (100, 200) back to (98, 198). The points at
// one and three quarters are then (24, 49) and (73, 148), and the bend of 20 moves them down to y
// 69 and 168. In the last case the line runs the other way, and the bend is subtracted: 150
// becomes 130.
TEST(AssocArrowTest, PointsFromTheConnector)
{
    struct Case
    {
        QPoint s, e;
        int width, curve;
        std::array<QPoint, 4> points;
    } const cases[] = {
        {{0, 0}, {100, 200}, 2, 20, {QPoint(0, 0), QPoint(24, 69), QPoint(73, 168), QPoint(98, 198)}},
        // 4 x m reaches d: the bend is dropped and the points lie on the line.
        {{0, 0}, {200, 100}, 0, 30, {QPoint(0, 0), QPoint(50, 25), QPoint(150, 75), QPoint(200, 100)}},
        {{100, 200}, {0, 0}, 0, 20, {QPoint(100, 200), QPoint(75, 130), QPoint(25, 30), QPoint(0, 0)}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Assoc::arrowPoints(c.s, c.e, c.width, c.curve), c.points) << c.e.x();
}

class AssocTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The picture is written before the ideas are created, so it is in place when they are put
        // on the canvas. TearDown() removes it again, because the program folder is shared with
        // other tests.
        cardtest::writePicture(promptPath, 40, 10);
        ASSERT_TRUE(from.CreateOnCanvas(canvas, 0, 0, nullptr, false));
        ASSERT_TRUE(to.CreateOnCanvas(canvas, 400, 300, nullptr, false));
    }
    void TearDown() override { QFile::remove(promptPath); }
    const QString promptPath = platform::AppPaths::programFolder() + QStringLiteral("DefaultNewDataPrompt.bmp");
    ScopedModelServices host;
    platform::CMetaDraw canvas;
    Idea from, to;
};

TEST_F(AssocTest, ArrowBetweenTwoIdeasKeepsItsBend)
{
    Assoc assoc;
    ASSERT_TRUE(assoc.CreateBetween(canvas, from, to));
    EXPECT_EQ(assoc.getUIDLinkedTo(), to.GetCompUID());
    int arrow = 0;
    // The connector comes back as the result and the arrow through the pointer. The connector is
    // hidden and the curve is what is seen.
    const int connector = assoc.GetHandles(&arrow);
    canvas.SetCurrentHandle(connector);
    EXPECT_EQ(canvas.GetObjectType(), kTypeConnector);
    EXPECT_FALSE(canvas.GetObjectVisible());
    EXPECT_EQ(canvas.GetTagname(), assoc.GetCompUID());
    canvas.SetCurrentHandle(arrow);
    EXPECT_EQ(canvas.GetObjectType(), kTypeCurve);
    EXPECT_EQ(canvas.GetTagname(), assoc.GetCompUID());
    QList<QPoint> points;
    ASSERT_EQ(canvas.GetObjectPoints(0, 80, points), 4);
    // The arrow lies directly above its connector in the drawing order.
    EXPECT_EQ(canvas.drawing().indexOf(arrow), canvas.drawing().indexOf(connector) + 1);

    // The learner drags a middle point; the bend survives a move of the ideas.
    points[1] += QPoint(30, -20);
    canvas.SetObjectPoints(0, 4, points);
    // Stores how far the middle points were dragged. Without this step the next update would not
    // know about the change made on the canvas.
    ASSERT_TRUE(assoc.SaveMidpointOffsets(canvas));
    ASSERT_TRUE(assoc.UpdateArrow(canvas, false));
    QList<QPoint> kept;
    canvas.SetCurrentHandle(arrow);
    canvas.GetObjectPoints(0, 80, kept);
    EXPECT_EQ(kept, points);
    // With true the stored bend is dropped: the point goes back and its named data disappears.
    ASSERT_TRUE(assoc.UpdateArrow(canvas, true));
    // The arrow is made current again after each call, so the checks do not rely on what the call
    // left current.
    canvas.SetCurrentHandle(arrow);
    canvas.GetObjectPoints(0, 80, kept);
    EXPECT_NE(kept[1], points[1]);
    EXPECT_FALSE(canvas.GetObjectData(QStringLiteral("dMP1X")).isValid());
}

TEST_F(AssocTest, NormallyInvisibleArrowIsShownDashedInTests)
{
    Assoc assoc;
    ASSERT_TRUE(assoc.CreateBetween(canvas, from, to));
    assoc.setNormallyInvisible(true);
    // Test mode shows the hidden arrow, but dashed and one wide, so it can be told from a normal
    // one. Turning it off hides the arrow again.
    ASSERT_TRUE(assoc.ShowArrow(canvas, true));
    int arrow = 0;
    assoc.GetHandles(&arrow);
    canvas.SetCurrentHandle(arrow);
    EXPECT_TRUE(canvas.GetObjectVisible());
    EXPECT_EQ(canvas.GetLineStyle(), kLineDash);
    EXPECT_EQ(canvas.GetLineWidth(), 1.0f);
    EXPECT_TRUE(assoc.scratch().shown);
    ASSERT_TRUE(assoc.ShowArrow(canvas, false));
    canvas.SetCurrentHandle(arrow);
    EXPECT_FALSE(canvas.GetObjectVisible());
    EXPECT_FALSE(assoc.scratch().shown);
}

} // namespace
