/*
 * Shows one card on a canvas and keeps that window in step with the program. The window owns the
 * canvas, puts a view on it, and sends canvas events to handlers through platform::guarded. A
 * timer drives the rest: each tick compares LocalMode with the program's mode, runs requests from
 * the window's own queue and moves a running glide by one step. The card must be set before the
 * canvas is set up and the drawing shown, as openForCard does. Storing the drawing first leaves
 * the current mode, so that unfinished work is ended before the card is written.
 */
#include "editor/DlgChild.h"
#include "controller/CanvasOperations.h"

#include "controller/CChildWnd.h"
#include "controller/ProgramController.h"
#include "controller/WindowSlots.h"
#include "editor/DlgIdeaEdit.h"
#include "editor/IdeaEditHost.h"
#include "model/Card.h"
#include "model/CardDrawing.h"
#include "model/CardCanvasIndex.h"
#include "model/CardObject.h"
#include "model/Idea.h"
#include "model/PtrList.h"
#include "model/Requests.h"
#include "model/TagText.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasBatch.h"
#include "platform/canvas/CanvasView.h"
#include "platform/system/Guard.h"

#include <QCloseEvent>
#include <QPointer>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

using namespace platform::canvas;
using cardindex::EventsOff;
using cardindex::KeepCurrent;

namespace {

// Exception places of the card window's core.
enum Place : int {
    kPlaceTick = 3201,
    kPlaceOwnRequests = 3202,
    kPlacePopRequest = 3203,
    kPlaceCommit = 3204,
    kPlaceScroll = 3205,
    kPlaceGlide = 3206,
    kPlaceSize = 3207,
    kPlaceClose = 3208,
    // Comes last because it takes a whole range: the events use 0 to 12, so 3210 to 3222 are in
    // use and new places must stay clear of them.
    kPlaceEvents = 3210, // + the event's index in connectCanvasEvents
};

// Shared by the constructor and resetPendingEnhancers, so a fresh list is made just like the
// first.
constexpr int kPendingEnhancerStep = 50;

} // namespace

// What the idea text editor asks of the card window it edits in.
class DlgChild::CardWindowEditHost final : public IdeaEditHost
{
public:
    // Holds a plain reference to the window, which owns this object through m_editorHost.
    explicit CardWindowEditHost(DlgChild &window) : m_window(window) {}
    QWidget *editSurface() override { return m_window.canvasWidget().viewport(); }
    // The idea is borrowed, not owned; CurrentObject drops it once it is marked as deleted.
    void editorActivated(Idea &idea) override { m_window.CurrentIdea = &idea; }
    void SetLocalMode(int mode) override { m_window.SetLocalMode(mode); }
    void runViewCommand(const QString &command) override { m_window.OnFrameCommand(command); }

private:
    DlgChild &m_window;
};

// ---------------------------------------------------------------- life

DlgChild::DlgChild(QWidget *parent)
    : QWidget(parent), PendingEnhancers(std::make_unique<PtrList>(kPendingEnhancerStep)),
      m_canvas(std::make_unique<platform::CMetaDraw>()), m_editorHost(std::make_unique<CardWindowEditHost>(*this))
{
    setObjectName(QStringLiteral("DlgChild"));
    // The view works on a raw pointer to the canvas, so the canvas must outlive it. The destructor
    // keeps to that order.
    m_view = new CanvasView(m_canvas.get(), this);
    m_view->setGeometry(rect());
    m_view->setOwnKeys(&DlgChild::isCanvasShortcut);
    connectCanvasEvents();
    // Single shot, because OnTimer starts it again after the work: a slow tick delays the next one
    // and ticks do not pile up.
    m_tickTimer.setSingleShot(true);
    m_tickTimer.setTimerType(Qt::CoarseTimer);
    connect(&m_tickTimer, &QTimer::timeout, this, &DlgChild::OnTimer);
    // Ticks can come before SetCard has been called, so code run from them has to allow for a null
    // m_card.
    armTimer();
}

