/*
 * Checks that arranging a card's ideas brings them into the visible part of the canvas, and what
 * happens when some of them cannot be arranged. The fixture fixes zoom and scroll so that the
 * visible area is known. The first test makes one Run call and undoes it; the second runs copy,
 * arrange and apply separately to remove a copy in between. Both also check that the canvas gets
 * its event mask and redrawing back.
 */
#include "editor/DlgOffscreenArrange.h"
#include "tests/editor/EditorCardFixture.h"

#include "model/Idea.h"
#include "platform/canvas/CanvasTypes.h"

using namespace platform::canvas;
using cardtest::Edges;

namespace {

class AutoArrange : public editortest::EditorCardFixture
{
protected:
    void SetUp() override
    {
        CardFixture::SetUp();
        // At zoom 1 a view pixel is one canvas unit, so visible is client moved by the scroll.
        // Change zoom or scroll and visible must change too.
        canvas.SetZoom(1.0f);
        canvas.SetScrollX(8000);
        canvas.SetScrollY(8000);
    }
    // The visible area of a 600 x 400 view at the scroll above.
    const QRect client{0, 0, 600, 400};
    const QRect visible{8000, 8000, 600, 400};

    Edges shapeOf(Idea *i) { return cardtest::bounds(canvas, i->canvasHandle(1)); }
    Edges textOf(Idea *i) { return cardtest::bounds(canvas, i->canvasHandle(2)); }
    // QRect's corner points are inclusive, hence the -1: a right edge of 8600 becomes 8599, the
    // last column of visible.
    bool inside(const Edges &e) { return visible.contains(QRect(QPoint(e.l, e.t), QPoint(e.r - 1, e.b - 1))); }
    void startUndoStep()
    {
        // Switching recording off and on separates the edits before from those after, so that
        // Undo(1) takes back the arrangement alone.
        canvas.SetUndoRecording(false);
        canvas.SetUndoRecording(true);
    }
};

} // namespace

TEST_F(AutoArrange, EveryIdeaEndsInsideTheViewAndOneUndoRestoresThem)
{
    Idea *a = idea(200, 300);
    Idea *b = idea(15000, 400);
    Idea *c = idea(9000, 14000);
    Idea *gone = idea(12000, 12000);
    link(a, b);
    link(a, c);
    gone->SetDeleted(true);
    const Edges goneBefore = shapeOf(gone);
    const Edges before[] = {shapeOf(a), shapeOf(b), shapeOf(c)};
    QList<QPoint> textOffsets;
    for (Idea *i : {a, b, c})
        textOffsets << QPoint(textOf(i).l - shapeOf(i).l, textOf(i).t - shapeOf(i).t);
    canvas.SetUndoLevels(30);
    startUndoStep();
    canvas.SetEventMask(kEventMaskAll);

    DlgOffscreenArrange arrange(card, canvas, client);
    // Three, not four: the deleted idea is not counted, and its shape must stay put.
    EXPECT_EQ(arrange.Run(), 3);
    startUndoStep();

    int k = 0;
    for (Idea *i : {a, b, c}) {
        EXPECT_TRUE(inside(shapeOf(i))) << shapeOf(i).l << ',' << shapeOf(i).t;
        // The text picture moves with its shape.
        EXPECT_EQ(QPoint(textOf(i).l - shapeOf(i).l, textOf(i).t - shapeOf(i).t), textOffsets[k++]);
    }
    EXPECT_EQ(shapeOf(gone), goneBefore);
    EXPECT_EQ(canvas.GetEventMask(), kEventMaskAll);
    EXPECT_TRUE(canvas.GetRedraw());
    EXPECT_TRUE(canvas.drawing().selection().isEmpty());

    EXPECT_EQ(canvas.Undo(1), 1);
    // shapeOf goes through the ideas' canvas handles, so they are bound again after the undo
    // before anything is measured.
    card.BindObjectsToCanvas(canvas);
    k = 0;
    for (Idea *i : {a, b, c}) {
        EXPECT_EQ(shapeOf(i), before[k]) << k;
        ++k;
    }
}

TEST_F(AutoArrange, AFailedCopyMovesNothingAndAMissingCopyIsSkipped)
{
    Idea *a = idea(200, 300);
    Idea *b = idea(15000, 400);
    const Edges bBefore = shapeOf(b);
    canvas.SetEventMask(kEventMaskAll);
    {
        // The copy of b is lost on the way: b has no arranged place to take.
        DlgOffscreenArrange arrange(card, canvas, client);
        ASSERT_TRUE(arrange.CopyIdeasToCanvas());
        EXPECT_FALSE(canvas.GetRedraw()); // off until the positions are applied
        // The lookup also makes the copy current, which the DeleteObject below relies on as it is
        // given no handle.
        ASSERT_NE(arrange.Canvas().FindObjectByData(QStringLiteral("*"), b->GetCompUID(), 0), 0);
        arrange.Canvas().DeleteObject(kNewObjectAttributes);
        ASSERT_TRUE(arrange.RunArrange());
        EXPECT_EQ(arrange.ApplyArrangedPositions(), 1);
    }
    EXPECT_TRUE(inside(shapeOf(a)));
    EXPECT_EQ(shapeOf(b), bBefore);
    EXPECT_EQ(canvas.GetEventMask(), kEventMaskAll);

    // Ideas whose shapes are not on the canvas give an empty copy: nothing
    // moves, and the canvas is live again.
    const Edges textBefore = textOf(a);
    // Only the shapes go; the text pictures stay, so a's text can still show whether anything
    // moved.
    canvas.SetCurrentHandle(a->canvasHandle(1));
    canvas.DeleteObject(kNewObjectAttributes);
    canvas.SetCurrentHandle(b->canvasHandle(1));
    canvas.DeleteObject(kNewObjectAttributes);
    {
        DlgOffscreenArrange arrange(card, canvas, client);
        EXPECT_EQ(arrange.Run(), 0);
    }
    EXPECT_EQ(textOf(a), textBefore);
    EXPECT_EQ(canvas.GetEventMask(), kEventMaskAll);
    EXPECT_TRUE(canvas.GetRedraw());
}
