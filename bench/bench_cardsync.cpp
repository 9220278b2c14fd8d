// Synchronising a card with its canvas after a paste, against the same
// synchronisation when nothing changed (the walk every canvas change costs),
// measured in the same run.
#include "editor/IdeaTextCapture.h"
#include "model/Card.h"
#include "model/Idea.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasTypes.h"
#include "platform/system/UiServices.h"
#include "tests/support/TestCardServices.h"
#include "tests/support/TestIdeaTextRenderer.h"
#include "tests/support/TestModelServices.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace platform::canvas;

// A card of `ideas` ideas, each with an enhancer: 2 x `ideas` card objects.
void fill(Card &card, platform::CMetaDraw &canvas, int ideas)
{
    const QString text = QStringLiteral("idea");
    for (int i = 0; i < ideas; ++i) {
        Idea *idea = card.AddIdea(canvas, QPoint(0, 100 * i), &text, false);
        canvas.AddObject(kTypeRectangle, 300, 100 * i, 320, 100 * i + 20);
        card.AddEnhancer(canvas, canvas.GetCurrentHandle(), *idea);
    }
}

QByteArray copyOfIdeas(Card &card, platform::CMetaDraw &canvas, int count)
{
    canvas.drawing().selectAll(false);
    int taken = 0;
    for (CardObject *object : card.Objects()) {
        if (object->Kind() != CardObject::KindIdea || taken++ == count)
            continue;
        object->StoreInCanvas(canvas);
        for (int which : {1, 2}) {
            canvas.SetCurrentHandle(object->canvasHandle(which));
            canvas.SetSelected(true);
        }
    }
    QByteArray bytes;
    canvas.SetCurrentHandle(kSelection);
    canvas.SaveObjects(bytes, kSaveSelected, 10);
    return bytes;
}

void BM_SyncUnchanged500(benchmark::State &state)
{
    ScopedModelServices model;
    ScopedCardServices program;
    ScopedTestRenderer renderer;
    platform::CMetaDraw canvas;
    Card card;
    fill(card, canvas, 250);
    for (auto _ : state) {
        bool unbound = false;
        card.SyncFromCanvas(canvas, unbound);
        benchmark::DoNotOptimize(unbound);
    }
}

void BM_SyncAfterPasting200Into500(benchmark::State &state)
{
    ScopedModelServices model;
    ScopedCardServices program;
    ScopedTestRenderer renderer;
    for (auto _ : state) {
        state.PauseTiming();
        platform::CMetaDraw canvas;
        Card card;
        fill(card, canvas, 250);
        canvas.LoadObjects(copyOfIdeas(card, canvas, 100), 2, 10); // 200 canvas objects
        state.ResumeTiming();
        bool unbound = false;
        card.SyncFromCanvas(canvas, unbound);
        benchmark::DoNotOptimize(card.ObjectCount());
    }
}

// Opening a 100-idea card from its saved bytes: loading, binding by tag and
// rendering every idea's rich text with the real text capture.
void BM_Show100IdeaCardWithRealText(benchmark::State &state)
{
    ScopedModelServices model;
    ScopedCardServices program;
    Card card;
    {
        ScopedTestRenderer renderer;
        platform::CMetaDraw canvas;
        for (int i = 0; i < 100; ++i) {
            const QString text = QStringLiteral("{\\rtf1\\ansi Idea {\\b %1} with some words}").arg(i);
            card.AddIdea(canvas, QPoint(0, 100 * i), &text, false);
        }
        // Saved as the card window saves it: text pictures as plain boxes.
        card.SetIdeaPictureType(canvas);
        QByteArray bytes;
        canvas.SetCurrentHandle(kWholeDrawing);
        canvas.SaveObjects(bytes, kSaveAll, 10);
        card.setPictureBytes(bytes);
    }
    ScopedIdeaTextCapture capture;
    for (auto _ : state) {
        platform::CMetaDraw shown;
        benchmark::DoNotOptimize(card.ShowOnCanvas(shown, 0, true));
    }
}

BENCHMARK(BM_Show100IdeaCardWithRealText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyncUnchanged500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyncAfterPasting200Into500)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv); // the text capture renders with Qt's text layout
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