DlgChild::~DlgChild()
{
    // The editor is shared by the card windows, so it is hidden only if the canvas it edits is
    // this one.
    m_tickTimer.stop();
    // An edit open here must not outlive the canvas and card it borrows.
    if (IdeaEditorTargets *editor = IdeaEditorTargets::Installed(); editor && editor->editedCanvas() == m_canvas.get())
        editor->HideEditor();
    // The view goes before its canvas, so nothing paints a half-gone window.
    delete m_view;
    // Deleting the view also takes it off this widget's list of children, so QWidget's destructor
    // does not delete it again.
    m_view = nullptr;
    m_canvas.reset();
}

void DlgChild::installCardWindowFactory()
{
    CChildWnd::setCardWindowFactory([] { return std::unique_ptr<QWidget>(new DlgChild); });
}

// Null for a null host, and also when the host holds no card window or one of another class.
DlgChild *DlgChild::Of(const CChildWnd *host)
{
    return host ? qobject_cast<DlgChild *>(host->CardWindow()) : nullptr;
}

// SetCard comes first because InitCanvas passes the card on and showCardDrawing gives up without
// one. The window is returned even if the drawing could not be shown.
std::unique_ptr<DlgChild> DlgChild::openForCard(Card &card, QWidget *parent)
{
    auto window = std::make_unique<DlgChild>(parent);
    window->SetCard(&card);
    window->InitCanvas();
    window->showCardDrawing();
    return window;
}

bool DlgChild::showCardDrawing()
{
    if (!m_card)
        return false;
    platform::CMetaDraw &canvas = *m_canvas;
    const bool shown = m_card->ShowOnCanvas(canvas, 0, true);
    canvas.SetUndoLevels(30);
    // A fresh history: nothing before the card was shown can be undone.
    const ProgramController *pc = ProgramController::Get();
    // Switching the recording off and on restarts the history. While the program is running an
    // undo this is left out, so the history in use stays.
    if (!pc || !pc->flags().UndoRunning()) {
        canvas.SetUndoRecording(false);
        canvas.SetUndoRecording(true);
    }
    // Done whether or not the card could be shown, so the window goes on taking events and
    // painting.
    canvas.SetEventMask(kEventMaskAll);
    canvas.SetRedraw(true);
    return shown;
}

void DlgChild::setIdeaEditor(DlgIdeaEdit *editor) { IdeaEditorTargets::Install(editor, editor); }

// Null when nothing is installed or the installed editor is of another class; tickSteps checks for
// that before using it.
DlgIdeaEdit *DlgChild::IdeaEditor() { return dynamic_cast<DlgIdeaEdit *>(IdeaEditorTargets::Installed()); }

ProgramController &DlgChild::controller()
{
    // The card window only exists inside the running program (or a test
    // that made one): a missing controller is a programming error.
    ProgramController *pc = ProgramController::Get();
    // Q_ASSERT does nothing in a release build, so code that may run without a program asks
    // ProgramController::Get() and tests the result, as LeaveMode does.
    Q_ASSERT(pc);
    return *pc;
}

void DlgChild::stampActivatedTime() { NowStamp(ActivatedTime); }

void DlgChild::resetPendingEnhancers() { PendingEnhancers = std::make_unique<PtrList>(kPendingEnhancerStep); }

void DlgChild::Notice(const QString &text, int ms) { controller().Notifier().ShowMessage(text, QString(), 0, ms); }

void DlgChild::MessageBox(const QString &text) { controller().Notifier().ShowMessageBoxes(text); }

