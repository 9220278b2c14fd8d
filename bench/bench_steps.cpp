// What a learner waits for after each of the everyday steps, in the whole
// main window as the program composes it (the controller on a fresh program
// folder, the main window with the idea editor and pickers, the chapters and
// layouts, Results and search, the settings windows, the output centres, the
// card warm-up and the program's own boxes), on the shipped tutorial
// chapter opened by Help > Tutorial. The splash and the start-up greeting
// boxes are left out, and the text cursor does not blink, so that a paint
// means the step's own work.
// Each step is timed from its input (QTest's mouse and key events, or the
// command its menu item gives) to the end of the last paint it caused in
// any window: the event loop runs until no paint came for kQuietMs, longer
// than the main window's tick and the double-click interval, so work a step
// leaves to a tick or a timer is counted. When a step opens a modal dialog,
// its figure ends with the dialog's last paint, and the dialog is answered
// as the step names.
// - open card: a double click on a card's row of the Knowledge Tree, to the
//   card drawn in its card window (the card window closed again, untimed);
// - open due card, question: the same on a card that is due, to the box that
//   offers its test; continue: its "CONTINUE WITHOUT TESTING", to the card;
// - idea colour popup: Idea > Idea Colour with an idea selected, to the
//   palette shown; idea colour: a swatch of it clicked, to the idea coloured;
// - undo, redo: Edit > Undo and Edit > Redo (the menu items, which their
//   keys and tool bar buttons trigger too), taking the colour back and
//   giving it again;
// - new idea: a double click on the card's background, to the new idea with
//   the idea editor open on it; undo while editing: Ctrl+Z in that editor,
//   to the idea gone, and Ctrl+Z in the editor of an idea clicked open, a
//   second after words were typed into it, to the words gone;
// - New Chapter dialog: File > New Chapter, to its file dialog (cancelled);
// - test, last reveal: in a test of a due card begun by "TEST Next Due", the
//   click that shows the card's last hidden part, to the card shown for
//   marking; mark: a right click on an answer; finish: a double click on the
//   background, to the card shown as after the test.
// The baseline is the same main window with the card open doing nothing but
// one repaint of itself (update() to its last paint), measured in the same
// run the same way. Every figure is the median of the runs (5, or the
// first argument); "--trace" lists the paints of each step.
#include "controller/CChildWnd.h"
#include "controller/ControllerServices.h"
#include "controller/DlgMain.h"
#include "controller/KnowledgeTreePane.h"
#include "controller/PaneRegistry.h"
#include "controller/ProgramController.h"
#include "controller/ProgramFolderFiles.h"
#include "controller/ProgramUiServices.h"
#include "controller/StartupRules.h"
#include "controller/TestSubmodes.h"
#include "controller/WorkspaceWindows.h"
#include "editor/CardWarmUp.h"
#include "editor/DlgChild.h"
#include "editor/DlgIdeaEdit.h"
#include "editor/DlgPickColor.h"
#include "editor/CanvasPadView.h"
#include "editor/IdeaTextCapture.h"
#include "editor/MainEditorWindows.h"
#include "editor/PickerPopups.h"
#include "model/Assoc.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "model/Idea.h"
#include "model/TimeStamp.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasView.h"
#include "platform/docking/DockFrame.h"
#include "platform/docking/DockTool.h"
#include "platform/richedit/CIdeaRichEdit.h"
#include "platform/system/AppPaths.h"
#include "platform/system/UiServices.h"
#include "platform/treelist/CTList.h"
#include "tools/DlgRevisionAndTesting.h"
#include "tools/DlgTestTimes.h"
#include "tools/OutputCentreWindows.h"
#include "tools/ResultsAndSearch.h"
#include "tools/SettingsWindows.h"
#include "tools/StudyPanes.h"
#include "tests/support/CanvasPoints.h"
#include "editor/CImageButton.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace platform::canvas;

