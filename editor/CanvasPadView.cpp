/*
 * Shows a canvas's drawing in a widget and turns mouse input into canvas events, a current object
 * or a freehand line. Mouse positions arrive in view pixels and pass through toDrawing into
 * drawing units; painting and label boxes go the other way, both by the one factor zoom() gives.
 * Sizing, painting and clicking each ask labels() anew which texts are enlarged, so they agree on
 * where a text shows. A stroke gathers its points in m_stroke from press to release, is previewed
 * by paintEvent and joins the drawing on release.
 */
#include "editor/CanvasPadView.h"

#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/HitTest.h"
#include "platform/canvas/Renderer.h"
#include "platform/canvas/WindowsKeys.h"
#include "platform/system/ColorRef.h"
#include "platform/system/Guard.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace platform;
using namespace platform::canvas;

namespace {
constexpr int kPlaceClick = 1751;
constexpr int kPlaceStroke = 1752;
constexpr int kMargin = 8; // room right and below the last object
constexpr double kPointsToPixels = 96.0 / 72.0; // the renderer's text sizes are pinned to 96 DPI
// QRect::right() is left + width - 1, hence the extra 1 in labels(): a box at 10 of width 20 ends
// at 29, the next starts at 34, and pixels 30 to 33 stay free.
constexpr int kLabelGap = 4; // pixels between two labels that would meet
} // namespace

CanvasPadView::CanvasPadView(CMetaDraw &canvas, QWidget *parent)
    : QWidget(parent)
    , m_canvas(canvas)
{
    // Qt no longer clears the widget before a paint, so paintEvent has to cover the whole exposed
    // area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt sends moves only while a button is held, and MouseMove would not be
    // raised for a hovering pointer.
    setMouseTracking(true);
}

// The floor of 0.05 keeps a zero canvas zoom out of the divisions in toDrawing. The scale is
// multiplied in afterwards without a clamp, so it must be positive.
double CanvasPadView::zoom() const { return std::max<double>(m_canvas.GetZoom(), 0.05) * m_scale; }

void CanvasPadView::setDisplayScale(double scale)
{
    m_scale = scale;
    drawingChanged();
}

void CanvasPadView::setLeastTextPixelSize(int pixels)
{
    m_leastTextPixels = std::max(0, pixels);
    // The cached size is keyed by revision and zoom only, so a new least text size has to drop it
    // by hand. A new display scale need not, as zoom() includes it.
    m_hint = {};
    drawingChanged();
}

QList<CanvasPadView::Label> CanvasPadView::labels() const
{
    QList<Label> found;
    if (m_leastTextPixels <= 0)
        return found;
    const double z = zoom();
    for (const CanvasObject &o : m_canvas.drawing().objects()) {
        // A 9 point text is 12 pixels at zoom 1 and 6 at zoom 0.5, so with a least size of 10 it
        // becomes a label only at the latter. A text exactly at the least size is left to the
        // renderer.
        if (o.type != kTypeText || !o.visible || o.text.isEmpty()
            || o.attr.fontSize * kPointsToPixels * z >= m_leastTextPixels)
            continue;
        Label label;
        label.handle = o.handle;
        label.font = QFont(o.attr.fontName.isEmpty() ? QStringLiteral("Liberation Sans") : o.attr.fontName);
        label.font.setPixelSize(m_leastTextPixels);
        const QFontMetrics metrics(label.font);
        const QPoint topLeft = toView(QPointF(o.bounds.left, o.bounds.top));
        const QPoint bottomRight = toView(QPointF(o.bounds.right, o.bounds.bottom));
        label.box = QRect(topLeft, QSize(std::max(bottomRight.x() - topLeft.x(), metrics.horizontalAdvance(o.text) + 2),
                                         std::max(bottomRight.y() - topLeft.y(), metrics.height())));
        // Grown, a label may reach the next one: that one moves right.
        for (const Label &before : std::as_const(found))
            if (before.box.intersects(label.box))
                label.box.moveLeft(before.box.right() + 1 + kLabelGap);
        found.append(label);
    }
    return found;
}

bool CanvasPadView::eventsOn() const { return m_canvas.GetEventMask() != kEventMaskNone; }

bool CanvasPadView::freehandTool() const { return m_canvas.GetDrawTool() == kToolFreehand; }