// Every event of the canvas goes to its handler, inside the guard. A handler
// may close the window; the signal connections die with it.
void DlgChild::connectCanvasEvents()
{
    platform::CMetaDraw *c = m_canvas.get();
    // The index only selects the exception place: the wheel, with 12, runs at place 3222. A new
    // event needs a number of its own.
    auto guard = [](int index, auto fn) { platform::guarded(kPlaceEvents + index, fn); };
    connect(c, &platform::CMetaDraw::MouseDown, this,
            [=, this](int b, int s, int x, int y) { guard(0, [&] { OnCanvasMouseDown(b, s, x, y); }); });
    connect(c, &platform::CMetaDraw::MouseMove, this,
            [=, this](int b, int s, int x, int y) { guard(1, [&] { OnCanvasMouseMove(b, s, x, y); }); });
    connect(c, &platform::CMetaDraw::MouseUp, this,
            [=, this](int b, int s, int x, int y) { guard(2, [&] { OnCanvasMouseUp(b, s, x, y); }); });
    connect(c, &platform::CMetaDraw::Click, this, [=, this] { guard(3, [&] { OnCanvasClick(); }); });
    connect(c, &platform::CMetaDraw::DblClick, this, [=, this] { guard(4, [&] { OnCanvasDblClick(); }); });
    connect(c, &platform::CMetaDraw::KeyDown, this,
            [=, this](int key, int shift) { guard(5, [&] { OnCanvasKeyDown(key, shift); }); });
    connect(c, &platform::CMetaDraw::FileDropped, this,
            [=, this](int x, int y, const QString &path) { guard(6, [&] { OnCanvasFileDrop(x, y, path); }); });
    connect(c, &platform::CMetaDraw::Event1, this, [=, this] { guard(7, [&] { OnCanvasEvent1(); }); });
    connect(c, &platform::CMetaDraw::ObjectChanged, this,
            [=, this](int kind) { guard(8, [&] { OnCanvasChange(kind); }); });
    connect(c, &platform::CMetaDraw::ObjectClicked, this,
            [=, this](int handle, int position) { guard(9, [&] { OnCanvasTestStep(handle, position); }); });
    connect(c, &platform::CMetaDraw::DragBegin, this, [=, this] { guard(10, [&] { onCanvasDragBegin(); }); });
    connect(c, &platform::CMetaDraw::DragEnd, this, [=, this] { guard(11, [&] { onCanvasDragEnd(); }); });
    // The wheel is the one event here that comes from the view and not from the canvas. The signal
    // gives delta before shift, the handler takes them the other way round.
    connect(m_view, &CanvasView::wheelTurned, this,
            [=, this](int delta, int shift, int, int) { guard(12, [&] { OnMouseWheel(shift, delta); }); });
}

void DlgChild::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    platform::guarded(kPlaceSize, [&] {
        {
            // The inner block ends the batch before the event mask and redraw are set, so those
            // values are the last to be applied.
            platform::CanvasBatch batch(*m_canvas);
            m_view->setGeometry(0, 0, event->size().width(), event->size().height());
        }
        m_canvas->SetEventMask(kEventMaskAll);
        m_canvas->SetRedraw(true);
    });
}

void DlgChild::closeEvent(QCloseEvent *event)
{
    platform::guarded(kPlaceClose, [&] {
        platform::CanvasBatch batch(*m_canvas);
        // As on the tick: only the current window speaks for the program's mode.
        LeaveMode(isCurrentCardWindow() ? Navigation : 0);
    });
    QWidget::closeEvent(event);
    // The batch ended with the guarded block above, so a window that is closed but kept has events
    // and redraw on again.
    if (m_canvas) {
        m_canvas->SetEventMask(kEventMaskAll);
        m_canvas->SetRedraw(true);
    }
}

// ---------------------------------------------------------------- set-up and modes

void DlgChild::InitCanvas() { CardDrawing::setUpCanvas(*m_canvas, m_card); }

// Sets the canvas up for a mode and records it, but does not finish the mode before it; that is
// LeaveMode's work. Modes without a case of their own, such as Enhancement, take the default
// branch. The result is always true.
bool DlgChild::SetLocalMode(int mode)
{
    platform::CMetaDraw &canvas = *m_canvas;
    switch (mode) {
    case Navigation:
    case EditText:
        canvas.SetDrawTool(kToolPointer);
        canvas.PutProperty31(20);
        break;
    case Testing:
    case DefineLink: {
        // Stays 0 without a controller, and testing then gets 20 below.
        int submode = 0;
        if (const ProgramController *pc = ProgramController::Get())
            pc->GetMode(&submode);
        canvas.SetDrawTool(kToolNone);
        // Defining a link gives 16 whatever the submode; testing gives 16 with submode 22 and 20
        // with any other.
        canvas.PutProperty31(mode == DefineLink || submode == 22 ? 16 : 20);
        break;
    }
    default:
        canvas.SetDrawTool(kToolPointer);
        canvas.PutProperty31(canvas.GetDrawTool() + 20);
        break;
    }
    LocalMode = mode;
    return true;
}

