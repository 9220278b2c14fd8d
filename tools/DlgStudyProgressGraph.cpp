#include "tools/DlgStudyProgressGraph.h"

#include "controller/ChapterRegistry.h"
#include "controller/MessageNotifier.h"
#include "controller/ProgramFolders.h"
#include "controller/RevisionSchedule.h"
#include "controller/StudySchedule.h"
#include "model/SystemUtils.h"
#include "model/TimeStamp.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasBatch.h"
#include "platform/canvas/CanvasView.h"
#include "platform/canvas/ObjectGeometry.h"
#include "platform/canvas/SquareDrawing.h"
#include "platform/system/Guard.h"

#include <QCloseEvent>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace platform;
using namespace platform::canvas;

namespace {

constexpr int kPlaceBucket = 194;
constexpr int kPlaceGraph = 195;
constexpr float kCanvasSize = 2000.0f;
constexpr int kLeftMargin = 15;
// The graph is laid out in three bands, none drawn over another: the row of
// the labels along the top ("No Unseen = N", "Select All"), at least this
// tall and as tall as their text; the bars, down to the axis; the dates
// under the axis, as deep as a turned date reaches. A pane too short for
// all three leaves the dates out, and a date or a count with no room in its
// band is left out too, never drawn over another text or cut off.
constexpr int kLabelRowBottom = 20;
constexpr int kSelectAllLeft = 120;
constexpr int kLabelGap = 8;
constexpr int kDateGap = 4;     // from the axis to the dates
constexpr int kDateSlack = 3;   // for a date a little longer than the first
constexpr int kMinBarRoom = 20; // bar room kept before the dates go
constexpr int kLabelClearance = 4; // from the labels' text to the bars' room
constexpr int kColumnPixels = 15;
constexpr int kMinColumns = 20;
constexpr int kBarFlags = kFlagClickable | kFlagKept;
constexpr COLORREF kRed = 0x8080FF;   // RGB(255, 128, 128): due
constexpr COLORREF kGreen = 0x80FF80; // RGB(128, 255, 128): not yet due

const QString kStart = QStringLiteral("tStart");
const QString kEnd = QStringLiteral("tEnd");
const QString kSelectUnseen = QStringLiteral("Select Unseen");
const QString kListedNotice = QStringLiteral("Showing elements in this column in Results Window");

QRect s_rememberedRect;

std::uint32_t clampToClock(std::int64_t t)
{
    return std::uint32_t(std::clamp<std::int64_t>(t, 0, std::numeric_limits<std::uint32_t>::max()));
}

void setTimes(CMetaDraw &canvas, std::int64_t start, std::int64_t end)
{
    // As text: the canvas keeps 32-bit ints only, and slices can lie beyond 2038.
    canvas.SetObjectData(kStart, QString::number(start));
    canvas.SetObjectData(kEnd, QString::number(end));
}

void addBar(CMetaDraw &canvas, int left, int top, int right, int bottom, std::int64_t start, std::int64_t end)
{
    if (!canvas.AddObject(kTypeRectangle, left, top, right, bottom))
        return;
    canvas.PutProperty84(kBarFlags);
    setTimes(canvas, start, end);
}

// A one-line text; with `box` it is centred in it, else its top-left is at
// (x, y). Gives the handle, 0 when it could not be added.
int addText(CMetaDraw &canvas, const QRect &box, const QString &text, float size, float angle, bool centred)
{
    const bool redraw = canvas.GetRedraw();
    canvas.SetRedraw(false);
    const int handle = canvas.AddObject(kTypeText, box.left(), box.top(), box.right(), box.bottom());
    if (handle) {
        canvas.PutProperty73(0);
        canvas.PutProperty74(1);
        canvas.SetFontSize(size);
        canvas.SetTextAngle(angle);
        canvas.SetObjectText(text);
        canvas.PutProperty64(true);
        if (!centred) {
            int l = 0, t = 0, r = 0, b = 0;
            canvas.GetObjectBounds(l, t, r, b);
            canvas.SetObjectBounds(box.left(), box.top(), box.left() + (r - l), box.top() + (b - t));
        }
    }
    canvas.SetRedraw(redraw);
    return handle;
}

int addTextAt(CMetaDraw &canvas, QPoint at, const QString &text, float size, float angle = 0.0f)
{
    return addText(canvas, QRect(at, at), text, size, angle, false);
}

// What object `handle` covers on the canvas, turned text included.
QRect coverOf(const CMetaDraw &canvas, int handle)
{
    const CanvasObject *o = canvas.drawing().find(handle);
    return o ? visualBounds(*o).toAlignedRect() : QRect();
}

// Moves the current object `handle` so that what it covers begins at `at`.
QRect moveCoverTo(CMetaDraw &canvas, int handle, QPoint at)
{
    const QRect cover = coverOf(canvas, handle);
    const QPoint by = at - cover.topLeft();
    int l = 0, t = 0, r = 0, b = 0;
    canvas.GetObjectBounds(l, t, r, b);
    canvas.SetObjectBounds(l + by.x(), t + by.y(), r + by.x(), b + by.y());
    return cover.translated(by);
}

// How far a line of `width` reaches beyond its centre line, its ends and
// smoothing included: measured on a sample line that is then taken away.
int lineReach(CMetaDraw &canvas, float width)
{
    canvas.SetCurrentHandle(kAttributeSet3);
    canvas.SetLineWidth(width);
    const int sample = canvas.AddObject(kTypeLine, 0, 100, 100, 100);
    if (!sample)
        return int(width);
    const QRect cover = coverOf(canvas, sample);
    canvas.DeleteObject(sample);
    return std::max({int(width), 100 - cover.top(), cover.bottom() - 100});
}

// Keeps the text just added when it covers only `band`; else takes it away.
int keepInside(CMetaDraw &canvas, int handle, const QRect &cover, const QRect &band)
{
    if (band.contains(cover))
        return handle;
    canvas.DeleteObject(handle);
    return 0;
}

QString dateLabel(std::int64_t start, bool americanDates)
{
    return QStringLiteral("-") + FormatDateTime(start, americanDates, false, true);
}

void setDrawAttribute(CMetaDraw &canvas, COLORREF fill, float lineWidth)
{
    canvas.SetCurrentHandle(kAttributeSet3);
    canvas.SetFillColor(fill);
    canvas.SetLineWidth(lineWidth);
}

} // namespace

