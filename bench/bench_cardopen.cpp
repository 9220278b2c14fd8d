// What a learner waits for when a card opens and when a sharp screen repaints
// it. The card is a chapter's 500-object card made through the card model
// (125 ideas with their texts, an arrow from each idea to the next, an
// enhancer), written as its chapter record and read back from those bytes.
// - open: the record read, the card shown on a canvas in a real 1920x1000
//   view, up to its first painted frame; the first open of a fresh process
//   and the median of later opens, each against opening an empty card the
//   same way; the card's drawing as a card window stores it (text pictures
//   as plain boxes), and once with the text pictures in it, as the canvas
//   benchmarks store it (which is why their load costs more than a show);
// - repaint at device ratio 2 at zoom 1, 1.5 and 2: a full repaint of the
//   shown card, and one frame of a drag of a selected idea (the pointer
//   moved, the idea and its text following, and what that leaves to paint
//   painted; a card window refits the arrows at the release), each against
//   a full repaint of the same view with an empty drawing.
// Every figure that needs a fresh process runs in a child process of this
// program (the parent writes the record once and starts the children).
#include "BenchRatio.h"
#include "BenchSilentUi.h"
#include "BenchWorkload.h"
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
constexpr int kColumns = 8;

// The card's chapter record. `asStored`: its drawing as a card window stores
// it, the text pictures as plain boxes; else with the pictures in it.
QString makeRecord(bool asStored)
{
    CMetaDraw canvas;
    Card built;
    if (!bench::buildCard(built, canvas, 0, kIdeas, kColumns)) {
        std::fprintf(stderr, "could not build the card on the canvas\n");
        std::exit(1);
    }
    if (asStored) {
        for (const CardObject *object : built.Objects()) {
            if (object->Kind() != CardObject::KindIdea)
                continue;
            canvas.SetCurrentHandle(object->CanvasHandle(2));
            canvas.SetObjectType(kTypeRectangle);
        }
        QByteArray drawing;
        canvas.SetCurrentHandle(kWholeDrawing);
        canvas.SaveObjects(drawing, kSaveAll, kFormatDrawing);
        built.SetPictureBytes(drawing);
    }
    QString record;
    built.WriteXml(record);
    return record;
}

std::unique_ptr<Card> readCard(const QString &record)
{
    const qsizetype open = record.indexOf(u"<Card>") + 6;
    auto card = std::make_unique<Card>();
    if (!card->ReadXml(QStringView(record).sliced(open, record.lastIndexOf(u"</Card>") - open))) {
        std::fprintf(stderr, "could not read the card back\n");
        std::exit(1);
    }
    return card;
}

// A shown card window: its canvas and the view that paints it.
struct Window
{
    std::unique_ptr<Card> card;
    std::unique_ptr<CMetaDraw> canvas = std::make_unique<CMetaDraw>();
    std::unique_ptr<CanvasView> view;
};

// Opens the card of `record` (an empty card when `record` is empty) and
// paints its first frame.
std::unique_ptr<Window> openCard(const QString &record, double zoom = 1)
{
    auto window = std::make_unique<Window>();
    if (!record.isEmpty()) {
        window->card = readCard(record);
        if (!window->card->ShowOnCanvas(*window->canvas, 0, true)) {
            std::fprintf(stderr, "could not show the card\n");
            std::exit(1);
        }
        window->canvas->drawing().selectAll(false);
    }
    window->canvas->SetZoom(float(zoom));
    window->view = std::make_unique<CanvasView>(window->canvas.get());
    window->view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    window->view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    window->view->resize(kViewSize);
    window->view->show();
    QCoreApplication::processEvents();
    window->view->repaintNow();
    return window;
}