// Finishes whatever this window is doing and returns it to Navigation. newMode is meant for the
// program, not for this window: 0 leaves the program's mode alone, and so does a program that is
// defining a hyperlink. The result is always true.
bool DlgChild::LeaveMode(int newMode)
{
    {
        platform::CanvasBatch batch(*m_canvas);
        switch (LocalMode) {
        case Testing: FinishTestMode(); break;
        case EditText: FinishEditText(); break;
        case Enhancement: FinishEnhancement(); break;
        case DefineLink: FinishLinkDefinition(); break;
        default: break;
        }
        LocalMode = Navigation;
    }
    // Reached after the batch has ended, so the program changes its mode with the canvas out of
    // the batch.
    ProgramController *pc = ProgramController::Get();
    if (pc && newMode != 0 && pc->GetMode() != ProgramController::DefineHyperlink)
        pc->SetMode(newMode, 0);
    return true;
}

// False without a controller or window slots. A window outside the program therefore counts as a
// background one, and closing it does not touch the program's mode.
bool DlgChild::isCurrentCardWindow() const
{
    const ProgramController *pc = ProgramController::Get();
    const WindowSlots *windows = pc ? pc->Windows() : nullptr;
    return windows && windows->CurrentCardWindow() == static_cast<const CardWindowTargets *>(this);
}

// ---------------------------------------------------------------- the tick

void DlgChild::armTimer() { m_tickTimer.start(kTickMs); }

void DlgChild::OnTimer()
{
    m_tickTimer.stop();
    platform::guarded(kPlaceTick, [&] { tickSteps(); });
    // Armed after the work, so the pause of kTickMs runs from the end of one tick to the start of
    // the next. A message box opened by a tick does not let this timer start a second one inside
    // it.
    armTimer();
}

void DlgChild::tickSteps()
{
    if (!ProgramController::Get())
        return; // a window outside the program (a host's test) has nothing to follow
    platform::CMetaDraw &canvas = *m_canvas;
    ProgramController &pc = controller();
    // A time of 0 means no arrow key move is waiting. The stamp is cleared afterwards, so the
    // refit runs once, after the keys have rested longer than the delay, and not for every key
    // press.
    if (ArrowKeyMoveTime.time != 0 && ElapsedMs(ArrowKeyMoveTime) > kArrowRefitDelayMs) {
        if (m_card)
            refitArrowsWithLastStep();
        ArrowKeyMoveTime = TimeStamp();
    }

    const int mode = pc.GetMode();
    // Copied before the steps below can reset LocalMode; the marker step further down goes by the
    // mode at the start of the tick.
    const int localMode = LocalMode;
    if (isCurrentCardWindow()) {
        DlgIdeaEdit *editor = IdeaEditor();
        if (LocalMode != EditText && editor && editor->IsOpen())
            editor->ParkOffscreen();
        if (mode != LocalMode) {
            // Finishes the window's own mode first. LeaveMode spares a program that is defining a
            // hyperlink, so the SetMode that follows is what brings the program to navigation in
            // that case too.
            LeaveMode(Navigation);
            pc.SetMode(ProgramController::Navigation, 0);
        }
    } else if (LocalMode != Navigation) {
        // A background window leaves its own mode only: the program's mode
        // belongs to the current window.
        LeaveMode(0);
    }

    if (localMode == Enhancement) {
        EventsOff events(canvas);
        ShowParentMarker(MarkerBlink, nullptr);
    }
    // Repairs a mask left narrowed by earlier work, which would otherwise keep the window deaf to
    // some events.
    if (canvas.GetEventMask() != kEventMaskAll)
        canvas.SetEventMask(kEventMaskAll);
    runOwnRequests();
    if (m_glide.running)
        GlideStep();
}

// ---------------------------------------------------------------- own queue

void DlgChild::QueueRequest(const QString &text) { RequestQueue += text; }

// Compares with the head, not with an empty string: text already taken can remain in front of
// m_queueHead for a while.
bool DlgChild::queueIsEmpty() const { return m_queueHead >= RequestQueue.size(); }

