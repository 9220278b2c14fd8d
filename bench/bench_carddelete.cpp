// Deleting half the objects of a card through the card's rules, as Delete and
// Cut do: a card of ideas made through the model, each with an enhancer and
// an association to the idea before it, every other object in card order
// listed (each idea taking its enhancer and associations with it), with 30
// undo levels as a card window keeps. At 2,000 and 8,000 objects:
// - the list deleted at once, and object by object as the card's single
//   deletion does it, each per object and as a ratio to a baseline; both
//   run as one undo step (one copy of the drawing for the history, as the
//   baselines take too);
// - baselines on the same card, each linear in the number of objects by
//   what it does:
//   A: the canvas alone dropping the listed objects' handles (and the
//      connectors on them) in one walk over its objects; the baseline of the
//      deletion at once;
//   B: the canvas alone looking up each listed object's handles and storing
//      one data field into each, object by object: the least canvas work a
//      single deletion does per object, with no walk over the whole drawing
//      (the deletion stores all of the object's named data, several fields,
//      into its first handle and then drops its handles, so its ratio to B
//      stays above 1 and only its growth is to match B's); the baseline of
//      the deletion object by object;
//   and, for comparison only, C: the canvas alone dropping the handles
//   object by object (a removal per object), which is linear only when a
//   removal does not walk the whole drawing;
// - for comparison only, D: the card's deletion object by object with each
//   deletion an undo step of its own, as the learner's Delete key presses
//   are. Each step keeps the drawing as it was (a copy of every object, their
//   contents shared), so D grows with the drawing by what an undo level is;
//   the deletion itself is the figure above.
// The per-object growth from the smaller to the larger card is printed raw
// (linear is 1) and against its baseline's growth (also near 1 when both are
// linear; a baseline is never taken that grows with the square).
// Also the end of a test on the same cards: every idea marked as a test marks
// it, and the marks (temporary objects) dropped as the test's end drops
// them, per object against baseline A on the marked card (the canvas alone
// dropping the marks' handles in one walk), and its growth.
#include "BenchRatio.h"
#include "BenchSilentUi.h"
#include "model/Card.h"
#include "controller/CanvasOperations.h"
#include "model/Idea.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasTypes.h"
#include "tests/support/TestCardServices.h"
#include "tests/support/TestIdeaTextRenderer.h"
#include "tests/support/TestModelServices.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace platform::canvas;

struct Subject
{
    platform::CMetaDraw canvas;
    Card card;
    QList<CardObject *> listed;
    QList<int> marks; // of a test, when the card was marked
};

// A card of about `objects` card objects: ideas, each with an enhancer and
// an association to the idea before it.
std::unique_ptr<Subject> make(int objects)
{
    auto s = std::make_unique<Subject>();
    const QString text = QStringLiteral("idea");
    Idea *before = nullptr;
    for (int i = 0; s->card.ObjectCount() < objects; ++i) {
        Idea *idea = s->card.AddIdea(s->canvas, QPoint(400 * (i % 50), 100 * (i / 50)), &text, false);
        if (!before)
            s->card.SetFirstObject(idea);
        s->canvas.AddObject(kTypeRectangle, 400 * (i % 50) + 300, 100 * (i / 50), 400 * (i % 50) + 320,
                            100 * (i / 50) + 20);
        s->card.AddEnhancer(s->canvas, s->canvas.GetCurrentHandle(), *idea);
        if (before)
            s->card.AddAssociation(s->canvas, before, idea);
        before = idea;
    }
    int place = 0;
    for (CardObject *object : s->card.Objects())
        if (place++ % 2 == 0)
            s->listed << object;
    s->canvas.SetUndoLevels(30);
    s->canvas.SetUndoRecording(false); // the delete is a step of its own
    s->canvas.SetUndoRecording(true);
    return s;
}