void DlgStudyProgressGraph::setUpGraphCanvas(CMetaDraw &c)
{
    c.SetEventMask(kEventMaskNone);
    c.Clear();
    c.SetDrawTool(kToolNone);
    setUpSquareDrawing(c, int(kCanvasSize));
    c.SetScrollX(0);
    c.SetScrollY(0);
    c.SetEventMask(kEventMaskAll);
}

std::int32_t DlgStudyProgressGraph::BucketNextTestTimes(const ProgramJobs &jobs, Columns &columns, int n,
                                                        std::int64_t earliest, std::int64_t latest,
                                                        const Chapter *filter, std::int64_t now, int &dueNow,
                                                        int &notYetDueNow)
{
    dueNow = 0;
    notYetDueNow = 0;
    std::int32_t largest = 0;
    const bool ok = guarded(kPlaceBucket, [&] {
        n = std::clamp(n, 1, kMaxColumns);
        if (latest <= earliest)
            return;
        const double slice = double(latest - earliest) / n;
        auto columnOf = [&](std::int64_t t) {
            return int(std::min<std::int64_t>(std::int64_t(double(t - earliest) / slice), n - 1));
        };
        const int nowColumn = std::max(columnOf(now), 0);
        RevisionSchedule::forEachTestItem(jobs.chapters.Chapters(), filter, [&](Assoc &a, Card &, Chapter &) {
            const std::int64_t t = a.getNextTest();
            if (t < earliest)
                return;
            const int k = columnOf(t);
            largest = std::max(largest, ++columns[std::size_t(k)]);
            if (k == nowColumn)
                ++(t < now ? dueNow : notYetDueNow);
        });
        std::int32_t &present = columns[std::size_t(nowColumn)];
        present = present ? -present : kEmptyNowColumn;
    });
    return ok ? largest : 0;
}