namespace {

constexpr int kQuietMs = 600;
constexpr int kGiveUpMs = 8000;

QElapsedTimer g_clock;
qint64 g_lastPaintNs = 0;
// "--trace": each paint of a timed step is listed, with its widget and the
// time since the step's input, to show what a step waits for.
bool g_trace = false;
qint64 g_stepStartNs = 0;

qint64 nowNs() { return g_clock.nsecsElapsed(); }

// Notes when each paint of a widget ends.
class PaintClockApplication final : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        const bool paint = event->type() == QEvent::Paint && receiver->isWidgetType();
        const bool done = QApplication::notify(receiver, event);
        if (paint) {
            g_lastPaintNs = nowNs();
            if (g_trace)
                std::fprintf(stderr, "  paint %7.1f ms %s %s in %s\n", double(g_lastPaintNs - g_stepStartNs) / 1e6,
                             receiver->metaObject()->className(), qPrintable(receiver->objectName()),
                             receiver->parent() ? receiver->parent()->metaObject()->className() : "-");
        }
        return done;
    }
};

// The learner's mouse, as the window system gives it to the window that
// holds `widget`: a double click is a press, a release, a second press that
// the application reads as the double click, and a release.
enum class Mouse { Move, Click, DoubleClick };
void mouse(Mouse action, QWidget &widget, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QWidget *top = widget.window();
    QWindow *window = top->windowHandle();
    const QPoint there = widget.mapTo(top, at);
    switch (action) {
    case Mouse::Move: QTest::mouseMove(window, there); break;
    case Mouse::Click: QTest::mouseClick(window, button, {}, there); break;
    case Mouse::DoubleClick: QTest::mouseDClick(window, button, {}, there); break;
    }
}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "bench_steps: %s\n", what);
    std::exit(1);
}

// A modal dialog that came up while a step settled, once its paints
// settled: the time from the step's input to its last paint; the handler
// answers it and gives the time its answer was given.
using ModalHandler = std::function<qint64(QWidget &dialog, double shownMs)>;

// Gives `input` and runs the event loop until no paint came for kQuietMs;
// the time in ms from the input (or from the answer to its modal dialog) to
// the end of the last paint after it, -1 when nothing painted.
double settleAfter(const std::function<void()> &input, const ModalHandler &onModal = {})
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(2);
    bool done = false;
    bool answering = false;
    qint64 from = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done || answering)
            return;
        const qint64 now = nowNs();
        const qint64 last = std::max(g_lastPaintNs, from);
        if (now - last < qint64(kQuietMs) * 1000000 && now - from < qint64(kGiveUpMs) * 1000000)
            return;
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            // Its own loop runs this: the answer lets it end.
            answering = true;
            const double shown = g_lastPaintNs > from ? double(g_lastPaintNs - from) / 1e6 : -1;
            if (!onModal)
                fail("a step opened a dialog that it does not answer");
            from = onModal(*dialog, shown);
            g_stepStartNs = from;
            answering = false;
            return;
        }
        done = true;
        loop.quit();
    });
    poll.start();
    from = nowNs();
    g_stepStartNs = from;
    input();
    if (!done)
        loop.exec();
    return g_lastPaintNs > from ? double(g_lastPaintNs - from) / 1e6 : -1;
}

void settle() { settleAfter([] {}); }

struct Figures
{
    std::map<std::string, std::vector<double>> runs;
    std::vector<std::string> order;
    void add(const std::string &step, double ms)
    {
        if (g_trace)
            std::fprintf(stderr, "%s: %.1f ms\n", step.c_str(), ms);
        if (!runs.count(step))
            order.push_back(step);
        runs[step].push_back(ms);
    }
    double median(const std::string &step)
    {
        std::vector<double> &v = runs[step];
        std::sort(v.begin(), v.end());
        return v.empty() ? -1 : v[v.size() / 2];
    }
};

// The whole program's windows, composed as the program's start composes them.
struct Program
{
    QString folder;
    ProgramUiServices ui;
    std::optional<ProgramController> controller;
    DueCardOfferDialog dueCardOffer;
    std::optional<ScopedIdeaTextCapture> ideaTexts;
    std::optional<ControllerServices> services;
    std::optional<DlgMain> window;
    std::optional<MainEditorWindows> editing;
    std::optional<WorkspaceWindows> workspace;
    std::optional<ResultsAndSearch> resultsAndSearch;
    std::optional<SettingsWindows> settingsWindows;
    std::optional<OutputCentreWindows> centres;
    CardWarmUp cardWarmUp;

