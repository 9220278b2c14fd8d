// Auto Arrange: every object gets a place inside the rectangle, rows follow
// the connector levels, and the layout is the same every time.
#include "CanvasFixture.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::canvas;
using namespace canvastest;

namespace {

// Gives the first object with this tag, or default bounds when there is none, so a tag used twice
// only ever answers for the earlier object.
Bounds boundsOf(const CMetaDraw &canvas, const QString &tag)
{
    for (const auto &o : canvas.drawing().objects())
        if (o.tagName == tag)
            return o.bounds;
    return {};
}

// A -> B, A -> C, B -> D; E unconnected.
void buildTree(CMetaDraw &canvas)
{
    const QList<int> h = addBoxes(canvas, "ABCDE");
    canvas.Connect(h[0], h[1], 0);
    canvas.Connect(h[0], h[2], 0);
    canvas.Connect(h[1], h[3], 0);
}

} // namespace

TEST(LayeredLayout, RowsFollowTheConnectorLevels)
{
    CMetaDraw canvas;
    buildTree(canvas);
    // The result counts the five boxes only; the three connectors are not placed but follow their
    // ends.
    EXPECT_EQ(canvas.ArrangeObjects(5, 0, 0, 1000, 1000, 100, 100, 0, 0), 5);
    const Bounds a = boundsOf(canvas, "A"), b = boundsOf(canvas, "B"), c = boundsOf(canvas, "C"),
                 d = boundsOf(canvas, "D"), e = boundsOf(canvas, "E");
    EXPECT_EQ(a.top, 0);
    EXPECT_EQ(b.top, 120) << "one row of 20 plus the spacing of 100 below";
    EXPECT_EQ(c.top, b.top);
    EXPECT_EQ(d.top, 240);
    EXPECT_EQ(e.top, 360) << "unconnected objects form the last row";
    EXPECT_EQ(c.left - b.right, 100);
    // The middle between the row's left and right edges has to be the middle of the area, 0 to
    // 1000.
    EXPECT_EQ((b.left + c.right) / 2, 500) << "rows are centred";

    // The connectors followed their ends.
    canvas.SetCurrentHandle(canvas.FindObjectByData("*", "A", 0));
    canvas.SetCurrentHandle(canvas.GetConnector(0));
    QList<QPoint> pts;
    canvas.GetObjectPoints(0, 2, pts);
    EXPECT_EQ(pts[0].y(), a.bottom);
    EXPECT_EQ(pts[1].y(), b.top);
}

TEST(LayeredLayout, SpacingShrinksToFitAndEveryObjectStaysInside)
{
    CMetaDraw canvas;
    buildTree(canvas);
    // Full spacing cannot work here: four rows of 20 with gaps of 100 need 380 of the 200
    // available in height, and these unconnected boxes alone need 400 of the 300 in width.
    for (int i = 0; i < 20; ++i)
        addBox(canvas, "x", 0, 0, 20, 20);
    const Bounds area{50, 50, 350, 250};
    canvas.ArrangeObjects(5, area.left, area.top, area.right, area.bottom, 100, 100, 0, 0);
    for (const auto &o : canvas.drawing().objects()) {
        if (o.isConnector())
            continue;
        EXPECT_GE(o.bounds.left, area.left);
        EXPECT_GE(o.bounds.top, area.top);
        EXPECT_LE(o.bounds.right, area.right);
        EXPECT_LE(o.bounds.bottom, area.bottom);
    }
    QByteArray first;
    canvas.SaveObjects(first, kSaveAll, kFormatDrawing);
    // Starts from the result of the first run, so equal bytes also mean that the layout does not
    // depend on where the objects were before.
    canvas.ArrangeObjects(5, area.left, area.top, area.right, area.bottom, 100, 100, 0, 0);
    QByteArray second;
    canvas.SaveObjects(second, kSaveAll, kFormatDrawing);
    EXPECT_EQ(first, second) << "deterministic";
}