QSize CanvasPadView::sizeHint() const
{
    // Layouts ask often; a palette may hold many thousand swatches.
    const Drawing &d = m_canvas.drawing();
    const double z = zoom();
    if (m_hint.revision == d.revision() && m_hint.zoom == z)
        return m_hint.size;
    Bounds all;
    QSize size(kMargin, kMargin);
    // The view starts at the origin, so objects wholly left of or above it add no size. A right
    // edge of 101 at zoom 1.5 gives 151.5, rounded up to 152, plus the margin: 160.
    if (d.unionBounds(d.allHandles(), all))
        size = QSize(int(std::ceil(std::max(all.right, 0) * z)) + kMargin,
                     int(std::ceil(std::max(all.bottom, 0) * z)) + kMargin);
    // Labels can be wider than their objects or pushed right, beyond the union of the bounds.
    for (const Label &label : labels())
        size = size.expandedTo(QSize(label.box.right() + 1 + kMargin, label.box.bottom() + 1 + kMargin));
    m_hint = {d.revision(), z, size};
    return size;
}

void CanvasPadView::setTallAsContent(bool on)
{
    m_tallAsContent = on;
    updateGeometry();
}

QSize CanvasPadView::minimumSizeHint() const
{
    // The scroll area resizes the view to its viewport but not below this minimum: the height
    // makes it scroll, while the width of 1 lets the view follow a narrow popup.
    return m_tallAsContent ? QSize(1, sizeHint().height()) : QWidget::minimumSizeHint();
}

QScrollArea *CanvasPadView::fillWithScrollArea(QWidget &owner)
{
    setTallAsContent(true);
    auto *scroll = new QScrollArea(&owner);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    // The popup that holds the picker decides its size.
    scroll->setMinimumSize(1, 1);
    // This makes the view a child of the scroll area, which deletes it along with itself.
    scroll->setWidget(this);
    auto *layout = new QVBoxLayout(&owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    return scroll;
}

void CanvasPadView::drawingChanged()
{
    updateGeometry();
    update();
}

QPoint CanvasPadView::toDrawing(QPointF windowPoint) const
{
    const double z = zoom();
    // Floor rather than truncation keeps points left of or above the origin off unit 0: at zoom 2,
    // pixel -1 gives unit -1.
    return QPoint(int(std::floor(windowPoint.x() / z)), int(std::floor(windowPoint.y() / z)));
}

QPoint CanvasPadView::toView(QPointF drawingPoint) const
{
    const double z = zoom();
    return QPoint(int(drawingPoint.x() * z), int(drawingPoint.y() * z));
}

void CanvasPadView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const double z = zoom();
    const QRect exposed = event->rect();
    // The renderer draws `source` from the painter's origin; move the origin
    // to the exposed area so only what is visible is drawn.
    const QPoint from = toDrawing(exposed.topLeft());
    // bottomRight() is the last pixel inside, so one is added to reach the edge, and one more unit
    // below makes up for the floor. At zoom 2, a last pixel of 20 gives 10, then 11, which covers
    // up to pixel 22.
    const QPoint to = toDrawing(exposed.bottomRight() + QPoint(1, 1));
    RenderOptions options;
    options.source = {from.x(), from.y(), to.x() + 1, to.y() + 1};
    options.zoom = z;
    // The shift uses the floored unit, not the exposed corner: at zoom 2 a corner at 11 gives unit
    // 5 and a shift of 10. Shifting by 11 would move the drawing by a pixel in partial repaints.
    painter.translate(from.x() * z, from.y() * z);
    const QList<Label> drawnLarger = labels();
    if (drawnLarger.isEmpty()) {
        Renderer::render(m_canvas.drawing(), painter, options);
    } else {
        // Texts drawn as labels are left out of the renderer's pass, or they would show twice.
        QSet<int> larger;
        for (const Label &label : drawnLarger)
            larger.insert(label.handle);
        QList<int> others;
        for (const CanvasObject &o : m_canvas.drawing().objects())
            if (!larger.contains(o.handle))
                others.append(o.handle);
        if (others.isEmpty())
            others.append(0); // no handle: the background alone
        Renderer::render(m_canvas.drawing(), painter, options, others);
    }
    // Label boxes are already in view pixels, and the stroke below sets its own scale from the
    // plain origin.
    painter.resetTransform();
    for (const Label &label : drawnLarger) {
        const CanvasObject *o = m_canvas.drawing().find(label.handle);
        if (!o || !label.box.intersects(exposed))
            continue;
        int flags = Qt::TextSingleLine;
        // The two alignments number their cases differently: 1 is right across but centred down.
        flags |= o->attr.textAlignH == 0 ? Qt::AlignLeft : o->attr.textAlignH == 1 ? Qt::AlignRight : Qt::AlignHCenter;
        flags |= o->attr.textAlignV == 0 ? Qt::AlignTop : o->attr.textAlignV == 1 ? Qt::AlignVCenter : Qt::AlignBottom;
        painter.setFont(label.font);
        painter.setPen(toQColor(o->attr.textColor));
        painter.drawText(label.box, flags, o->text);
    }
    if (m_stroking && m_stroke.size() > 1) {
        // The line in progress looks exactly as it will once it is drawn.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(z, z);
        Renderer::renderObject(strokeObject(m_stroke), painter, z);
    }
}