// Takes the text from the head up to the second opening, or to the end if there is none. With O
// for a one-character opening, "OaObOc" first yields "Oa" and moves the head to 2. Then "Ob" moves
// it to 4, and as 4 * 2 >= 6 the string is cut to "Oc" with the head at 0. An empty result means
// the queue is empty.
QString DlgChild::PopRequest()
{
    QString request;
    platform::guarded(kPlacePopRequest, [&] {
        const qsizetype size = RequestQueue.size();
        if (m_queueHead >= size) {
            RequestQueue.clear();
            m_queueHead = 0;
            return;
        }
        const qsizetype first = RequestQueue.indexOf(Request::kOpening, m_queueHead);
        // Searched from one past the first opening, so that the same one is not found again.
        const qsizetype second = first < 0 ? -1 : RequestQueue.indexOf(Request::kOpening, first + 1);
        const qsizetype end = second < 0 ? size : second;
        request = RequestQueue.mid(m_queueHead, end - m_queueHead);
        m_queueHead = end;
        // The taken text goes once it is at least half the queue, so a long
        // queue is read in linear time.
        if (m_queueHead >= size) {
            RequestQueue.clear();
            m_queueHead = 0;
        } else if (m_queueHead * 2 >= size) {
            RequestQueue.remove(0, m_queueHead);
            m_queueHead = 0;
        }
    });
    return request;
}

void DlgChild::runOwnRequests()
{
    // The limit keeps a long queue from holding up the window; what is left waits for the next
    // tick.
    for (int i = 0; i < kRequestsPerTick; ++i) {
        const QString request = PopRequest();
        if (request.isEmpty())
            return;
        // Each request has its own guard, so a failure in one is kept apart from the requests
        // after it.
        platform::guarded(kPlaceOwnRequests, [&] { openObjectRequest(request); });
    }
}

// "OpenObject" with a canvas handle: the control opens that object (its
// property 86). Every other request is refused, and logged.
void DlgChild::openObjectRequest(const QString &request)
{
    const auto open = requests::from<requests::OpenObject>(RequestReader(request));
    if (!open) {
        requests::logRefusal(open.refusal());
        return;
    }
    const int handle = open->handle;
    // A handle that is gone must not open whatever happens to be current.
    if (handle < kFirstObjectHandle || !m_canvas->drawing().find(handle))
        return;
    platform::CanvasBatch batch(*m_canvas);
    // Property 86 acts on the current object, so the handle has to be made current first.
    m_canvas->SetCurrentHandle(handle);
    m_canvas->PutProperty86(true);
}

// ---------------------------------------------------------------- view movements

QSize DlgChild::clientSize() const
{
    const int w = int(m_canvas->GetViewWidth());
    const int h = int(m_canvas->GetViewHeight());
    // Falls back to the widget's own size as long as the canvas reports no usable view size.
    return w > 0 && h > 0 ? QSize(w, h) : size();
}

// Takes a point in drawing units and puts it in the middle or at the top left of the view. With
// "TopLeft" the caller's point is overwritten with the scaled position; with "CenterOnThisPoint"
// it is left alone. A null point or another word gives false.
bool DlgChild::ScrollToPoint(QPoint *point, const QString &how)
{
    const bool centre = how == u"CenterOnThisPoint";
    if (!point || (!centre && how != u"TopLeft"))
        return false;
    bool done = false;
    platform::guarded(kPlaceScroll, [&] {
        platform::CMetaDraw &canvas = *m_canvas;
        EventsOff events(canvas);
        canvas.SetRedraw(false);
        const QSize client = clientSize();
        const float zoom = canvas.GetZoom();
        if (centre) {
            // At zoom 2 and a view 800 wide, x = 500 gives (500 - 200) * 2 = 600, which puts the
            // point at 1000 - 600 = 400, the middle. Near the left or top edge the scroll stops at
            // 0.
            canvas.SetScrollX(std::max(0.0f, point->x() - client.width() / zoom / 2) * zoom);
            canvas.SetScrollY(std::max(0.0f, point->y() - client.height() / zoom / 2) * zoom);
        } else {
            point->setX(int(point->x() * zoom));
            point->setY(int(point->y() * zoom));
            canvas.SetScrollX(float(point->x()));
            canvas.SetScrollY(float(point->y()));
        }
        canvas.SetRedraw(true);
        done = true;
    });
    return done;
}

