// Undo steps as the card window uses them: off/on closes a step, levels 0
// suspends recording without losing the history, handles survive.
#include "CanvasFixture.h"

#include "platform/canvas/CanvasBatch.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace platform;
using namespace platform::canvas;
using namespace canvastest;

namespace {

// Changes made before and after this call fall into separate undo steps. Without it, edits in a
// row share one step, as the add and its data do in OffAndOnClosesAStep.
void newStep(CMetaDraw &canvas)
{
    canvas.SetUndoRecording(false);
    canvas.SetUndoRecording(true);
}

// Counts every event the canvas raises.
int connectEvents(CMetaDraw &canvas, int &count)
{
    // The lambda takes no arguments, so one functor fits every signal below whatever its
    // parameters; it holds the counter by reference, so the caller's own variable goes up.
    auto bump = [&count] { ++count; };
    QObject::connect(&canvas, &CMetaDraw::Click, bump);
    QObject::connect(&canvas, &CMetaDraw::DblClick, bump);
    QObject::connect(&canvas, &CMetaDraw::KeyDown, bump);
    QObject::connect(&canvas, &CMetaDraw::MouseDown, bump);
    QObject::connect(&canvas, &CMetaDraw::MouseMove, bump);
    QObject::connect(&canvas, &CMetaDraw::MouseUp, bump);
    QObject::connect(&canvas, &CMetaDraw::Event1, bump);
    QObject::connect(&canvas, &CMetaDraw::ObjectChanged, bump);
    QObject::connect(&canvas, &CMetaDraw::ObjectClicked, bump);
    QObject::connect(&canvas, &CMetaDraw::FileDropped, bump);
    QObject::connect(&canvas, &CMetaDraw::DragBegin, bump);
    QObject::connect(&canvas, &CMetaDraw::DragEnd, bump);
    // Always 0, not the count: the caller reads its own counter.
    return 0;
}

} // namespace

TEST(CanvasUndo, EmptyHistoryGivesZeroAndChangesNothing)
{
    CMetaDraw canvas;
    canvas.SetUndoLevels(10);
    // An argument of 0 only asks how many steps there are; a positive one performs up to that many
    // and returns how many were done.
    EXPECT_EQ(canvas.Undo(0), 0);
    EXPECT_EQ(canvas.Undo(1), 0);
    EXPECT_EQ(canvas.Redo(1), 0);
    EXPECT_EQ(canvas.GetUndoLevels(), 10);
}

TEST(CanvasUndo, OffAndOnClosesAStep)
{
    CMetaDraw canvas;
    canvas.SetUndoLevels(10);
    addBox(canvas, "A", 0, 0, 10, 10);
    canvas.SetObjectData("Type", "Idea"); // same step as the add
    newStep(canvas);
    addBox(canvas, "B", 0, 0, 10, 10);
    // The step still being recorded counts too: one holds A with its data, the other holds B,
    // though no newStep followed B.
    EXPECT_EQ(canvas.Undo(0), 2);
    EXPECT_EQ(canvas.Undo(1), 1);
    EXPECT_EQ(order(canvas), "A");
    EXPECT_EQ(canvas.GetCurrentHandle(), 0) << "no object is current after an undo";
    EXPECT_EQ(canvas.Undo(1), 1);
    EXPECT_EQ(order(canvas), "");
    EXPECT_EQ(canvas.Redo(0), 2);
    EXPECT_EQ(canvas.Redo(2), 2);
    EXPECT_EQ(order(canvas), "AB");
}

TEST(CanvasUndo, LevelsZeroSuspendsRecordingAndKeepsTheHistory)
{
    CMetaDraw canvas;
    canvas.SetUndoLevels(20);
    const int a = addBox(canvas, "A", 0, 0, 10, 10);
    newStep(canvas);
    addBox(canvas, "B", 0, 0, 10, 10);
    newStep(canvas);
    // The parent-marker blink: levels 0, a style change, levels back.
    for (int blink = 0; blink < 3; ++blink) {
        // Levels must drop before the style change and come back after it, or each pass would
        // record a change and the count of 2 below would grow.
        canvas.SetUndoLevels(0);
        canvas.SetCurrentHandle(a);
        // The styles run 2, 3, 2, so each pass sets a value unlike the last one.
        canvas.SetLineStyle(2 + blink % 2);
        canvas.SetUndoLevels(20);
    }
    EXPECT_EQ(canvas.Undo(0), 2) << "the blink neither recorded steps nor lost any";
    canvas.Undo(1);
    EXPECT_EQ(order(canvas), "A");
}

