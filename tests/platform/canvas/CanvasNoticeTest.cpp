// What the view builds on: change notices with areas, generation numbers,
// gestures as undo steps, the event gate and the clipboard port.
#include "CanvasFixture.h"

#include "platform/canvas/CanvasBatch.h"
#include "platform/canvas/DrawingFormat.h"
#include "platform/canvas/HitTest.h"
#include "platform/canvas/ObjectGeometry.h"
#include "platform/canvas/PictureFormat.h"

#include "../../support/MemoryClipboard.h"

#include <QSvgRenderer>
#include <QBuffer>
#include <QImageReader>
#include <QMimeData>

#include <gtest/gtest.h>
#include <optional>

using namespace platform;
using namespace platform::canvas;
using namespace canvastest;

namespace {

// Records every notice a drawing sends.
struct NoticeLog : DrawingListener {
    // Registers on construction and unregisters in the destructor, so a log declared inside a loop
    // or block hears only what happens in that scope. The drawing has to outlive the log.
    explicit NoticeLog(Drawing &d) : drawing(d) { d.addListener(this); }
    ~NoticeLog() override { drawing.removeListener(this); }
    void drawingChanged(const ChangeNotice &notice) override { notices.push_back(notice); }
    // Checks that exactly one notice came, then hands it over. EXPECT_EQ does not stop the test,
    // so an empty log yields a default notice rather than calling back() on an empty vector.
    ChangeNotice only() const
    {
        EXPECT_EQ(notices.size(), 1u);
        return notices.empty() ? ChangeNotice() : notices.back();
    }
    Drawing &drawing;
    std::vector<ChangeNotice> notices;
};

} // namespace

// Runs each edit on a fresh canvas: A, B, C and D lie at x = 0, 30, 60 and 90, each 20 by 20, a
// connector joins A to D, and A and C are selected.
TEST(CanvasNotices, EveryEditReportsTheAreaBeforeAndAfter)
{
    struct Case {
        const char *name;
        std::function<void(CMetaDraw &, QList<int> &)> edit;
        // Each rectangle must lie within the notice's area. The area may be larger, because
        // outlines and connectors add to it.
        QList<QRectF> covered; // where the objects were and are
        int kinds;
    };
    // The outline case shows the margin: B spans 30 to 50, and a width of 12 puts 6 on either
    // side, giving 24 to 56 across and -6 to 26 down. In the connector case only D is moved, yet
    // the strip from x = 20 to 90 around y = 10, where the line to A ran, has to be repainted too.
    const Case cases[] = {
        {"move one", [](CMetaDraw &c, QList<int> &h) { c.SetCurrentHandle(h[0]); c.SetObjectBounds(200, 100, 220, 120); },
         {QRectF(0, 0, 20, 20), QRectF(200, 100, 20, 20)}, ChangeNotice::kObjects},
        {"thicker outline", [](CMetaDraw &c, QList<int> &h) { c.SetCurrentHandle(h[1]); c.SetLineWidth(12); },
         {QRectF(24, -6, 32, 32)}, ChangeNotice::kObjects},
        {"fill of the selection", [](CMetaDraw &c, QList<int> &) {
             c.SetCurrentHandle(kSelection);
             c.SetFillColor(rgb(1, 2, 3));
         }, {QRectF(0, 0, 20, 20), QRectF(60, 0, 20, 20)}, ChangeNotice::kObjects},
        {"delete", [](CMetaDraw &c, QList<int> &h) { c.DeleteObject(h[2]); }, {QRectF(60, 0, 20, 20)}, ChangeNotice::kObjects},
        {"add", [](CMetaDraw &c, QList<int> &) { c.AddObject(kTypeEllipse, 300, 300, 340, 320); },
         {QRectF(300, 300, 40, 20)}, ChangeNotice::kObjects},
        {"select", [](CMetaDraw &c, QList<int> &h) { c.SetCurrentHandle(h[1]); c.SetSelected(true); },
         {QRectF(30, 0, 20, 20)}, ChangeNotice::kSelection},
        {"connector follows", [](CMetaDraw &c, QList<int> &h) { c.SetCurrentHandle(h[3]); c.SetObjectBounds(90, 200, 110, 220); },
         {QRectF(90, 0, 20, 20), QRectF(20, 9, 70, 2), QRectF(90, 200, 20, 20)}, ChangeNotice::kObjects},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CMetaDraw canvas;
        QList<int> h = addBoxes(canvas, "ABCD");
        canvas.Connect(h[0], h[3], 0);
        select(canvas, "AC");
        canvas.SetCurrentHandle(0);
        // Attached after the setup, so the notices from adding, connecting and selecting are not
        // counted against the single one that the edit may send.
        NoticeLog log(canvas.drawing());
        c.edit(canvas, h);
        const ChangeNotice n = log.only();
        EXPECT_EQ(n.kinds, c.kinds);
        EXPECT_FALSE(n.everything);
        for (const QRectF &r : c.covered)
            EXPECT_TRUE(n.area.contains(r)) << r.x() << "," << r.y();
        // The bound is on the product of the sides. Moving A needs at least 220 by 120, or 26,400,
        // well under the 160,000 allowed, so there is room for margins but not for an unbounded
        // area.
        EXPECT_LT(n.area.width() * n.area.height(), 400.0 * 400.0) << "not the whole drawing";
    }
}