// Glides to the object's centre even if it is in view already; GlideIfOutsideView is the one that
// checks. Nothing happens for a null object or one without bounds.
void DlgChild::StartGlideToObject(CardObject *object)
{
    if (!object)
        return;
    platform::CMetaDraw &canvas = *m_canvas;
    KeepCurrent current(canvas);
    canvas.SetCurrentHandle(object->canvasHandle(1));
    int l = 0, t = 0, r = 0, b = 0;
    if (!canvas.GetObjectBounds(l, t, r, b))
        return;
    glideTo(QPoint(l + (r - l) / 2, t + (b - t) / 2));
}

bool DlgChild::GlideIfOutsideView(CardObject *object)
{
    if (!object)
        return false;
    platform::CMetaDraw &canvas = *m_canvas;
    int l = 0, t = 0, r = 0, b = 0;
    {
        // The inner block limits how long the object is made current; the view is measured after
        // it.
        KeepCurrent current(canvas);
        canvas.SetCurrentHandle(object->canvasHandle(1));
        if (!canvas.GetObjectBounds(l, t, r, b))
            return false;
    }
    CanvasOperations::WorldRect view;
    QPoint centre;
    CanvasOperations::GetVisibleWorldRect(canvas, QRect(QPoint(0, 0), clientSize()), view, &centre);
    // An object as wide as the view, or taller than it, cannot be brought in whole, so no glide is
    // started.
    if (r - l >= view.right - view.left || b - t > view.bottom - view.top)
        return false;
    // Gives the smallest shift that brings one axis into view. With a view of 100 to 500, an
    // object at 60 to 120 gives 40, and the centre moves from 300 to 260; one at 480 to 540 gives
    // -40 and the centre moves to 340. An object already inside gives 0.
    auto shiftFor = [](int viewCentre, int viewLow, int viewHigh, int low, int high) {
        if (viewCentre >= low + (high - low) / 2)
            return std::max(0, viewLow - low);
        return std::min(0, viewHigh - high);
    };
    const int shiftX = shiftFor(centre.x(), view.left, view.right, l, r);
    const int shiftY = shiftFor(centre.y(), view.top, view.bottom, t, b);
    if (shiftX == 0 && shiftY == 0)
        return false;
    glideTo(QPoint(centre.x() - shiftX, centre.y() - shiftY));
    return true;
}

// Only sets the state; the ticks do the moving. A new call replaces a running glide, and clearing
// stepped keeps the first step from being compared with the old glide's centre.
void DlgChild::glideTo(const QPoint &target)
{
    m_glide.target = target;
    m_glide.active = true;
    m_glide.step = kGlideStep;
    m_glide.xDone = false;
    m_glide.yDone = false;
    m_glide.stepped = false;
    m_glide.running = true;
}

void DlgChild::GlideStep()
{
    platform::guarded(kPlaceGlide, [&] {
        platform::CMetaDraw &canvas = *m_canvas;
        platform::CanvasBatch batch(canvas);
        CanvasOperations::WorldRect view;
        QPoint centre;
        CanvasOperations::GetVisibleWorldRect(canvas, QRect(QPoint(0, 0), clientSize()), view, &centre);
        // The view may hold the scroll back at the edge of the drawing, at
        // once or when it next shows the drawing: a target it cannot reach
        // would otherwise keep the glide running, and pulling the view back,
        // for ever.
        if (m_glide.stepped && centre == m_glide.lastCentre) {
            m_glide.running = false;
            return;
        }
        m_glide.lastCentre = centre;
        m_glide.stepped = true;
        const float zoom = canvas.GetZoom();
        const int dx = m_glide.target.x() - centre.x();
        const int dy = m_glide.target.y() - centre.y();
        const int adx = std::abs(dx);
        const int ady = std::abs(dy);
        double fx = 0, fy = 0;
        // Splits the step between the axes by their share of the distance: 300 across and 100 down
        // give 0.75 and 0.25. At the target both are 0, and the test avoids dividing by zero.
        if (adx + ady > 0) {
            fx = double(adx) / (adx + ady);
            fy = double(ady) / (adx + ady);
        }
        const float scrollX = canvas.GetScrollX();
        const float scrollY = canvas.GetScrollY();
        // Moves one axis, or does nothing once it has arrived. The distances are in drawing units
        // and the scroll is in scaled ones, hence the zoom factor. With a step of 20 at zoom 1,
        // the shares 0.75 and 0.25 move 15 and 5.
        auto stepAxis = [&](bool &done, int d, int ad, double f, float scroll, void (platform::CMetaDraw::*set)(float)) {
            if (done)
                return;
            // Less than one step away, the axis jumps the whole remaining distance, so it neither
            // overshoots nor swings around the target.
            if (ad < m_glide.step) {
                done = true;
                (canvas.*set)(scroll + d * zoom);
            } else {
                const int sign = d < 0 ? -1 : 1;
                (canvas.*set)(scroll + float(int(m_glide.step * sign * f * zoom)));
            }
        };
        stepAxis(m_glide.xDone, dx, adx, fx, scrollX, &platform::CMetaDraw::SetScrollX);
        stepAxis(m_glide.yDone, dy, ady, fy, scrollY, &platform::CMetaDraw::SetScrollY);
        if (m_glide.xDone && m_glide.yDone)
            m_glide.running = false;
    });
}

