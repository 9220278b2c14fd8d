// What a learner waits for when a card opens and when a sharp screen repaints
// it. The card is a chapter's 500-object card made through the card model
// (125 ideas with their texts, an arrow from each idea to the next, an
// enhancer), laid out so that every idea is in the 1920x1000 view, written
// as its chapter record and read back from those bytes. Its idea texts are
// plain, or rich text as the tutorial chapter's are (RTF in Liberation Sans,
// the first idea bold and larger). Every card a figure opens has texts the
// process has never drawn.
// - open: the record read, the card shown on a canvas in a real view inside
//   an already shown main window (as a card window opens in it), up to
//   its first painted frame; the first open of a fresh process (after the
//   warm-up the program runs once its main window shows) at device ratio 1
//   and 2, and the median of later opens (each timed with the closing of
//   the card it opened, which the first open's figure leaves out), each
//   against opening an empty card the same way; the card's drawing as a card window stores it (text
//   pictures as plain boxes) with plain and with rich texts, and once with
//   the text pictures in it, as the canvas benchmarks store it; the first
//   open before the warm-up, and what the warm-up itself costs the idle main
//   window;
// - repaint at device ratio 2 at zoom 1, 1.5 and 2, with the card laid out
//   for each zoom so that every idea stays in view: the shown card drawn
//   whole again, every object, as after a scroll or a change all over (the
//   scaled text pictures and strokes kept between frames, as the view keeps
//   them), drawn whole with nothing kept from the frame before (every text
//   picture scaled again, as after a zoom), and, named as what it is, the
//   copy of the view's back buffer that a repaint with nothing changed
//   since the last frame is; and one frame of a drag of a selected idea (the
//   pointer moved, the idea and its text following, and what that leaves to
//   paint painted; a card window refits the arrows at the release). Each
//   against the same done to the same view with an empty drawing.
// Every figure that needs a fresh process runs in a child process of this
// program (the parent writes the records once and starts the children);
// "--write FOLDER" only writes the records there, for a child run by hand.
#include "BenchRatio.h"
#include "BenchServices.h"
#include "BenchSilentUi.h"
#include "BenchWorkload.h"
#include "editor/CardWarmUp.h"
#include "editor/IdeaTextCapture.h"
#include "model/Card.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasBatch.h"
#include "platform/canvas/CanvasView.h"
#include "platform/canvas/ObjectGeometry.h"
#include "tests/support/TestCardServices.h"
#include "tests/support/TestModelServices.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace platform;
using namespace platform::canvas;

namespace {

constexpr QSize kViewSize(1920, 1000);
constexpr int kIdeas = 125;
constexpr int kColumns = 6;
constexpr int kRows = (kIdeas + kColumns - 1) / kColumns;
constexpr int kMedianRuns = 15;

// The texts of card `variant`: each card's own, so no card's texts were
// drawn before in the process.
// `rich`: as the tutorial chapter's texts are stored, RTF in Liberation
// Sans, the first idea bold and larger.
std::vector<QString> textsOf(int variant, bool rich)
{
    std::vector<QString> texts;
    for (int i = 0; i < kIdeas; ++i) {
        const QString text = bench::ideaText(variant, variant * kIdeas + i);
        if (!rich)
            texts.push_back(text);
        else
            texts.push_back(QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0%1 %2}")
                                .arg(i == 0 ? QStringLiteral("\\b\\fs28") : QStringLiteral("\\fs24"), text));
    }
    return texts;
}

// The card of `variant` laid out so that at `zoom` every idea is in the
// view, as its chapter record. `asStored`: its drawing as a card window
// stores it, the text pictures as plain boxes; else with the pictures in it.
// At zoom 1 the ideas sit side by side; nearer, they overlap.
QString makeRecord(int variant, double zoom, bool asStored, bool rich)
{
    CMetaDraw canvas;
    Card built;
    // Room for the last column's and the last row's ideas, as wide and tall
    // as the longest texts make them.
    const int dx = int(kViewSize.width() / zoom - 340) / (kColumns - 1);
    const int dy = int(kViewSize.height() / zoom - 50) / (kRows - 1);
    if (!bench::buildCardGrid(built, canvas, textsOf(variant, rich), kColumns, dx, dy)) {
        std::fprintf(stderr, "could not build the card on the canvas\n");
        std::exit(1);
    }
    if (asStored) {
        for (const CardObject *object : built.Objects()) {
            if (object->Kind() != CardObject::KindIdea)
                continue;
            canvas.SetCurrentHandle(object->canvasHandle(2));
            canvas.SetObjectType(kTypeRectangle);
        }
        QByteArray drawing;
        canvas.SetCurrentHandle(kWholeDrawing);
        canvas.SaveObjects(drawing, kSaveAll, kFormatDrawing);
        built.setPictureBytes(drawing);
    }
    QString record;
    built.WriteXml(record);
    return record;
}