double openMs(const QString &record)
{
    QElapsedTimer t;
    t.start();
    const std::unique_ptr<Window> window = openCard(record);
    return double(t.nsecsElapsed()) / 1e6;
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

double repaintMs(const QString &record, double zoom)
{
    const std::unique_ptr<Window> window = openCard(record, zoom);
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
    CMetaDraw &canvas = *window->canvas;
    QWidget *viewport = window->view->viewport();
    QObject::connect(&canvas, &CMetaDraw::MouseMove, &canvas, [&canvas](int, int, int, int) {
        CanvasBatch batch(canvas);
    });
    canvas.SetEventMask(kEventMaskAll); // as a card window leaves it between its batches
    canvas.SetDrawTool(kToolPointer);
    QPointF at;
    if (window->card) {
        // An idea in sight with arrows on both sides, as the learner finds it.
        const QPointF scroll(canvas.drawing().view().scrollX, canvas.drawing().view().scrollY);
        const QRectF shown = QRectF(viewport->rect()).adjusted(100, 100, -100, -100);
        const CardObject *idea = nullptr;
        const CardObject *previous = nullptr;
        for (const CardObject *object : window->card->Objects()) {
            if (object->Kind() != CardObject::KindIdea)
                continue;
            const CanvasObject *shape = canvas.drawing().find(object->CanvasHandle(1));
            // Near its top edge: the arrows meet it at its centre.
            const QPointF grab = QPointF(rectOf(shape->bounds).center().x(), shape->bounds.top + 4) * zoom - scroll;
            if (previous && !idea && shown.contains(grab)) {
                idea = object;
                at = grab;
            }
            previous = object;
        }
        if (!idea) {
            std::fprintf(stderr, "no idea in sight to drag\n");
            std::exit(1);
        }
        sendMouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton);
        QCoreApplication::processEvents();
        const QList<int> selected = canvas.drawing().selection();
        if (!selected.contains(idea->CanvasHandle(1)) && !selected.contains(idea->CanvasHandle(2))) {
            std::fprintf(stderr, "the press did not take the idea\n");
            std::exit(1);
        }
        // The idea's shape and its text move together, as a card window selects them.
        canvas.drawing().setSelected(idea->CanvasHandle(1), true);
        canvas.drawing().setSelected(idea->CanvasHandle(2), true);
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

// The child's figure: `mode` is first, median, repaint or drag; `what` card
// or empty. Prints one number, milliseconds.
int runChild(const QString &mode, const QString &what, const QString &path, double zoom)
{
    const QString record = what == u"card" ? readRecord(path) : QString();
    double ms = 0;
    if (mode == u"first") {
        ms = openMs(record);
    } else if (mode == u"median") {
        openMs(record);
        ms = medianMs([&] { openMs(record); }, 15);
    } else if (mode == u"drag") {
        ms = dragMs(record, zoom);
    } else {
        ms = repaintMs(record, zoom);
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

int runParent(int runs)
{
    QTemporaryDir folder;
    auto write = [&](const QString &name, bool asStored) {
        const QString path = folder.filePath(name);
        QFile file(path);
        const QString record = makeRecord(asStored);
        const QByteArray units(reinterpret_cast<const char *>(record.constData()), record.size() * 2);
        if (!file.open(QIODevice::WriteOnly) || file.write(units) != units.size()) {
            std::fprintf(stderr, "could not write the record\n");
            std::exit(1);
        }
        return path;
    };
    QString path = write(QStringLiteral("stored.xml"), true);
    auto figure = [&](const char *what, const QString &mode, double zoom, bool sharp) {
        const QStringList card{mode, QStringLiteral("card"), path, QString::number(zoom)};
        const QStringList empty{mode, QStringLiteral("empty"), path, QString::number(zoom)};
        const double base = childMs(empty, sharp, runs);
        printRatio(what, childMs(card, sharp, runs), base);
    };
    figure("open to first frame, first in process", QStringLiteral("first"), 1, false);
    figure("open to first frame, median", QStringLiteral("median"), 1, false);
    path = write(QStringLiteral("pictures.xml"), false);
    figure("the same, text pictures in the stored drawing, first", QStringLiteral("first"), 1, false);
    figure("the same, text pictures in the stored drawing, median", QStringLiteral("median"), 1, false);
    figure("repaint at device ratio 2, zoom 1", QStringLiteral("repaint"), 1, true);
    figure("repaint at device ratio 2, zoom 1.5", QStringLiteral("repaint"), 1.5, true);
    figure("repaint at device ratio 2, zoom 2", QStringLiteral("repaint"), 2, true);
    figure("drag frame at device ratio 2, zoom 1", QStringLiteral("drag"), 1, true);
    figure("drag frame at device ratio 2, zoom 1.5", QStringLiteral("drag"), 1.5, true);
    figure("drag frame at device ratio 2, zoom 2", QStringLiteral("drag"), 2, true);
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
    TestModelServices services;
    services.settings.TextNewIdeaTextFontFace = QStringLiteral("Liberation Sans");
    services.settings.TextNewIdeaTextSize = 12;
    const ModelServices formerModel = ModelServices::Install(services.All());
    TestCardServices cardServices;
    const CardServices formerCard = CardServices::Install(cardServices.All());
    int rc = 0;
    {
        bench::ScopedSilentUi ui;
        ScopedIdeaTextCapture capture;
        const QStringList arguments = app.arguments();
        if (arguments.size() == 6 && arguments[1] == u"--child")
            rc = runChild(arguments[2], arguments[3], arguments[4], arguments[5].toDouble());
        else
            rc = runParent(arguments.size() > 1 ? std::max(1, arguments[1].toInt()) : 5);
    }
    CardServices::Install(formerCard);
    ModelServices::Install(formerModel);
    return rc;
}