TEST(CanvasNotices, ViewSettingsUndoAndLoadsAskForEverything)
{
    CMetaDraw canvas;
    // Set before the boxes are added, because Undo(1) in the table below needs a recorded step to
    // take back.
    canvas.SetUndoLevels(5);
    addBoxes(canvas, "AB");
    QByteArray bytes;
    canvas.SaveObjects(bytes, kSaveAll, kFormatDrawing);
    // The edits run in this order on one canvas, so later ones see the state left by earlier ones.
    // Undo, the load and Refresh come after SetEventMask(0) and must still reach the log: the
    // event mask does not hold back notices to listeners.
    const std::function<void()> edits[] = {
        [&] { canvas.SetZoom(2); }, [&] { canvas.SetScrollX(40); }, [&] { canvas.SetBackColor(rgb(1, 1, 1)); },
        [&] { canvas.SetDrawTool(kToolLine); }, [&] { canvas.SetEventMask(0); }, [&] { canvas.Undo(1); },
        [&] { canvas.LoadObjects(bytes, kLoadReplace, kFormatDrawing); }, [&] { canvas.Refresh(); },
    };
    for (const auto &edit : edits) {
        NoticeLog log(canvas.drawing());
        edit();
        EXPECT_TRUE(log.only().everything);
    }
    NoticeLog log(canvas.drawing());
    canvas.SetZoom(canvas.GetZoom());
    EXPECT_TRUE(log.notices.empty()) << "writing the same value changes nothing";
}

TEST(CanvasNotices, RedrawOffGathersAndOnDeliversOnce)
{
    CMetaDraw canvas;
    const QList<int> h = addBoxes(canvas, "AB");
    NoticeLog log(canvas.drawing());
    {
        // The inner block matters: the batch's destructor turns redraw back on, and that is when
        // the gathered notice goes out.
        CanvasBatch batch(canvas);
        log.notices.clear(); // the mask's own notice, sent before redraw went off
        canvas.SetCurrentHandle(h[0]);
        canvas.SetObjectBounds(500, 0, 520, 20);
        canvas.SetCurrentHandle(h[1]);
        canvas.SetFillColor(rgb(9, 9, 9));
        EXPECT_TRUE(log.notices.empty()) << "nothing while redraw is off";
    }
    // Still exactly one notice, so putting the mask back must not send another beside the gathered
    // one. Its area has to join A's old place, A's new place at x = 500, and B, which only changed
    // colour.
    const ChangeNotice n = log.only();
    EXPECT_TRUE(n.area.contains(QRectF(0, 0, 20, 20)));
    EXPECT_TRUE(n.area.contains(QRectF(500, 0, 20, 20)));
    EXPECT_TRUE(n.area.contains(QRectF(30, 0, 20, 20)));
}

TEST(CanvasNotices, ABatchGivesBackWhatTheCanvasHadOrTheStateAfterALearnersChange)
{
    struct Case {
        int maskBefore;
        bool redrawBefore;
        bool afterLearnersChange;
        int maskAfter;
        bool redrawAfter;
    };
    // The first two rows start from the same state and differ only in the mode. A plain batch
    // returns to mask none and redraw off, while the learner's-change mode ends with both on
    // whatever they were before.
    const Case cases[] = {
        {kEventMaskNone, false, false, kEventMaskNone, false},
        {kEventMaskNone, false, true, kEventMaskAll, true},
        {kEventMaskAll, true, false, kEventMaskAll, true},
    };
    for (const Case &c : cases) {
        CMetaDraw canvas;
        canvas.SetEventMask(c.maskBefore);
        canvas.SetRedraw(c.redrawBefore);
        {
            // An optional lets the constructor be chosen at run time while the batch still ends
            // with this block, before the restored state is read.
            std::optional<CanvasBatch> batch;
            if (c.afterLearnersChange)
                batch.emplace(canvas, CanvasBatch::kAfterLearnersChange);
            else
                batch.emplace(canvas);
            EXPECT_EQ(canvas.GetEventMask(), kEventMaskNone);
            EXPECT_FALSE(canvas.GetRedraw());
        }
        EXPECT_EQ(canvas.GetEventMask(), c.maskAfter) << c.maskBefore << " " << c.afterLearnersChange;
        EXPECT_EQ(canvas.GetRedraw(), c.redrawAfter) << c.maskBefore << " " << c.afterLearnersChange;
    }
}

