// The current-object protocol as the card model scripts it: walks, counts,
// searches, named data, points, ordering and connectors.
#include "CanvasFixture.h"

#include <gtest/gtest.h>

#include <QRectF>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace platform;
using namespace platform::canvas;
using namespace canvastest;

TEST(CanvasWalk, WalksVisitEveryObjectAndEndAtZero)
{
    CMetaDraw canvas;
    EXPECT_EQ(walkAll(canvas, kWalkFirst, kWalkNext), "");
    EXPECT_EQ(canvas.GetCurrentHandle(), 0);

    addBoxes(canvas, "ABCD");
    EXPECT_EQ(walkAll(canvas, kWalkFirst, kWalkNext), "ABCD");
    EXPECT_EQ(canvas.GetCurrentHandle(), 0) << "a walk past the last object ends at 0";
    canvas.WalkObjects(kWalkNext);
    EXPECT_EQ(canvas.GetCurrentHandle(), 0) << "walking on from nothing stays at nothing";

    select(canvas, "BD");
    EXPECT_EQ(walkAll(canvas, kWalkFirstSelected, kWalkNextSelected), "BD");
}

TEST(CanvasWalk, NextSelectedSurvivesUnselectingAndDeletingAlongTheWay)
{
    CMetaDraw canvas;
    addBoxes(canvas, "ABCDE");
    select(canvas, "ACE");
    QString seen;
    canvas.WalkObjects(kWalkFirstSelected);
    while (canvas.GetCurrentHandle() >= kFirstObjectHandle) {
        seen += canvas.GetTagname();
        canvas.SetSelected(false); // the walker unselects as it goes
        canvas.WalkObjects(kWalkNextSelected);
    }
    EXPECT_EQ(seen, "ACE");
    EXPECT_EQ(selectedTags(canvas), "");
}

TEST(CanvasWalk, DeletingTheCurrentObjectMakesItsFollowerCurrent)
{
    CMetaDraw canvas;
    const QList<int> h = addBoxes(canvas, "ABC");
    canvas.SetCurrentHandle(h[1]);
    EXPECT_TRUE(canvas.DeleteObject(kNewObjectAttributes)); // 4 = the current object
    EXPECT_EQ(order(canvas), "AC");
    EXPECT_EQ(canvas.GetCurrentHandle(), h[2]);
    EXPECT_TRUE(canvas.DeleteObject(kNewObjectAttributes));
    EXPECT_EQ(canvas.GetCurrentHandle(), 0) << "deleting the last object leaves none current";
    EXPECT_FALSE(canvas.DeleteObject(kNewObjectAttributes));
}

TEST(CanvasWalk, CurrentHandleAndPosition)
{
    CMetaDraw canvas;
    const QList<int> h = addBoxes(canvas, "ABC");
    EXPECT_EQ(h.first(), kFirstObjectHandle);
    canvas.SetCurrentHandle(h[1]);
    EXPECT_EQ(canvas.GetCurrentNo(), 2);
    canvas.SetCurrentHandle(9999);
    EXPECT_EQ(canvas.GetCurrentHandle(), 0) << "an unknown handle leaves none current";
    canvas.SetCurrentNo(3);
    EXPECT_EQ(canvas.GetCurrentHandle(), h[2]);
    canvas.SetCurrentNo(4);
    EXPECT_EQ(canvas.GetCurrentHandle(), 0);
    canvas.SetCurrentHandle(kSelection);
    EXPECT_EQ(canvas.GetCurrentHandle(), kSelection) << "reserved handles can be current";
    // Handles are never reused, even after a delete.
    canvas.DeleteObject(h[2]);
    EXPECT_EQ(canvas.AddObject(kTypeRectangle, 0, 0, 1, 1), h[2] + 1);
}