    explicit Program(const QString &programFolder) : folder(programFolder)
    {
        platform::UiServices::setInstance(&ui);
        copyMissingProgramFiles(folder);
        controller.emplace(folder);
        ui.setPlacementSettings(&controller->folders());
        controller->setDueCardOffer(&dueCardOffer);
        controller->installModelServices();
        if (!controller->folders().LoadInstanceData())
            fail("the program folder's settings could not be read");
        controller->folders().Data().SplashScreen = false;
        ideaTexts.emplace();
        services.emplace(*controller);
        window.emplace(*controller, *services, startup::readCommandTail(QString(), folder));
        editing.emplace(*window);
        workspace.emplace(*window);
        resultsAndSearch.emplace(*window);
        settingsWindows.emplace(*window);
        ui.setOwner(&*window);
        controller->setRequestProcessor([this] { window->OnTimer(); });
        DlgChild::installCardWindowFactory();
        studypanes::registerStudyPanes(window->Panes());
        centres.emplace(controller->chapters(), controller->flags(), &*window);
        window->setCentres(&*centres);
        QObject::connect(&*window, &DlgMain::startupFinished, &cardWarmUp, [this] { cardWarmUp.start(); });
        window->OnInitDialog();
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(&*window))
            fail("the main window did not become active");
        settle();
    }
    ~Program()
    {
        window->setCentres(nullptr);
        if (!window->IsClosed())
            window->close();
        ui.setOwner(nullptr);
        controller->setRequestProcessor({});
        controller->setWindowSlots(nullptr);
        CChildWnd::setCardWindowFactory({});
        centres.reset();
        settingsWindows.reset();
        resultsAndSearch.reset();
        workspace.reset();
        editing.reset();
        window.reset();
        services.reset();
        controller->Shutdown();
        controller->setDueCardOffer(nullptr);
        ideaTexts.reset();
        ui.setPlacementSettings(nullptr);
        controller.reset();
        platform::UiServices::setInstance(nullptr);
    }

    Chapter &tutorial()
    {
        if (controller->chapters().Chapters().empty())
            fail("the tutorial chapter is not open");
        return *controller->chapters().Chapters().front();
    }
    Card &card(const QString &title)
    {
        Chapter &chapter = tutorial();
        for (int i = 0; i < chapter.CardCount(); ++i)
            if (chapter.CardAt(i)->Title() == title)
                return *chapter.CardAt(i);
        fail("a card of the tutorial is missing");
    }
    DlgChild *shown() const { return DlgChild::Of(window->CurrentCardWindow()); }
    // Every association of every card due now (`due`) or tomorrow.
    void setDue(Card &card, bool due)
    {
        const std::uint32_t now = NowSeconds();
        for (CardObject *o : card.Objects())
            if (o->Kind() == CardObject::KindAssoc && !o->IsDeleted()) {
                auto *a = static_cast<Assoc *>(o);
                a->setSchedule(due ? now - 3600 : now + 86400, std::max(a->getIntervalIndex(), 1));
            }
    }
    void setNoneDue()
    {
        Chapter &chapter = tutorial();
        for (int i = 0; i < chapter.CardCount(); ++i)
            setDue(*chapter.CardAt(i), false);
        controller->schedule().FindNextDueItem();
    }
    void closeCards()
    {
        settle();
        while (DlgChild *child = shown()) {
            workspace->CloseCardWindow(child->GetCard()->GetCompUID());
            settle();
            if (shown() == child)
                fail("a card window did not close");
        }
    }
    // The menu item of the tool catalogue's `tool` chosen.
    void menu(const QString &tool)
    {
        platform::DockTool *item = window->GetDockControl()->tool(tool);
        if (!item || !item->action())
            fail("the menu has no such item");
        item->action()->trigger();
    }
    // Every branch of the Knowledge Tree opened, as the learner opens them.
    void expandTree()
    {
        KnowledgeTreePane *tree = workspace->KnowledgeTree(false);
        if (!tree)
            fail("no Knowledge Tree");
        for (int row = 0; row < tree->List().rowCount(); ++row)
            tree->List().setExpanded(row, true);
        settle();
    }
    // A double click on the card's row of the Knowledge Tree.
    void doubleClickRow(const Card &card)
    {
        KnowledgeTreePane *tree = workspace->KnowledgeTree(false);
        if (!tree)
            fail("no Knowledge Tree");
        platform::CTList &list = tree->List();
        const int row = tree->rowOfUid(card.GetCompUID());
        if (row < 0)
            fail("the card has no row in the Knowledge Tree");
        const QRect at = list.rowRect(row);
        if (at.isEmpty() || !list.viewport()->rect().contains(at.center()))
            fail("the card's row is out of sight");
        mouse(Mouse::Move, *list.viewport(), at.center());
        mouse(Mouse::DoubleClick, *list.viewport(), at.center());
    }
};

