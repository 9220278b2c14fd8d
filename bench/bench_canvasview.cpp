// What a card window pays to repaint its canvas view: a full repaint of a
// 1920x1000 view with 500 objects in sight at zoom 1 (200 ideas, each a shape
// and its text picture, and 100 arrows), one with the idea under the pointer
// only (the area a move leaves behind), and, as the baseline measured in the
// same run, a full repaint of the same view with an empty drawing (what the
// machine and Qt's backing store cost before the canvas draws anything).
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasView.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace platform;
using namespace platform::canvas;

namespace {

constexpr QSize kViewSize(1920, 1000);

QImage ideaPicture(int i)
{
    QImage image(80, 22, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setFont(QFont("Liberation Sans", 9));
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Idea %1").arg(i));
    return image;
}

// 200 ideas in 20 columns of 95 and 10 rows of 100, 100 arrows between them.
void buildCard(CMetaDraw &canvas)
{
    for (int i = 0; i < 200; ++i) {
        const int x = 10 + (i % 20) * 95, y = 10 + (i / 20) * 100;
        canvas.AddObject(kTypeRoundedRectangle, x, y, x + 85, y + 36);
        canvas.SetFillColor(0xA0E0FF);
        canvas.AddObject(kTypeRectangle, x + 3, y + 7, x + 4, y + 8);
        canvas.SetObjectPicture(ideaPicture(i));
        canvas.PutProperty77(kOpRealise);
    }
    for (int i = 0; i < 100; ++i) {
        const int x = 50 + (i % 20) * 95, y = 46 + (i / 20) * 200;
        canvas.AddObject(kTypeCurve, x, y, x + 40, y + 64);
        canvas.SetObjectPoints(0, 4, {{x, y}, {x + 10, y + 30}, {x + 30, y + 40}, {x + 40, y + 64}});
        canvas.SetLineEndStyle(1, kLineEndArrow);
        canvas.SetLineEndLength(1, 6);
        canvas.SetLineEndWidth(1, 6);
    }
    canvas.drawing().selectAll(false);
}

void repaintLoop(benchmark::State &state, bool withCard, QRect area)
{
    CMetaDraw canvas;
    if (withCard)
        buildCard(canvas);
    CanvasView view(&canvas);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(kViewSize);
    view.show();
    QCoreApplication::processEvents();
    view.viewport()->repaint(); // the pictures' first scaling is not a frame's cost
    for (auto _ : state)
        view.viewport()->repaint(area.isEmpty() ? view.viewport()->rect() : area);
    state.counters["objects"] = canvas.CountObjects(kCountAll);
}

void BM_RepaintEmptyView(benchmark::State &state) { repaintLoop(state, false, {}); }
void BM_RepaintCard500(benchmark::State &state) { repaintLoop(state, true, {}); }
void BM_RepaintOneIdeaArea(benchmark::State &state) { repaintLoop(state, true, QRect(0, 0, 110, 60)); }

} // namespace

BENCHMARK(BM_RepaintEmptyView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintCard500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintOneIdeaArea)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
