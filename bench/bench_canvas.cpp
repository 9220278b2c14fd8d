// Canvas costs that a card window pays on every open, save and repaint, each
// beside a baseline measured in the same run. The card is the one a learner's
// chapter holds: 200 ideas made through the card model, their texts drawn by
// the idea text capture, an arrow from each idea to the next and an
// enhancer; written as its chapter record and read back from it, so that
// every benchmark starts from the stored bytes (text pictures as plain
// boxes), as opening a card from a file does.
// - load of the stored bytes, and the whole showing of the card (the bytes
//   loaded and every idea text drawn again), against a plain copy of the
//   same bytes; save of the shown card, against the same copy;
// - a full render of the shown card into a 1920x1080 image, against filling it;
// - a walk over all objects, per object, at 1,000 and at 10,000 objects (the
//   ratio of the two per-object costs shows whether it grows linearly);
// - a frame of the same card at zoom 1, 1.5 and 2, every object in view,
//   with the scaled pictures kept between frames as the view keeps them (and
//   once without, to show what the cache saves), against filling the frame;
// - deleting half of N objects as one selection, per object, at N = 10,000,
//   40,000 and 160,000 (and with 30 undo levels, as a card window keeps, at
//   the first two), against the same memory: N objects made and laid out the
//   same way, compacted as a plain vector would be (std::erase_if). Both
//   start with the objects out of the core's caches, so neither size is
//   helped by still being in them; the growth per object is printed raw and
//   against that baseline (10,000 objects are 3.4 MB, partly kept in one
//   core's 2 MB L2; 40,000 are 13 MB and 160,000 are 54 MB: each step
//   crosses a level of the memory, and the baseline crosses it too);
// - loading 10 objects with N connectors, per connector, at N = 10,000 and
//   99,990, against two baselines: copying the drawing bytes (one pass over
//   them), and building the same objects in memory in place of the last ones
//   (the memory work of a load). Both do work linear in N, but neither's
//   time is: between the two sizes their memory outgrows the caches (the
//   bytes are 1.4 and 14 MB), so their time per connector grows 3 to 5
//   times here, and each prints its own growth. The load's growth per
//   connector is printed raw, against a linear baseline (1 is linear), and
//   against each baseline's growth, which shows only what the load adds
//   beyond that memory work;
// - loading a card that holds six photographs (1.7 MB of PNG), and
//   loading it and drawing every picture once, against copying its bytes.
// For a fresh process per size, run one size at a time with
// --benchmark_filter (each size prints its own figures).
#include "BenchServices.h"
#include "BenchSilentUi.h"
#include "BenchWorkload.h"
#include "editor/IdeaTextCapture.h"
#include "model/Card.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/PictureFormat.h"
#include "platform/canvas/Renderer.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

using namespace platform;
using namespace platform::canvas;

namespace {

constexpr int kIdeas = 200;
constexpr int kColumns = 16;

// The card read back from its chapter record, its drawing still encoded.
Card &storedCard()
{
    static const std::unique_ptr<Card> card = [] {
        platform::CMetaDraw canvas;
        Card built;
        if (!bench::buildCard(built, canvas, 0, kIdeas, kColumns)) {
            std::fprintf(stderr, "could not build the card on the canvas\n");
            std::exit(1);
        }
        QString record;
        built.WriteXml(record);
        return bench::readCard(record);
    }();
    return *card;
}

const QByteArray &cardBytes()
{
    static const QByteArray bytes = storedCard().PictureBytes().ToByteArray();
    return bytes;
}

// The card shown as a card window shows it: its stored bytes loaded and
// every idea text drawn again.
void showCard(CMetaDraw &canvas)
{
    if (!storedCard().ShowOnCanvas(canvas, 0, false)) {
        std::fprintf(stderr, "could not show the card\n");
        std::exit(1);
    }
    canvas.drawing().selectAll(false);
}

// The card's area: the columns of ideas 260 apart, a row every 160.
constexpr Bounds kCardArea{0, 0, 40 + kColumns * 260, 40 + ((kIdeas + kColumns - 1) / kColumns) * 160};

// The baseline of a load: a plain copy of the same bytes.
void copyLoop(benchmark::State &state, const QByteArray &bytes)
{
    QByteArray copy(bytes.size(), Qt::Uninitialized);
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.constData(), size_t(bytes.size()));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = double(bytes.size());
}

void BM_CopyDrawingBytes(benchmark::State &state)
{
    copyLoop(state, cardBytes());
}