TEST(CanvasUndo, LevelsCapTheHistory)
{
    CMetaDraw canvas;
    canvas.SetUndoLevels(2);
    for (QChar c : QStringLiteral("ABCD")) {
        addBox(canvas, QString(c), 0, 0, 1, 1);
        newStep(canvas);
    }
    // Four steps were closed with room for two, so the oldest, adding A and adding B, have dropped
    // out and can't be undone.
    EXPECT_EQ(canvas.Undo(0), 2);
    // Asking for 5 with 2 left undoes just C and D.
    canvas.Undo(5);
    EXPECT_EQ(order(canvas), "AB");
}

TEST(CanvasUndo, UndoKeepsHandlesAndNamedDataAndANewChangeClearsRedo)
{
    CMetaDraw canvas;
    canvas.SetUndoLevels(10);
    const int a = addBox(canvas, "A", 0, 0, 10, 10);
    canvas.SetObjectData("UIDOfTCard", "u-1");
    canvas.SetObjectData("dMP1X", 4);
    newStep(canvas);
    // Deleting gets a step of its own, so a single undo brings the object back without undoing its
    // add or its data.
    canvas.DeleteObject(a);
    newStep(canvas);
    ASSERT_EQ(canvas.Undo(1), 1);
    // An undo leaves no object current, so the handle has to be selected again before its data can
    // be read.
    canvas.SetCurrentHandle(a);
    ASSERT_EQ(canvas.GetCurrentHandle(), a) << "the object came back under its handle";
    EXPECT_EQ(canvas.GetObjectData("UIDOfTCard").toString(), "u-1");
    EXPECT_EQ(canvas.GetObjectData("dMP1X").toInt(), 4);
    // Shows that one step can be redone here, so the 0 after the next add comes from that add.
    EXPECT_EQ(canvas.Redo(0), 1);

    const int c = addBox(canvas, "C", 0, 0, 1, 1);
    EXPECT_GT(c, a) << "the handle counter never goes back";
    EXPECT_EQ(canvas.Redo(0), 0) << "a new change clears redo";
    EXPECT_EQ(canvas.Redo(1), 0);
}

TEST(CanvasUndo, ProgrammaticCallsRaiseNoEvents)
{
    CMetaDraw canvas;
    int events = 0;
    connectEvents(canvas, events);
    // Set before the first edit, so that the Undo and Redo further down have steps to work on.
    canvas.SetUndoLevels(10);
    const QList<int> h = addBoxes(canvas, "ABC");
    canvas.Connect(h[0], h[1], 0);
    select(canvas, "AB");
    int dx = 5, dy = 5;
    canvas.MoveSelection(dx, dy, kMoveFlags);
    canvas.ObjectAtPoint(5, 5, 0x5420);
    canvas.SetCurrentHandle(kSelection);
    canvas.PutProperty77(kOpSendToBack);
    QByteArray bytes;
    canvas.SaveObjects(bytes, kSaveAll, kFormatDrawing);
    canvas.LoadObjects(bytes, kLoadInsertSelected, kFormatDrawing);
    canvas.Undo(1);
    canvas.Redo(1);
    canvas.ArrangeObjects(5, 0, 0, 500, 500, 100, 100, 0, 0);
    canvas.Clear();
    // Checked once at the end: a failure says that some call raised an event, not which.
    EXPECT_EQ(events, 0);
}

TEST(CanvasBatch, RestoresMaskAndRedrawOnEveryExit)
{
    CMetaDraw canvas;
    // A known non-zero mask, so that both the batch's 0 and the later restore show up as changes.
    canvas.SetEventMask(kEventMaskAll);
    try {
        CanvasBatch batch(canvas);
        EXPECT_EQ(canvas.GetEventMask(), 0);
        EXPECT_FALSE(canvas.GetRedraw());
        // Unwinding destroys the batch before the handler runs, so the checks after the catch see
        // what its destructor put back.
        throw std::runtime_error("a failed batch");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(canvas.GetEventMask(), kEventMaskAll);
    EXPECT_TRUE(canvas.GetRedraw()) << "redraw must never stay off after a failure";

    // On the heap so it can be destroyed while the batch still refers to it. Nothing is asserted:
    // the test passes if the batch's destructor, run at the closing brace, copes with the canvas
    // being gone.
    auto doomed = std::make_unique<CMetaDraw>();
    {
        CanvasBatch batch(*doomed);
        doomed.reset(); // the card window closed inside the batch
    }
}
