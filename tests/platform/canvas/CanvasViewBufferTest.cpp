// The view's back buffer never shows a stale pixel: a view driven through a
// table of changes (an edit, a move, a selection, a hover, a scroll by part
// of a unit, a zoom, a resize, a frame at the other device ratio, a text
// edited, an object deleted, an undo) shows, after each, from its buffer
// exactly what a frame drawn straight onto the window shows. The table runs
// on a screen of device ratio 1 and again, in a child run of this test, of
// ratio 2.
#include "CanvasViewFixture.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using namespace platform;
using namespace platform::canvas;
using namespace canvastest;

namespace buffertest {

using Card = TwoIdeaCard;

// The two-idea card with undo, and a curve of its own to scroll to at zoom 1.5.
Card buildCard(CMetaDraw &c)
{
    c.SetUndoLevels(20);
    const Card card = buildTwoIdeaCard(c);
    c.SetCurrentHandle(kNewObjectAttributes);
    c.SetLineWidth(3);
    const int curve = c.AddObject(kTypeCurve, 30, 260, 330, 300);
    c.SetObjectPoints(0, 4, {{30, 260}, {120, 320}, {220, 230}, {330, 300}});
    c.SetCurrentHandle(curve);
    c.drawing().selectAll(false);
    return card;
}

QPoint windowPoint(const CMetaDraw &c, int handle)
{
    const Bounds b = c.drawing().find(handle)->bounds;
    const ViewState &v = c.drawing().view();
    return QPoint(int((b.left + b.right) / 2.0 * v.zoom - v.scrollX), int((b.top + b.bottom) / 2.0 * v.zoom - v.scrollY));
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// What the window shows now, from the window system's copy of it.
QImage shown(CanvasView &view)
{
    return QGuiApplication::primaryScreen()->grabWindow(view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The view painted whole into an image of `ratio`, as a grab of it is.
QImage renderedAt(CanvasView &view, double ratio)
{
    QImage image(view.viewport()->size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::black);
    view.viewport()->render(&image);
    return image;
}

struct Step {
    const char *name;
    std::function<void(ViewFixture &, const Card &)> act;
};

// Every step, then the frame from the buffer against one drawn straight.
// `caches`: with the view's stroke and picture caches, whose pixels may
// round an anti-aliased edge a step or two apart from drawing in place.
void runTable(bool caches)
{
    const QList<Step> steps{
        {"a fill edited", [](ViewFixture &f, const Card &card) {
             f.canvas->SetCurrentHandle(card.first);
             f.canvas->SetFillColor(rgb(90, 40, 200));
         }},
        {"an idea moved by the program", [](ViewFixture &f, const Card &card) {
             f.canvas->SetCurrentHandle(card.first);
             f.canvas->SetSelected(true);
             int dx = 13, dy = 7;
             f.canvas->MoveSelection(dx, dy, 0);
         }},
        {"an idea dragged", [](ViewFixture &f, const Card &card) {
             const QPoint at = windowPoint(*f.canvas, card.second);
             f.press(at);
             f.move(at + QPoint(-31, 12));
             settle();
             f.move(at + QPoint(-45, 20));
             f.release(at + QPoint(-45, 20));
         }},
        {"selected by a click", [](ViewFixture &f, const Card &card) { f.click(windowPoint(*f.canvas, card.text)); }},
        {"hovered", [](ViewFixture &f, const Card &card) {
             f.move(windowPoint(*f.canvas, card.first), Qt::NoButton);
         }},
        {"unselected", [](ViewFixture &f, const Card &) { f.click({350, 10}); }},
        {"zoomed in", [](ViewFixture &f, const Card &) { f.canvas->SetZoom(1.5f); }},
        {"scrolled by part of a unit", [](ViewFixture &f, const Card &) {
             f.canvas->SetScrollX(f.canvas->GetScrollX() + 7);
             f.canvas->SetScrollY(f.canvas->GetScrollY() + 5);
         }},
        {"scrolled again, frame after frame", [](ViewFixture &f, const Card &) {
             for (int i = 0; i < 3; ++i) {
                 f.canvas->SetScrollY(f.canvas->GetScrollY() + 3);
                 settle();
             }
         }},
        {"resized", [](ViewFixture &f, const Card &) { f.view->resize(320, 230); }},
        {"a frame at the other device ratio", [](ViewFixture &f, const Card &) {
             const double other = f.view->devicePixelRatioF() == 1 ? 2 : 1;
             for (int i = 0; i < 3; ++i)
                 (void)renderedAt(*f.view, other);
         }},
        {"a text edited", [](ViewFixture &f, const Card &card) {
             f.canvas->SetCurrentHandle(card.text);
             f.canvas->SetObjectText("Another text, longer");
         }},
        {"an idea deleted", [](ViewFixture &f, const Card &card) { f.canvas->DeleteObject(card.second); }},
        {"undone", [](ViewFixture &f, const Card &) { f.canvas->Undo(1); }},
        {"zoomed out", [](ViewFixture &f, const Card &) { f.canvas->SetZoom(1.0f); }},
        {"the background colour changed", [](ViewFixture &f, const Card &) {
             f.canvas->SetBackColor(rgb(250, 240, 230));
             f.canvas->SetBackShadeColor(rgb(250, 240, 230));
         }},
    };
    ViewFixture f(QSize(360, 240));
    f.view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    f.view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    f.view->setDeviceCaches(caches);
    const Card card = buildCard(*f.canvas);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.data()));
    settle();
    EXPECT_FALSE(f.view->hasBackBuffer()) << "not for the first frames";
    f.view->repaintNow(); // nothing changed since the frame before: kept from now on
    ASSERT_TRUE(f.view->hasBackBuffer());
    // The areas a change names are drawn into the buffer again clipped to
    // them, and an anti-aliased line or curve that a clip cuts comes out a
    // few steps apart along its edge from one drawn whole (as a partial
    // repaint onto the window always did); the caches' tiles add their two.
    // Anything stale differs by far more.
    const int tolerance = caches ? 6 : 4;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.act(f, card);
        settle(); // what the change asked for painted, into the buffer
        f.view->repaintNow();
        if (!f.view->hasBackBuffer()) // dropped for a new size or ratio: made again
            f.view->repaintNow();
        EXPECT_TRUE(f.view->hasBackBuffer());
        const QImage fromBuffer = shown(*f.view);
        const double ratio = f.view->devicePixelRatioF();
        const QImage renderedFromBuffer = renderedAt(*f.view, ratio);
        f.view->setBackBuffer(false);
        f.view->repaintNow();
        const QImage direct = shown(*f.view);
        const QImage renderedDirect = renderedAt(*f.view, ratio);
        f.view->setBackBuffer(true);
        ASSERT_FALSE(direct.isNull());
        EXPECT_EQ(renderedFromBuffer.size(), (f.view->viewport()->size() * ratio));
        EXPECT_EQ(pixelsApart(fromBuffer, direct, tolerance), 0);
        EXPECT_EQ(pixelsApart(renderedFromBuffer, renderedDirect, tolerance), 0) << "painted into an image";
        if (direct.size() == renderedDirect.size()) { // the window system's copy may be of the window's own size
            EXPECT_EQ(pixelsApart(renderedDirect, direct, tolerance), 0) << "the image as the window";
        }
        f.view->repaintNow(); // the buffer made again for the next step
        ASSERT_TRUE(f.view->hasBackBuffer());
    }
    f.view->hide();
    EXPECT_FALSE(f.view->hasBackBuffer()) << "a hidden view keeps none";
}

// Runs this test again in a child whose screen has device ratio 2.
void runAtRatioTwo(const char *test)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=CanvasViewBuffer.%1").arg(QLatin1String(test))});
    ASSERT_TRUE(child.waitForFinished(300000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << "at device ratio 2";
}

} // namespace buffertest

TEST(CanvasViewBuffer, FramesFromTheBufferAreFramesDrawnStraight)
{
    buffertest::runTable(false);
    if (QGuiApplication::primaryScreen()->devicePixelRatio() == 1)
        buffertest::runAtRatioTwo("FramesFromTheBufferAreFramesDrawnStraight");
}

TEST(CanvasViewBuffer, FramesFromTheBufferMatchWithTheDeviceCaches)
{
    buffertest::runTable(true);
    if (QGuiApplication::primaryScreen()->devicePixelRatio() == 1)
        buffertest::runAtRatioTwo("FramesFromTheBufferMatchWithTheDeviceCaches");
}

// Shown views keep their buffers within one budget, and a view that goes
// gives its share to the next.
TEST(CanvasViewBuffer, ShownViewsShareOneBudget)
{
    const QSize size(3000, 2500);
    const qint64 bytes = qint64(size.width()) * size.height() * 4;
    const int fit = int(CanvasView::kMaxAllBackBufferBytes / bytes);
    ASSERT_GE(fit, 1);
    std::vector<std::unique_ptr<ViewFixture>> views;
    auto keep = [](ViewFixture &f) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.data()));
        buffertest::settle();
        f.view->repaintNow();
        f.view->repaintNow();
    };
    for (int i = 0; i <= fit; ++i) {
        views.push_back(std::make_unique<ViewFixture>(size));
        keep(*views.back());
    }
    for (int i = 0; i < fit; ++i)
        EXPECT_TRUE(views[i]->view->hasBackBuffer()) << i;
    EXPECT_FALSE(views[fit]->view->hasBackBuffer()) << "past the budget";
    views.front()->view->hide();
    keep(*views.back());
    EXPECT_TRUE(views.back()->view->hasBackBuffer()) << "the hidden view's share";
    views.erase(views.begin() + 1);
    views.push_back(std::make_unique<ViewFixture>(size));
    keep(*views.back());
    EXPECT_TRUE(views.back()->view->hasBackBuffer()) << "a closed view's share";
}