TEST(CanvasNotices, GenerationChangesWithTheObjectOnly)
{
    CMetaDraw canvas;
    const QList<int> h = addBoxes(canvas, "AB");
    // Looks the object up anew on each call, so it reads the current number and not an old copy.
    // The handle must exist, as the result of find is not checked.
    auto gen = [&](int handle) { return canvas.drawing().find(handle)->generation; };
    const quint64 a = gen(h[0]), b = gen(h[1]);
    EXPECT_NE(a, b);
    canvas.SetCurrentHandle(h[0]);
    canvas.SetSelected(true); // grips are the view's, the object looks the same
    EXPECT_EQ(gen(h[0]), a);
    canvas.SetLineColor(rgb(200, 0, 0));
    EXPECT_GT(gen(h[0]), a);
    EXPECT_EQ(gen(h[1]), b);
}

TEST(CanvasGesture, IsOneUndoStepAndCancelPutsEverythingBack)
{
    for (int levels : {0, 1, 10}) {
        SCOPED_TRACE(levels);
        CMetaDraw canvas;
        canvas.SetUndoLevels(levels);
        const QList<int> h = addBoxes(canvas, "AB");
        // Switching recording off and on closes the current undo step. Without this the fill below
        // could join the step that added the boxes.
        canvas.SetUndoRecording(false);
        canvas.SetUndoRecording(true);
        canvas.SetCurrentHandle(h[0]);
        canvas.SetFillColor(rgb(1, 1, 1)); // an open step the gesture must not join
        // An argument of 0 undoes nothing and returns how many steps are available.
        const int before = canvas.Undo(0);
        select(canvas, "A");
        Drawing &d = canvas.drawing();
        // Pass 0 cancels and pass 1 commits the same drag. The second starts from what the cancel
        // restored, so a leftover offset would also show in the final bounds: five moves of 10
        // must take A from 0 to exactly 50.
        for (int pass : {0, 1}) {
            d.beginGesture();
            for (int i = 0; i < 5; ++i)
                d.moveSelection(10, 0);
            if (pass == 0) {
                d.cancelGesture();
                EXPECT_EQ(canvas.drawing().find(h[0])->bounds, Bounds({0, 0, 20, 20}));
                EXPECT_EQ(canvas.Undo(0), before) << "a cancelled gesture leaves no step";
                EXPECT_EQ(selectedTags(canvas), "A");
            } else {
                d.endGesture();
                EXPECT_EQ(canvas.drawing().find(h[0])->bounds, Bounds({50, 0, 70, 20}));
                // The limit caps the count: with 0 levels it stays 0, with 1 level it cannot pass
                // 1, and with 10 it grows by one, not by five.
                EXPECT_EQ(canvas.Undo(0), std::min(levels, before + 1)) << "the drag is one step";
            }
        }
        EXPECT_TRUE(canvas.GetUndoRecording()) << "the card window's switch is untouched";
        // Undoing one step takes back the whole drag but leaves the fill at 1, 1, 1, which shows
        // that the gesture did not merge with the open step before it.
        if (levels > 1) {
            canvas.Undo(1);
            EXPECT_EQ(canvas.drawing().find(h[0])->bounds, Bounds({0, 0, 20, 20}));
            EXPECT_EQ(canvas.drawing().find(h[0])->attr.fillColor, rgb(1, 1, 1)) << "the fill is a step of its own";
        }
    }
}