TEST(CanvasCount, KindsFollowTheCurrentHandle)
{
    CMetaDraw canvas;
    const QList<int> h = addBoxes(canvas, "ABCD");
    select(canvas, "BC");
    struct Case { int current; int all, selected, ofCurrent; };
    const Case cases[] = {
        {kWholeDrawing, 4, 2, 4},
        {kSelection, 4, 2, 2},
        {h[0], 4, 2, 1},
        {0, 4, 2, 0},
        {kResetHandle, 4, 2, 0},
    };
    for (const Case &c : cases) {
        canvas.SetCurrentHandle(c.current);
        EXPECT_EQ(canvas.CountObjects(kCountAll), c.all) << c.current;
        EXPECT_EQ(canvas.CountObjects(kCountAll5), c.all) << c.current;
        EXPECT_EQ(canvas.CountObjects(kCountSelected), c.selected) << c.current;
        EXPECT_EQ(canvas.CountObjects(kCountCurrent), c.ofCurrent) << c.current;
    }
}

TEST(CanvasSearch, StarFindsByTagNeverByNamedData)
{
    CMetaDraw canvas;
    const QString uid = QStringLiteral("1234-5678");
    // Connectors and enhancers carry the idea's UID as a value and come first.
    addBox(canvas, "connector", 0, 0, 1, 1);
    canvas.SetObjectData("UIDLinkedTo", uid);
    addBox(canvas, "enhancer", 0, 0, 1, 1);
    canvas.SetObjectData("Parent", uid);
    const int idea = addBox(canvas, uid, 0, 0, 1, 1);

    canvas.SetCurrentHandle(kResetHandle);
    EXPECT_EQ(canvas.FindObjectByData("*", uid, 0), idea);
    EXPECT_EQ(canvas.GetCurrentHandle(), idea);
    EXPECT_EQ(canvas.FindObjectByData("Parent", uid, 0), idea - 1);
    EXPECT_EQ(canvas.FindObjectByData("Parent", uid, 3), 0) << "start is a 1-based position";
    EXPECT_EQ(canvas.FindObjectByData("*", "missing", 0), 0);
    EXPECT_EQ(canvas.GetCurrentHandle(), 0);
}

TEST(CanvasNamedData, SetReplaceRemoveAndConvert)
{
    CMetaDraw canvas;
    addBox(canvas, "tag", 0, 0, 10, 10);
    canvas.SetObjectData("Type", "Idea");
    canvas.SetObjectData("dMP1X", 12);
    canvas.SetObjectData("EditMode", "7");
    EXPECT_EQ(canvas.GetAdditionalTagCount(), 3);
    canvas.SetObjectData("Type", "Enhancer");
    EXPECT_EQ(canvas.GetObjectData("Type").toString(), "Enhancer");
    EXPECT_EQ(canvas.GetAdditionalTagCount(), 3) << "replacing keeps one entry";
    // VARIANT-like reads: int <-> decimal text.
    EXPECT_EQ(canvas.GetObjectData("dMP1X").toString(), "12");
    EXPECT_EQ(canvas.GetObjectData("EditMode").toInt(), 7);
    EXPECT_EQ(canvas.FindObjectByData("dMP1X", "12", 0), kFirstObjectHandle);
    canvas.SetObjectData("dMP1X", QString());
    EXPECT_FALSE(canvas.GetObjectData("dMP1X").isValid()) << "an empty value removes the entry";
    EXPECT_EQ(canvas.GetAdditionalTagCount(), 2);
    canvas.SetAdditionalTagCount(0);
    EXPECT_EQ(canvas.GetAdditionalTagCount(), 0);
    EXPECT_EQ(canvas.GetTagname(), "tag") << "clearing named data keeps the tag name";
}