void BM_SaveCard(benchmark::State &state)
{
    CMetaDraw canvas;
    showCard(canvas);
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

void BM_ShowCard(benchmark::State &state)
{
    for (auto _ : state) {
        CMetaDraw canvas;
        showCard(canvas);
        benchmark::DoNotOptimize(canvas.CountObjects(kCountAll));
    }
}

// The baseline of a frame: filling it, every pixel touched once.
void fillLoop(benchmark::State &state, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        benchmark::DoNotOptimize(image.bits());
    }
}

void BM_FillFullHd(benchmark::State &state) { fillLoop(state, QSize(1920, 1080)); }

void BM_RenderCardFullHd(benchmark::State &state)
{
    CMetaDraw canvas;
    showCard(canvas);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    RenderOptions options;
    options.source = kCardArea;
    // Every object in view.
    options.zoom = std::min(1920.0 / kCardArea.width(), 1080.0 / kCardArea.height());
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

QSize frameSize(double zoom)
{
    return QSize(int(kCardArea.width() * zoom), int(kCardArea.height() * zoom));
}

void BM_FillFrame(benchmark::State &state) { fillLoop(state, frameSize(state.range(0) / 100.0)); }

// One frame as the view paints it: range(0) the zoom in percent, range(1)
// 1 with the picture cache the view keeps, 0 without.
void BM_RenderFrame(benchmark::State &state)
{
    CMetaDraw canvas;
    showCard(canvas);
    const double zoom = state.range(0) / 100.0;
    QImage image(frameSize(zoom), QImage::Format_ARGB32_Premultiplied);
    PictureCache cache;
    RenderOptions options;
    options.source = kCardArea;
    options.zoom = zoom;
    options.pictures = state.range(1) ? &cache : nullptr;
    for (auto _ : state) {
        QPainter painter(&image);
        Renderer::render(canvas.drawing(), painter, options);
    }
}

// Writes a buffer several times a core's L2 (and its TLB reach), so the
// objects just built are no longer in the core's caches: a learner's delete
// follows a pause, not the building of the drawing.
void evictCaches()
{
    static std::vector<char> scratch(std::size_t(16) << 20);
    static char round = 0;
    ++round;
    for (std::size_t i = 0; i < scratch.size(); i += 64)
        scratch[i] = round;
    benchmark::DoNotOptimize(scratch.data());
    benchmark::ClobberMemory();
}

// The objects CMetaDraw::AddObject makes for a row of small rectangles.
CanvasObject rectangleAt(int i)
{
    CanvasObject o;
    o.attr = Attributes();
    o.bounds = normalised(i, 0, i + 5, 5);
    return o;
}

// The baseline: the same objects, grown into a vector one by one as the
// drawing grows its own, every other one flagged, and compacted.
void BM_CompactHalfSelected(benchmark::State &state)
{
    const int n = int(state.range(0));
    std::vector<CanvasObject> objects;
    for (auto _ : state) {
        state.PauseTiming();
        objects = {};
        for (int i = 0; i < n; ++i) {
            objects.push_back(rectangleAt(i));
            objects.back().handle = kFirstObjectHandle + i;
            objects.back().selected = i % 2 == 0;
        }
        evictCaches();
        state.ResumeTiming();
        std::erase_if(objects, [](const CanvasObject &o) { return o.selected; });
        benchmark::DoNotOptimize(objects.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

// range(0) objects, every other one selected, deleted as one selection with
// range(1) undo levels.
void BM_DeleteHalfSelected(benchmark::State &state)
{
    const int n = int(state.range(0));
    std::unique_ptr<CMetaDraw> canvas;
    for (auto _ : state) {
        state.PauseTiming(); // building, and dropping the last canvas, are not the delete
        canvas = std::make_unique<CMetaDraw>();
        canvas->SetUndoLevels(int(state.range(1)));
        for (int i = 0; i < n; ++i)
            canvas->AddObject(kTypeRectangle, i, 0, i + 5, 5);
        Drawing &d = canvas->drawing();
        for (int i = 0; i < n; i += 2)
            d.setSelected(d.at(i).handle, true);
        d.closeStep();
        evictCaches();
        state.ResumeTiming();
        canvas->DeleteObject(kSelection);
        benchmark::DoNotOptimize(canvas->CountObjects(kCountAll));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

// 10 objects with `n` connectors among them, as objects in memory.
std::vector<CanvasObject> connectorObjects(int n)
{
    std::vector<CanvasObject> objects(10);
    for (int i = 0; i < 10; ++i) {
        objects[size_t(i)].handle = kFirstObjectHandle + i;
        objects[size_t(i)].bounds = {i * 50, 0, i * 50 + 20, 20};
    }
    for (int i = 0; i < n; ++i) {
        CanvasObject c;
        c.type = kTypeConnector;
        c.handle = 100 + i;
        c.connectorEnds[0] = kFirstObjectHandle + i % 10;
        c.connectorEnds[1] = kFirstObjectHandle + (i + 1) % 10;
        c.points = {{0, 0}, {10, 10}};
        objects[size_t(i % 10)].connectors.append(c.handle);
        objects[size_t((i + 1) % 10)].connectors.append(c.handle);
        objects.push_back(c);
    }
    return objects;
}

// The same, as drawing bytes.
QByteArray connectorBytes(int n)
{
    CMetaDraw canvas;
    canvas.drawing().insert(connectorObjects(n), true);
    QByteArray bytes;
    canvas.SaveObjects(bytes, kSaveAll, kFormatDrawing);
    return bytes;
}

// The memory a load of those bytes makes and lets go: the same objects built
// in place of the ones built before, with their point and connector lists.
void BM_MakeConnectorObjects(benchmark::State &state)
{
    std::vector<CanvasObject> kept;
    for (auto _ : state) {
        kept = connectorObjects(int(state.range(0)));
        benchmark::DoNotOptimize(kept.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_CopyConnectorBytes(benchmark::State &state)
{
    copyLoop(state, connectorBytes(int(state.range(0))));
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_LoadConnectors(benchmark::State &state)
{
    const QByteArray bytes = connectorBytes(int(state.range(0)));
    CMetaDraw canvas;
    for (auto _ : state)
        benchmark::DoNotOptimize(canvas.LoadObjects(bytes, kLoadReplace, kFormatDrawing));
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

// A card of six photographs as a learner pastes them: 640 x 480 each, with
// the fine grain of a camera, so their PNGs hardly compress.
const QByteArray &pictureCardBytes()
{
    static const QByteArray bytes = [] {
        CMetaDraw canvas;
        quint32 seed = 12345;
        for (int i = 0; i < 6; ++i) {
            QImage photo(640, 480, QImage::Format_RGB32);
            for (int y = 0; y < photo.height(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
                for (int x = 0; x < photo.width(); ++x) {
                    seed = seed * 1664525u + 1013904223u;
                    const int grain = int(seed >> 29);
                    line[x] = qRgb((x / 3 + i * 40 + grain) & 255, (y / 2 + grain) & 255, (x + y + i * 17) / 5 & 255);
                }
            }
            if (canvas.LoadObjects(pictureformat::encodePng(photo), kLoadInsertSelected, kFormatPng) != 1) {
                std::fprintf(stderr, "could not add a photograph\n");
                std::exit(1);
            }
            const int left = (i % 3) * 660, top = (i / 3) * 500;
            canvas.SetCurrentHandle(kSelection);
            canvas.SetObjectBounds(left, top, left + 640, top + 480);
            canvas.drawing().selectAll(false);
        }
        QByteArray stored;
        canvas.SetCurrentHandle(kWholeDrawing);
        if (!canvas.SaveObjects(stored, kSaveAll, kFormatDrawing)) {
            std::fprintf(stderr, "could not store the photographs\n");
            std::exit(1);
        }
        return stored;
    }();
    return bytes;
}

void BM_CopyPictureCardBytes(benchmark::State &state) { copyLoop(state, pictureCardBytes()); }

// range(0): 1 to draw every picture once after the load, as a view showing
// the whole card does, 0 for the load alone.
void BM_LoadPictureCard(benchmark::State &state)
{
    const QByteArray &bytes = pictureCardBytes();
    QImage frame(660, 330, QImage::Format_ARGB32_Premultiplied);
    RenderOptions options;
    options.source = {0, 0, 1980, 990};
    options.zoom = 1.0 / 3;
    for (auto _ : state) {
        CMetaDraw canvas;
        if (canvas.LoadObjects(bytes, kLoadReplace, kFormatDrawing) != 1)
            state.SkipWithError("the photographs did not load");
        if (state.range(0)) {
            QPainter painter(&frame);
            Renderer::render(canvas.drawing(), painter, options);
        }
        benchmark::DoNotOptimize(canvas.CountObjects(kCountAll));
    }
}

} // namespace

BENCHMARK(BM_CopyDrawingBytes);
BENCHMARK(BM_SaveCard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowCard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillFullHd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderCardFullHd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkObjects)->Arg(1000)->Arg(10000);
BENCHMARK(BM_FillFrame)->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrame)->Args({100, 1})->Args({150, 1})->Args({200, 1})->Args({100, 0})->Args({150, 0})->Unit(benchmark::kMillisecond);
// A fixed count: the untimed building would otherwise take most of the run.
BENCHMARK(BM_CompactHalfSelected)->Arg(10000)->Arg(40000)->Arg(160000)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteHalfSelected)
    ->Args({10000, 0})->Args({40000, 0})->Args({160000, 0})->Args({10000, 30})->Args({40000, 30})
    ->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyConnectorBytes)->Arg(10000)->Arg(99990)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeConnectorObjects)->Arg(10000)->Arg(99990)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadConnectors)->Arg(10000)->Arg(99990)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyPictureCardBytes);
BENCHMARK(BM_LoadPictureCard)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Prints each measured cost as a ratio to its baseline.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With --benchmark_repetitions the median stands for the benchmark.
        // CPU time: on a busy machine the wall time also holds the other
        // programs' turns on the core.
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                m_ns[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)]
                    = run.GetAdjustedCPUTime()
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
        ratio("BM_ShowCard", "BM_CopyDrawingBytes");
        ratio("BM_RenderCardFullHd", "BM_FillFullHd");
        const double small = m_ns["BM_WalkObjects/1000"] / 1000, large = m_ns["BM_WalkObjects/10000"] / 10000;
        if (small > 0)
            std::printf("ratio walk per object 10,000 / 1,000 objects = %8.2f  (1.0 is linear)\n", large / small);
        ratio("BM_RenderFrame/100/1", "BM_FillFrame/100");
        ratio("BM_RenderFrame/150/1", "BM_FillFrame/150");
        ratio("BM_RenderFrame/200/1", "BM_FillFrame/200");
        ratio("BM_RenderFrame/100/0", "BM_FillFrame/100");
        ratio("BM_RenderFrame/150/0", "BM_FillFrame/150");
        for (const char *n : {"10000", "40000", "160000"})
            for (const char *levels : {"0", "30"})
                ratio(("BM_DeleteHalfSelected/" + std::string(n) + "/" + levels).c_str(),
                      ("BM_CompactHalfSelected/" + std::string(n)).c_str());
        for (const char *n : {"10000", "99990"})
        {
            ratio(("BM_LoadConnectors/" + std::string(n)).c_str(), ("BM_CopyConnectorBytes/" + std::string(n)).c_str());
            ratio(("BM_LoadConnectors/" + std::string(n)).c_str(),
                  ("BM_MakeConnectorObjects/" + std::string(n)).c_str());
        }
        // Per-item cost at b items against a items: raw, and with each
        // divided by its baseline at the same size (when it has one).
        auto growth = [&](const char *what, const char *suffix, const char *base, int a, int b) {
            const std::string small = std::string(what) + "/" + std::to_string(a) + suffix;
            const std::string large = std::string(what) + "/" + std::to_string(b) + suffix;
            if (!m_ns.count(small) || !m_ns.count(large) || m_ns[small] <= 0)
                return;
            const double raw = (m_ns[large] / b) / (m_ns[small] / a);
            std::printf("ratio %s%s per item %d / %d = %8.2f  (1.0 is linear)", what, suffix, b, a, raw);
            const std::string baseSmall = std::string(base ? base : "") + "/" + std::to_string(a);
            const std::string baseLarge = std::string(base ? base : "") + "/" + std::to_string(b);
            if (base && m_ns.count(baseSmall) && m_ns.count(baseLarge) && m_ns[baseSmall] > 0)
                std::printf(", against %s %8.2f", base, raw * m_ns[baseSmall] / m_ns[baseLarge] * b / a);
            std::printf("\n");
        };
        ratio("BM_LoadPictureCard/0", "BM_CopyPictureCardBytes");
        ratio("BM_LoadPictureCard/1", "BM_CopyPictureCardBytes");
        growth("BM_CompactHalfSelected", "", nullptr, 10000, 40000);
        growth("BM_CompactHalfSelected", "", nullptr, 40000, 160000);
        growth("BM_DeleteHalfSelected", "/0", "BM_CompactHalfSelected", 10000, 40000);
        growth("BM_DeleteHalfSelected", "/0", "BM_CompactHalfSelected", 40000, 160000);
        growth("BM_DeleteHalfSelected", "/30", "BM_CompactHalfSelected", 10000, 40000);
        growth("BM_CopyConnectorBytes", "", nullptr, 10000, 99990);
        growth("BM_MakeConnectorObjects", "", nullptr, 10000, 99990);
        growth("BM_LoadConnectors", "", "BM_CopyConnectorBytes", 10000, 99990);
        growth("BM_LoadConnectors", "", "BM_MakeConnectorObjects", 10000, 99990);
    }

private:
    std::map<std::string, double> m_ns;
};

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv); // the idea text capture renders rich text
    const bench::ScopedCardModel services;
    int rc = 0;
    {
        bench::ScopedSilentUi ui;
        ScopedIdeaTextCapture capture;
        storedCard(); // made before any timing
        benchmark::Initialize(&argc, argv);
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
    }
    return rc;
}