TEST(CanvasGesture, CancelKeepsRedoAndTheStepItPushedOut)
{
    CMetaDraw canvas;
    canvas.SetUndoLevels(2);
    const QList<int> h = addBoxes(canvas, "A");
    canvas.SetUndoRecording(false);
    canvas.SetUndoRecording(true);
    canvas.SetCurrentHandle(h[0]);
    canvas.SetFillColor(rgb(1, 1, 1));
    canvas.SetUndoRecording(false);
    canvas.SetUndoRecording(true);
    canvas.SetFillColor(rgb(2, 2, 2));
    // Moves the second fill to the redo side, so the box is back at 1, 1, 1 with one step left in
    // each direction.
    canvas.Undo(1); // two steps before, one redo
    ASSERT_EQ(canvas.Undo(0), 1);
    ASSERT_EQ(canvas.Redo(0), 1);
    Drawing &d = canvas.drawing();
    select(canvas, "A");
    d.beginGesture();
    d.moveSelection(5, 5);
    d.cancelGesture();
    EXPECT_EQ(canvas.Undo(0), 1);
    EXPECT_EQ(canvas.Redo(0), 1) << "redo survives a cancelled drag";
    // Equal counts could hide a damaged step, so the redo is carried out and must bring back the
    // colour 2, 2, 2.
    EXPECT_EQ(canvas.Redo(1), 1);
    EXPECT_EQ(canvas.drawing().at(0).attr.fillColor, rgb(2, 2, 2));
}

TEST(CanvasEvents, OneGateForEveryEvent)
{
    CMetaDraw canvas;
    int clicks = 0, moves = 0;
    QObject::connect(&canvas, &CMetaDraw::Click, [&] { ++clicks; });
    QObject::connect(&canvas, &CMetaDraw::MouseMove, [&](int, int, int, int) { ++moves; });
    struct Case { int mask; int clicks; int moves; };
    const Case cases[] = {
        {kEventMaskAll, 1, 1},
        {kEventMaskNone, 0, 0},
        {eventMaskBit(kEventClick), 1, 0},
    };
    for (const Case &c : cases) {
        clicks = moves = 0;
        canvas.SetEventMask(c.mask);
        // True is expected even when the mask blocks the event: the result tells whether the
        // canvas still exists, not whether a handler ran.
        EXPECT_TRUE(canvas.Raise(kEventClick, &CMetaDraw::Click));
        EXPECT_TRUE(canvas.Raise(kEventMouseMove, &CMetaDraw::MouseMove, 0, 0, 3, 4));
        EXPECT_EQ(clicks, c.clicks) << c.mask;
        EXPECT_EQ(moves, c.moves) << c.mask;
    }
    // Every raised event has a bit of its own.
    int all = 0;
    for (int id : {kEventClick, kEventDblClick, kEventKeyDown, kEventMouseDown, kEventMouseMove, kEventMouseUp,
                   kEvent1, kEventObjectChanged, kEventObjectClicked, kEventFileDropped, kEventDragBegin,
                   kEventDragEnd}) {
        // Zero is ruled out first, since a zero bit would pass the overlap check below unnoticed.
        EXPECT_NE(eventMaskBit(id), 0) << id;
        EXPECT_EQ(all & eventMaskBit(id), 0) << id;
        all |= eventMaskBit(id);
    }
}

TEST(CanvasEvents, RaiseSaysWhenAHandlerDestroyedTheCanvas)
{
    // Allocated with new because the handler deletes it. After Raise returns false the pointer
    // dangles and must not be used.
    auto *canvas = new CMetaDraw;
    QObject::connect(canvas, &CMetaDraw::Click, canvas, [canvas] { delete canvas; });
    EXPECT_FALSE(canvas->Raise(kEventClick, &CMetaDraw::Click));
}

