// The card window keeps the card in step with every change on the canvas,
// undoes and redoes canvas steps with the editing state restored, and blinks
// the parent marker without touching the undo history.
#include "tests/support/CardWindowFixture.h"

#include "model/Enhancer.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasView.h"

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform::canvas;
using cardwindowtest::CardWindowFixture;

namespace {

// Each case starts from the fixture's open card window and reaches canvas objects through card
// objects, so handles are looked up afresh at each use. That matters after an undo, when the
// card's objects have to be bound to the drawing again.
class DlgChildSyncTest : public CardWindowFixture
{
protected:
    // Dereferences the result of find without a check, so the handle must belong to an object on
    // the canvas.
    const CanvasObject &object(int handle) { return *canvas().drawing().find(handle); }
    Bounds boundsOf(const CardObject *o) { return object(handleOf(o)).bounds; }
    // The association's arrow runs from its connector's start to (the edge
    // of the target at) its end.
    bool arrowFits(const Assoc *assoc)
    {
        // Part 1 is the connector and part 2 the drawn arrow; if either is missing the answer is
        // false.
        const CanvasObject *connector = canvas().drawing().find(handleOf(assoc, 1));
        const CanvasObject *arrow = canvas().drawing().find(handleOf(assoc, 2));
        // The sizes are checked before front() and back() are used. The starts must be equal,
        // while the ends may differ by a Manhattan distance of 4: an arrow ending 2 across and 2
        // down from the connector's end fits, one ending 3 across and 2 down does not.
        return connector && arrow && arrow->points.size() == 4 && connector->points.size() >= 2
            && arrow->points.front() == connector->points.front()
            && (arrow->points.back() - connector->points.back()).manhattanLength() <= 4;
    }
    QPoint windowCentre(const CardObject *o)
    {
        const Bounds b = boundsOf(o);
        // Bounds are in canvas units and mouse events in window units, so the centre is converted
        // through the current scroll and zoom.
        return QPoint(canvas().ToWindowX(b.left + b.width() / 2), canvas().ToWindowY(b.top + b.height() / 2));
    }
    // sendEvent delivers synchronously, so the window has handled the event when this returns. The
    // argument held gives the buttons down after the event, which is why a release passes none.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons held)
    {
        QWidget *viewport = window().canvasWidget().viewport();
        QMouseEvent event(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), Qt::LeftButton, held, {});
        QApplication::sendEvent(viewport, &event);
    }
    void drag(QPoint from, QPoint by)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        // A drag by (60, 80) moves through (15, 20), (30, 40) and (45, 60) to the full distance,
        // so the last move is already at the point of release.
        for (int i = 1; i <= 4; ++i)
            mouse(QEvent::MouseMove, from + by * i / 4, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, from + by, Qt::NoButton);
    }
    // The order counts. SetLocalMode picks a tool itself, so the wanted tool is set after it, and
    // the new undo step starts after the marker is made, so that undoing a later drawing leaves
    // the marker in place.
    void enterEnhancement(int tool)
    {
        pc.SetMode(ProgramController::IdeaEnhancement, 0);
        window().SetLocalMode(DlgChild::Enhancement);
        canvas().SetDrawTool(tool);
        state().setCurrentIdea(answer);
        window().ShowParentMarker(DlgChild::MarkerCreate, answer);
        window().startNewUndoStep();
    }
    // Gives 0 when the canvas holds no marker.
    int marker() { return canvas().FindObjectByData(QStringLiteral("TempType"), QStringLiteral("ParentMarker"), 0); }
};