// ---------------------------------------------------------------- selection

void DlgChild::SaveSelection(HandleList *list)
{
    // Without a list the window's own Selection is used, here and in RestoreSelection.
    HandleList &into = list ? *list : Selection;
    into.handles.clear();
    platform::CMetaDraw &canvas = *m_canvas;
    // The walk over the selected objects changes the current handle, which the caller may still
    // need.
    KeepCurrent current(canvas);
    canvas.WalkObjects(kWalkFirstSelected);
    // Ends at the first handle that is not an object's, or at the limit; selected objects beyond
    // kMaxSavedHandles are not remembered.
    while (into.Count() < kMaxSavedHandles) {
        const int handle = canvas.GetCurrentHandle();
        if (handle < kFirstObjectHandle)
            break;
        into.handles.append(handle);
        canvas.WalkObjects(kWalkNextSelected);
    }
}

// Replaces the present selection instead of adding to it. The current handle is not put back, so
// afterwards it is that of the last object selected here.
void DlgChild::RestoreSelection(HandleList *list)
{
    const HandleList &from = list ? *list : Selection;
    platform::CMetaDraw &canvas = *m_canvas;
    UnselectAll();
    for (int handle : from.handles) {
        // Objects deleted since the selection was saved are skipped, so that no other object is
        // selected in their place.
        if (!canvas.drawing().find(handle))
            continue;
        canvas.SetCurrentHandle(handle);
        canvas.SetSelected(true);
    }
}

void DlgChild::UnselectAll() { Card::UnselectAllObjects(*m_canvas); }

// Prefers the current idea, then the card's first object; null without a card. A deleted idea is
// forgotten for good here, not just passed over.
CardObject *DlgChild::CurrentObject()
{
    if (CurrentIdea && CurrentIdea->IsDeleted())
        CurrentIdea = nullptr;
    if (CurrentIdea)
        return CurrentIdea;
    return m_card ? m_card->GetFirstObject() : nullptr;
}

QPoint DlgChild::MouseDrawingPoint() const
{
    return QPoint(m_canvas->ToDrawingX(LastMousePosition.x()), m_canvas->ToDrawingY(LastMousePosition.y()));
}

// ---------------------------------------------------------------- commit

bool DlgChild::CommitDrawingToCard()
{
    if (!m_card)
        return false;
    // Stays false if the guarded block is left before the drawing has been stored.
    bool committed = false;
    platform::guarded(kPlaceCommit, [&] {
        // Leaving the mode sets the program's mode to navigation, except while
        // a link is being defined: a card window deactivated then must not end
        // the definition that the next card can complete.
        LeaveMode(Navigation);
        QString problem;
        committed = CardDrawing::storeInto(*m_card, *m_canvas, problem);
        // The message does not depend on the result: a problem is shown even when storeInto
        // reports success.
        if (!problem.isEmpty())
            MessageBox(problem);
    });
    return committed;
}