// A shown card window: its canvas and the view that paints it.
struct Window
{
    std::unique_ptr<Card> card;
    std::unique_ptr<CMetaDraw> canvas = std::make_unique<CMetaDraw>();
    std::unique_ptr<CanvasView> view;
};

// Counts the paints of the widget it filters.
struct PaintCount : QObject
{
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// The main window a card window opens in. The program shows it, and so
// makes and fills its backing store, before the learner can open a card; a
// card's view is a child in it, never a top-level window of its own. A child
// run shows it before anything is timed.
QWidget *g_mainWindow = nullptr;

void showMainWindow(QWidget &host)
{
    host.resize(kViewSize);
    host.show();
    QCoreApplication::processEvents();
    host.repaint();
    g_mainWindow = &host;
}

// Opens the card of `record` (an empty card when `record` is empty) in the
// main window and paints its first frame.
std::unique_ptr<Window> openCard(const QString &record, double zoom = 1)
{
    auto window = std::make_unique<Window>();
    if (!record.isEmpty()) {
        window->card = bench::readCard(record);
        if (!window->card->ShowOnCanvas(*window->canvas, 0, true)) {
            std::fprintf(stderr, "could not show the card\n");
            std::exit(1);
        }
        window->canvas->drawing().selectAll(false);
    }
    window->canvas->SetZoom(float(zoom));
    window->view = std::make_unique<CanvasView>(window->canvas.get(), g_mainWindow);
    window->view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    window->view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    window->view->setGeometry(QRect(QPoint(0, 0), kViewSize));
    PaintCount painted;
    window->view->viewport()->installEventFilter(&painted);
    window->view->show();
    QCoreApplication::processEvents();
    // One frame, as a card window shows its card: the show's expose paints
    // it; a platform that exposes later gets it painted here.
    if (painted.count == 0)
        window->view->repaintNow();
    window->view->viewport()->removeEventFilter(&painted);
    return window;
}

// Stops the run when an idea of the shown card is not wholly in its view, or
// when its first frame left a text picture unmade.
void checkEveryIdeaShown(const Window &window)
{
    if (!window.card)
        return;
    const ViewState &v = window.canvas->drawing().view();
    const QRectF shown(v.scrollX, v.scrollY, kViewSize.width(), kViewSize.height());
    for (const CardObject *object : window.card->Objects()) {
        if (object->Kind() != CardObject::KindIdea)
            continue;
        const CanvasObject *shape = window.canvas->drawing().find(object->canvasHandle(1));
        const CanvasObject *text = window.canvas->drawing().find(object->canvasHandle(2));
        const QRectF at = shape ? rectOf(shape->bounds) : QRectF();
        if (!shape || !shown.contains(QRectF(at.topLeft() * v.zoom, at.bottomRight() * v.zoom))) {
            std::fprintf(stderr, "an idea is out of view\n");
            std::exit(1);
        }
        if (!text || text->type != kTypePicture) {
            std::fprintf(stderr, "an idea in view has no text picture\n");
            std::exit(1);
        }
    }
}

double openMs(const QString &record, bool check = false)
{
    QElapsedTimer t;
    t.start();
    const std::unique_ptr<Window> window = openCard(record);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (check)
        checkEveryIdeaShown(*window);
    return ms;
}

QString readRecord(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "could not read the record\n");
        std::exit(1);
    }
    // Raw code units: the record's encoded drawing may hold lone surrogates.
    const QByteArray bytes = file.readAll();
    return QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
}

