// The canvas view under synthetic input: the events and their order, the
// pointer's selection, move, resize and rubber band, the drawing tools, keys,
// re-entrant handlers, drops, scrolling and what it paints.
#include "CanvasViewFixture.h"

#include "platform/canvas/DrawingFormat.h"
#include "platform/canvas/PictureFormat.h"

#include "../../support/TestEnv.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPrinter>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::canvas;
using namespace canvastest;

namespace {

QPoint centre(const CMetaDraw &canvas, int handle)
{
    const Bounds b = canvas.drawing().find(handle)->bounds;
    return {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
}

// Returns a copy, so a value read before a gesture can be compared with one read after it. The
// handle must still be in the drawing, because the result of find is dereferenced without a check.
Bounds boundsOf(const CMetaDraw &canvas, int handle) { return canvas.drawing().find(handle)->bounds; }

} // namespace

// Two boxes: A at (20,20)-(80,80), B at (120,20)-(180,80); the pointer tool.
TEST(CanvasViewEvents, OrderOfEventsForEachGesture)
{
    // One row is one gesture. The events text must equal the whole log, in order: the number after
    // a name is the button, the kind of change or the key code, and "+2" is the Ctrl state. An
    // empty setUp means no preparation, and an empty aMovedBy means box A stays at its place.
    struct Case {
        const char *name;
        std::function<void(ViewFixture &)> setUp;
        std::function<void(ViewFixture &)> input;
        const char *events;
        const char *selected; // tags selected afterwards
        QPoint aMovedBy;      // how far box A moved
    };
    // A drag from (50,50) to (90,70) moves A by (40,20). In the group row the press lands on B,
    // yet A must follow by the same (0,40). Changed3 arrives once, after the moves and before Up1,
    // and is missing from the rows where nothing is moved.
    const Case cases[] = {
        {"press and release", {}, [](ViewFixture &f) { f.click({50, 50}); },
         "Down1 Changed1 Up1 Click", "A", {}},
        {"drag", {}, [](ViewFixture &f) { f.drag({50, 50}, {90, 70}); },
         "Down1 Changed1 Move Changed3 Up1 Click", "A", {40, 20}},
        {"right press never selects", {}, [](ViewFixture &f) { f.click({50, 50}, Qt::RightButton); },
         "Down2 Up2 Click", "", {}},
        {"ctrl adds, ctrl again releases", {},
         [](ViewFixture &f) {
             // The third click lands on A, which is already selected, so it leaves the selection
             // and the kind of change is 12 instead of 1. B stays selected alone.
             f.click({50, 50});
             f.click({150, 50}, Qt::LeftButton, Qt::ControlModifier);
             f.click({50, 50}, Qt::LeftButton, Qt::ControlModifier);
         },
         "Down1 Changed1 Up1 Click Down1+2 Changed1 Up1+2 Click Down1+2 Changed12 Up1+2 Click", "B", {}},
        {"rubber band selects what lies inside", {},
         [](ViewFixture &f) { f.drag({10, 10}, {190, 90}); }, "Down1 Move Changed1 Up1 Click", "AB", {}},
        {"background click clears the selection",
         [](ViewFixture &f) { select(*f.canvas, "AB"); },
         [](ViewFixture &f) { f.click({300, 200}); }, "Down1 Up1 Click", "", {}},
        {"a group drag moves every selected box",
         [](ViewFixture &f) { select(*f.canvas, "AB"); },
         [](ViewFixture &f) { f.drag({150, 50}, {150, 90}); }, "Down1 Changed1 Move Changed3 Up1 Click", "AB", {0, 40}},
        {"double press", {}, [](ViewFixture &f) { f.doubleClick({300, 200}); }, "Down1 Up1 Click Dbl Up1", "", {}},
        {"mask 0: nothing raised, nothing moved",
         [](ViewFixture &f) { f.canvas->SetEventMask(kEventMaskNone); },
         [](ViewFixture &f) { f.drag({50, 50}, {90, 70}); }, "", "", {}},
        {"view-only: a drag moves nothing",
         [](ViewFixture &f) { f.canvas->PutProperty37(true); },
         [](ViewFixture &f) { f.drag({50, 50}, {90, 70}); }, "Down1 Move Up1 Click", "", {}},
        {"printing turns interaction off",
         [](ViewFixture &f) { f.canvas->PutProperty31(11); },
         [](ViewFixture &f) { f.drag({50, 50}, {90, 70}); }, "Down1 Move Up1 Click", "", {}},
        {"Escape during a drag puts it back",
         [](ViewFixture &f) { f.canvas->SetUndoLevels(10); },
         [](ViewFixture &f) {
             // The key arrives while the button is still down. A must return to its start, so no
             // Changed3 follows, but the release still raises Up1 and Click and A remains
             // selected. The two moves show as a single Move in the expected log.
             f.press({50, 50});
             f.move({70, 50});
             f.move({90, 50});
             QTest::keyClick(f.view, Qt::Key_Escape);
             f.release({90, 50});
         },
         "Down1 Changed1 Move Key27 Up1 Click", "A", {}},
    };
    for (const Case &c : cases) {
        // A new fixture for each row keeps selection, modes and logged events from leaking into
        // the next one.
        SCOPED_TRACE(c.name);
        ViewFixture f;
        f.canvas->SetDrawTool(kToolPointer);
        const int a = addBox(*f.canvas, "A", 20, 20, 80, 80);
        addBox(*f.canvas, "B", 120, 20, 180, 80);
        // Calling an empty std::function throws, so rows without preparation have to skip the
        // call.
        if (c.setUp)
            c.setUp(f);
        // Read after setUp, so the difference below measures the input alone.
        const Bounds before = boundsOf(*f.canvas, a);
        c.input(f);
        EXPECT_EQ(f.log(), c.events);
        EXPECT_EQ(selectedTags(*f.canvas), c.selected);
        const Bounds after = boundsOf(*f.canvas, a);
        EXPECT_EQ(QPoint(after.left - before.left, after.top - before.top), c.aMovedBy);
    }
}

// A handler of ObjectChanged may ask for the current object at once, so the view has to make the
// object current before it raises the event, not after.
TEST(CanvasViewEvents, CurrentObjectWhenEachEventArrives)
{
    ViewFixture f;
    f.canvas->SetDrawTool(kToolPointer);
    const int a = addBox(*f.canvas, "A", 20, 20, 80, 80);
    const int b = addBox(*f.canvas, "B", 120, 20, 180, 80);
    QList<int> seen;
    // The handle is read inside the handler. Reading it after the gesture would not show whether
    // it was already right when the event arrived.
    QObject::connect(f.canvas, &CMetaDraw::ObjectChanged, [&](int) { seen.append(f.canvas->GetCurrentHandle()); });
    f.click({50, 50});
    f.drag({150, 50}, {160, 60});
    // With no current object left over, the last entry in the list must come from the rubber band
    // itself. B now lies at (130,30)-(190,90) after its move by (10,10), still inside the band.
    f.canvas->SetCurrentHandle(0);
    f.drag({5, 5}, {200, 100}); // band over both: the first selected is current
    // The click gives a, the drag gives b twice (selected, then moved), and the band gives a. The
    // band raises one event although it selects two boxes.
    EXPECT_EQ(seen, QList<int>({a, b, b, a}));
    EXPECT_EQ(f.canvas->GetCurrentHandle(), a);
}

TEST(CanvasViewEvents, MouseArgumentsAreWindowPixelsButtonsAndShiftStates)
{
    ViewFixture f;
    // Scrolling is clamped to the extents, so these must be large before SetScrollX(100) can take
    // effect.
    f.canvas->SetExtentRight(2000);
    f.canvas->SetExtentBottom(2000);
    f.canvas->SetZoom(2);
    f.canvas->SetScrollX(100);
    QList<QList<int>> args;
    QObject::connect(f.canvas, &CMetaDraw::MouseDown, [&](int b, int s, int x, int y) { args.append({b, s, x, y}); });
    QObject::connect(f.canvas, &CMetaDraw::MouseMove, [&](int b, int s, int x, int y) { args.append({b, s, x, y}); });
    f.press({30, 40}, Qt::MiddleButton, Qt::ShiftModifier | Qt::AltModifier);
    f.move({31, 41}, Qt::NoButton); // tracked without a button too
    // The middle button is 4, and Shift (1) plus Alt (4) make 5. The position stays (30,40)
    // despite zoom and scroll; a move without a button or modifier reports 0 for both.
    EXPECT_EQ(args, QList<QList<int>>({{4, 5, 30, 40}, {0, 0, 31, 41}}));
    // Scroll counts in window pixels and is added before dividing by the zoom: (30 + 100) / 2 =
    // 65. Handlers that need drawing units must convert the event's position this way themselves.
    EXPECT_EQ(f.canvas->ToDrawingX(30), 65);
}

TEST(CanvasViewEvents, ClickableObjectsRaiseObjectClickedAndLockedOnesStayPut)
{
    // The flags go to box A alone. The larger box beneath it keeps its own, so a press that fell
    // through A would show up in the log or in the selection.
    struct Case {
        const char *name;
        int tool;
        bool viewOnly;
        int flags;
        const char *events;
        const char *selected;
    };
    // Clicking and selecting are independent: tool 0 and view-only raise ClickedA without
    // selecting, and a plain object under tool 0 raises neither. Where both happen, Changed1 comes
    // before ClickedA.
    const Case cases[] = {
        {"tool 0, clickable", kToolNone, false, kFlagClickable, "Down1 ClickedA Up1 Click", ""},
        {"tool 0, plain", kToolNone, false, 0, "Down1 Up1 Click", ""},
        {"under test", kToolPointer, true, kFlagClickable | kFlagKept, "Down1 ClickedA Up1 Click", ""},
        {"pointer, clickable", kToolPointer, false, kFlagClickable, "Down1 Changed1 ClickedA Up1 Click", "A"},
        // A locked swatch is clicked, never selected or moved, and not clicked through.
        {"pointer, locked swatch", kToolPointer, false, 7, "Down1 ClickedA Move Up1 Click", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ViewFixture f;
        addBox(*f.canvas, "under", 0, 0, 200, 200);
        const int a = addBox(*f.canvas, "A", 20, 20, 80, 80);
        // Flags are written to the current object, which is A because addBox has just made it.
        // This has to come before the current handle is reset below.
        f.canvas->PutProperty84(c.flags);
        f.canvas->SetDrawTool(c.tool);
        f.canvas->PutProperty37(c.viewOnly);
        // Clears the current object, so that finding A current in the handler proves the view set
        // it for the click.
        f.canvas->SetCurrentHandle(0);
        // Starts at -1 so that a handler that never ran cannot pass for one that saw handle 0 or
        // A.
        int currentAtClick = -1;
        QObject::connect(f.canvas, &CMetaDraw::ObjectClicked, [&](int h, int position) {
            currentAtClick = f.canvas->GetCurrentHandle();
            EXPECT_EQ(position, 2);
        });
        // The locked object gets a real drag, since a plain click could not show that it refuses
        // to move.
        if (c.flags & kFlagLocked)
            f.drag({50, 50}, {90, 90});
        else
            f.click({50, 50});
        EXPECT_EQ(f.log(), c.events);
        EXPECT_EQ(selectedTags(*f.canvas), c.selected);
        EXPECT_EQ(boundsOf(*f.canvas, a), (Bounds{20, 20, 80, 80}));
        if (c.flags & kFlagClickable)
            EXPECT_EQ(currentAtClick, a);
    }
}

TEST(CanvasViewEvents, ResizeByGripAndDragAPointOfAnOpenedLine)
{
    ViewFixture f;
    f.canvas->SetDrawTool(kToolPointer);
    const int a = addBox(*f.canvas, "A", 20, 20, 80, 80);
    // The grips belong to a selected object. As A is selected beforehand, the press on the grip
    // adds no Changed1 to the log.
    f.canvas->SetSelected(true);
    // Undo starts after the box has been added and selected, so the drag is the step that Undo has
    // to find.
    f.canvas->SetUndoLevels(10);
    f.drag({80, 80}, {120, 100}); // the bottom-right grip
    // The dragged corner goes from (80,80) to (120,100) while the opposite corner stays at
    // (20,20), so the box grows from 60 by 60 to 100 by 80.
    EXPECT_EQ(boundsOf(*f.canvas, a), (Bounds{20, 20, 120, 100}));
    EXPECT_EQ(f.log(), "Down1 Move Changed3 Up1 Click");
    EXPECT_EQ(f.canvas->Undo(0), 1) << "one gesture, one step";

    const int line = f.canvas->AddObject(kTypeLine, 200, 200, 300, 250);
    // Opens the new line, which is the current object, for editing its points. A drag at its end
    // then moves that point and reports kind 6, where moving or resizing an object reports 3.
    f.canvas->PutProperty86(true);
    f.events.clear();
    f.drag({300, 250}, {320, 280});
    QList<QPoint> points;
    // GetObjectPoints reads the current object, so the line is made current explicitly instead of
    // relying on what the drag left behind.
    f.canvas->SetCurrentHandle(line);
    f.canvas->GetObjectPoints(0, 2, points);
    EXPECT_EQ(points, QList<QPoint>({{200, 200}, {320, 280}}));
    EXPECT_EQ(f.log(), "Down1 Move Changed6 Up1 Click");
    EXPECT_TRUE(f.canvas->GetProperty86()) << "the card window closes it, not the view";
}

TEST(CanvasViewKeys, RaisedWithWindowsCodesAndNeverActedOn)
{
    ViewFixture f;
    // Large extents leave room to scroll. Without them the scroll position would be clamped to 0
    // and the check at the end would prove nothing.
    f.canvas->SetExtentRight(4000);
    f.canvas->SetExtentBottom(4000);
    const int a = addBox(*f.canvas, "A", 20, 20, 80, 80);
    // Gives Delete and the arrow keys a selected object they could act on if the view handled
    // them.
    f.canvas->SetSelected(true);
    f.view->setFocus();
    struct Key { Qt::Key key; Qt::KeyboardModifiers modifiers; const char *logged; };
    // A modifier is a key of its own and is logged first, already with its state: Shift+A gives 16
    // and then 65, both with "+1". The keypad flag adds no state, but changes the code of 5 to
    // 101.
    const Key keys[] = {
        {Qt::Key_Delete, {}, "Key46"},      {Qt::Key_Left, {}, "Key37"},
        {Qt::Key_Down, {}, "Key40"},        {Qt::Key_A, Qt::ShiftModifier, "Key16+1 Key65+1"},
        {Qt::Key_Z, Qt::ControlModifier, "Key17+2 Key90+2"}, {Qt::Key_F2, {}, "Key113"},
        {Qt::Key_PageDown, {}, "Key34"},    {Qt::Key_5, Qt::KeypadModifier, "Key101"},
        {Qt::Key_Plus, {}, "Key187"},       {Qt::Key_Return, {}, "Key13"},
    };
    for (const Key &k : keys) {
        SCOPED_TRACE(k.logged);
        f.events.clear();
        QTest::keyClick(f.view, k.key, k.modifiers);
        EXPECT_EQ(f.log(), k.logged);
    }
    EXPECT_TRUE(f.canvas->drawing().find(a)) << "Delete deleted nothing";
    EXPECT_EQ(f.canvas->GetScrollY(), 0) << "arrows and page keys scrolled nothing";
    // The list includes the plus key, which must not zoom either.
    EXPECT_EQ(f.canvas->GetZoom(), 1);
}

TEST(CanvasViewTools, EachToolMakesItsObjectWithTheNewObjectAttributes)
{
    // The input of each row is laid out so that the finished object has the bounds
    // (20,20)-(120,80), which lets one check below serve all tools.
    struct Case {
        const char *name;
        int tool;
        int options;
        std::function<void(ViewFixture &)> input;
        int type;
        int points; // 0: not a line
    };
    // The rectangle is dragged from bottom right to top left, so its corners must be put in order.
    // Polyline and curve collect a point per click, and the closing double click adds one point,
    // not two: two clicks and a double click make 3.
    const Case cases[] = {
        {"line", kToolLine, 0, [](ViewFixture &f) { f.drag({20, 20}, {120, 80}); }, kTypeLine, 2},
        {"rectangle", kToolRectangle, 0, [](ViewFixture &f) { f.drag({120, 80}, {20, 20}); }, kTypeRectangle, 0},
        {"oval", kToolOval, 0, [](ViewFixture &f) { f.drag({20, 20}, {120, 80}); }, kTypeEllipse, 0},
        {"freehand", kToolFreehand, 0, [](ViewFixture &f) { f.drag({20, 20}, {120, 80}); }, kTypeFreehand, 5},
        {"polyline", kToolFreehand, kDrawOptionPolyline,
         [](ViewFixture &f) {
             f.click({20, 20});
             f.move({60, 80}, Qt::NoButton);
             f.click({60, 80});
             f.doubleClick({120, 20});
         },
         kTypePolyline, 3},
        {"curve", kToolCurve, 0,
         [](ViewFixture &f) {
             f.click({20, 20});
             f.click({50, 80});
             f.click({90, 80});
             f.doubleClick({120, 20});
         },
         kTypeCurve, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ViewFixture f;
        // While this special handle is current, the setters change the attributes that later
        // objects start with, not those of an existing object.
        f.canvas->SetCurrentHandle(kNewObjectAttributes);
        f.canvas->SetLineColor(rgb(200, 0, 0));
        f.canvas->SetLineWidth(3);
        f.canvas->SetFillColor(rgb(0, 0, 200));
        // Leaves the new-object attributes, so that later setters or the tool cannot change them
        // by accident.
        f.canvas->SetCurrentHandle(0);
        f.canvas->SetDrawTool(c.tool);
        f.canvas->SetDrawOptions(c.options);
        QList<int> drawn;
        // Drawing must raise one kind of change alone, and the new object must already be current
        // when it arrives.
        QObject::connect(f.canvas, &CMetaDraw::ObjectChanged, [&](int kind) {
            EXPECT_EQ(kind, kChangeDrawn);
            drawn.append(f.canvas->GetCurrentHandle());
        });
        c.input(f);
        // These two checks end the test on failure, which protects at(0) and drawn[0] below from
        // an empty list.
        ASSERT_EQ(f.canvas->CountObjects(kCountAll), 1);
        ASSERT_EQ(drawn.size(), 1);
        const CanvasObject &o = f.canvas->drawing().at(0);
        EXPECT_EQ(drawn[0], o.handle) << "current when ObjectChanged(2) arrives";
        EXPECT_EQ(o.type, c.type);
        EXPECT_EQ(o.attr.lineColor, rgb(200, 0, 0));
        EXPECT_EQ(o.attr.lineWidth, 3);
        EXPECT_EQ(o.attr.fillColor, rgb(0, 0, 200));
        EXPECT_EQ(o.bounds, (Bounds{20, 20, 120, 80}));
        if (c.points)
            EXPECT_EQ(o.points.size(), c.points);
    }
}

TEST(CanvasViewTools, TextToolEditsInPlaceAndEscapeCancels)
{
    ViewFixture f;
    f.canvas->SetDrawTool(kToolText);
    f.click({40, 50});
    // The editor is a child of the viewport, not of the view itself, so the search starts there.
    auto *editor = f.view->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, "Hello");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_EQ(f.canvas->CountObjects(kCountAll), 1);
    const CanvasObject &o = f.canvas->drawing().at(0);
    EXPECT_EQ(o.type, kTypeText);
    EXPECT_EQ(o.text, "Hello");
    EXPECT_EQ(QPoint(o.bounds.left, o.bounds.top), QPoint(40, 50));
    // The width depends on the fonts of the machine, so the test asks for a lower bound and not an
    // exact value.
    EXPECT_GT(o.bounds.width(), 20);
    // The click only opens the editor. Changed2 follows Click because the object is made when
    // Return is pressed.
    EXPECT_EQ(f.log(), "Down1 Up1 Click Changed2");

    // Clicking the text again edits it: ObjectChanged(4). Escape drops an edit.
    f.events.clear();
    f.click({45, 55});
    // An editor deleted with deleteLater survives until its event is handled. No event loop runs
    // here, so the event is sent by hand; otherwise findChild could return the finished editor
    // instead of the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the last editor goes
    editor = f.view->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor && editor->isVisible());
    editor->setText("Hello there");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(f.canvas->drawing().at(0).text, "Hello there");
    // This point is away from the text, so the tool starts a new object instead of editing the
    // existing one.
    f.click({300, 200});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    editor = f.view->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, "dropped");
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(f.canvas->CountObjects(kCountAll), 1);
    // Changing the existing text reports kind 4. The cancelled editor leaves just the mouse events
    // and no change.
    EXPECT_EQ(f.log(), "Down1 Up1 Click Changed4 Down1 Up1 Click");
}