void CanvasPadView::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = toDrawing(event->position());
    if (eventsOn())
        Q_EMIT m_canvas.MouseDown(buttonCode(event->button()), shiftState(event->modifiers()), at.x(), at.y());
    if (event->button() != Qt::LeftButton)
        return;
    if (freehandTool()) {
        m_stroking = true;
        m_stroke = {at};
        return;
    }
    guarded(kPlaceClick, [&] { clickAt(at, event->position().toPoint()); });
}

void CanvasPadView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = toDrawing(event->position());
    // A move event carries no single button, so the held ones are passed on instead.
    if (eventsOn())
        Q_EMIT m_canvas.MouseMove(buttonCode(event->buttons()), shiftState(event->modifiers()), at.x(), at.y());
    if (!m_stroking)
        return;
    // When zoomed in, several pixels share a unit (at zoom 4, pixels 8 to 11 are all unit 2), and
    // repeats would only swell the stroke.
    if (m_stroke.isEmpty() || m_stroke.constLast() != at) {
        m_stroke.append(at);
        update();
    }
}

void CanvasPadView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = toDrawing(event->position());
    // The stroke ends by m_stroking, not by the current tool, so changing the tool in mid-drag
    // still finishes it. The press put in the first point, so constLast() has one to read.
    if (m_stroking && event->button() == Qt::LeftButton) {
        if (m_stroke.constLast() != at)
            m_stroke.append(at);
        guarded(kPlaceStroke, [&] { finishStroke(); });
    }
    if (eventsOn())
        Q_EMIT m_canvas.MouseUp(buttonCode(event->button()), shiftState(event->modifiers()), at.x(), at.y());
}

void CanvasPadView::clickAt(QPoint drawingPoint, QPoint viewPoint)
{
    // A label drawn larger than its object is clicked where it shows.
    for (const Label &label : labels())
        if (label.box.contains(viewPoint)) {
            selectClicked(label.handle);
            return;
        }
    // A handle of 0 makes selectClicked return without touching the current object.
    const Hit hit = hitTest(m_canvas.drawing(), drawingPoint, zoom());
    selectClicked(hit.handle);
}

void CanvasPadView::selectClicked(int handle)
{
    const CanvasObject *object = handle ? m_canvas.drawing().find(handle) : nullptr;
    if (!object || !(object->attr.flags & kFlagClickable))
        return;
    // Positions in the event count from 1, so the object at index 2 is reported as 3.
    const int position = m_canvas.drawing().indexOf(handle) + 1;
    // Set before the event, so that a handler already finds the clicked object current.
    m_canvas.SetCurrentHandle(handle);
    if (eventsOn())
        Q_EMIT m_canvas.ObjectClicked(handle, position);
}

CanvasObject CanvasPadView::strokeObject(const QList<QPoint> &points) const
{
    CanvasObject line;
    line.type = kTypeFreehand;
    // Preview and finished line both read the drawing's attribute set when called, so a colour
    // changed in mid-stroke applies to the whole line.
    line.attr = m_canvas.drawing().attributeSet();
    line.points = points;
    line.fitBoundsToPoints();
    return line;
}

void CanvasPadView::finishStroke()
{
    // The stroke state is cleared before the line is added and ObjectChanged raised, so a handler
    // that repaints does not see the preview over the finished line.
    m_stroking = false;
    QList<QPoint> points;
    points.swap(m_stroke);
    // A click without a drag still leaves a dot, as a pen on paper would.
    if (points.size() == 1)
        points.append(points.constFirst() + QPoint(1, 0));
    m_canvas.drawing().add(strokeObject(points));
    if (eventsOn())
        Q_EMIT m_canvas.ObjectChanged(kChangeDrawn);
    drawingChanged();
}