TEST(CanvasAttributes, HandleFourIsTheSetNewObjectsTakeAndHandleTwoEditsTheSelection)
{
    CMetaDraw canvas;
    canvas.SetCurrentHandle(kAttributeSet3);
    canvas.SetLineColor(rgb(1, 2, 3));
    canvas.SetCurrentHandle(kNewObjectAttributes);
    EXPECT_EQ(canvas.GetLineColor(), rgb(1, 2, 3)) << "3 and 4 are one attribute set";
    canvas.SetLineWidth(3);
    canvas.SetLineEndStyle(kArrowEnd, kLineEndArrow);
    const QList<int> h = addBoxes(canvas, "AB");
    EXPECT_EQ(canvas.GetLineWidth(), 3);
    EXPECT_EQ(canvas.drawing().find(h[0])->attr.ends[1].style, kLineEndArrow);

    select(canvas, "AB");
    canvas.SetCurrentHandle(kSelection);
    canvas.SetFillColor(rgb(9, 9, 9));
    EXPECT_EQ(canvas.drawing().find(h[0])->attr.fillColor, rgb(9, 9, 9));
    EXPECT_EQ(canvas.drawing().find(h[1])->attr.fillColor, rgb(9, 9, 9));
    canvas.SetCurrentHandle(kResetHandle);
    canvas.SetFillColor(0); // 5 stands for nothing
    EXPECT_EQ(canvas.drawing().find(h[0])->attr.fillColor, rgb(9, 9, 9));
    EXPECT_EQ(canvas.GetObjectType(), 0);
}

TEST(CanvasAttributes, AddObjectMakesCurrentWithoutSelectingAndNormalises)
{
    CMetaDraw canvas;
    const int h = canvas.AddObject(kTypeEllipse, 50, 40, 10, 0);
    EXPECT_EQ(canvas.GetCurrentHandle(), h);
    EXPECT_FALSE(canvas.GetSelected());
    int l, t, r, b;
    ASSERT_TRUE(canvas.GetObjectBounds(l, t, r, b));
    EXPECT_EQ(Bounds({l, t, r, b}), Bounds({10, 0, 50, 40}));
    EXPECT_EQ(canvas.AddObject(77, 0, 0, 1, 1), 0);
    EXPECT_EQ(canvas.AddObject(kAddPicture, 0, 0, 1, 1), 0) << "no pending picture, nothing created";
    EXPECT_EQ(canvas.CountObjects(kCountAll), 1);
}

TEST(CanvasPoints, ArrowPointsOverwriteAppendAndTrim)
{
    CMetaDraw canvas;
    canvas.AddObject(kTypeCurve, 0, 0, 100, 50);
    QList<QPoint> pts;
    EXPECT_EQ(canvas.GetObjectPoints(0, 80, pts), 2);
    EXPECT_EQ(pts, QList<QPoint>({{0, 0}, {100, 50}}));

    const QList<QPoint> four = {{0, 0}, {30, 10}, {70, 40}, {100, 50}};
    EXPECT_EQ(canvas.SetObjectPoints(0, 4, four), 4) << "past the end appends";
    canvas.GetObjectPoints(0, 80, pts);
    EXPECT_EQ(pts, four);

    QList<QPoint> many;
    for (int i = 0; i < 90; ++i)
        many.append({i, i * 2});
    canvas.SetObjectPoints(0, 90, many);
    EXPECT_EQ(canvas.GetObjectPoints(0, 80, pts), 80) << "reading up to 80 points";
    EXPECT_EQ(pts.last(), QPoint(79, 158));
    const int n = 90;
    EXPECT_EQ(canvas.SetObjectPoints(-2, 4 - n, {}), 4) << "a negative count trims to 4";
    canvas.SetObjectPoints(0, 4, four);
    canvas.GetObjectPoints(0, 80, pts);
    EXPECT_EQ(pts, four);
    int l, t, r, b;
    canvas.GetObjectBounds(l, t, r, b);
    EXPECT_EQ(Bounds({l, t, r, b}), Bounds({0, 0, 100, 50})) << "a line's bounds follow its points";
    canvas.SetObjectBounds(0, 0, 200, 100);
    canvas.GetObjectPoints(0, 80, pts);
    EXPECT_EQ(pts[2], QPoint(140, 80)) << "resizing a line scales its points";
}

TEST(CanvasOrdering, BringForwardMakesShapeAndPartnerAdjacentEitherWay)
{
    // The shape and its text picture sit apart; selecting the range from the
    // lower one up to just below the other and bringing it forward joins them.
    struct Case { const char *before, *selected, *after; };
    const Case cases[] = {
        {"SxyP", "Sxy", "PSxy"}, // block of S.. passes P: P lands right under S
        {"PxyS", "Pxy", "SPxy"},
        {"SxP", "x", "SPx"},     // one object in between moves above the pair
        {"ABCDE", "BD", "ACBED"}, // separate blocks each move one step
        {"ABC", "C", "ABC"},      // already on top
    };
    for (const Case &c : cases) {
        CMetaDraw canvas;
        addBoxes(canvas, c.before);
        select(canvas, c.selected);
        canvas.SetCurrentHandle(kSelection);
        canvas.PutProperty77(kOpBringForward);
        EXPECT_EQ(order(canvas), c.after) << c.before << " / " << c.selected;
    }
}

