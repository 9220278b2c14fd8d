// Wormholes on the canvas.
#include "tests/support/TestModelServices.h"
#include "model/Hyperlink.h"
#include "model/Idea.h"
#include "platform/canvas/CMetaDraw.h"
#include "tests/model/CardObjectTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::canvas;

using cardtest::Edges;
using cardtest::bounds;
using cardtest::taggedCount;

// Each test starts with installed model services, an empty canvas and a parent idea whose
// rectangle spans 100, 200 to 300, 250. A link is drawn beside that rectangle either directly with
// DrawWormhole or, when read from a record, through recreateOnCanvas, which gets only the canvas
// and must find the parent by its UID. The last test writes the link's fields to its canvas object
// and reads them back into a fresh one. SetUp gives the parent its UID before tagging, because
// drawn objects are matched to their owner by tag.
class HyperlinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The record in the redraw test names this pair as its parent, so the two must stay equal.
        parent.setUID({1700000001, 1001});
        parent.SetHandles(canvas.AddObject(kTypeRectangle, 100, 200, 300, 250), 0);
        parent.tagCanvasObjects(canvas);
    }
    // Members are built in the order declared, so the services are in place before the parent idea
    // is made and are still there when it is destroyed.
    ScopedModelServices host;
    platform::CMetaDraw canvas;
    Idea parent;
};

TEST_F(HyperlinkTest, WormholeSitsRightOfTheParentsTopRightCorner)
{
    Hyperlink link;
    ASSERT_TRUE(link.DrawWormhole(canvas, parent));
    int caption = 0;
    const int hole = link.GetHandles(&caption);
    // The hole starts at the parent's right edge, 300, and top, 200, and is 40 wide and 20 high,
    // which puts its centre at 320, 210 for the caption checks below.
    EXPECT_EQ(bounds(canvas, hole), (Edges{300, 200, 340, 220}));
    const Edges text = bounds(canvas, caption);
    // The caption is centred on the hole; its height comes from the font, so
    // an odd height can round the centre by one unit.
    EXPECT_NEAR((text.l + text.r) / 2.0, 320, 1.0);
    EXPECT_NEAR((text.t + text.b) / 2.0, 210, 1.0);
    canvas.SetCurrentHandle(caption);
    EXPECT_EQ(canvas.GetObjectType(), kTypeText);
    EXPECT_EQ(canvas.GetTagname(), link.GetCompUID());
    EXPECT_EQ(link.GetParentUID(), parent.GetUID());
}

// Drawing a link again replaces its wormhole and keeps its UID, so calling it
// twice leaves one wormhole. Before, every call added another picture and
// caption under a new UID, leaving tagged objects no card object owned.
TEST_F(HyperlinkTest, LinkReadFromAFileIsRedrawnBesideItsParentIdeaOnce)
{
    auto read = CardObject::fromRecord(QStringLiteral("<Type>Hyperlink</Type><UID1>1700000004</UID1><UID2>1004</UID2>"
                                                      "<ParentUID1>1700000001</ParentUID1><ParentUID2>1001</ParentUID2>"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->canvasHandle(1), 0); // the getter draws nothing
    // The one object is the parent's rectangle from SetUp.
    EXPECT_EQ(canvas.drawing().count(), 1);
    const int hole = read->recreateOnCanvas(1, nullptr, canvas);
    ASSERT_NE(hole, 0);
    EXPECT_EQ(bounds(canvas, hole), (Edges{300, 200, 340, 220}));
    // Argument 1 returned the hole; 2 returns the caption, though both objects are redrawn. The
    // total is then 3: rectangle, picture and caption.
    const int again = read->recreateOnCanvas(2, nullptr, canvas);
    EXPECT_EQ(again, read->canvasHandle(2));
    EXPECT_EQ(read->GetCompUID(), QStringLiteral("17000000041004"));
    EXPECT_EQ(taggedCount(canvas, read->GetCompUID()), 2); // one picture, one caption
    EXPECT_EQ(canvas.drawing().count(), 3);

    // Only the first half of this parent UID differs from the real parent's; the second is 1001 in
    // both. A match on one half would wrongly draw a wormhole here.
    auto orphan = CardObject::fromRecord(QStringLiteral("<Type>Hyperlink</Type><ParentUID1>1800000001</ParentUID1>"
                                                        "<ParentUID2>1001</ParentUID2>"));
    EXPECT_EQ(orphan->recreateOnCanvas(1, nullptr, canvas), 0);
    EXPECT_EQ(canvas.drawing().count(), 3);
}

TEST_F(HyperlinkTest, NamedDataOfEveryKindReadsBack)
{
    Hyperlink link;
    ASSERT_TRUE(link.DrawWormhole(canvas, parent));
    link.setChapterFileORWebpageName(QStringLiteral("https://example.org/?a&b"));
    link.setCardUID({1700000020, 2020});
    link.setChapterUID({1700000000, 1234});
    // The negative coordinate checks that the sign survives the named data.
    link.SetPoint(-3, 9);
    link.setWormHoleExitType(2);
    ASSERT_TRUE(link.StoreInCanvas(canvas));
    // A fresh link holds none of these values, so what it reports below must have come from the
    // canvas object.
    Hyperlink back;
    ASSERT_TRUE(back.LoadFromCanvas(canvas, link.GetHandles()));
    EXPECT_EQ(back.getChapterFileORWebpageName(), link.getChapterFileORWebpageName());
    EXPECT_EQ(back.getCardUID(), link.getCardUID());
    EXPECT_EQ(back.getChapterUID(), link.getChapterUID());
    EXPECT_EQ(back.GetParentUID(), parent.GetUID());
    EXPECT_EQ(back.getPtX(), -3);
    EXPECT_EQ(back.getWormHoleExitType(), 2);
    canvas.SetCurrentHandle(link.GetHandles());
    EXPECT_EQ(canvas.GetObjectData(QStringLiteral("Type")).toString(), QStringLiteral("Hyperlink"));

    // An idea makes the same round trip, with a text holding a backslash and braces.
    parent.SetText(QStringLiteral("{\\rtf1 x}"));
    ASSERT_TRUE(parent.StoreInCanvas(canvas));
    Idea idea;
    EXPECT_TRUE(idea.LoadFromCanvas(canvas, parent.GetHandles()));
    EXPECT_EQ(idea.GetText(), parent.GetText());

    ASSERT_TRUE(link.RemoveFromCanvas(canvas));
    EXPECT_EQ(canvas.drawing().find(link.GetHandles()), nullptr);
    EXPECT_TRUE(link.IsModified());
}

} // namespace