void DlgStudyProgressGraph::DrawRevisionGraph(CMetaDraw &canvas, const Columns &columns, const Frame &f)
{
    CanvasBatch batch(canvas);
    const QRect &r = f.client;
    const int bottom = r.top() + r.height();
    const int right = r.left() + r.width();
    const double slice = double(f.last - f.first) / std::max(f.n, 1);
    const double w = f.columnWidth;

    // The top labels first: the bands below are laid out from what they cover.
    int labelRowBottom = kLabelRowBottom;
    int selectAllLeft = kSelectAllLeft;
    if (const int unseen = addTextAt(canvas, QPoint(5, 0), QStringLiteral("No Unseen = %1").arg(f.unseen), 10.0f)) {
        canvas.SetTagname(kSelectUnseen);
        const QRect cover = moveCoverTo(canvas, unseen, QPoint(5, 0));
        labelRowBottom = std::max(labelRowBottom, cover.bottom() + kLabelClearance);
        selectAllLeft = std::max(selectAllLeft, cover.right() + kLabelGap);
    }
    if (const int all = addTextAt(canvas, QPoint(selectAllLeft, 0), QStringLiteral("Select All"), 10.0f)) {
        setTimes(canvas, f.first - 1, f.last + 1);
        labelRowBottom = std::max(labelRowBottom, moveCoverTo(canvas, all, QPoint(selectAllLeft, 0)).bottom() + kLabelClearance);
    }

    // The dates' band is as deep as the first date reaches when turned.
    int dateDepth = 0;
    if (const int sample = addTextAt(canvas, QPoint(0, 0), dateLabel(f.first, f.americanDates), 8.0f, -30.0f)) {
        dateDepth = coverOf(canvas, sample).height();
        canvas.DeleteObject(sample);
    }
    // What the axis and the line at now cover beyond their centre lines.
    const int axisReach = lineReach(canvas, 3.0f);
    const int nowReach = lineReach(canvas, 2.0f);
    int base = bottom - axisReach - kDateGap - kDateSlack - dateDepth;
    const bool dates = dateDepth > 0 && base - labelRowBottom >= kMinBarRoom;
    if (!dates)
        base = bottom - 1 - axisReach;
    const QRect barBand(QPoint(0, labelRowBottom), QPoint(right - 1, base));
    const QRect dateBand(QPoint(0, base + axisReach + 1), QPoint(right - 1, bottom - 1));

    // Pixels per association as a real number: with an integer one every bar
    // of a graph over 45 associations high would be flat.
    const int room = base - labelRowBottom;
    const double unit = f.largest > 0 ? std::max(room, 0) / double(f.largest) : 0.0;
    // A slice with anything in it shows at least a sliver.
    auto heightOf = [&](std::int64_t count) {
        return count > 0 ? std::max(1, int(std::lround(double(count) * unit))) : 0;
    };

    canvas.SetCurrentHandle(kAttributeSet3);
    canvas.SetFillColor(kRed);
    canvas.SetLineWidth(1.0f);
    canvas.SetLineStyle(0);
    canvas.SetFillStyle(kFillSolid);
    canvas.SetLineColor(0);

    int nowX = -1;
    for (int i = 0; i < f.n; ++i) {
        const int x = int(w * i) + kLeftMargin;
        const std::int32_t v = columns[std::size_t(i)];
        if (v >= 0) {
            const int h = heightOf(v);
            const std::int64_t start = f.first + std::int64_t(slice * i);
            addBar(canvas, x, base - h, x + int(w), base, start, start + std::int64_t(slice) + 1);
            // A date reads down to the right from under its column.
            if (dates && i % 10 == 0)
                if (const int date = addTextAt(canvas, QPoint(x, base), dateLabel(start, f.americanDates), 8.0f, -30.0f))
                    keepInside(canvas, date, moveCoverTo(canvas, date, QPoint(x, dateBand.top())), dateBand);
            // The count sits on its bar, so a click on it lists the bar.
            if (v > (std::int64_t(f.largest) * 8) / 10) {
                if (const int count = addText(
                        canvas, QRect(QPoint(int(x + w * 2 / 3), base - h / 3), QPoint(int(x + w / 2), base - (h / 3) * 2)),
                        QString::number(v), 10.0f, 90.0f, true);
                    count && keepInside(canvas, count, coverOf(canvas, count), barBand))
                    setTimes(canvas, start, start + std::int64_t(slice) + 1);
            }
            continue;
        }
        const int half = int(w * 0.5);
        addBar(canvas, x, base - heightOf(f.dueNow), x + half, base, f.first + std::int64_t(i * slice), f.now);
        setDrawAttribute(canvas, kGreen, 1.0f);
        const int x2 = int(w * (i + 0.5)) + kLeftMargin;
        nowX = x2;
        addBar(canvas, x2, base - heightOf(f.notYetDueNow), x2 + half, base, f.now,
               std::int64_t(slice * 0.5 + double(f.now) + 1));
    }

    canvas.SetCurrentHandle(kAttributeSet3);
    canvas.SetLineWidth(3.0f);
    canvas.AddObject(kTypeLine, kLeftMargin, base, right - kLeftMargin, base);
    canvas.SetCurrentHandle(kAttributeSet3);
    canvas.SetLineWidth(2.0f);
    if (nowX >= 0)
        canvas.AddObject(kTypeLine, nowX, labelRowBottom + nowReach + 1, nowX, base);
    canvas.PutProperty37(true);
}