TEST(CanvasViewReentrancy, HandlersMayClearTheDrawingOrDeleteTheCanvasOrTheView)
{
    // Each row's handler destroys something while the view is still in the middle of handling the
    // event that called it. After raising an event the view must therefore check again what still
    // exists.
    struct Case {
        const char *name;
        std::function<void(ViewFixture &)> arm;
        const char *events;
    };
    // After Clear there is nothing left to move, so Changed3 is missing. In the rows that delete,
    // the expected text stops before the event whose handler does the deleting.
    const Case cases[] = {
        {"clear in ObjectChanged(1), then drag",
         [](ViewFixture &f) { QObject::connect(f.canvas, &CMetaDraw::ObjectChanged, [&f] { f.canvas->Clear(); }); },
         "Down1 Changed1 Move Up1 Click"},
        {"delete the canvas in Click",
         [](ViewFixture &f) { QObject::connect(f.canvas, &CMetaDraw::Click, [&f] { delete f.canvas.data(); }); },
         "Down1 Changed1 Move Changed3 Up1"},
        {"delete the canvas in ObjectChanged(1)",
         [](ViewFixture &f) {
             QObject::connect(f.canvas, &CMetaDraw::ObjectChanged, [&f] { delete f.canvas.data(); });
         },
         "Down1"},
        {"delete the view in Click",
         [](ViewFixture &f) { QObject::connect(f.canvas, &CMetaDraw::Click, [&f] { delete f.view.data(); }); },
         "Down1 Changed1 Move Changed3 Up1"},
        {"delete the view in MouseDown",
         [](ViewFixture &f) { QObject::connect(f.canvas, &CMetaDraw::MouseDown, [&f] { delete f.view.data(); }); },
         ""},
        {"delete the view in MouseMove",
         [](ViewFixture &f) { QObject::connect(f.canvas, &CMetaDraw::MouseMove, [&f] { delete f.view.data(); }); },
         "Down1 Changed1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ViewFixture f;
        f.canvas->SetDrawTool(kToolPointer);
        f.canvas->SetUndoLevels(10);
        addBox(*f.canvas, "A", 20, 20, 80, 80);
        c.arm(f);
        f.drag({50, 50}, {90, 70});
        // A second gesture shows that no drag state or stale pointer from the interrupted one is
        // used later.
        f.click({50, 50});
        // A prefix is compared because the second gesture may add more events. For an empty prefix
        // the row tests survival alone.
        EXPECT_TRUE(f.log().startsWith(c.events)) << f.log().toStdString();
        // The fixture's pointers turn null when their object is deleted, so a view that a handler
        // destroyed is skipped. A surviving view must have let go of a deleted canvas, hence the
        // comparison with null below.
        if (f.view) {
            f.view->repaint(); // a view without its canvas paints an empty window
            EXPECT_EQ(f.view->canvas(), f.canvas.data());
        }
    }
}

TEST(CanvasViewDrop, ObjectsDraggedToAnotherCanvasLandSelectedAtTheDropPoint)
{
    ViewFixture source, target;
    source.canvas->SetDragMode(1);
    addBox(*source.canvas, "X", 300, 300, 320, 310);
    // T is added last and so is current: the data and the selection that follow apply to it. X
    // stays unselected and must not travel with the drag.
    const int t = addBox(*source.canvas, "T", 10, 10, 50, 40);
    source.canvas->SetObjectData("TempType", "PNGOfTCard");
    source.canvas->SetObjectData("CardXML", "<card/>");
    source.canvas->SetSelected(true);
    // Grabbed 5 right of and 4 below its top-left corner.
    std::unique_ptr<QMimeData> mime = source.view->selectionMimeData(QPoint(15, 14));
    ASSERT_TRUE(mime);
    EXPECT_TRUE(mime->hasImage()) << "other programs get a picture";

    // Both drops use the same data, so the different outcome comes from the target's drop mode.
    auto drop = [&](ViewFixture &f, QPoint at) {
        QDropEvent event(QPointF(at), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        f.deliver(event);
        return event.isAccepted();
    };
    target.canvas->SetDropMode(0);
    EXPECT_FALSE(drop(target, {100, 100})) << "drop mode 0 refuses canvas drags";
    EXPECT_EQ(target.canvas->CountObjects(kCountAll), 0);

    target.canvas->SetDropMode(2);
    addBox(*target.canvas, "old", 0, 0, 10, 10);
    // Selected beforehand to show that the drop replaces the target's selection instead of adding
    // to it.
    target.canvas->SetSelected(true);
    EXPECT_TRUE(drop(target, {100, 100}));
    EXPECT_EQ(order(*target.canvas), "oldT");
    EXPECT_EQ(selectedTags(*target.canvas), "T");
    // Makes the dropped object current, as the bounds and data getters below read the current
    // object.
    target.canvas->WalkObjects(kWalkFirstSelected);
    int l, tp, r, b;
    target.canvas->GetObjectBounds(l, tp, r, b);
    // The grab offset (5,4) is kept: (100,100) - (5,4) = (95,96). The size of 40 by 30 then gives
    // the other corner, (135,126).
    EXPECT_EQ(QRect(QPoint(l, tp), QPoint(r, b)), QRect(QPoint(95, 96), QPoint(135, 126)));
    EXPECT_EQ(target.canvas->GetObjectData("TempType").toString(), "PNGOfTCard");
    EXPECT_EQ(target.canvas->GetObjectData("CardXML").toString(), "<card/>");
    EXPECT_EQ(target.log(), "") << "no ObjectChanged: the card picks them up itself";
    EXPECT_TRUE(source.canvas->drawing().find(t)) << "the source keeps its objects";
}

TEST(CanvasViewDrop, FilesAreRaisedOneByOneAndPicturesAreInserted)
{
    ViewFixture f;
    const QString folder = testenv::freshFolder("drop");
    for (const char *name : {"a.txt", "b.png"}) {
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The content is no picture, not even in b.png. The view is expected to raise the paths
        // without looking inside.
        file.write("x");
    }
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(folder + "a.txt"), QUrl::fromLocalFile(folder), // a folder is no file
                   QUrl("https://example.org/c.png"), QUrl::fromLocalFile(folder + "b.png")});
    QDropEvent fileDrop(QPointF(30, 40), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    f.deliver(fileDrop);
    // Of the four URLs, the folder and the web address are left out and the two files keep their
    // order. One Move comes before them.
    EXPECT_EQ(f.log(), "Move File:a.txt File:b.png");
    EXPECT_EQ(f.canvas->CountObjects(kCountAll), 0) << "the view reads no file";

    f.events.clear();
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QMimeData picture;
    picture.setData("image/png", pictureformat::encodePng(image));
    QDropEvent imageDrop(QPointF(60, 70), Qt::CopyAction, &picture, Qt::LeftButton, Qt::NoModifier);
    f.deliver(imageDrop);
    EXPECT_EQ(f.log(), "Changed2");
    ASSERT_EQ(f.canvas->CountObjects(kCountAll), 1);
    EXPECT_EQ(f.canvas->GetObjectType(), kTypePicture) << "the new picture is current";
    // At zoom 1 a pixel becomes one drawing unit, so the 30 by 20 image dropped at (60,70) ends at
    // (90,90).
    EXPECT_EQ(f.canvas->drawing().at(0).bounds, (Bounds{60, 70, 90, 90}));

    // Damaged picture bytes insert nothing.
    f.events.clear();
    QMimeData damaged;
    // A PNG signature and header chunk take 33 bytes, so the first 40 keep a valid start and lose
    // the pixel data. Recognising the format is not enough to accept the picture.
    damaged.setData("image/png", pictureformat::encodePng(image).left(40));
    QDropEvent damagedDrop(QPointF(60, 70), Qt::CopyAction, &damaged, Qt::LeftButton, Qt::NoModifier);
    f.deliver(damagedDrop);
    EXPECT_EQ(f.canvas->CountObjects(kCountAll), 1);
}

TEST(CanvasViewScroll, ScrollIsClampedToTheExtentsAndZoomKeepsTheCentre)
{
    ViewFixture f(QSize(400, 300));
    // Scroll bars would take room from the viewport, and the numbers below count on the full 400
    // by 300.
    f.view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    f.view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    f.canvas->SetExtentRight(1000);
    f.canvas->SetExtentBottom(800);
    f.canvas->SetScrollX(5000);
    f.canvas->SetScrollY(-50);
    // The largest scroll position is the extent minus the window width: 1000 - 400 = 600. Negative
    // values become 0.
    EXPECT_EQ(f.canvas->GetScrollX(), 600);
    EXPECT_EQ(f.canvas->GetScrollY(), 0);
    EXPECT_EQ(f.canvas->GetViewWidth(), 400);
    EXPECT_EQ(f.canvas->GetViewHeight(), 300);

    f.canvas->SetScrollX(100);
    f.canvas->SetScrollY(100);
    // The middle of the window shows the drawing point (300,250) at zoom 1. To keep it there at
    // zoom 2, the scroll has to become 2 * 300 - 200 = 400 and 2 * 250 - 150 = 350.
    const int cx = f.canvas->ToDrawingX(200), cy = f.canvas->ToDrawingY(150);
    f.canvas->PutProperty176(true);
    f.canvas->SetZoom(2);
    EXPECT_EQ(f.canvas->ToDrawingX(200), cx);
    EXPECT_EQ(f.canvas->ToDrawingY(150), cy);

    // The wheel is the card's: forwarded, nothing scrolled.
    QList<int> turned;
    QObject::connect(f.view, &CanvasView::wheelTurned, [&](int delta, int shift, int, int) { turned << delta << shift; });
    const float before = f.canvas->GetScrollY();
    // One notch towards the user with Ctrl held. It goes to the viewport, where a scroll area
    // receives its wheel events.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.view->viewport(), &wheel);
    EXPECT_EQ(turned, QList<int>({-120, 2}));
    EXPECT_EQ(f.canvas->GetScrollY(), before);
}

TEST(CanvasViewScroll, FitAllObjectsShowsEveryObject)
{
    // The boxes together span 2000 by 1000 units in a window of 300 by 200, so the zoom can be at
    // most 300 / 2000 = 0.15, and the view has to scroll as well.
    ViewFixture f(QSize(300, 200));
    addBox(*f.canvas, "A", 1000, 1000, 1100, 1050);
    addBox(*f.canvas, "B", 2900, 1900, 3000, 2000);
    f.canvas->PutProperty32(2);
    for (const char *tag : {"A", "B"}) {
        SCOPED_TRACE(tag);
        f.canvas->FindObjectByData("*", tag, 0);
        int l, t, r, b;
        f.canvas->GetObjectBounds(l, t, r, b);
        const QRect window(QPoint(f.canvas->ToWindowX(l), f.canvas->ToWindowY(t)),
                           QPoint(f.canvas->ToWindowX(r), f.canvas->ToWindowY(b)));
        // QRect counts whole pixels, so the corners must lie within 0 to 299 and 0 to 199.
        // Touching 300 or 200 would fail.
        EXPECT_TRUE(QRect(0, 0, 300, 200).contains(window)) << window.x() << "," << window.y();
    }
}

TEST(CanvasViewPaint, ScreenshotsAtZoomOneAndTwoShowTheDrawingWithCrispGrips)
{
    // A sample card: a gradient background, a filled idea, a hollow one, an
    // arrow between them, a text; the filled one selected.
    ViewFixture f(QSize(360, 240));
    CMetaDraw &c = *f.canvas;
    c.SetBackColor(rgb(255, 255, 255));
    c.SetBackShadeColor(rgb(200, 220, 255));
    c.SetDrawTool(kToolPointer);
    // AddObject makes the new object current, so the setters after each call style that object.
    // Their order relative to the calls matters.
    const int idea = c.AddObject(kTypeRoundedRectangle, 20, 30, 140, 80);
    c.SetFillColor(rgb(255, 230, 150));
    c.SetLineWidth(1);
    c.AddObject(kTypeEllipse, 200, 120, 320, 190);
    c.SetFillStyle(kFillHollow);
    c.SetLineColor(rgb(0, 100, 0));
    c.SetLineWidth(2);
    c.AddObject(kTypeCurve, 140, 55, 220, 135);
    c.SetLineEndStyle(1, kLineEndArrow);
    c.SetLineEndLength(1, 8);
    c.SetLineEndWidth(1, 8);
    // The font size is set among the new-object attributes before the text is added, so the text
    // starts out with it.
    c.SetCurrentHandle(kNewObjectAttributes);
    c.SetFontSize(12);
    c.SetCurrentHandle(0);
    c.AddObject(kTypeText, 30, 100, 150, 120);
    c.SetObjectText("Sample idea text");
    f.press({250, 50}); // a rubber band in progress
    f.move({330, 90});
    c.SetCurrentHandle(idea);
    c.SetSelected(true);

    const QString folder = QCoreApplication::applicationDirPath() + "/screenshots/";
    QDir().mkpath(folder);
    for (double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        c.SetZoom(float(zoom));
        // The sampled points below are drawing units times zoom times 2, which holds only with the
        // scroll at zero.
        c.SetScrollX(0);
        c.SetScrollY(0);
        QImage shot(f.view->size() * 2, QImage::Format_ARGB32);
        shot.setDevicePixelRatio(2); // a high-density screen
        // Black marks places the view fails to paint, as they would otherwise hold undefined
        // pixels.
        shot.fill(Qt::black);
        f.view->render(&shot);
        ASSERT_TRUE(f.view->grab().save(folder + QString("canvas-zoom%1.png").arg(zoom)));
        ASSERT_TRUE(shot.save(folder + QString("canvas-zoom%1-ratio2.png").arg(zoom)));
        // The idea's fill at its centre; the grip at its top-left is white
        // inside a one-pixel accent border.
        const QPoint fill = QPointF(QPointF(80, 55) * zoom * 2).toPoint();
        // The centre of the idea is (80,55), sampled at (160,110) for zoom 1 and at (320,220) for
        // zoom 2.
        EXPECT_EQ(QColor(shot.pixel(fill)), QColor(255, 230, 150));
        const QPoint grip = QPointF(QPointF(20, 30) * zoom * 2).toPoint();
        EXPECT_EQ(QColor(shot.pixel(grip)), QColor(Qt::white));
        const QColor accent = f.view->palette().color(QPalette::Highlight);
        // The offset of 6 device pixels, 3 logical ones at ratio 2, is the same at both zooms:
        // grips keep their size on screen while the drawing grows.
        EXPECT_EQ(QColor(shot.pixel(grip - QPoint(6, 0))), accent) << "grip border, not smeared";
    }
    f.release({330, 90});
}

TEST(CanvasViewPrint, EachPrintCallIsAPageWithTheDrawingOnIt)
{
    // No view is involved: the canvas prints by itself.
    CMetaDraw canvas;
    canvas.SetExtentRight(400);
    canvas.SetExtentBottom(300);
    addBox(canvas, "card", 20, 20, 380, 280);
    canvas.SetFillColor(rgb(0, 0, 255));
    const QString path = testenv::freshFolder("print") + "cards.pdf";
    {
        // The inner scope destroys the printer before the file is read, because the PDF is
        // complete only once printing has ended.
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        canvas.SetPrinter(&printer);
        canvas.PutProperty31(11);
        for (int page = 0; page < 3; ++page) {
            canvas.SetCurrentHandle(kWholeDrawing);
            canvas.Print(-1);
        }
        // The canvas must let go of the printer before the scope ends and the printer is
        // destroyed.
        canvas.SetPrinter(nullptr);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    // The page tree of a PDF holds its number of pages, so three Print calls must give a count of
    // 3.
    EXPECT_TRUE(pdf.contains("/Count 3"));
    // Each page's content stream fills with the box's blue (its drawing
    // operators are zlib streams).
    int pagesWithBlue = 0;
    const QByteArray opening = ">>\nstream\n";
    // The position moves past each opening found, so the next search goes on from there and the
    // loop ends.
    for (qsizetype at = pdf.indexOf(opening); at >= 0; at = pdf.indexOf(opening, at)) {
        at += opening.size();
        const qsizetype end = pdf.indexOf("\nendstream", at);
        if (end < 0)
            break;
        // qUncompress reads zlib data after a 4-byte size hint.
        const QByteArray plain = qUncompress(QByteArray("\x00\x01\x00\x00", 4) + pdf.mid(at, end - at));
        // The operator sets the fill colour to red 0, green 0, blue 1. Streams that are not zlib
        // data unpack to nothing and are not counted.
        if (plain.contains("0 0 1 scn"))
            ++pagesWithBlue;
    }
    EXPECT_EQ(pagesWithBlue, 3);
}

// Pictures the owner makes when first needed: a paint asks for those in the
// area it paints, before painting it, and the rest are asked for once the
// frame is on screen; what they change outside the painted area is painted
// again, and a maker that has made everything is asked no more.
TEST(CanvasViewPaint, OwedPicturesAreMadeForThePaintedAreaFirstAndTheRestAfter)
{
    ViewFixture f(QSize(200, 100));
    CMetaDraw &c = *f.canvas;
    // The window is 200 by 100, so this box is in the first painted area and the one at 1000 is
    // far outside it.
    const int near = c.AddObject(kTypeRectangle, 10, 10, 40, 40);
    const int far = c.AddObject(kTypeRectangle, 1000, 1000, 1040, 1040);
    QImage red(30, 30, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    QList<std::optional<Bounds>> asked;
    QList<int> owed{near, far};
    // An area asks for the pictures that touch it; no area asks for all the rest. The result says
    // whether any are still owed, and false ends the asking.
    c.SetPictureMaker([&](const std::optional<Bounds> &area) {
        asked.append(area);
        // Loops over a copy, as removeOne changes the list on the way.
        for (int handle : QList<int>(owed)) {
            const Bounds b = c.drawing().find(handle)->bounds;
            if (area && (b.right < area->left || b.left > area->right || b.bottom < area->top || b.top > area->bottom))
                continue;
            // SetObjectPicture works on the current object, so the object is made current first.
            c.SetCurrentHandle(handle);
            c.SetObjectPicture(red);
            owed.removeOne(handle);
        }
        return !owed.isEmpty();
    });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.data()));
    f.view->repaintNow();
    ASSERT_FALSE(asked.isEmpty());
    ASSERT_TRUE(asked.first().has_value());
    // The paint must have made the near picture and left the far one owed.
    EXPECT_EQ(owed, QList<int>{far});
    EXPECT_EQ(f.view->viewport()->grab().toImage().pixelColor(25, 25), QColor(Qt::red));
    // Waiting runs the event loop, which the later request for the remaining pictures needs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return owed.isEmpty(); }, 5000));
    EXPECT_FALSE(asked.last().has_value());
    EXPECT_FALSE(c.OwesPictures());
    const qsizetype calls = asked.size();
    f.view->repaintNow();
    // A further paint must not call the maker again after it has returned false.
    EXPECT_EQ(asked.size(), calls);
}