QWidget &viewportOf(DlgChild &child) { return *child.canvasWidget().viewport(); }

// A point of the card's background in sight, with nothing within 40 units.
QPoint backgroundPoint(DlgChild &child)
{
    platform::CMetaDraw &c = child.GetCanvas();
    const QRect shown = viewportOf(child).rect().adjusted(50, 50, -50, -50);
    for (int y = shown.top(); y <= shown.bottom(); y += 10)
        for (int x = shown.left(); x <= shown.right(); x += 10) {
            const int dx0 = c.ToDrawingX(x), dy0 = c.ToDrawingY(y);
            bool clear = true;
            for (int dy = -40; dy <= 40 && clear; dy += 10)
                for (int dx = -40; dx <= 40 && clear; dx += 10)
                    clear = c.ObjectAtPoint(dx0 + dx, dy0 + dy, 0) == kHitNone;
            if (clear)
                return QPoint(x, y);
        }
    fail("the card shows no free background");
}

Idea *ideaWithText(Card &card, const QString &text)
{
    for (CardObject *o : card.Objects())
        if (o->Kind() == CardObject::KindIdea && !o->IsDeleted() && static_cast<Idea *>(o)->GetText().contains(text))
            return static_cast<Idea *>(o);
    fail("an idea of the tutorial card is missing");
}

int liveIdeas(const Card &card)
{
    int n = 0;
    for (const CardObject *o : card.Objects())
        n += o->Kind() == CardObject::KindIdea && !o->IsDeleted();
    return n;
}

platform::COLORREF fillOf(DlgChild &child, const CardObject &idea)
{
    const CanvasObject *o = child.GetCanvas().drawing().find(idea.canvasHandle(1));
    return o ? o->attr.fillColor : 0xDEADBEEF;
}

void click(QWidget &widget, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    mouse(Mouse::Move, widget, at);
    mouse(Mouse::Click, widget, at, button);
}

void doubleClick(QWidget &widget, QPoint at)
{
    mouse(Mouse::Move, widget, at);
    mouse(Mouse::DoubleClick, widget, at);
}

// The swatch of `colour` in the palette's own view, in its coordinates.
QPoint swatchPoint(DlgPickColor &palette, platform::COLORREF colour)
{
    for (const CanvasObject &o : palette.canvas().drawing().objects())
        if (o.attr.fillColor == colour && o.tagName.isEmpty())
            return palette.view().toView(
                QPointF((o.bounds.left + o.bounds.right) / 2.0, (o.bounds.top + o.bounds.bottom) / 2.0));
    fail("the palette has no such swatch");
}

int submode(Program &p)
{
    int sub = 0;
    p.controller->GetMode(&sub);
    return sub;
}