TEST_F(DlgChildSyncTest, IdeaMovedByMouseKeepsItsArrowsAndUndoesAsOneStep)
{
    const Bounds start = boundsOf(answer);
    drag(windowCentre(answer), QPoint(60, 80));
    const Bounds moved = boundsOf(answer);
    // The drag is in window units and the shift is read in canvas units, so equal numbers need a
    // zoom of 1.
    EXPECT_EQ(moved.left - start.left, 60);
    EXPECT_EQ(moved.top - start.top, 80);
    EXPECT_TRUE(arrowFits(toAnswer));
    EXPECT_TRUE(arrowFits(toDetail));
    EXPECT_TRUE(state().lastMoveStamped());
    EXPECT_EQ(state().changeState(), DlgChild::ChangeIdle);

    // Undo with 0 is used as a query for the number of steps held; it takes none, and the Ctrl+Z
    // below still finds the move.
    EXPECT_EQ(canvas().Undo(0), 1); // the move and its arrows are one step
    QTest::keyClick(&window().canvasWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(boundsOf(answer), start);
    EXPECT_TRUE(arrowFits(toAnswer));
    // A flag left set would make the window ignore later canvas changes.
    EXPECT_FALSE(pc.flags().UndoRunning());
    for (const CardObject *o : card().Objects())
        EXPECT_NE(canvas().drawing().find(handleOf(o)), nullptr) << "rebound after the undo";

    // The argument gives the direction: true redoes, false undoes.
    window().undoOrRedo(true);
    EXPECT_EQ(boundsOf(answer), moved);
    EXPECT_TRUE(arrowFits(toAnswer));
    EXPECT_EQ(window().GetLocalMode(), DlgChild::Navigation);
    EXPECT_EQ(canvas().GetEventMask(), kEventMaskAll);
}

// The canvas passes through four states: no marker, marker, marker with enhancer, and marker gone.
// Three undos walk back through them, and each must bring back the modes that belong to the state
// it reaches.
TEST_F(DlgChildSyncTest, UndoBringsBackTheEnhancementModeOfTheStep)
{
    enterEnhancement(kToolRectangle);
    const Bounds idea = boundsOf(answer);
    // The marker surrounds the idea by the whole part of its line width plus 2. With a width of
    // 1.5 the margin is 3, and an idea whose left edge is at 100 gets a marker from 97.
    const int margin = int(object(handleOf(answer)).attr.lineWidth) + 2;
    EXPECT_EQ(object(marker()).bounds,
              (Bounds{idea.left - margin, idea.top - margin, idea.right + margin, idea.bottom + margin}));

    // An enhancer drawn onto the idea, then enhancement mode ends.
    canvas().AddObject(kTypeRectangle, 700, 300, 740, 340);
    // AddObject leaves the new object current. The drawn notification is then raised by hand,
    // since no mouse drew the shape, and it is this call that must take the shape into the card.
    const int drawn = canvas().GetCurrentHandle();
    window().OnCanvasChange(kChangeDrawn);
    CardObject *adopted = card().FindObjectByDrawNumber(drawn, false);
    ASSERT_NE(adopted, nullptr);
    EXPECT_EQ(adopted->Kind(), CardObject::KindEnhancer);
    window().FinishEnhancement();
    pc.SetMode(ProgramController::Navigation, 0);
    // Closes the step that removed the marker, so the first undo below brings back the marker and
    // nothing earlier.
    window().startNewUndoStep();
    // A different idea is made current on purpose: finding the answer again after the undo then
    // proves that it was restored and not just left alone.
    state().setCurrentIdea(prompt);
    ASSERT_EQ(marker(), 0);

    window().undoOrRedo(false); // back to the step that held the marker
    EXPECT_EQ(window().GetLocalMode(), DlgChild::Enhancement);
    EXPECT_EQ(pc.GetMode(), ProgramController::IdeaEnhancement);
    EXPECT_EQ(canvas().GetDrawTool(), kToolRectangle);
    EXPECT_EQ(state().currentIdea(), answer);

    window().undoOrRedo(false); // the drawn enhancer goes, the marker stays
    // The undo marks the enhancer as deleted and does not free it, so the pointer taken earlier
    // can still be read.
    EXPECT_TRUE(adopted->IsDeleted());
    EXPECT_EQ(window().GetLocalMode(), DlgChild::Enhancement);

    window().undoOrRedo(false); // before the marker: navigation
    EXPECT_EQ(marker(), 0);
    EXPECT_EQ(window().GetLocalMode(), DlgChild::Navigation);
    EXPECT_EQ(pc.GetMode(), ProgramController::Navigation);
    EXPECT_EQ(canvas().GetDrawTool(), kToolPointer);
}

TEST_F(DlgChildSyncTest, UndoIntoATextEditResumesItOnItsIdea)
{
    // The idea editor keeps an undo point on the canvas while it edits, and
    // deletes it when the edit ends.
    auto addUndoPoint = [&](const QString &uid) {
        const int point = canvas().AddObject(kTypeText, -100, -100, -90, -90);
        // The data and the text go to the current object, which is the one AddObject has just
        // made, so no other object may become current in between.
        canvas().SetObjectData(QStringLiteral("TempType"), QStringLiteral("UndoTextPoint"));
        canvas().SetObjectText(QStringLiteral("<UID>%1</UID><Rt>10</Rt>").arg(uid));
        return point;
    };
    const int point = addUndoPoint(answer->GetCompUID());
    window().startNewUndoStep();
    // The point is made current because the delete is not told its handle. Creation and deletion
    // lie in separate undo steps, so one undo reverses the deletion alone and the point reappears.
    canvas().SetCurrentHandle(point);
    canvas().DeleteObject(kNewObjectAttributes);
    window().startNewUndoStep();
    // Cleared so that the modified mark found after the undo can only come from resuming the edit.
    answer->SetModified(false);

    window().undoOrRedo(false);
    EXPECT_EQ(window().GetLocalMode(), DlgChild::EditText);
    EXPECT_EQ(pc.GetMode(), ProgramController::EditText);
    EXPECT_EQ(state().currentIdea(), answer);
    EXPECT_TRUE(answer->IsModified());

    window().undoOrRedo(true); // past the edit: back to navigation
    EXPECT_EQ(window().GetLocalMode(), DlgChild::Navigation);
    EXPECT_EQ(pc.GetMode(), ProgramController::Navigation);

    // The UID belongs to an association, so there is an object with that UID but no idea to edit.
    // The restore must report this, return false and leave the mode as it was.
    addUndoPoint(toAnswer->GetCompUID()); // names no idea
    EXPECT_FALSE(window().RestoreEditStateAfterUndo());
    EXPECT_EQ(ui->boxTexts(), QStringList{QStringLiteral("Failed to find undo Idea Editing")});
    EXPECT_EQ(window().GetLocalMode(), DlgChild::Navigation);
}

TEST_F(DlgChildSyncTest, UndoRefusesOutsideItsModesAndWithNothingToUndo)
{
    struct Case
    {
        int mode;
        QString notice;
    };
    // The first two modes are refused for what they are. Navigation is allowed, but the history is
    // still empty, so it gives the other notice.
    const Case cases[] = {
        {ProgramController::Testing,
         QStringLiteral("Undo/Redo only available in Standard Navigation, Edit Text and Enhancement modes")},
        {ProgramController::DefineHyperlink,
         QStringLiteral("Undo/Redo only available in Standard Navigation, Edit Text and Enhancement modes")},
        {ProgramController::Navigation, QStringLiteral("\r\n\tNo further available\t\t\r\n")},
    };
    const Bounds start = boundsOf(answer);
    for (const Case &c : cases) {
        ui->clear();
        pc.SetMode(c.mode, 0);
        window().undoOrRedo(false);
        window().undoOrRedo(true);
        // Undo and redo are each refused once, so the same notice is expected twice.
        EXPECT_EQ(ui->noticeTexts(), (QStringList{c.notice, c.notice})) << c.mode;
        EXPECT_FALSE(pc.flags().UndoRunning());
        EXPECT_EQ(boundsOf(answer), start);
    }
}

TEST_F(DlgChildSyncTest, ChangesDuringAnUndoOrAnotherChangeAreIgnored)
{
    // moveObject shifts the idea without refitting its arrows. The arrow therefore stays wrong
    // until a change is really handled, which tells an ignored call from a handled one.
    moveObject(answer, 0, 90);
    ASSERT_FALSE(arrowFits(toAnswer));

    pc.flags().setUndoRunning(true);
    window().OnCanvasChange(kChangeMovedOrSized);
    EXPECT_FALSE(arrowFits(toAnswer));
    EXPECT_FALSE(state().lastMoveStamped());
    pc.flags().setUndoRunning(false);

    // A nested change leaves the outer handler's mask and redraw alone.
    state().setChangeState(DlgChild::ChangeMoved);
    // Stands for the settings of an outer handler at work. If the ignored call switched events and
    // redraw back on as it left, the outer handler would go on with both enabled.
    canvas().SetEventMask(kEventMaskNone);
    canvas().SetRedraw(false);
    window().OnCanvasChange(kChangeMovedOrSized);
    EXPECT_FALSE(arrowFits(toAnswer));
    EXPECT_EQ(canvas().GetEventMask(), kEventMaskNone);
    EXPECT_FALSE(canvas().GetRedraw());

    state().setChangeState(DlgChild::ChangeIdle);
    // The same call is now handled, and it ends with all events and redraw on although both were
    // off when it began.
    window().OnCanvasChange(kChangeMovedOrSized);
    EXPECT_TRUE(arrowFits(toAnswer));
    EXPECT_EQ(canvas().GetEventMask(), kEventMaskAll);
    EXPECT_TRUE(canvas().GetRedraw());
    EXPECT_EQ(state().changeState(), DlgChild::ChangeIdle);
}

TEST_F(DlgChildSyncTest, BlinkingMarkerKeepsTheUndoHistory)
{
    canvas().SetUndoLevels(30);
    enterEnhancement(kToolOval);
    canvas().AddObject(kTypeEllipse, 700, 300, 740, 340);
    window().OnCanvasChange(kChangeDrawn);
    // Taken after the drawing, so any step that the blinking added or dropped would change this
    // number.
    const int steps = canvas().Undo(0);
    ASSERT_GE(steps, 2);

    QList<int> styles;
    // The ticks read the fixture's clock, so each round is one second of blinking however fast the
    // test runs.
    for (int second = 0; second < 4; ++second) {
        clock.advanceMs(1000);
        for (int tick = 0; tick < 3; ++tick)
            window().OnTimer();
        ASSERT_NE(marker(), 0);
        styles.append(object(marker()).attr.lineStyle);
    }
    // The two styles must alternate: if the first sample is dash-dot the second must be dot, and
    // otherwise it must be dash-dot. The third and fourth samples repeat the pair.
    EXPECT_EQ(styles[0] == kLineDashDot ? kLineDot : kLineDashDot, styles[1]);
    EXPECT_EQ(styles[0], styles[2]);
    EXPECT_EQ(styles[1], styles[3]);
    EXPECT_EQ(canvas().Undo(0), steps);
    EXPECT_EQ(canvas().GetUndoLevels(), 30);
    EXPECT_EQ(window().GetLocalMode(), DlgChild::Enhancement);
    window().undoOrRedo(false);
    EXPECT_EQ(canvas().Undo(0), steps - 1);
}

TEST_F(DlgChildSyncTest, RectangleDrawnWithTheMouseBelongsToTheMarkedIdea)
{
    enterEnhancement(kToolRectangle);
    const int before = card().ObjectCount();
    drag(QPoint(650, 400), QPoint(60, 40));
    ASSERT_EQ(card().ObjectCount(), before + 1);
    // New objects are appended, so the old count is the index of the new one.
    const CardObject *drawn = card().objectAt(before);
    EXPECT_EQ(drawn->Kind(), CardObject::KindEnhancer);
    EXPECT_EQ(static_cast<const Enhancer *>(drawn)->GetParentUID(), answer->GetUID());
    EXPECT_EQ(object(handleOf(drawn)).bounds, (Bounds{650, 400, 710, 440}));
    // Undone, it leaves the card; the marker and enhancement mode stay.
    window().undoOrRedo(false);
    EXPECT_TRUE(drawn->IsDeleted());
    EXPECT_NE(marker(), 0);
    EXPECT_EQ(window().GetLocalMode(), DlgChild::Enhancement);
}

TEST_F(DlgChildSyncTest, DrawnLineBecomesAnEnhancerWithOrWithoutArrow)
{
    for (bool arrow : {true, false}) {
        // The setting is static and shared by all card windows; it is put back after the loop so
        // that later tests do not inherit it.
        DlgChild::NewLineArrow = arrow;
        state().setCurrentIdea(detail);
        const int line = canvas().AddObject(kTypeLine, 600, 400, 700, 450);
        window().OnCanvasChange(kChangeDrawn);
        const CardObject *adopted = card().FindObjectByDrawNumber(line, false);
        ASSERT_NE(adopted, nullptr);
        EXPECT_EQ(adopted->Kind(), CardObject::KindEnhancer);
        EXPECT_EQ(static_cast<const Enhancer *>(adopted)->GetParentUID(), detail->GetUID());
        const LineEnd &end = object(line).attr.ends[kArrowEnd];
        EXPECT_EQ(end.style, arrow ? kLineEndArrow : kLineEndNone);
        // The arrowhead is four times as wide as the configured enhancement line: a line width of
        // 2 gives 8.
        if (arrow)
            EXPECT_FLOAT_EQ(end.width, 4 * pc.folders().Data().EnhancementLineWidth);
        EXPECT_TRUE(card().IsModified());
    }
    DlgChild::NewLineArrow = false;
}

TEST_F(DlgChildSyncTest, ClickedAssociationOpensOnTheNextTick)
{
    const int arrow = handleOf(toAnswer, 2);
    const QList<QPoint> points = object(arrow).points;
    // An arrow has four points, and halfway between the inner two lies on its middle segment.
    // Inner points (100, 50) and (140, 70) give (120, 60).
    const QPoint middle = (points[1] + points[2]) / 2;
    state().setPointer(QPoint(canvas().ToWindowX(middle.x()), canvas().ToWindowY(middle.y())));
    canvas().drawing().selectAll(false);
    canvas().drawing().setSelected(arrow, true);
    canvas().SetCurrentHandle(arrow);
    window().OnCanvasChange(kChangeClicked);
    // The click itself opens nothing; it queues a request that the next tick carries out.
    EXPECT_TRUE(state().queueHolds(QStringLiteral("OpenObject")));
    window().OnTimer();
    EXPECT_TRUE(object(arrow).opened || object(handleOf(toAnswer, 1)).opened);

    // A release with Ctrl only unselects the object.
    canvas().SetCurrentHandle(arrow);
    // Selected first, so that the unselecting by the release can be seen.
    canvas().SetSelected(true);
    window().OnCanvasChange(kChangeReleased);
    EXPECT_FALSE(object(arrow).selected);
}

} // namespace