// Median milliseconds of `runs` deletions, each on a fresh card.
// `prepare` runs on each fresh card before the clock starts.
double timed(int objects, int runs, const std::function<void(Subject &)> &deletion,
             const std::function<void(Subject &)> &prepare = {})
{
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        std::unique_ptr<Subject> s = make(objects);
        if (prepare)
            prepare(*s);
        QElapsedTimer t;
        t.start();
        deletion(*s);
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void atOnce(Subject &s) { s.card.deleteObjectsWithRules(s.canvas, s.listed); }

void oneByOne(Subject &s)
{
    for (CardObject *object : std::as_const(s.listed))
        if (!object->IsDeleted())
            s.card.DeleteObjectWithRules(s.canvas, *object);
}

void oneByOneEachAStep(Subject &s)
{
    for (CardObject *object : std::as_const(s.listed))
        if (!object->IsDeleted()) {
            s.canvas.SetUndoRecording(false); // a step of its own, as a card window starts one
            s.canvas.SetUndoRecording(true);
            s.card.DeleteObjectWithRules(s.canvas, *object);
        }
}

QList<int> handlesOf(const CardObject &object)
{
    QList<int> handles;
    for (int which : {1, 2})
        if (object.canvasHandle(which) != 0)
            handles << object.canvasHandle(which);
    return handles;
}

// Every idea of the card marked as a test marks it; the marks' handles.
QList<int> markIdeas(Subject &s)
{
    s.canvas.SetUndoRecording(false);
    for (CardObject *object : s.card.Objects())
        if (object->Kind() == CardObject::KindIdea) {
            auto *idea = static_cast<Idea *>(object);
            idea->test().recollectionMark = 2;
            idea->ShowTestingMark(s.canvas);
        }
    s.canvas.SetUndoRecording(true);
    QList<int> marks;
    for (int handle : s.canvas.drawing().allHandles()) {
        s.canvas.SetCurrentHandle(handle);
        if (s.canvas.GetObjectData(QStringLiteral("TempType")).isValid())
            marks << handle;
    }
    return marks;
}

void marked(Subject &s) { s.marks = markIdeas(s); }

void marksDropped(Subject &s) { CanvasOperations::DeleteTempTypeObjects(s.canvas); }

void marksCanvasOnly(Subject &s) { s.canvas.drawing().removeMany(s.marks); }

void canvasOnly(Subject &s)
{
    QList<int> handles;
    for (const CardObject *object : std::as_const(s.listed))
        handles << handlesOf(*object);
    s.canvas.drawing().removeMany(handles);
}

void canvasStoreOneByOne(Subject &s)
{
    for (const CardObject *object : std::as_const(s.listed))
        for (int handle : handlesOf(*object))
            s.canvas.drawing().modify(handle, [](CanvasObject &o) { o.setValue(QStringLiteral("Type"), QStringLiteral("Gone")); });
}

void canvasOneByOne(Subject &s)
{
    for (const CardObject *object : std::as_const(s.listed))
        s.canvas.drawing().removeMany(handlesOf(*object));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ScopedModelServices model;
    ScopedCardServices program;
    ScopedTestRenderer renderer;
    bench::ScopedSilentUi ui;
    const int sizes[] = {2000, 8000};
    // Per object: the three canvas figures, then the card's three deletions.
    constexpr int kFigures = 6;
    double perObject[2][kFigures] = {};
    for (int k = 0; k < 2; ++k) {
        const int n = sizes[k];
        const double base = timed(n, 7, canvasOnly);
        const double baseSingle = timed(n, 7, canvasStoreOneByOne);
        const double canvasSingle = timed(n, 3, canvasOneByOne);
        const double batch = timed(n, 7, atOnce);
        const double single = timed(n, 3, oneByOne);
        const double singleSteps = timed(n, 3, oneByOneEachAStep);
        const double figures[kFigures] = {base, baseSingle, canvasSingle, batch, single, singleSteps};
        for (int w = 0; w < kFigures; ++w)
            perObject[k][w] = figures[w] / n;
        std::printf("%d objects, half listed:\n", n);
        printRatio("  baseline A: the canvas drops the handles at once", base, base);
        printRatio("  baseline B: the canvas stores into each, one by one", baseSingle, baseSingle);
        printRatio("  C: the canvas drops them object by object / B", canvasSingle, baseSingle);
        printRatio("  the card deletes the list at once / A", batch, base);
        printRatio("  the card deletes object by object / B", single, baseSingle);
        printRatio("  D: the same, each deletion an undo step / B", singleSteps, baseSingle);
    }
    std::printf("per-object growth from %d to %d objects (linear is 1):\n", sizes[0], sizes[1]);
    const char *names[] = {"baseline A", "baseline B", "C", "at once", "object by object", "D"};
    const int baselineOf[] = {0, 1, 1, 0, 1, 1};
    for (int w = 0; w < kFigures; ++w) {
        const double growth = perObject[1][w] / perObject[0][w];
        const double baseGrowth = perObject[1][baselineOf[w]] / perObject[0][baselineOf[w]];
        std::printf("  %-18s %6.2f   against baseline %c's growth %6.2f\n", names[w], growth,
                    "AB"[baselineOf[w]], growth / baseGrowth);
    }
    std::printf("the end of a test, every idea marked:\n");
    double marksPerObject[2][2] = {};
    for (int k = 0; k < 2; ++k) {
        const int n = sizes[k];
        const double base = timed(n, 7, marksCanvasOnly, marked);
        const double dropped = timed(n, 7, marksDropped, marked);
        marksPerObject[k][0] = base / n;
        marksPerObject[k][1] = dropped / n;
        std::printf("%d objects:\n", n);
        printRatio("  baseline A: the canvas drops the marks at once", base, base);
        printRatio("  the test's end drops its marks / A", dropped, base);
    }
    const double baseGrowth = marksPerObject[1][0] / marksPerObject[0][0];
    const double growth = marksPerObject[1][1] / marksPerObject[0][1];
    std::printf("  per-object growth: baseline A %6.2f, the test's end %6.2f, against A's growth %6.2f\n", baseGrowth,
                growth, growth / baseGrowth);
    return 0;
}