void run(Program &p, Figures &f, int runs)
{
    // Help > Tutorial, as the learner opens it.
    settleAfter([&] { p.window->ExecuteCommand(QStringLiteral("HelpTutorial")); });
    // The size of a common laptop screen, whatever the layout stored.
    p.window->resize(1600, 900);
    settle();
    p.setNoneDue();
    p.expandTree();
    Card &opened = p.card(QStringLiteral("Colours and shapes"));
    Card &edited = p.card(QStringLiteral("Practice here"));
    p.closeCards();

    // The baseline: the main window repainted, a card shown in it.
    settleAfter([&] { p.doubleClickRow(opened); });
    if (!p.shown())
        fail("the card did not open");
    for (int i = 0; i < runs; ++i)
        f.add("baseline: main window update() to last paint", settleAfter([&] { p.window->update(); }));

    for (int i = 0; i < runs; ++i) {
        p.closeCards();
        f.add("open card (Knowledge Tree double click)", settleAfter([&] { p.doubleClickRow(opened); }));
        if (!p.shown() || p.shown()->GetCard() != &opened)
            fail("the card did not open again");
    }

    p.setDue(opened, true);
    for (int i = 0; i < runs; ++i) {
        p.closeCards();
        double question = -1;
        const double drawn = settleAfter([&] { p.doubleClickRow(opened); }, [&](QWidget &dialog, double shownMs) {
            question = shownMs;
            for (QPushButton *button : dialog.findChildren<QPushButton *>())
                if (button->text() == u"CONTINUE WITHOUT TESTING") {
                    const qint64 at = nowNs();
                    click(*button, button->rect().center());
                    return at;
                }
            fail("the due card's box has no CONTINUE WITHOUT TESTING");
        });
        if (question < 0 || !p.shown() || p.shown()->GetCard() != &opened)
            fail("the due card did not open after its question");
        f.add("open due card: its question shown", question);
        f.add("open due card: CONTINUE WITHOUT TESTING", drawn);
    }
    p.setNoneDue();

    // Editing the practice card.
    p.closeCards();
    settleAfter([&] { p.doubleClickRow(edited); });
    DlgChild *child = p.shown();
    if (!child || child->GetCard() != &edited)
        fail("the practice card did not open");
    Idea &light = *ideaWithText(edited, QStringLiteral("Light"));
    QWidget &view = viewportOf(*child);
    const QPoint background = backgroundPoint(*child);
    QWidget &rich = p.editing->Editor().RichEdit();
    for (int i = 0; i < runs; ++i) {
        const int ideas = liveIdeas(edited);
        f.add("new idea (background double click)", settleAfter([&] {
                  doubleClick(view, background);
              }));
        if (liveIdeas(edited) != ideas + 1 || !p.editing->Editor().IsOpen())
            fail("the double click made no idea to edit");
        f.add("undo while editing an idea's text (the new idea)",
              settleAfter([&] { QTest::keyClick(&rich, Qt::Key_Z, Qt::ControlModifier); }));
        if (liveIdeas(edited) != ideas)
            fail("the undo did not take the new idea away");
    }

    // Words typed into an idea and taken back while it is still edited.
    Idea &water = *ideaWithText(edited, QStringLiteral("Water"));
    platform::CIdeaRichEdit &words = p.editing->Editor().RichEdit();
    for (int i = 0; i < runs; ++i) {
        settleAfter([&] { click(view, background); });
        settleAfter([&] { click(view, testenv::windowPointOf(child->GetCanvas(), water, 1)); });
        if (!p.editing->Editor().IsOpen())
            fail("a click on the idea did not open its text");
        const QString before = words.toPlainText();
        settleAfter([&] { QTest::keyClicks(&words, QStringLiteral(" and air")); });
        settle(); // the editor keeps a second's typing as its undo point
        if (words.toPlainText() == before)
            fail("the typing did not reach the idea's text");
        f.add("undo while editing an idea's text (typed words)",
              settleAfter([&] { QTest::keyClick(&words, Qt::Key_Z, Qt::ControlModifier); }));
        if (words.toPlainText() != before)
            fail("the undo did not take the typed words back");
    }

    for (int i = 0; i < runs; ++i) {
        settleAfter([&] { click(view, background); });
        settleAfter([&] { click(view, testenv::windowPointOf(child->GetCanvas(), light, 1)); });
        f.add("idea colour popup (Idea > Idea Colour)", settleAfter([&] { p.menu(QStringLiteral("IdeaEditColorPopup")); }));
        DlgPickColor *palette = p.editing->Pickers().ColorPicker();
        if (!palette || palette->swatchColors().size() < 12)
            fail("the colour palette did not open");
        const platform::COLORREF before = fillOf(*child, light);
        const platform::COLORREF picked = palette->swatchColors().at(i % 2 ? 9 : 10);
        f.add("idea colour (a swatch clicked)", settleAfter([&] { click(palette->view(), swatchPoint(*palette, picked)); }));
        if (fillOf(*child, light) != picked)
            fail("the swatch did not colour the idea");
        f.add("undo (Edit > Undo)", settleAfter([&] { p.menu(QStringLiteral("EditUndo")); }));
        if (fillOf(*child, light) != before)
            fail("the undo did not take the colour back");
        f.add("redo (Edit > Redo)", settleAfter([&] { p.menu(QStringLiteral("EditRedo")); }));
        if (fillOf(*child, light) != picked)
            fail("the redo did not give the colour again");
    }

    for (int i = 0; i < runs; ++i) {
        double shown = -1;
        settleAfter([&] { p.menu(QStringLiteral("FileNewChapter")); },
                    [&](QWidget &dialog, double shownMs) {
                        shown = shownMs;
                        const qint64 at = nowNs();
                        if (auto *d = qobject_cast<QDialog *>(&dialog))
                            d->reject();
                        else
                            dialog.close();
                        return at;
                    });
        if (shown < 0)
            fail("File > New Chapter showed no dialog");
        f.add("New Chapter dialog", shown);
    }

    // A test of the practice card, by clicks.
    auto *revision = p.window->Panes().Window<DlgRevisionAndTesting>(DlgRevisionAndTesting::kDockName);
    if (!revision)
        fail("no Revision and Testing window");
    for (int i = 0; i < runs; ++i) {
        p.setDue(edited, true);
        p.controller->schedule().FindNextDueItem();
        settleAfter([&] {
            CImageButton *testNextDue = revision->Button(DlgRevisionAndTesting::kTestNextDue);
            click(*testNextDue, testNextDue->rect().center());
        });
        child = p.shown();
        if (!child || child->GetCard() != &edited || submode(p) != testsubmode::kDue)
            fail("TEST Next Due did not begin a test of the practice card");
        QWidget &tested = viewportOf(*child);
        platform::CMetaDraw &canvas = child->GetCanvas();
        // Each right click shows the next hidden part.
        const QPoint free = backgroundPoint(*child);
        double last = -1;
        for (int left = 12; left > 0 && submode(p) != testsubmode::kMarking; --left)
            last = settleAfter([&] { click(tested, free, Qt::RightButton); });
        if (submode(p) != testsubmode::kMarking)
            fail("the clicks did not show the whole card");
        f.add("test: the last reveal, to the card to mark", last);
        f.add("test: a mark (right click on an answer)",
              settleAfter([&] { click(tested, testenv::windowPointOf(canvas, light, 1), Qt::RightButton); }));
        f.add("test: finish (background double click)", settleAfter([&] {
                  doubleClick(tested, free);
              }));
        if (submode(p) == testsubmode::kMarking || p.controller->GetMode() == ProgramController::Testing)
            fail("the double click did not finish the test");
    }
    p.setNoneDue();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A fresh learner's machine: nothing of the user's own settings is read
    // or written.
    QTemporaryDir home;
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(name, QDir(home.path()).absolutePath().toUtf8());
    QTemporaryDir programFolder;
    if (qEnvironmentVariableIsEmpty("QUILLARBOR_HOME"))
        qputenv("QUILLARBOR_HOME", QDir(programFolder.path()).absolutePath().toUtf8() + "/");
    PaintClockApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnwickvale"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillarbor"));
    QApplication::setCursorFlashTime(0);
    g_clock.start();
    QStringList arguments = QCoreApplication::arguments().mid(1);
    g_trace = arguments.removeAll(QStringLiteral("--trace")) > 0;
    const int runs = arguments.isEmpty() ? 5 : std::max(1, arguments.front().toInt());
    Figures figures;
    {
        Program program(platform::AppPaths::programFolder());
        run(program, figures, runs);
    }
    const std::string baseline = figures.order.front();
    const double base = figures.median(baseline);
    std::printf("median of %d runs, each to the end of its last paint (quiet for %d ms after)\n", runs, kQuietMs);
    for (const std::string &step : figures.order)
        std::printf("%-52s %8.1f ms   ratio to baseline %7.2f\n", step.c_str(), figures.median(step),
                    base > 0 ? figures.median(step) / base : 0.0);
    return 0;
}