void DlgStudyProgressGraph::redrawGraphOn(const ProgramJobs &jobs, CMetaDraw &canvas, QSize client,
                                          Columns &columns, Place place)
{
    guarded(kPlaceGraph, [&] {
        canvas.Clear();
        std::uint32_t earliest = 0, latest = 0;
        if (!jobs.schedule.GetTestTimeRange(&earliest, &latest)) {
            const bool small = place == Place::RevisionWindow;
            if (small)
                canvas.Clear();
            const int handle =
                canvas.AddObject(kTypeText, 5, 5, small ? 100 : 50, small ? 40 : 20);
            if (handle)
                canvas.SetObjectText(QStringLiteral("No Data"));
            return;
        }
        Frame f;
        f.client = QRect(QPoint(0, 0), client);
        const int usable = client.width() - 30;
        f.n = usable / kColumnPixels;
        if (f.n < kMinColumns)
            f.n = kMinColumns;
        if (f.n > kMaxColumns)
            f.n = kMaxColumns - 5;
        f.columnWidth = std::max(double(usable) / f.n, 1.0);
        std::fill(columns.begin(), columns.begin() + f.n, 0);
        f.first = earliest;
        f.last = latest;
        f.now = NowSeconds();
        f.largest = BucketNextTestTimes(jobs, columns, f.n, f.first, f.last, nullptr, f.now, f.dueNow,
                                        f.notYetDueNow);
        if (f.largest == 0)
            return;
        f.unseen = jobs.schedule.CountDueItems(0);
        f.americanDates = jobs.folders.Settings().AmericanDatesTF;
        DrawRevisionGraph(canvas, columns, f);
    });
}