TEST(CanvasClipboard, CopyForExportAndPasteGoThroughThePort)
{
    // Nothing passes this object to the canvases, so declaring it is what puts it in place. Keep
    // it ahead of the first copy.
    testenv::MemoryClipboard clipboard;
    CMetaDraw source;
    const QList<int> h = addBoxes(source, "ABC");
    source.Connect(h[0], h[1], 0);
    EXPECT_EQ(source.RunCommand(kCommandCopyForExport, kSelection), 0) << "nothing selected";
    EXPECT_EQ(clipboard.content(), nullptr);
    select(source, "AB");
    source.SetCurrentHandle(kSelection);
    source.SetLineWidth(6);
    ASSERT_NE(source.RunCommand(kCommandCopyForExport, kSelection), 0);
    const QMimeData *content = clipboard.content();
    ASSERT_NE(content, nullptr);
    ASSERT_TRUE(content->hasFormat(kDrawingMimeType));
    const QImage png = QImage::fromData(content->data("image/png"), "png");
    ASSERT_FALSE(png.isNull()) << "other programs get a picture";
    // A and B together span x = 0 to 50, and a line width of 6 adds 3 on each side, hence at least
    // 56.
    EXPECT_GE(png.width(), 50 + 6) << "the outlines are inside it";
    QSvgRenderer svg(content->data("image/svg+xml"));
    ASSERT_TRUE(svg.isValid()) << "vector programs get a drawing";
    EXPECT_EQ(svg.viewBox().size(), png.size()) << "of the same extent as the picture";

    CMetaDraw target;
    // X is selected beforehand to show that pasting replaces the selection instead of adding to
    // it. The connector was given no tag, so the tag strings below say nothing about it.
    addBoxes(target, "X");
    select(target, "X");
    ASSERT_NE(target.QueryCommand(kQueryPaste, kSelection), 0);
    EXPECT_EQ(order(target), "XAB");
    EXPECT_EQ(selectedTags(target), "AB");
    EXPECT_EQ(target.GetCurrentHandle(), kSelection);

    // Another program's picture becomes a selected picture at the top-left.
    auto picture = std::make_unique<QMimeData>();
    QImage red(30, 12, QImage::Format_RGB32);
    red.fill(Qt::red);
    picture->setData("image/png", pictureformat::encodePng(red));
    clipboard.setContent(std::move(picture));
    CMetaDraw pasted;
    ASSERT_NE(pasted.QueryCommand(kQueryPaste, kSelection), 0);
    // Makes the pasted picture current for the reads that follow, which works only if the paste
    // left it selected.
    pasted.WalkObjects(kWalkFirstSelected);
    EXPECT_EQ(pasted.GetObjectType(), kTypePicture);
    int l, t, r, b;
    pasted.GetObjectBounds(l, t, r, b);
    EXPECT_EQ(Bounds({l, t, r, b}), Bounds({0, 0, 30, 12}));

    auto text = std::make_unique<QMimeData>();
    text->setText("just words");
    clipboard.setContent(std::move(text));
    // Content that cannot be pasted returns 0, sets an error text and leaves the earlier picture
    // as the only object.
    EXPECT_EQ(pasted.QueryCommand(kQueryPaste, kSelection), 0);
    EXPECT_FALSE(pasted.LastError().isEmpty());
    EXPECT_EQ(pasted.CountObjects(kCountAll), 1);
}

TEST(CanvasMousePolicy, LockedObjectsAreHitButNeverSelectedOrMoved)
{
    CMetaDraw canvas;
    struct Case { const char *tag; int flags; bool visible; bool selectable; bool clickable; };
    // Locking rules out selecting and moving but not clicking, as the swatch shows. Being hidden
    // overrides the clickable flag.
    const Case cases[] = {
        {"plain", 0, true, true, false},
        {"test mark", kFlagClickable | kFlagKept, true, true, true},
        {"swatch", kFlagClickable | kFlagLocked | kFlagKept, true, false, true},
        {"bar", kFlagLocked, true, false, false},
        {"hidden", kFlagClickable, false, false, false},
    };
    int x = 0;
    for (const Case &c : cases) {
        addBox(canvas, c.tag, x, 0, x + 20, 20);
        canvas.PutProperty84(c.flags);
        canvas.SetObjectVisible(c.visible);
        // Called for the locked and hidden rows too, so the mouse rules are checked to hold
        // regardless of a selection asked for by the program.
        canvas.SetSelected(true);
        x += 40;
    }
    QString banded;
    // The band runs from x = -10 to 390 and the last box ends at 180, so all five lie inside it.
    // Those left out are excluded by their flags or visibility, not by position.
    for (int h : objectsInBand(canvas.drawing(), QRectF(-10, -10, 400, 40), 1))
        banded += canvas.drawing().find(h)->tagName + ",";
    EXPECT_EQ(banded, "plain,test mark,");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const CanvasObject &o = canvas.drawing().at(int(i));
        EXPECT_EQ(selectableByMouse(o), cases[i].selectable) << cases[i].tag;
        EXPECT_EQ(movableByMouse(o), cases[i].selectable) << cases[i].tag;
        EXPECT_EQ(clickableByMouse(o), cases[i].clickable) << cases[i].tag;
    }
    // The view's hit is the topmost visible object, locked or not.
    EXPECT_EQ(hitTest(canvas.drawing(), QPoint(90, 10), 1).handle, canvas.drawing().at(2).handle);
}
