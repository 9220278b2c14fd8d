// What the view repaints after a change: only the area the change touched
// (the objects before and after, their grips, the band), and that area
// painted exactly as a full repaint paints it, so nothing stale is left.
#include "CanvasViewFixture.h"

#include "platform/canvas/CanvasBatch.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

using namespace platform;
using namespace platform::canvas;
using namespace canvastest;

namespace {

using Card = TwoIdeaCard;

Card buildCard(CMetaDraw &c) { return buildTwoIdeaCard(c); }

QPoint windowCentre(const CMetaDraw &c, int handle)
{
    const Bounds b = c.drawing().find(handle)->bounds;
    const double z = c.drawing().view().zoom;
    return QPoint(int((b.left + b.right) / 2.0 * z), int((b.top + b.bottom) / 2.0 * z));
}

// Lets the view ask for and make its repaints, as the event loop would
// between two inputs.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// What the window shows now, from the window system's copy of it.
QImage shown(CanvasView &view) { return QGuiApplication::primaryScreen()->grabWindow(view.winId()).toImage(); }

// Pixels that differ by more than the rasterizer's rounding: an
// anti-aliased curve that a clip cuts may come out a few steps apart in a
// channel along its edge, while anything stale (an object where it was, a
// grip, the band) differs by far more.
int stalePixels(const QImage &a, const QImage &b) { return pixelsApart(a, b, 8); }

// The view's paint events, with the region each was asked to paint.
class PaintRegions final : public QObject {
public:
    QList<QRegion> regions;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            regions.append(static_cast<QPaintEvent *>(event)->region());
        return false;
    }
};

using Step = std::function<void(ViewFixture &, const Card &)>;

struct RepaintCase {
    const char *name;
    float zoom;
    QList<Step> steps; // after each, the window must show what a full repaint shows
};

} // namespace

TEST(CanvasViewRepaint, WhatChangesPaintAsAFullRepaintDoes)
{
    const QList<RepaintCase> cases{
        {"an idea dragged, its connector following", 1,
         {[](ViewFixture &f, const Card &card) { f.press(windowCentre(*f.canvas, card.first)); },
          [](ViewFixture &f, const Card &card) { f.move(windowCentre(*f.canvas, card.first) + QPoint(30, 10)); },
          [](ViewFixture &f, const Card &card) { f.move(windowCentre(*f.canvas, card.first) + QPoint(15, 40)); },
          [](ViewFixture &f, const Card &card) { f.release(windowCentre(*f.canvas, card.first)); }}},
        {"the same at zoom 1.5", 1.5f,
         {[](ViewFixture &f, const Card &card) { f.press(windowCentre(*f.canvas, card.second)); },
          [](ViewFixture &f, const Card &card) { f.move(windowCentre(*f.canvas, card.second) - QPoint(41, 23)); },
          [](ViewFixture &f, const Card &card) { f.release(windowCentre(*f.canvas, card.second)); }}},
        {"a fill changed", 1,
         {[](ViewFixture &f, const Card &card) {
             f.canvas->SetCurrentHandle(card.first);
             f.canvas->SetFillColor(rgb(90, 40, 200));
         }}},
        {"selected and unselected: the grips come and go", 1.5f,
         {[](ViewFixture &f, const Card &card) { f.click(windowCentre(*f.canvas, card.first)); },
          [](ViewFixture &f, const Card &card) { f.click(windowCentre(*f.canvas, card.text)); },
          [](ViewFixture &f, const Card &) { f.click({340, 20}); }}},
        {"a rubber band drawn, shrunk and released", 1,
         {[](ViewFixture &f, const Card &) { f.press({340, 10}); },
          [](ViewFixture &f, const Card &) { f.move({150, 120}); },
          [](ViewFixture &f, const Card &) { f.move({260, 60}); },
          [](ViewFixture &f, const Card &) { f.move({10, 230}); },
          [](ViewFixture &f, const Card &) { f.release({10, 230}); }}},
        {"a rectangle drawn with its tool", 1,
         {[](ViewFixture &f, const Card &) { f.canvas->SetDrawTool(kToolRectangle); },
          [](ViewFixture &f, const Card &) { f.press({150, 100}); },
          [](ViewFixture &f, const Card &) { f.move({300, 220}); },
          [](ViewFixture &f, const Card &) { f.move({200, 130}); },
          [](ViewFixture &f, const Card &) { f.release({200, 130}); }}},
    };
    for (const RepaintCase &test : cases) {
        ViewFixture f(QSize(360, 240));
        CMetaDraw &c = *f.canvas;
        f.view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        f.view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        const Card card = buildCard(c);
        c.SetZoom(test.zoom);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.data()));
        f.view->repaintNow();
        settle();
        for (int step = 0; step < test.steps.size(); ++step) {
            test.steps[step](f, card);
            settle();
            const QImage partial = shown(*f.view);
            f.view->viewport()->repaint();
            const QImage full = shown(*f.view);
            ASSERT_FALSE(full.isNull());
            EXPECT_EQ(stalePixels(partial, full), 0) << test.name << ", step " << step;
        }
    }
}

// A drag of one small object, with a card window's batch (events and
// redraw off and on) around every MouseMove, asks for little more than the
// object's old and new place, never for the whole window.
TEST(CanvasViewRepaint, MovingOneSmallObjectRepaintsOnlyAroundIt)
{
    ViewFixture f(QSize(400, 300));
    CMetaDraw &c = *f.canvas;
    c.SetDrawTool(kToolPointer);
    const int box = addBox(c, "A", 40, 40, 60, 60);
    addBox(c, "B", 300, 200, 380, 280);
    QObject::connect(&c, &CMetaDraw::MouseMove, &c, [&c](int, int, int, int) { CanvasBatch batch(c); });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.data()));
    f.view->repaintNow();
    settle();
    PaintRegions paints;
    f.view->viewport()->installEventFilter(&paints);
    const QRect window = f.view->viewport()->rect();
    struct Move {
        const char *name;
        std::function<void()> act;
    };
    const QList<Move> moves{
        {"selected by a click", [&] { f.click({50, 50}); }},
        {"dragged", [&] {
             f.press({50, 50});
             f.move({70, 60});
             f.move({90, 70});
             f.release({90, 70});
         }},
        {"moved by the program", [&] {
             int dx = 10, dy = 0;
             c.MoveSelection(dx, dy, 0);
         }},
    };
    for (const Move &move : moves) {
        paints.regions.clear();
        move.act();
        settle();
        ASSERT_FALSE(paints.regions.isEmpty()) << move.name;
        const Bounds b = c.drawing().find(box)->bounds;
        for (const QRegion &region : paints.regions) {
            const QRect r = region.boundingRect();
            EXPECT_LT(qint64(r.width()) * r.height(), qint64(window.width()) * window.height() / 8)
                << move.name << ": " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        }
        QRegion painted;
        for (const QRegion &region : paints.regions)
            painted += region;
        EXPECT_TRUE(painted.contains(QRect(b.left, b.top, b.width(), b.height()))) << move.name;
    }
}
