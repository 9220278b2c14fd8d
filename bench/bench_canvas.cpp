// Canvas costs that a card window pays on every open, save and repaint, each
// beside a baseline measured in the same run:
// - save and load of a 500-object card drawing with 200 idea pictures, against
//   a plain copy of the same bytes;
// - a full render of 500 objects into a 1920x1080 image, against filling it;
// - a walk over all objects, per object, at 1,000 and at 10,000 objects (the
//   ratio of the two per-object costs shows whether it grows linearly).
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/Renderer.h"

#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>

using namespace platform;
using namespace platform::canvas;

namespace {

QImage ideaPicture(int i)
{
    QImage image(120, 28, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(QFont("Liberation Sans", 11));
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Idea number %1").arg(i));
    return image;
}

// 200 ideas (shape + text picture), their connectors and arrows: 500 objects.
void buildCard(CMetaDraw &canvas, int objects = 500)
{
    int made = 0;
    for (int i = 0; made < objects; ++i) {
        const int x = (i % 20) * 150, y = (i / 20) * 100;
        if (i < 200 && made + 2 <= objects) {
            canvas.AddObject(kTypeRoundedRectangle, x, y, x + 130, y + 40);
            canvas.SetTagname(QStringLiteral("1234-%1").arg(i));
            canvas.SetObjectData("Type", "Idea");
            canvas.AddObject(kTypeRectangle, x + 5, y + 6, x + 6, y + 7);
            canvas.SetObjectPicture(ideaPicture(i));
            canvas.PutProperty77(kOpRealise);
            made += 2;
        } else {
            canvas.AddObject(kTypeCurve, x, y, x + 100, y + 60);
            canvas.SetObjectPoints(0, 4, {{x, y}, {x + 30, y + 10}, {x + 70, y + 50}, {x + 100, y + 60}});
            canvas.SetObjectData("UIDLinkedTo", QStringLiteral("1234-%1").arg(i % 200));
            ++made;
        }
    }
    canvas.editDrawing().selectAll(false);
}

const QByteArray &cardBytes()
{
    static const QByteArray bytes = [] {
        CMetaDraw canvas;
        buildCard(canvas);
        QByteArray b;
        canvas.SaveObjects(b, kSaveAll, kFormatDrawing);
        return b;
    }();
    return bytes;
}

void BM_CopyDrawingBytes(benchmark::State &state)
{
    const QByteArray &bytes = cardBytes();
    QByteArray copy(bytes.size(), Qt::Uninitialized);
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.constData(), size_t(bytes.size()));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = double(bytes.size());
}

void BM_SaveCard(benchmark::State &state)
{
    CMetaDraw canvas;
    buildCard(canvas);
    for (auto _ : state) {
        QByteArray bytes;
        canvas.SaveObjects(bytes, kSaveAll, kFormatDrawing);
        benchmark::DoNotOptimize(bytes.data());
    }
}

void BM_LoadCard(benchmark::State &state)
{
    const QByteArray &bytes = cardBytes();
    CMetaDraw canvas;
    for (auto _ : state)
        benchmark::DoNotOptimize(canvas.LoadObjects(bytes, kLoadReplace, kFormatDrawing));
    state.counters["objects"] = canvas.CountObjects(kCountAll);
}

void BM_FillFullHd(benchmark::State &state)
{
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        benchmark::DoNotOptimize(image.bits());
    }
}

void BM_RenderCardFullHd(benchmark::State &state)
{
    CMetaDraw canvas;
    buildCard(canvas);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    RenderOptions options;
    options.source = {0, 0, 3000, 1700};
    options.zoom = 1920.0 / 3000.0; // every object in view
    for (auto _ : state) {
        QPainter painter(&image);
        Renderer::render(canvas.drawing(), painter, options);
    }
}

void BM_WalkObjects(benchmark::State &state)
{
    const int n = int(state.range(0));
    CMetaDraw canvas;
    for (int i = 0; i < n; ++i)
        canvas.AddObject(kTypeRectangle, i, 0, i + 10, 10);
    for (auto _ : state) {
        int seen = 0;
        canvas.SetCurrentHandle(kResetHandle);
        canvas.WalkObjects(kWalkFirst);
        while (canvas.GetCurrentHandle() >= kFirstObjectHandle) {
            ++seen;
            canvas.WalkObjects(kWalkNext);
        }
        benchmark::DoNotOptimize(seen);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

} // namespace

BENCHMARK(BM_CopyDrawingBytes);
BENCHMARK(BM_SaveCard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillFullHd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderCardFullHd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkObjects)->Arg(1000)->Arg(10000);

// Prints each measured cost as a ratio to its baseline.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            m_ns[run.benchmark_name()] = run.GetAdjustedRealTime()
                * (run.time_unit == benchmark::kMillisecond ? 1e6 : 1.0);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto ratio = [&](const char *what, const char *base) {
            if (m_ns.count(what) && m_ns.count(base) && m_ns[base] > 0)
                std::printf("ratio %-32s / %-28s = %8.1f  (%.2f ms)\n", what, base, m_ns[what] / m_ns[base],
                            m_ns[what] / 1e6);
        };
        ratio("BM_SaveCard", "BM_CopyDrawingBytes");
        ratio("BM_LoadCard", "BM_CopyDrawingBytes");
        ratio("BM_RenderCardFullHd", "BM_FillFullHd");
        const double small = m_ns["BM_WalkObjects/1000"] / 1000, large = m_ns["BM_WalkObjects/10000"] / 10000;
        if (small > 0)
            std::printf("ratio walk per object 10,000 / 1,000 objects = %8.2f  (1.0 is linear)\n", large / small);
    }

private:
    std::map<std::string, double> m_ns;
};

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