// `buffered`: as the view repaints when nothing changed since its last
// frame (a copy of its back buffer); else every frame draws the whole
// drawing again, as one after a change everywhere does, with the scaled
// pictures and strokes kept between frames when `kept`, and with nothing
// kept (every picture scaled again, as after a zoom) when not.
double repaintMs(const QString &record, double zoom, bool buffered, bool kept = true)
{
    const std::unique_ptr<Window> window = openCard(record, zoom);
    checkEveryIdeaShown(*window);
    window->view->setBackBuffer(buffered);
    window->view->setDeviceCaches(kept);
    window->view->repaintNow(); // what is made once per card is not a frame's cost
    return medianMs([&] { window->view->repaintNow(); }, 31);
}

void sendMouse(QWidget *target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// One frame of a drag: the pointer moves a selected idea a few units to and
// fro, and the frame ends when what the move left to paint is painted. The
// canvas's MouseMove handler runs a batch, as a card window's does on every
// move. The empty card drags nothing and paints its whole view each frame.
double dragMs(const QString &record, double zoom)
{
    const std::unique_ptr<Window> window = openCard(record, zoom);
    checkEveryIdeaShown(*window);
    CMetaDraw &canvas = *window->canvas;
    QWidget *viewport = window->view->viewport();
    QObject::connect(&canvas, &CMetaDraw::MouseMove, &canvas, [&canvas](int, int, int, int) {
        CanvasBatch batch(canvas);
    });
    canvas.SetEventMask(kEventMaskAll); // as a card window leaves it between its batches
    canvas.SetDrawTool(kToolPointer);
    QPointF at;
    if (window->card) {
        // An idea in sight with arrows on both sides, as the learner finds it:
        // the first whose top edge, near its centre or, where ideas overlap,
        // near its left end, a press takes.
        const QPointF scroll(canvas.drawing().view().scrollX, canvas.drawing().view().scrollY);
        const QRectF shown = QRectF(viewport->rect()).adjusted(100, 100, -100, -100);
        const CardObject *idea = nullptr;
        const CardObject *previous = nullptr;
        for (const CardObject *object : window->card->Objects()) {
            if (object->Kind() != CardObject::KindIdea)
                continue;
            const CanvasObject *shape = canvas.drawing().find(object->canvasHandle(1));
            for (const double x : {rectOf(shape->bounds).center().x(), shape->bounds.left + 8.0}) {
                const QPointF grab = QPointF(x, shape->bounds.top + 4) * zoom - scroll;
                if (!previous || idea || !shown.contains(grab))
                    continue;
                sendMouse(viewport, QEvent::MouseButtonPress, grab, Qt::LeftButton);
                QCoreApplication::processEvents();
                const QList<int> selected = canvas.drawing().selection();
                if (selected.contains(object->canvasHandle(1)) || selected.contains(object->canvasHandle(2))) {
                    idea = object;
                    at = grab;
                    break;
                }
                sendMouse(viewport, QEvent::MouseButtonRelease, grab, Qt::NoButton);
                QCoreApplication::processEvents();
            }
            previous = object;
        }
        if (!idea) {
            std::fprintf(stderr, "no idea in sight that a press takes\n");
            std::exit(1);
        }
        // The idea's shape and its text move together, as a card window selects them.
        canvas.drawing().setSelected(idea->canvasHandle(1), true);
        canvas.drawing().setSelected(idea->canvasHandle(2), true);
        QCoreApplication::processEvents();
    }
    int step = 0;
    auto frame = [&] {
        const double dx = (step++ % 2 == 0 ? 12 : -12);
        if (window->card) {
            at += QPointF(dx, 0);
            sendMouse(viewport, QEvent::MouseMove, at, Qt::LeftButton);
        } else {
            viewport->update();
        }
        QCoreApplication::processEvents();
    };
    for (int i = 0; i < 4; ++i)
        frame(); // the drag has started and its pictures are scaled
    return medianMs(frame, 31);
}

// The program's warm-up, run before the learner's first click as the
// program runs it while its main window stands idle; milliseconds of its
// longest step (the longest an input waits for it) or of all of it.
double warmUpMs(bool longestStep)
{
    CardWarmUp warmUp;
    double longest = 0, total = 0;
    while (!warmUp.isDone()) {
        QElapsedTimer t;
        t.start();
        warmUp.start();
        QCoreApplication::processEvents(); // one step
        const double ms = double(t.nsecsElapsed()) / 1e6;
        longest = std::max(longest, ms);
        total += ms;
    }
    return longestStep ? longest : total;
}

// The child's figure: `mode` is cold (the first open without the warm-up),
// first, median, warmup, warmupstep, buffercopy, redraw, rescale or drag; `what` card or empty;
// `records` the records' common start, each variant's record in
// records + "-" + variant + ".xml". Prints one number, milliseconds.
int runChild(const QString &mode, const QString &what, const QString &records, double zoom)
{
    QWidget mainWindow;
    showMainWindow(mainWindow);
    const bool card = what == u"card";
    auto record = [&](int variant) {
        return card ? readRecord(records + u'-' + QString::number(variant) + QStringLiteral(".xml")) : QString();
    };
    double ms = 0;
    if (mode == u"warmup" || mode == u"warmupstep") {
        ms = warmUpMs(mode == u"warmupstep");
    } else if (mode == u"cold") {
        ms = openMs(record(0), true);
    } else if (mode == u"first") {
        warmUpMs(false);
        ms = openMs(record(0), true);
    } else if (mode == u"median") {
        warmUpMs(false);
        std::vector<QString> later;
        for (int i = 1; i <= kMedianRuns; ++i)
            later.push_back(record(i)); // read before: the bytes come from the chapter in memory
        openMs(record(0));
        std::size_t next = 0;
        ms = medianMs([&] { openMs(later[next++]); }, kMedianRuns);
    } else if (mode == u"drag") {
        ms = dragMs(record(0), zoom);
    } else {
        ms = repaintMs(record(0), zoom, mode == u"buffercopy", mode != u"rescale");
    }
    std::printf("%.4f\n", ms);
    return 0;
}

// Median of `runs` child processes of this program.
double childMs(const QStringList &arguments, bool sharpScreen, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (sharpScreen)
            env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
        child.setProcessEnvironment(env);
        // What goes wrong inside a child shows, also when it still prints a figure.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + arguments);
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            std::fprintf(stderr, "a child run failed\n");
            std::exit(1);
        }
        times.push_back(child.readAllStandardOutput().trimmed().toDouble());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void printAgainst(const char *what, double ms, double baselineMs, const char *baseline)
{
    std::printf("%-52s %9.2f ms  %7.2fx  %s (%.2f ms)\n", what, ms, baselineMs > 0 ? ms / baselineMs : 0.0, baseline,
                baselineMs);
}

struct Form
{
    const char *name;
    const char *file;
    bool asStored;
    bool rich;
};
const Form kForms[] = {{"as a card window stores it", "stored", true, false},
                       {"with rich texts as the tutorial's", "rich", true, true},
                       {"text pictures in the stored drawing", "pictures", false, false}};
constexpr double kZooms[] = {1, 1.5, 2};

// The records' common start of a form laid out for `zoom`, in `folder`.
QString recordsOf(const QDir &folder, const Form &form, double zoom)
{
    return folder.filePath(QStringLiteral("%1-%2").arg(QLatin1String(form.file)).arg(zoom));
}

// Every record the figures open: of each form, at zoom 1 the variants 0 to
// kMedianRuns, at the other zooms variant 0.
void writeRecords(const QDir &folder)
{
    for (const Form &form : kForms) {
        for (const double zoom : kZooms) {
            const QString start = recordsOf(folder, form, zoom);
            for (int variant = 0; variant <= (zoom == 1 ? kMedianRuns : 0); ++variant) {
                QFile file(start + u'-' + QString::number(variant) + QStringLiteral(".xml"));
                const QString record = makeRecord(variant, zoom, form.asStored, form.rich);
                const QByteArray units(reinterpret_cast<const char *>(record.constData()), record.size() * 2);
                if (!file.open(QIODevice::WriteOnly) || file.write(units) != units.size()) {
                    std::fprintf(stderr, "could not write the record\n");
                    std::exit(1);
                }
            }
        }
    }
}

// `keepIn`: only writes the records there, for a child run by hand (under
// a profiler, say).
int runParent(int runs, const QString &keepIn)
{
    QTemporaryDir temporary;
    const QDir folder(keepIn.isEmpty() ? temporary.path() : keepIn);
    writeRecords(folder);
    if (!keepIn.isEmpty())
        return 0;
    const char *const kEmpty = "the same with an empty card";
    for (const Form &form : kForms) {
        const QString records = recordsOf(folder, form, 1);
        std::printf("-- the card %s\n", form.name);
        auto figure = [&](const QString &mode, bool sharp) {
            return childMs({mode, QStringLiteral("card"), records, QStringLiteral("1")}, sharp, runs);
        };
        auto emptyFigure = [&](const QString &mode, bool sharp) {
            return childMs({mode, QStringLiteral("empty"), records, QStringLiteral("1")}, sharp, runs);
        };
        for (const bool sharp : {false, true}) {
            const double cold = figure(QStringLiteral("cold"), sharp);
            const double first = figure(QStringLiteral("first"), sharp);
            const double later = figure(QStringLiteral("median"), sharp);
            const double emptyFirst = emptyFigure(QStringLiteral("first"), sharp);
            std::printf("   device ratio %d\n", sharp ? 2 : 1);
            printAgainst("first open, after the warm-up", first, emptyFirst, kEmpty);
            printAgainst("first open, after the warm-up", first, later, "a later open of another card");
            printAgainst("first open, no warm-up", cold, emptyFigure(QStringLiteral("cold"), sharp), kEmpty);
            printAgainst("later opens, median", later, emptyFigure(QStringLiteral("median"), sharp), kEmpty);
        }
    }
    {
        std::printf("-- the warm-up while the main window stands idle\n");
        const QStringList args{QStringLiteral("cold"), QStringLiteral("card"),
                               recordsOf(folder, kForms[0], 1), QStringLiteral("1")};
        const double cold = childMs(args, false, runs);
        QStringList step = args;
        step[0] = QStringLiteral("warmupstep");
        QStringList all = args;
        all[0] = QStringLiteral("warmup");
        printAgainst("the whole warm-up", childMs(all, false, runs), cold, "the first open it spares");
        printAgainst("its longest step", childMs(step, false, runs), cold, "the first open it spares");
    }
    std::printf("-- device ratio 2, every idea in view\n");
    for (const double zoom : kZooms) {
        for (const Form &form : kForms) {
            const QString records = recordsOf(folder, form, zoom);
            const QString z = QString::number(zoom);
            auto pair = [&](const char *mode, const QString &label, const char *baseline) {
                const QString m = QLatin1String(mode);
                const QByteArray what = label.toLatin1();
                printAgainst(what.constData(), childMs({m, QStringLiteral("card"), records, z}, true, runs),
                             childMs({m, QStringLiteral("empty"), records, z}, true, runs), baseline);
            };
            std::printf("   zoom %s, the card %s\n", qPrintable(z), form.name);
            pair("redraw", QStringLiteral("repaint: the card drawn whole"), "the same of an empty view");
            pair("rescale", QStringLiteral("  drawn whole, nothing kept (as after a zoom)"), "the same of an empty view");
            pair("buffercopy", QStringLiteral("  back-buffer copy, nothing changed"), "the same of an empty view");
            if (form.asStored && !form.rich)
                pair("drag", QStringLiteral("drag frame"), "a repaint of an empty view");
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home; // no stored drawing of an earlier run is taken up
    qputenv("QUILLARBOR_HOME", QDir(home.path()).absolutePath().toUtf8() + "/");
    QApplication app(argc, argv); // the idea text capture renders rich text
    const bench::ScopedCardModel services;
    int rc = 0;
    {
        bench::ScopedSilentUi ui;
        ScopedIdeaTextCapture capture;
        const QStringList arguments = app.arguments();
        if (arguments.size() == 6 && arguments[1] == u"--child")
            rc = runChild(arguments[2], arguments[3], arguments[4], arguments[5].toDouble());
        else if (arguments.size() == 3 && arguments[1] == u"--write")
            rc = runParent(0, arguments[2]);
        else
            rc = runParent(arguments.size() > 1 ? std::max(1, arguments[1].toInt()) : 5, QString());
    }
    return rc;
}