DlgStudyProgressGraph::Click DlgStudyProgressGraph::clickGraphAt(const ProgramJobs &jobs, CMetaDraw &canvas,
                                                                 QPoint at, const ShowResults &show)
{
    const int x = canvas.ToDrawingX(at.x());
    const int y = canvas.ToDrawingY(at.y());
    canvas.SetCurrentHandle(kResetHandle);
    if (canvas.ObjectAtPoint(x, y, 0) == kHitNone)
        return Click::Background;
    canvas.WalkObjects(kWalkLastHit);
    bool unseen = canvas.GetTagname() == kSelectUnseen;
    const QVariant start = canvas.GetObjectData(kStart);
    const QVariant end = canvas.GetObjectData(kEnd);
    canvas.SetCurrentHandle(kResetHandle);
    // Only the bars (with their counts) and the two texts list anything; a
    // date label,
    // the axis and the present line are just drawing.
    if (!unseen && (!start.isValid() || !end.isValid()))
        return Click::Ignored;
    QList<Assoc *> list;
    if (unseen) {
        jobs.schedule.CollectDueItemsInRange(0, 0, list);
    } else {
        // From 1 on: a range starting at 0 would take the never-scheduled too.
        const std::uint32_t t1 = std::max<std::uint32_t>(clampToClock(start.toString().toLongLong()), 1);
        jobs.schedule.CollectDueItemsInRange(t1, clampToClock(end.toString().toLongLong()), list);
    }
    jobs.notifier.ShowMessage(kListedNotice, QString(), 0, 5000);
    if (show)
        show(list);
    return Click::Listed;
}

// --- the expanded graph's window

DlgStudyProgressGraph::DlgStudyProgressGraph(const ProgramJobs &jobs, ShowResults show, QWidget *parent)
    : QDialog(parent, Qt::Window)
    , m_canvas(std::make_unique<CMetaDraw>())
    , m_columns(std::make_unique<Columns>())
    , m_jobs(jobs)
    , m_show(std::move(show))
{
    setWindowTitle(QStringLiteral("Expanded Graph Of Study Progress"));
    setSizeGripEnabled(true);
    m_columns->fill(0);
    m_view = new CanvasView(m_canvas.get(), this);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setFrameShape(QFrame::NoFrame);
    const QRect remembered = rememberedRect();
    if (remembered.top() != 0)
        setGeometry(remembered);
    else
        resize(640, 320);
    m_shown = true;
    setUpGraphCanvas(*m_canvas);
    connect(m_canvas.get(), &CMetaDraw::MouseMove, this, [this](int button, int, int x, int y) {
        m_lastButton = button;
        m_lastPoint = QPoint(x, y);
    });
    connect(m_canvas.get(), &CMetaDraw::Click, this, [this] { OnGraphClick(); });
    m_redrawTimer.setSingleShot(true);
    connect(&m_redrawTimer, &QTimer::timeout, this, [this] { guarded(kPlaceGraph, [&] { onRedrawTimer(); }); });
}

DlgStudyProgressGraph::~DlgStudyProgressGraph()
{
    // The view goes before its canvas.
    delete m_view;
    m_view = nullptr;
}

void DlgStudyProgressGraph::RedrawGraph()
{
    redrawGraphOn(m_jobs, *m_canvas, m_view->viewport()->size(), *m_columns, Place::Expanded);
}

void DlgStudyProgressGraph::OnGraphClick()
{
    guarded(kPlaceGraph, [&] {
        if (clickGraphAt(m_jobs, *m_canvas, m_lastPoint, m_show) != Click::Background)
            return;
        setRememberedRect(geometry());
        hide();
    });
}

QRect DlgStudyProgressGraph::rememberedRect() { return s_rememberedRect; }

void DlgStudyProgressGraph::setRememberedRect(const QRect &rect) { s_rememberedRect = rect; }

void DlgStudyProgressGraph::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    guarded(kPlaceGraph, [&] {
        m_view->setGeometry(rect());
        m_redrawPending = true;
        m_redrawTimer.start(kRedrawDelayMs);
    });
}

void DlgStudyProgressGraph::onRedrawTimer()
{
    m_redrawTimer.stop();
    if (!m_redrawPending)
        return;
    m_redrawPending = false;
    RedrawGraph();
}

void DlgStudyProgressGraph::Close()
{
    // Hidden, not destroyed: the Revision and Testing window lets it go on
    // its next one-second tick.
    m_shown = false;
    setRememberedRect(geometry());
    hide();
}

void DlgStudyProgressGraph::closeEvent(QCloseEvent *event)
{
    Close();
    event->accept();
}

void DlgStudyProgressGraph::reject()
{
    Close();
    QDialog::reject();
}