TEST(CanvasOrdering, SendToBackKeepsTheSelectionsOrder)
{
    CMetaDraw canvas;
    addBoxes(canvas, "ABCDE");
    select(canvas, "DB");
    canvas.SetCurrentHandle(kSelection);
    canvas.PutProperty77(kOpSendToBack);
    EXPECT_EQ(order(canvas), "BDACE");
}

TEST(CanvasOrdering, RealiseSizesThePictureAndLeavesItFirstSelected)
{
    CMetaDraw canvas;
    addBoxes(canvas, "A");
    select(canvas, "A");
    const int h = canvas.AddObject(kTypeRectangle, 5, 5, 6, 6);
    QImage picture(40, 12, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    canvas.SetObjectPicture(picture);
    EXPECT_EQ(canvas.GetObjectType(), kTypePicture);
    canvas.PutProperty77(kOpRealise);
    canvas.WalkObjects(kWalkFirstSelected);
    EXPECT_EQ(canvas.GetCurrentHandle(), h);
    int l, t, r, b;
    canvas.GetObjectBounds(l, t, r, b);
    EXPECT_EQ(Bounds({l, t, r, b}), Bounds({5, 5, 45, 17}));
    // An idea picture becomes a rectangle before saving and drops its picture.
    canvas.SetObjectType(kTypeRectangle);
    EXPECT_TRUE(canvas.drawing().find(h)->picture.isNull());
}

TEST(CanvasConnectors, FollowTheirEndsOntoTheOutlines)
{
    CMetaDraw canvas;
    const int a = addBox(canvas, "A", 0, 0, 100, 50);
    const int e = canvas.AddObject(kTypeEllipse, 300, 0, 400, 50);
    const int c = canvas.Connect(a, e, 0);
    ASSERT_GT(c, 0);
    EXPECT_EQ(canvas.GetCurrentHandle(), c);
    EXPECT_EQ(canvas.GetObjectType(), kTypeConnector);
    QList<QPoint> pts;
    canvas.GetObjectPoints(0, 2, pts);
    EXPECT_EQ(pts, QList<QPoint>({{100, 25}, {300, 25}})) << "clipped at the rectangle and the ellipse";
    EXPECT_EQ(canvas.GetConnectorEnd(0), a);
    EXPECT_EQ(canvas.GetConnectorEnd(1), e);

    // Moving an end reroutes: the ellipse goes straight below the rectangle.
    canvas.SetCurrentHandle(e);
    canvas.SetObjectBounds(0, 200, 100, 300);
    canvas.SetCurrentHandle(c);
    canvas.GetObjectPoints(0, 2, pts);
    EXPECT_EQ(pts, QList<QPoint>({{50, 50}, {50, 200}}));

    // Moving the selection with both ends moves the connector with them.
    select(canvas, "A");
    canvas.drawing().setSelected(e, true);
    int dx = 10, dy = -5;
    EXPECT_EQ(canvas.MoveSelection(dx, dy, kMoveFlags), 1);
    EXPECT_EQ(dx, 10);
    canvas.SetCurrentHandle(c);
    canvas.GetObjectPoints(0, 2, pts);
    EXPECT_EQ(pts, QList<QPoint>({{60, 45}, {60, 195}}));
}

TEST(CanvasConnectors, EndOnTheRoundedCornerOfARoundedRectangle)
{
    // Diagonal neighbours: the line leaves through the corner, where a
    // rounded rectangle has no outline at the rectangle's corner point.
    CMetaDraw canvas;
    const int a = canvas.AddObject(kTypeRoundedRectangle, 0, 0, 100, 100);
    const int b = canvas.AddObject(kTypeRoundedRectangle, 300, 300, 400, 400);
    canvas.Connect(a, b, 0);
    QList<QPoint> pts;
    canvas.GetObjectPoints(0, 2, pts);
    ASSERT_EQ(pts.size(), 2);
    // Radius 25: the arc of a's corner is centred on (75, 75).
    const double d = std::hypot(pts[0].x() - 75.0, pts[0].y() - 75.0);
    EXPECT_NEAR(d, 25.0, 1.0);
    EXPECT_LT(pts[0].x(), 100) << "inside the corner point, on the arc";
    const double e = std::hypot(pts[1].x() - 325.0, pts[1].y() - 325.0);
    EXPECT_NEAR(e, 25.0, 1.0);
    // Straight across, the edge is flat: the rectangle rule still holds.
    canvas.SetCurrentHandle(b);
    canvas.SetObjectBounds(300, 0, 400, 100);
    canvas.WalkObjects(kWalkFirst);
    canvas.SetCurrentHandle(canvas.drawing().at(2).handle);
    canvas.GetObjectPoints(0, 2, pts);
    EXPECT_EQ(pts, QList<QPoint>({{100, 50}, {300, 50}}));
}

TEST(CanvasConnectors, ListInCreationOrderAndDieWithTheirEnds)
{
    CMetaDraw canvas;
    const QList<int> h = addBoxes(canvas, "ABC");
    const int ab = canvas.Connect(h[0], h[1], 0);
    const int ca = canvas.Connect(h[2], h[0], 0);
    EXPECT_EQ(canvas.Connect(h[0], h[0], 0), 0);
    EXPECT_EQ(canvas.Connect(h[0], 999, 0), 0);
    canvas.SetCurrentHandle(h[0]);
    ASSERT_EQ(canvas.GetConnectorCount(), 2);
    EXPECT_EQ(canvas.GetConnector(0), ab);
    EXPECT_EQ(canvas.GetConnector(1), ca);
    EXPECT_EQ(canvas.GetConnector(2), 0);

    canvas.DeleteObject(h[1]);
    EXPECT_EQ(canvas.drawing().find(ab), nullptr) << "a connector goes with its end";
    canvas.SetCurrentHandle(h[0]);
    EXPECT_EQ(canvas.GetConnectorCount(), 1);
    EXPECT_EQ(canvas.CountObjects(kCountAll), 3);
}

TEST(CanvasDelete, ReservedHandlesDeleteGroups)
{
    CMetaDraw canvas;
    addBoxes(canvas, "ABCD");
    select(canvas, "BD");
    canvas.DeleteObject(kSelection);
    EXPECT_EQ(order(canvas), "AC");
    canvas.DeleteObject(kWholeDrawing);
    EXPECT_EQ(canvas.CountObjects(kCountAll), 0);
}

// Deleting a selection takes the connectors of its objects with it, leaves
// the others and their ends alone, and the object after the current one
// that survives becomes current; the whole delete is one undo step. The
// selection goes by its handles or by its flags, with the connectors above
// their ends or sent below them.
TEST(CanvasDelete, ASelectionGoesWithItsConnectorsAndTheCurrentObjectPassesOn)
{
    const std::pair<const char *, std::function<void(CMetaDraw &)>> deleters[] = {
        {"by handles", [](CMetaDraw &c) { c.drawing().removeMany(c.drawing().selection()); }},
        {"by flags", [](CMetaDraw &c) { c.DeleteObject(kSelection); }},
    };
    for (const auto &[how, deleteSelection] : deleters)
    for (const bool connectorsBelow : {false, true}) {
        SCOPED_TRACE(std::string(how) + (connectorsBelow ? ", connectors below" : ""));
        CMetaDraw canvas;
        canvas.SetUndoLevels(5);
        const QList<int> h = addBoxes(canvas, "ABCDE");
        const int ac = canvas.Connect(h[0], h[2], 0);
        const int bc = canvas.Connect(h[1], h[2], 0);
        const int de = canvas.Connect(h[3], h[4], 0);
        if (connectorsBelow) {
            select(canvas, "");
            for (int c : {ac, bc, de})
                canvas.drawing().setSelected(c, true);
            canvas.drawing().sendSelectionToBack();
            ASSERT_EQ(canvas.drawing().at(0).handle, ac);
        }
        select(canvas, "BD");
        canvas.drawing().setCurrent(h[1]);
        canvas.drawing().closeStep();
        const int stepsBefore = canvas.drawing().undoCount();
        deleteSelection(canvas);
        const Drawing &d = canvas.drawing();
        EXPECT_EQ(d.find(bc), nullptr);
        EXPECT_EQ(d.find(de), nullptr);
        ASSERT_NE(d.find(ac), nullptr);
        EXPECT_EQ(d.find(ac)->connectorEnds[0], h[0]);
        EXPECT_EQ(d.find(ac)->connectorEnds[1], h[2]);
        EXPECT_EQ(d.find(h[2])->connectors, QList<int>{ac});
        EXPECT_TRUE(d.find(h[4])->connectors.isEmpty());
        EXPECT_EQ(d.current(), h[2]);
        EXPECT_EQ(canvas.CountObjects(kCountAll), 4);
        EXPECT_EQ(d.undoCount(), stepsBefore + 1);
        canvas.drawing().undo();
        EXPECT_EQ(canvas.CountObjects(kCountAll), 8);
    }
}

namespace {

std::string linksOf(const CanvasObject &o)
{
    std::string out = std::to_string(o.handle) + ":" + std::to_string(o.connectorEnds[0]) + "-"
                      + std::to_string(o.connectorEnds[1]) + "[";
    for (int c : o.connectors)
        out += std::to_string(c) + ",";
    return out + "] ";
}

// What a drawing holds, as a string: with `inOrder` each object in order
// with its position and links, else each object found by handle with its
// links (which reads no position); then the count, the current and the last
// hit object.
std::string stateOf(const Drawing &d, bool inOrder)
{
    std::string out;
    if (inOrder) {
        for (const CanvasObject &o : d.objects())
            out += std::to_string(d.indexOf(o.handle)) + "=" + linksOf(o);
    } else {
        for (int h = kFirstObjectHandle; h < d.nextHandle(); ++h)
            if (const CanvasObject *o = d.find(h))
                out += linksOf(*o);
    }
    return out + "count " + std::to_string(d.count()) + " current " + std::to_string(d.current()) + " hit "
           + std::to_string(d.lastHit());
}

struct AreaLog : DrawingListener {
    explicit AreaLog(Drawing &d) : drawing(d) { d.addListener(this); }
    ~AreaLog() override { drawing.removeListener(this); }
    void drawingChanged(const ChangeNotice &notice) override { areas.push_back(notice.area); }
    Drawing &drawing;
    std::vector<QRectF> areas;
};

} // namespace

// Objects taken one at a time from a large drawing (front, back and middle,
// each the current object or the last hit, with new objects added between,
// some in undo steps of their own and some within one step) leave exactly
// what the walk over the whole drawing leaves: the order, the positions, the
// links, the current object, the repainted areas and the undo history.
TEST(CanvasDelete, OneObjectAtATimeLeavesWhatTheWholeWalkLeaves)
{
    CMetaDraw single, walked;
    QList<int> boxes;
    for (CMetaDraw *canvas : {&single, &walked}) {
        canvas->SetUndoLevels(100);
        boxes.clear();
        for (int i = 0; i < 40; ++i)
            boxes << addBox(*canvas, QString::number(i), 30 * i, 0, 30 * i + 20, 20 + i);
        for (int i = 1; i < 40; ++i)
            canvas->Connect(boxes[i - 1], boxes[i], 0);
        canvas->Connect(boxes[0], boxes[39], 0);
    }
    AreaLog singleAreas(single.drawing()), walkedAreas(walked.drawing());
    const int order[] = {39, 38, 37, 36, 35, 34, 0, 20, 1, 21, 33, 2, 19, 18, 22, 32, 31, 30, 3, 25, 24, 29, 28, 4};
    int step = 0;
    for (int which : order) {
        SCOPED_TRACE("box " + std::to_string(which));
        const int handle = boxes[which];
        for (CMetaDraw *canvas : {&single, &walked}) {
            Drawing &d = canvas->drawing();
            if (step % 6 == 0)
                d.closeStep(); // else the removal joins the open undo step
            d.setCurrent(step % 7 == 6 ? boxes[10] : handle); // box 10 stays
            d.setLastHit(step % 2 ? handle : 0);
            d.setSelected(handle, true);
            if (canvas == &single)
                d.removeMany({handle});
            else
                d.removeSelection();
            if (step % 5 == 4)
                d.setSelected(addBox(*canvas, QStringLiteral("new"), 5, 50, 25, 70), false);
        }
        ++step;
        // Reading positions closes the holes up: in order only now and then.
        const bool inOrder = step % 7 == 0;
        ASSERT_EQ(stateOf(single.drawing(), inOrder), stateOf(walked.drawing(), inOrder));
        ASSERT_EQ(singleAreas.areas, walkedAreas.areas);
        ASSERT_EQ(single.drawing().undoCount(), walked.drawing().undoCount());
    }
    while (walked.drawing().undo()) {
        ASSERT_TRUE(single.drawing().undo());
        ASSERT_EQ(stateOf(single.drawing(), true), stateOf(walked.drawing(), true));
    }
    EXPECT_FALSE(single.drawing().undo());
}

TEST(CanvasHitTest, TopmostVisibleObjectWins)
{
    CMetaDraw canvas;
    const int filled = addBox(canvas, "filled", 0, 0, 100, 100);
    const int hollow = addBox(canvas, "hollow", 20, 20, 80, 80);
    canvas.SetFillStyle(kFillHollow);
    const int hidden = addBox(canvas, "hidden", 0, 0, 100, 100);
    canvas.SetObjectVisible(false);
    const int line = canvas.AddObject(kTypeLine, 200, 0, 300, 0);
    // An arrow bowed upwards: its chord is empty space, its curve is not.
    const int curve = canvas.AddObject(kTypeCurve, 0, 300, 200, 300);
    canvas.SetObjectPoints(0, 4, {{0, 300}, {50, 200}, {150, 200}, {200, 300}});
    const int ellipse = canvas.AddObject(kTypeEllipse, 300, 300, 400, 400);
    canvas.SetCurrentHandle(kNewObjectAttributes);
    canvas.AddObject(kTypeRectangle, 400, 0, 401, 1);
    QImage picture(30, 30, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    canvas.SetObjectPicture(picture);
    canvas.PutProperty77(kOpRealise);
    const int pict = canvas.GetCurrentHandle();
    canvas.drawing().selectAll(false);

    struct Case { int x, y, result, handle; };
    const Case cases[] = {
        {50, 50, kHitInside, filled},   // inside the hollow one falls through to the filled one
        {20, 50, kHitOutline, hollow},  // on the hollow one's outline
        {5, 5, kHitInside, filled},     // the hidden one on top is never hit
        {250, 2, kHitOutline, line},    // within the tolerance of a line
        {250, 9, kHitNone, 0},
        {410, 10, kHitInside, pict},
        {100, 300, kHitNone, 0},        // the chord of the curve
        {100, 225, kHitOutline, curve}, // the curve itself (its apex)
        {350, 350, kHitInside, ellipse},
        {302, 302, kHitNone, 0},        // the corner of its box is outside the ellipse
        {1000, 1000, kHitNone, 0},
    };
    for (const Case &c : cases) {
        canvas.SetCurrentHandle(kResetHandle);
        EXPECT_EQ(canvas.ObjectAtPoint(c.x, c.y, 0x1420), c.result) << c.x << "," << c.y;
        canvas.WalkObjects(kWalkLastHit);
        EXPECT_EQ(canvas.GetCurrentHandle(), c.handle) << c.x << "," << c.y;
    }
    EXPECT_EQ(canvas.CountObjects(kCountSelected), 0) << "0x1420 does not select";
    (void)hidden;

    select(canvas, "filled");
    canvas.ObjectAtPoint(250, 0, 0x5420);
    canvas.SetCurrentHandle(kSelection);
    EXPECT_EQ(canvas.CountObjects(kCountCurrent), 1);
    canvas.WalkObjects(kWalkFirstSelected);
    EXPECT_EQ(canvas.GetCurrentHandle(), line) << "0x4000 makes the hit the only selection";
}

TEST(CanvasView, StoredWithoutAViewAndCoordinatesFollowScrollAndZoom)
{
    CMetaDraw canvas;
    canvas.SetViewWidth(640);
    canvas.SetScrollX(100);
    canvas.SetScrollY(50);
    canvas.SetZoom(2);
    EXPECT_EQ(canvas.GetViewWidth(), 640);
    EXPECT_EQ(canvas.ToDrawingX(100), 100);
    EXPECT_EQ(canvas.ToDrawingY(10), 30);
    EXPECT_EQ(canvas.ToWindowX(100), 100);
    EXPECT_EQ(canvas.ToWindowY(30), 10);
    canvas.SetZoom(1000);
    EXPECT_EQ(canvas.GetZoom(), 20);
    canvas.SetZoom(0);
    EXPECT_FLOAT_EQ(canvas.GetZoom(), 0.05f);
}

TEST(CanvasBounds, SelectionBoundsScaleAndMoveTheWholeGroup)
{
    // The print preview fits a loaded card into a slot through handle 2.
    CMetaDraw canvas;
    addBox(canvas, "A", 100, 100, 200, 150);
    addBox(canvas, "B", 300, 200, 400, 300);
    canvas.AddObject(kTypeLine, 100, 300, 400, 100);
    canvas.SetTagname("L");
    addBox(canvas, "out", 0, 0, 5, 5);
    select(canvas, "ABL");
    canvas.SetCurrentHandle(kSelection);
    int l, t, r, b;
    ASSERT_TRUE(canvas.GetObjectBounds(l, t, r, b));
    EXPECT_EQ(Bounds({l, t, r, b}), Bounds({100, 100, 400, 300}));
    canvas.SetObjectBounds(0, 0, 150, 100); // half size, at the origin
    canvas.GetObjectBounds(l, t, r, b);
    EXPECT_EQ(Bounds({l, t, r, b}), Bounds({0, 0, 150, 100}));
    EXPECT_EQ(canvas.drawing().at(0).bounds, Bounds({0, 0, 50, 25}));
    EXPECT_EQ(canvas.drawing().at(2).points, QList<QPoint>({{0, 100}, {150, 0}}));
    EXPECT_EQ(canvas.drawing().at(3).bounds, Bounds({0, 0, 5, 5})) << "unselected objects stay";
    canvas.SetCurrentHandle(kWholeDrawing);
    canvas.GetObjectBounds(l, t, r, b);
    EXPECT_EQ(Bounds({l, t, r, b}), Bounds({0, 0, 150, 100}));
    canvas.SetObjectBounds(0, 0, 300, 200); // the whole drawing, without touching the selection
    EXPECT_EQ(canvas.drawing().at(3).bounds, Bounds({0, 0, 10, 10}));
    EXPECT_EQ(selectedTags(canvas), "ABL");
}

TEST(CanvasOrdering, UnrealisedObjectsAlwaysGetATypeSoTheirRepairLoopEnds)
{
    CMetaDraw canvas;
    CanvasObject raw;
    raw.type = kTypeUnrealised;
    raw.bounds = {0, 0, 10, 10};
    const int h = canvas.drawing().add(raw);
    canvas.SetCurrentHandle(h);
    canvas.PutProperty77(kOpRealise);
    EXPECT_EQ(canvas.GetObjectType(), kTypeRectangle);

    canvas.drawing().add(raw);
    QByteArray bytes;
    canvas.SaveObjects(bytes, kSaveAll, kFormatDrawing);
    CMetaDraw loaded;
    ASSERT_EQ(loaded.LoadObjects(bytes, kLoadReplace, kFormatDrawing), 1);
    for (const CanvasObject &o : loaded.drawing().objects())
        EXPECT_NE(o.type, kTypeUnrealised) << "a loader never produces type 0";
}
