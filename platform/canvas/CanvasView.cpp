#include "platform/canvas/CanvasView.h"

#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/DrawingFormat.h"
#include "platform/canvas/HitTest.h"
#include "platform/canvas/ObjectGeometry.h"
#include "platform/canvas/PictureFormat.h"
#include "platform/canvas/WindowsKeys.h"

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMimeData>
#include <QPaintEngine>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <functional>
#include <system_error>
#include <thread>
#include <utility>

namespace platform::canvas {

namespace {

constexpr double kGripSize = 7;      // selection grips, window pixels
constexpr double kPointGripRadius = 4;
constexpr int kGripMargin = 6;       // what grips add around an object's area
constexpr int kMaxStrokePoints = drawingformat::kMaxPoints;
constexpr int kInteractionOffWhilePrinting = 11; // property 31

int clampedInt(double v) { return int(std::clamp(v, double(INT_MIN), double(INT_MAX))); }

// The in-place editor of the text tool: Escape cancels it. Return and losing
// the focus commit (editingFinished).
class TextEditor final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    std::function<void()> onEscape;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape && onEscape) {
            auto escape = onEscape; // may delete this editor
            escape();
            return;
        }
        QLineEdit::keyPressEvent(event);
        event->accept(); // the editor's keys are not the canvas's

    }
};

bool isDrawingTool(int tool)
{
    return tool == kToolLine || tool == kToolRectangle || tool == kToolOval || tool == kToolFreehand
        || tool == kToolText || tool == kToolCurve;
}

QColor gripColor(const QWidget &widget) { return widget.palette().color(QPalette::Highlight); }

// A rectangle laid on the pixel grid for a 1-pixel pen: crisp at any ratio.
QRectF crisp(const QRectF &r)
{
    return QRectF(QPointF(std::round(r.left()) + 0.5, std::round(r.top()) + 0.5),
                  QPointF(std::round(r.right()) - 0.5, std::round(r.bottom()) - 0.5));
}

} // namespace

// The viewport takes its own input events, after the scroll area's filter has
// passed them on: a handler may then delete the view (and with it this
// viewport) and nothing of Qt's touches either afterwards.
class CanvasView::Viewport final : public QWidget {
public:
    explicit Viewport(CanvasView *view) : m_view(view) {}

protected:
    bool event(QEvent *event) override
    {
        CanvasView *view = m_view;
        switch (event->type()) {
        case QEvent::MouseButtonPress: view->mousePressEvent(static_cast<QMouseEvent *>(event)); return true;
        case QEvent::MouseMove: view->mouseMoveEvent(static_cast<QMouseEvent *>(event)); return true;
        case QEvent::MouseButtonRelease: view->mouseReleaseEvent(static_cast<QMouseEvent *>(event)); return true;
        case QEvent::MouseButtonDblClick: view->mouseDoubleClickEvent(static_cast<QMouseEvent *>(event)); return true;
        case QEvent::Wheel: view->wheelEvent(static_cast<QWheelEvent *>(event)); return true;
        case QEvent::DragEnter: view->dragEnterEvent(static_cast<QDragEnterEvent *>(event)); return true;
        case QEvent::DragMove: view->dragMoveEvent(static_cast<QDragMoveEvent *>(event)); return true;
        case QEvent::Drop: view->dropEvent(static_cast<QDropEvent *>(event)); return true;
        default: return QWidget::event(event);
        }
    }

private:
    CanvasView *m_view;
};

CanvasView::CanvasView(CMetaDraw *canvas, QWidget *parent) : QAbstractScrollArea(parent), m_canvas(canvas)
{
    setViewport(new Viewport(this));
    viewport()->setMouseTracking(true);
    viewport()->setAcceptDrops(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setFocusProxy(this);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (m_canvas) {
        if (m_canvas->m_view)
            m_canvas->m_view->detach(); // one view per canvas
        m_canvas->m_view = this;
        m_canvas->drawing().addListener(this);
        syncView();
        (void)shownStateChanged();
    }
}

CanvasView::~CanvasView()
{
    dropBackBuffer();
    if (m_canvas) {
        m_canvas->drawing().removeListener(this);
        if (m_canvas->m_view == this)
            m_canvas->m_view = nullptr;
    }
}

void CanvasView::detach()
{
    closeTextEditor(false);
    if (m_canvas) {
        m_canvas->drawing().removeListener(this);
        m_canvas->m_view = nullptr;
    }
    m_canvas = nullptr;
    m_gesture = Gesture::None;
    m_points.clear();
    m_pressed = false;
    dropBackBuffer();
    invalidate();
}

template <typename... Args, typename... Values>
bool CanvasView::raise(int eventId, void (CMetaDraw::*signal)(Args...), Values &&...values)
{
    if (!m_canvas)
        return false;
    QPointer<CanvasView> self(this);
    const bool canvasAlive = m_canvas->Raise(eventId, signal, std::forward<Values>(values)...);
    return self && canvasAlive && m_canvas;
}

const ViewState *CanvasView::view() const { return m_canvas ? &m_canvas->drawing().view() : nullptr; }
Drawing *CanvasView::drawing() const { return m_canvas ? &m_canvas->drawing() : nullptr; }

// With the mask at 0 the card runs a batch of its own: the view must not
// change the model under it. Printing turns interaction off too.
bool CanvasView::interactive() const
{
    const ViewState *v = view();
    return v && v->eventMask != kEventMaskNone && v->mouseMode != kInteractionOffWhilePrinting;
}

bool CanvasView::editable() const { return interactive() && !view()->viewOnly; }

double CanvasView::zoom() const
{
    const ViewState *v = view();
    return v && v->zoom > 0 ? v->zoom : 1.0;
}

QPoint CanvasView::toDrawing(QPointF window) const
{
    if (!m_canvas)
        return {};
    return {m_canvas->ToDrawingX(int(std::floor(window.x()))), m_canvas->ToDrawingY(int(std::floor(window.y())))};
}

QPointF CanvasView::toWindow(QPointF drawing) const
{
    const ViewState *v = view();
    if (!v)
        return {};
    return {drawing.x() * zoom() - v->scrollX, drawing.y() * zoom() - v->scrollY};
}

QRectF CanvasView::toWindow(const QRectF &drawing) const
{
    return QRectF(toWindow(drawing.topLeft()), toWindow(drawing.bottomRight()));
}

QRect CanvasView::windowArea(const QRectF &drawing) const
{
    const QRectF r = toWindow(drawing).adjusted(-kGripMargin, -kGripMargin, kGripMargin, kGripMargin);
    const QRectF clipped = r.intersected(QRectF(viewport()->rect()));
    return clipped.toAlignedRect();
}

QRect CanvasView::visibleObjectsArea() const
{
    QRect all;
    const Drawing *d = drawing();
    if (!d)
        return all;
    const QRect window = viewport()->rect();
    for (const CanvasObject &o : d->objects())
        if (o.visible)
            all |= toWindow(rectOf(o.bounds)).toAlignedRect().intersected(window);
    return all;
}

// --- the view state

QRectF CanvasView::scrollableArea() const
{
    const ViewState &v = *view();
    if (v.extentRight > v.extentLeft && v.extentBottom > v.extentTop)
        return QRectF(v.extentLeft, v.extentTop, v.extentRight - v.extentLeft, v.extentBottom - v.extentTop);
    if (v.drawingWidth > 0 && v.drawingHeight > 0)
        return QRectF(0, 0, v.drawingWidth, v.drawingHeight);
    QRectF all(0, 0, 0, 0);
    for (const CanvasObject &o : drawing()->objects())
        if (o.visible)
            all |= rectOf(o.bounds);
    return all;
}

void CanvasView::applyFitPolicy()
{
    const ViewState &v = *view();
    const QSizeF size = viewport()->size();
    if (size.isEmpty())
        return;
    Drawing &d = *drawing();
    if (v.fitPolicy == 2) {
        QRectF all;
        for (const CanvasObject &o : d.objects())
            if (o.visible)
                all |= visualBounds(o);
        if (all.isEmpty())
            return;
        m_canvas->SetZoom(float(std::min(size.width() / all.width(), size.height() / all.height())));
        const double z = zoom();
        d.setViewField(&ViewState::scrollX, float(all.center().x() * z - size.width() / 2));
        d.setViewField(&ViewState::scrollY, float(all.center().y() * z - size.height() / 2));
    } else if (v.fitPolicy == 1) {
        const QRectF area = scrollableArea();
        if (area.isEmpty())
            return;
        m_canvas->SetZoom(float(std::min(size.width() / area.width(), size.height() / area.height())));
    } else if (v.fitWidth == 1) {
        const QRectF area = scrollableArea();
        if (area.width() > 0)
            m_canvas->SetZoom(float(size.width() / area.width()));
    }
}

void CanvasView::syncView()
{
    if (!m_canvas || m_syncing)
        return;
    QScopedValueRollback<bool> guard(m_syncing, true);
    Drawing &d = *drawing();
    const QSize size = viewport()->size();
    d.setViewField(&ViewState::viewWidth, float(size.width()));
    d.setViewField(&ViewState::viewHeight, float(size.height()));
    const ViewState &v = d.view();
    const bool fitting = v.fitPolicy == 1 || v.fitPolicy == 2 || v.fitWidth == 1;
    if (fitting)
        applyFitPolicy();
    else if (m_shownZoom > 0 && v.zoom != m_shownZoom && v.keepCentreOnZoom) {
        // The point in the middle of the window stays there for this change.
        const double cx = (v.scrollX + size.width() / 2.0) / m_shownZoom;
        const double cy = (v.scrollY + size.height() / 2.0) / m_shownZoom;
        d.setViewField(&ViewState::scrollX, float(cx * v.zoom - size.width() / 2.0));
        d.setViewField(&ViewState::scrollY, float(cy * v.zoom - size.height() / 2.0));
        d.setViewField(&ViewState::keepCentreOnZoom, false);
    }
    m_shownZoom = v.zoom;
    const double z = zoom();
    double minX = v.scrollX, maxX = v.scrollX, minY = v.scrollY, maxY = v.scrollY;
    if (v.fitPolicy != 2) { // fitting all objects centres them, wherever they are
        const QRectF area = scrollableArea();
        minX = std::min(0.0, area.left() * z);
        minY = std::min(0.0, area.top() * z);
        maxX = std::max(minX, area.right() * z - size.width());
        maxY = std::max(minY, area.bottom() * z - size.height());
        d.setViewField(&ViewState::scrollX, float(std::clamp(double(v.scrollX), minX, maxX)));
        d.setViewField(&ViewState::scrollY, float(std::clamp(double(v.scrollY), minY, maxY)));
    }
    horizontalScrollBar()->setRange(clampedInt(std::floor(minX)), clampedInt(std::ceil(maxX)));
    horizontalScrollBar()->setPageStep(std::max(1, size.width()));
    horizontalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setValue(clampedInt(std::round(v.scrollX)));
    verticalScrollBar()->setRange(clampedInt(std::floor(minY)), clampedInt(std::ceil(maxY)));
    verticalScrollBar()->setPageStep(std::max(1, size.height()));
    verticalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setValue(clampedInt(std::round(v.scrollY)));
}

void CanvasView::drawingChanged(const ChangeNotice &notice)
{
    if (m_gatheringNotices) {
        m_gathered.unite(notice);
        return;
    }
    if (notice.kinds & ChangeNotice::kView) {
        syncView();
        queueShownCheck();
    }
    if (notice.everything && (notice.kinds & ~ChangeNotice::kView)) {
        updateAll();
        return;
    }
    // Only what changed: the objects' visual bounds before and after, with
    // room for their grips. The band and the shape being drawn ask for
    // their own areas as they move (updateOverlay).
    if (!notice.area.isEmpty())
        invalidate(QRegion(windowArea(notice.area)));
}

// A card window switches events and redraw off and on around its every
// handler, mouse moves included. Whether a view setting changed what the
// window shows is asked once the handler is done, and a setting that came
// back as it was repaints nothing.
void CanvasView::queueShownCheck()
{
    if (m_shownCheckQueued)
        return;
    m_shownCheckQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_shownCheckQueued = false;
        if (m_canvas && shownStateChanged())
            updateAll();
    });
}

bool CanvasView::shownStateChanged()
{
    const ViewState &v = *view();
    const ShownState now{v.scrollX, v.scrollY, v.zoom, v.backColor, v.backShadeColor, v.drawTool, v.viewOnly,
                         interactive()};
    return std::exchange(m_shownState, now) != now;
}

void CanvasView::updateAll()
{
    invalidate();
    m_overlayShown = overlayArea();
}

void CanvasView::invalidate(const std::optional<QRegion> &area)
{
    m_changedSinceFrame = true;
    if (!area) {
        m_buffer.stale = viewport()->rect();
        viewport()->update();
        return;
    }
    if (!m_buffer.image.isNull())
        m_buffer.stale += *area;
    viewport()->update(*area);
}

void CanvasView::setBackBuffer(bool on)
{
    m_buffer.allowed = on;
    if (!on)
        dropBackBuffer();
}

void CanvasView::setDeviceCaches(bool on)
{
    m_deviceCaches = on;
    if (!on) {
        m_pictures.clear();
        m_strokes.clear();
    }
}

namespace {
qint64 g_bufferBytes = 0; // what the back buffers of all views hold

qint64 bytesOf(const QImage &image) { return image.isNull() ? 0 : qint64(image.bytesPerLine()) * image.height(); }
} // namespace

void CanvasView::dropBackBuffer()
{
    g_bufferBytes -= bytesOf(m_buffer.image);
    m_buffer.image = QImage();
    m_buffer.stale = QRegion();
    m_buffer.rekeyed = false;
}

void CanvasView::hideEvent(QHideEvent *event)
{
    dropBackBuffer(); // only a shown view keeps one
    QAbstractScrollArea::hideEvent(event);
}

void CanvasView::scrollContentsBy(int, int)
{
    // The window-fixed background gradient rules out blitting: repaint.
    if (!m_syncing && m_canvas) {
        QScopedValueRollback<bool> guard(m_syncing, true);
        drawing()->setViewField(&ViewState::scrollX, float(horizontalScrollBar()->value()));
        drawing()->setViewField(&ViewState::scrollY, float(verticalScrollBar()->value()));
    }
    updateAll();
}

void CanvasView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    syncView();
}

void CanvasView::repaintNow()
{
    syncView();
    viewport()->repaint();
}

bool CanvasView::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::ApplicationFontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        dropBackBuffer(); // what the drawing's text looks like may have changed with them
        break;
    default:
        break;
    }
    if (event->type() == QEvent::ShortcutOverride && m_ownKeys) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const int code = windowsKeyCode(key->key(), key->modifiers());
        if (code && m_ownKeys(code, shiftState(key->modifiers()))) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

bool CanvasView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return false; // the viewport delivers these itself (see Viewport)
    default:
        return QAbstractScrollArea::viewportEvent(event);
    }
}

// --- painting

// The pictures owed in the area about to be painted are made first; their
// repaint notices are gathered, as this paint shows them, and only what they
// changed outside it is asked for again.
void CanvasView::makeOwedPictures(const Bounds &area, const QRect &dirty)
{
    if (!m_canvas || !m_canvas->OwesPictures())
        return;
    {
        QScopedValueRollback<bool> gathering(m_gatheringNotices, true);
        m_gathered = ChangeNotice();
        m_canvas->MakeOwedPictures(area);
    }
    if (m_gathered.everything || (m_gathered.kinds & ChangeNotice::kView)) {
        syncView();
        updateAll();
    } else if (!m_gathered.area.isEmpty()) {
        // All of it is drawn into the back buffer again; this paint draws
        // what lies in it.
        const QRegion changed(windowArea(m_gathered.area));
        if (!m_buffer.image.isNull())
            m_buffer.stale += changed;
        m_changedSinceFrame = true;
        const QRegion outside = changed.subtracted(dirty);
        if (!outside.isEmpty())
            viewport()->update(outside);
    }
    m_gathered = ChangeNotice();
    // The rest follow once this frame is on screen, before the learner can
    // change the drawing, so an undo step never holds an unmade picture.
    if (m_canvas->OwesPictures() && !m_restQueued) {
        m_restQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_restQueued = false;
            if (m_canvas)
                m_canvas->MakeOwedPictures();
        });
    }
}

namespace {

// The drawing units under window pixels `r` at zoom `z`, whole units
// outward.
Bounds sourceOf(const ViewState &v, const QRect &r, double z)
{
    return Bounds{clampedInt(std::floor((r.left() + v.scrollX) / z)), clampedInt(std::floor((r.top() + v.scrollY) / z)),
                  clampedInt(std::ceil((r.right() + 1 + v.scrollX) / z)),
                  clampedInt(std::ceil((r.bottom() + 1 + v.scrollY) / z))};
}

} // namespace

// Only the exposed region is painted: its background, the objects whose
// visual bounds meet one of its rectangles, and the overlay, all clipped to
// it; from the back buffer when the view keeps one.
void CanvasView::paintEvent(QPaintEvent *event)
{
    const Drawing *d = drawing();
    const QRegion region = event->region();
    if (!d) {
        QPainter painter(viewport());
        for (const QRect &r : region)
            painter.fillRect(r, palette().color(QPalette::Base));
        return;
    }
    const double z = zoom();
    const QRect dirty = region.boundingRect();
    // A card's first frames make its pictures first: its long lines are
    // stroked meanwhile, for the frame drawn straight onto the window. One
    // that makes the pictures change the view finds them stroked for
    // another and strokes them itself.
    std::unique_ptr<LineInks> ahead;
    if (m_canvas && m_canvas->OwesPictures() && m_buffer.image.isNull()) {
        QPainter asWindow(viewport()); // set up as the frame's painter, to stroke for it
        ahead = linesAhead(asWindow, frameOptions(region));
    }
    makeOwedPictures(sourceOf(d->view(), dirty, z), dirty);
    if (!drawing())
        return;
    QPainter painter(viewport());
    if (paintBuffered(painter, region))
        return;
    const double ratio = painter.deviceTransform().m22() > 0 ? painter.deviceTransform().m22() : 1.0;
    m_lastFrame = frameKey(ratio);
    m_changedSinceFrame = false;
    paintDrawing(painter, region, ratio, std::move(ahead));
    paintOverlay(painter);
}

CanvasView::FrameKey CanvasView::frameKey(double ratio) const
{
    const ViewState &v = *view();
    return {viewport()->size(), ratio, v.zoom, v.scrollX, v.scrollY, v.backColor, v.backShadeColor};
}

// The frame from the back buffer: what is stale in `region` drawn into it,
// then `region` copied onto the window and the overlay drawn over it. False
// when the frame is to be drawn straight onto the window: no buffer is
// kept or made for it.
bool CanvasView::paintBuffered(QPainter &painter, const QRegion &region)
{
    constexpr qint64 kMaxBufferBytes = 64LL << 20;
    const QTransform device = painter.deviceTransform();
    const double ratio = device.m11();
    const bool blittable = m_buffer.allowed && isVisible() && painter.paintEngine()
        && painter.paintEngine()->type() == QPaintEngine::Raster && device.type() <= QTransform::TxScale
        && ratio > 0 && device.m22() == ratio && device.dx() == std::floor(device.dx())
        && device.dy() == std::floor(device.dy());
    const QSize pixels(int(std::ceil(viewport()->width() * ratio)), int(std::ceil(viewport()->height() * ratio)));
    const qint64 bytes = qint64(pixels.width()) * pixels.height() * 4;
    if (!blittable || pixels.isEmpty() || bytes > kMaxBufferBytes) {
        dropBackBuffer();
        return false;
    }
    const FrameKey key = frameKey(ratio);
    const QRegion window(viewport()->rect());
    if (m_buffer.image.isNull()) {
        // Made at a repaint of the whole window that nothing changed since
        // the frame before: a card's first frame, a scroll or a zoom pay no
        // copy for a buffer they may never use.
        if (m_changedSinceFrame || key != m_lastFrame || !region.contains(viewport()->rect()))
            return false;
        if (g_bufferBytes + bytes > kMaxAllBackBufferBytes)
            return false;
        m_buffer.image = QImage(pixels, QImage::Format_RGB32);
        if (m_buffer.image.isNull())
            return false;
        g_bufferBytes += bytesOf(m_buffer.image);
        m_buffer.image.setDevicePixelRatio(ratio);
        m_buffer.key = key;
        m_buffer.stale = window;
        m_buffer.rekeyed = false;
    } else if (key != m_buffer.key) {
        // Scrolled, zoomed, resized or another ratio: all of it is drawn
        // again. Frame after frame of that (a scroll, a glide) is drawn
        // straight onto the window, without the copy.
        if (m_buffer.rekeyed || m_buffer.image.size() != pixels) {
            dropBackBuffer();
            return false;
        }
        m_buffer.key = key;
        m_buffer.stale = window;
        m_buffer.rekeyed = true;
    } else {
        m_buffer.rekeyed = false;
    }
    m_lastFrame = key;
    m_changedSinceFrame = false;
    const QRegion redraw = (m_buffer.stale & region) & window;
    if (!redraw.isEmpty()) {
        QPainter into(&m_buffer.image);
        paintDrawing(into, redraw, ratio);
        m_buffer.stale -= redraw;
    }
    painter.setClipRegion(region);
    painter.save();
    painter.setWorldTransform(device.inverted() * painter.worldTransform()); // device pixels
    // The same pixels, at a ratio of 1 and not copied.
    const QImage &kept = m_buffer.image;
    const QImage whole(kept.constBits(), kept.width(), kept.height(), kept.bytesPerLine(), kept.format());
    painter.drawImage(QPointF(device.dx(), device.dy()), whole);
    painter.restore();
    paintOverlay(painter);
    return true;
}

// What a frame of `region` draws the drawing with.
RenderOptions CanvasView::frameOptions(const QRegion &region)
{
    const ViewState &v = drawing()->view();
    const double z = zoom();
    RenderOptions options;
    options.source = sourceOf(v, region.boundingRect(), z);
    options.zoom = z;
    options.background = false;
    options.pictures = m_deviceCaches ? &m_pictures : nullptr;
    options.strokes = m_deviceCaches ? &m_strokes : nullptr;
    if (region.rectCount() > 1)
        for (const QRect &r : region)
            options.areas.append(rectOf(sourceOf(v, r, z)));
    return options;
}

// Where `painter` puts the top-left of what `options` draw.
QPointF CanvasView::frameOrigin(const RenderOptions &options) const
{
    const ViewState &v = *view();
    return {options.source.left * options.zoom - v.scrollX, options.source.top * options.zoom - v.scrollY};
}

// The long lines of a frame drawn with `options` onto `painter`, stroked on
// a thread of their own from now; null when there are none.
std::unique_ptr<LineInks> CanvasView::linesAhead(QPainter &painter, const RenderOptions &options)
{
    painter.save();
    painter.translate(frameOrigin(options));
    std::unique_ptr<LineInks> inks = Renderer::prepareLines(*drawing(), painter, options);
    painter.restore();
    return inks;
}

// The background and the drawing in `region`, clipped to it; `ahead`: its
// long lines, when they were already being stroked.
void CanvasView::paintDrawing(QPainter &painter, const QRegion &region, double ratio, std::unique_ptr<LineInks> ahead)
{
    // One frame to the caches, however many bands draw it.
    m_pictures.setFrame(++m_frames);
    m_strokes.setFrame(m_frames);
    // The long lines are stroked on a second thread while the background
    // is filled.
    const std::unique_ptr<LineInks> inks = ahead ? std::move(ahead) : linesAhead(painter, frameOptions(region));
    prepareBackground(ratio);
    if (!paintInBands(painter, region, ratio, inks.get()))
        paintPart(painter, region, ratio, inks.get());
    painter.setClipRegion(region);
}

void CanvasView::paintPart(QPainter &painter, const QRegion &region, double ratio, LineInks *inks)
{
    const Drawing *d = drawing();
    const double z = zoom();
    painter.setClipRegion(region);
    const ViewState &v = d->view();
    RenderOptions options = frameOptions(region);
    options.inks = inks;
    const QPointF origin = frameOrigin(options);
    // What opaque shapes will cover is not filled first. Only on a solid
    // background: a shaded one is filled run by run of rows, and a region
    // cut by the shapes would multiply those runs.
    if (v.backShadeColor == v.backColor)
        paintBackground(painter,
                        region - Renderer::opaqueCover(*d, options, QTransform(z, 0, 0, z, -v.scrollX, -v.scrollY)),
                        ratio);
    else
        paintBackground(painter, region, ratio);
    painter.save();
    painter.translate(origin);
    Renderer::render(*d, painter, options);
    painter.restore();
}

bool CanvasView::paintInBands(QPainter &painter, const QRegion &region, double ratio, LineInks *inks)
{
    constexpr qint64 kBandedPixels = 1LL << 20; // device pixels of a frame worth a second thread
    const QPaintEngine *engine = painter.paintEngine();
    if (!m_bands || !m_deviceCaches || !engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice()
        || engine->paintDevice()->devType() != QInternal::Image || !painter.worldTransform().isIdentity())
        return false;
    const QImage &target = *static_cast<const QImage *>(engine->paintDevice());
    if (target.format() != QImage::Format_RGB32 && target.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    // Whole ratios only: the lower band's painter maps each point exactly
    // as the window's does, less a whole number of rows.
    const QTransform t = painter.deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() != ratio || t.m22() != ratio || ratio != std::floor(ratio)
        || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
        return false;
    const QRect box = region.boundingRect();
    if (qint64(box.width() * ratio) * qint64(box.height() * ratio) < kBandedPixels)
        return false;
    const int middle = box.top() + box.height() / 2;
    const int row = int(middle * ratio + t.dy()); // the lower band's first row of the image
    if (row <= 0 || row >= target.height())
        return false;
    const QRegion upper = region & QRect(box.left(), box.top(), box.width(), middle - box.top());
    const QRegion lower = region & QRect(box.left(), middle, box.width(), box.bottom() + 1 - middle);
    // The rows the window's painter paints, as it paints them: its image's
    // own bits, not a copy that writing through bits() could make.
    QImage band(const_cast<uchar *>(target.constBits()) + qsizetype(row) * target.bytesPerLine(), target.width(),
                target.height() - row, target.bytesPerLine(), target.format());
    std::exception_ptr failed;
    std::thread below;
    try {
        below = std::thread([&] {
            try {
                QPainter lowerPainter(&band);
                lowerPainter.setWorldTransform(QTransform(ratio, 0, 0, ratio, t.dx(), t.dy() - row));
                paintPart(lowerPainter, lower, ratio, inks);
            } catch (...) {
                failed = std::current_exception();
            }
        });
    } catch (const std::system_error &) {
        return false; // no thread to be had: the frame is drawn on this one
    }
    try {
        paintPart(painter, upper, ratio, inks);
    } catch (...) {
        below.join();
        throw;
    }
    below.join();
    if (failed)
        std::rethrow_exception(failed);
    return true;
}

void CanvasView::prepareBackground(double ratio)
{
    const ViewState &v = *view();
    if (v.backShadeColor == v.backColor)
        return;
    const int rows = std::max(1, int(std::ceil(viewport()->height() * ratio)));
    BackgroundRows &shade = m_backRows;
    if (shade.colours.size() != rows || shade.back != v.backColor || shade.shade != v.backShadeColor) {
        QImage column(1, rows, QImage::Format_RGB32);
        {
            QPainter p(&column);
            QLinearGradient g(0, 0, 0, rows);
            g.setColorAt(0, toQColor(v.backColor));
            g.setColorAt(1, toQColor(v.backShadeColor));
            p.fillRect(column.rect(), g);
        }
        shade.colours.resize(rows);
        for (int y = 0; y < rows; ++y)
            shade.colours[y] = column.pixel(0, y);
        shade.back = v.backColor;
        shade.shade = v.backShadeColor;
    }
}

// The view's own background: the shade runs from the window's top to its
// bottom, so each row of device pixels has one colour and is filled solid,
// run by run. A gradient fill costs several times as much per pixel, and on
// a sharp screen a whole window of it was most of a frame.
void CanvasView::paintBackground(QPainter &painter, const QRegion &region, double ratio)
{
    const ViewState &v = *view();
    if (v.backShadeColor == v.backColor) {
        const QColor back = toQColor(v.backColor);
        for (const QRect &r : region)
            painter.fillRect(r, back);
        return;
    }
    const BackgroundRows &shade = m_backRows;
    const int rows = int(shade.colours.size());
    painter.save();
    // Device pixels of the window, from its top-left.
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio) * painter.worldTransform());
    for (const QRect &r : region) {
        const int left = int(std::floor(r.left() * ratio));
        const int right = int(std::ceil((r.right() + 1) * ratio));
        const int bottom = std::min(rows, int(std::ceil((r.bottom() + 1) * ratio)));
        for (int y = std::max(0, int(std::floor(r.top() * ratio))); y < bottom;) {
            int end = y + 1;
            while (end < bottom && shade.colours[end] == shade.colours[y])
                ++end;
            painter.fillRect(QRect(left, y, right - left, end - y), QColor::fromRgb(shade.colours[y]));
            y = end;
        }
    }
    painter.restore();
}

QList<QRectF> CanvasView::gripRects(const CanvasObject &o) const
{
    const QRectF r = toWindow(rectOf(o.bounds));
    const QPointF points[8] = {r.topLeft(), {r.center().x(), r.top()}, r.topRight(), {r.right(), r.center().y()},
                               r.bottomRight(), {r.center().x(), r.bottom()}, r.bottomLeft(), {r.left(), r.center().y()}};
    QList<QRectF> grips;
    for (QPointF p : points) {
        const QPointF c(std::round(p.x()), std::round(p.y()));
        grips.append(QRectF(c.x() - kGripSize / 2 + 0.5, c.y() - kGripSize / 2 + 0.5, kGripSize - 1, kGripSize - 1));
    }
    return grips;
}

QRectF CanvasView::bandRect() const
{
    return QRectF(toWindow(QPointF(m_press.at)), toWindow(QPointF(m_press.last))).normalized();
}

// The shape, line or stroke being drawn, as it will look; nothing when no
// drawing gesture is under way.
std::optional<CanvasObject> CanvasView::preview() const
{
    const Drawing &d = *drawing();
    CanvasObject o;
    o.attr = d.attributeSet();
    if (m_gesture == Gesture::Shape) {
        o.type = m_pointsTool == kToolOval ? kTypeEllipse : kTypeRectangle;
        o.bounds = normalised(m_press.at.x(), m_press.at.y(), m_press.last.x(), m_press.last.y());
        if (m_pointsTool == kToolLine) {
            o.type = kTypeLine;
            o.points = {m_press.at, m_press.last};
        }
    } else if (!m_points.isEmpty()) {
        o.type = m_pointsTool == kToolCurve ? kTypeCurve : (m_gesture == Gesture::Freehand ? kTypeFreehand : kTypePolyline);
        o.points = m_points;
        if (m_gesture != Gesture::Freehand)
            o.points.append(m_hover);
    } else {
        return std::nullopt;
    }
    if (o.isLine() && o.points.size() < 2)
        return std::nullopt;
    return o;
}

// The window area the band and the shape being drawn cover; empty when
// neither is under way.
QRect CanvasView::overlayArea() const
{
    if (!m_canvas)
        return {};
    QRect area;
    if (m_gesture == Gesture::Band)
        area = bandRect().adjusted(-2, -2, 3, 3).toAlignedRect() & viewport()->rect();
    if (const std::optional<CanvasObject> drawn = preview())
        area |= windowArea(visualBounds(*drawn, zoom()));
    return area;
}

// Asks for a repaint where the overlay was and where it is now.
void CanvasView::updateOverlay()
{
    const QRect now = overlayArea();
    const QRegion changed = QRegion(m_overlayShown).united(now);
    m_overlayShown = now;
    if (!changed.isEmpty())
        viewport()->update(changed);
}

void CanvasView::paintOverlay(QPainter &painter)
{
    const Drawing &d = *drawing();
    const ViewState &v = d.view();
    const QColor accent = gripColor(*this);
    const bool resizable = editable() && v.drawTool == kToolPointer;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const CanvasObject &o : d.objects()) {
        if (!o.visible)
            continue;
        if (o.opened && o.isLine() && !o.isConnector()) {
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(QPen(Qt::white, 1));
            painter.setBrush(accent);
            for (QPoint p : o.points) {
                const QPointF c = toWindow(QPointF(p));
                painter.drawEllipse(QPointF(std::round(c.x()) + 0.5, std::round(c.y()) + 0.5), kPointGripRadius,
                                    kPointGripRadius);
            }
            painter.setRenderHint(QPainter::Antialiasing, false);
        }
        if (!o.selected || o.isConnector())
            continue;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(accent, 1, Qt::DashLine));
        painter.drawRect(crisp(toWindow(rectOf(o.bounds))));
        if (resizable && movableByMouse(o)) {
            painter.setPen(QPen(accent, 1));
            painter.setBrush(Qt::white);
            for (const QRectF &g : gripRects(o))
                painter.drawRect(g);
        }
    }
    if (m_gesture == Gesture::Band) {
        QColor fill = accent;
        fill.setAlpha(48);
        const QRectF band = crisp(bandRect().adjusted(0, 0, 1, 1));
        painter.fillRect(band, fill);
        painter.setPen(QPen(accent, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(band);
    }
    // What is being drawn, as it will look.
    const std::optional<CanvasObject> drawn = preview();
    if (drawn) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.translate(-v.scrollX, -v.scrollY);
        painter.scale(zoom(), zoom());
        Renderer::renderObject(*drawn, painter, zoom(), nullptr);
    }
    painter.restore();
}

// --- hit tests of the grips

std::optional<int> CanvasView::gripAt(QPoint window, int &handle) const
{
    const Drawing &d = *drawing();
    for (int i = d.count() - 1; i >= 0; --i) {
        const CanvasObject &o = d.at(i);
        if (!movableByMouse(o) || o.isConnector())
            continue;
        const QList<QRectF> grips = gripRects(o);
        for (int g = 0; g < grips.size(); ++g)
            if (grips[g].adjusted(-1, -1, 2, 2).contains(window)) {
                handle = o.handle;
                return g;
            }
    }
    return std::nullopt;
}

std::optional<int> CanvasView::pointGripAt(QPoint window, int &handle) const
{
    const Drawing &d = *drawing();
    for (int i = d.count() - 1; i >= 0; --i) {
        const CanvasObject &o = d.at(i);
        if (!o.opened || !o.isLine() || o.isConnector() || !selectableByMouse(o))
            continue;
        for (int p = 0; p < o.points.size(); ++p) {
            const QPointF c = toWindow(QPointF(o.points[p]));
            if (std::hypot(c.x() - window.x(), c.y() - window.y()) <= kPointGripRadius + 2) {
                handle = o.handle;
                return p;
            }
        }
    }
    return std::nullopt;
}

void CanvasView::updateCursor(QPoint window)
{
    if (!interactive()) {
        viewport()->unsetCursor();
        return;
    }
    const int tool = view()->drawTool;
    if (editable() && isDrawingTool(tool)) {
        viewport()->setCursor(tool == kToolText ? Qt::IBeamCursor : Qt::CrossCursor);
        return;
    }
    int handle = 0;
    if (editable() && tool == kToolPointer) {
        if (pointGripAt(window, handle)) {
            viewport()->setCursor(Qt::PointingHandCursor);
            return;
        }
        if (const std::optional<int> g = gripAt(window, handle)) {
            static const Qt::CursorShape shapes[8] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                                      Qt::SizeHorCursor, Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                      Qt::SizeBDiagCursor, Qt::SizeHorCursor};
            viewport()->setCursor(shapes[*g]);
            return;
        }
    }
    viewport()->unsetCursor();
}

// --- the mouse

void CanvasView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_canvas)
        return;
    setFocus(Qt::MouseFocusReason);
    const QPoint w = event->position().toPoint();
    if (m_textEditor)
        closeTextEditor(true); // a click elsewhere ends the text
    if (!m_canvas)
        return;
    m_pressed = true;
    m_afterDouble = false;
    m_press = Press();
    m_press.button = event->button();
    m_press.window = w;
    m_press.at = m_press.last = toDrawing(w);
    if (!raise(kEventMouseDown, &CMetaDraw::MouseDown, buttonCode(event->button()), shiftState(event->modifiers()),
               w.x(), w.y()))
        return;
    if (event->button() == Qt::LeftButton)
        (void)leftPress(w, event->modifiers());
}

bool CanvasView::leftPress(QPoint window, Qt::KeyboardModifiers modifiers)
{
    if (!interactive())
        return true;
    const QPoint at = toDrawing(window);
    const int tool = view()->drawTool;
    if (editable() && isDrawingTool(tool))
        return beginDrawing(tool, at);
    if (tool == kToolPointer && editable())
        return pointerPress(window, at, modifiers);
    // Tool 0, view-only and unknown tools: clicks only.
    const Hit hit = hitTest(*drawing(), at, zoom());
    return hit.handle ? clickObject(hit.handle) : true;
}

// ObjectClicked for a clickable object, made current first. False when the
// view or its canvas went away in the handler.
bool CanvasView::clickObject(int handle)
{
    Drawing &d = *drawing();
    const CanvasObject *o = d.find(handle);
    if (!o || !clickableByMouse(*o))
        return true;
    d.setCurrent(handle);
    return raise(kEventObjectClicked, &CMetaDraw::ObjectClicked, handle, d.indexOf(handle) + 1);
}

bool CanvasView::pointerPress(QPoint window, QPoint at, Qt::KeyboardModifiers modifiers)
{
    Drawing &d = *drawing();
    int handle = 0;
    if (const std::optional<int> p = pointGripAt(window, handle)) {
        m_gesture = Gesture::Point;
        m_press.handle = handle;
        m_press.grip = *p;
        return true;
    }
    if (const std::optional<int> g = gripAt(window, handle)) {
        m_gesture = Gesture::Resize;
        m_press.handle = handle;
        m_press.grip = *g;
        m_press.startBounds = d.find(handle)->bounds;
        d.setCurrent(handle);
        return true;
    }
    const bool toggle = modifiers & (Qt::ControlModifier | Qt::ShiftModifier);
    const Hit hit = hitTest(d, at, zoom());
    const CanvasObject *o = d.find(hit.handle);
    if (!o) {
        if (!toggle)
            d.selectAll(false);
        m_gesture = Gesture::Band;
        return true;
    }
    if (selectableByMouse(*o)) {
        int kind = kChangeClicked;
        {
            Drawing::NoticeBatch batch(d);
            if (toggle && o->selected) {
                d.setSelected(hit.handle, false);
                kind = kChangeReleased;
            } else if (toggle) {
                d.setSelected(hit.handle, true);
            } else if (!o->selected) {
                d.selectAll(false);
                d.setSelected(hit.handle, true);
            }
        }
        d.setCurrent(hit.handle);
        m_press.handle = hit.handle;
        m_gesture = kind == kChangeReleased ? Gesture::None : Gesture::Pending;
        if (!raise(kEventObjectChanged, &CMetaDraw::ObjectChanged, kind))
            return false;
    }
    return clickObject(hit.handle);
}

bool CanvasView::beginDrawing(int tool, QPoint at)
{
    m_pointsTool = tool;
    m_hover = at;
    switch (tool) {
    case kToolText: {
        const CanvasObject *o = drawing()->find(hitTest(*drawing(), at, zoom()).handle);
        const bool editText = o && o->type == kTypeText && selectableByMouse(*o);
        openTextEditor(editText ? QPoint(o->bounds.left, o->bounds.top) : at, editText ? o->handle : 0);
        return true;
    }
    case kToolFreehand:
        if (!(view()->drawOptions & kDrawOptionPolyline)) {
            m_gesture = Gesture::Freehand;
            m_points = {at};
            return true;
        }
        [[fallthrough]];
    case kToolCurve:
        // Point by point: each press adds one, a double press ends.
        m_gesture = Gesture::Points;
        if (m_points.isEmpty() || m_points.last() != at)
            m_points.append(at);
        updateOverlay();
        return true;
    default:
        m_gesture = Gesture::Shape;
        return true;
    }
}

void CanvasView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_canvas)
        return;
    const QPoint w = event->position().toPoint();
    m_hover = toDrawing(w);
    if (m_pressed && (event->buttons() & Qt::LeftButton))
        dragTo(w, m_hover);
    else if (!m_points.isEmpty())
        updateOverlay();
    if (!m_canvas)
        return;
    if (!(event->buttons() & Qt::LeftButton))
        updateCursor(w);
    (void)raise(kEventMouseMove, &CMetaDraw::MouseMove, buttonCode(event->buttons()), shiftState(event->modifiers()),
                w.x(), w.y());
}

void CanvasView::dragTo(QPoint window, QPoint at)
{
    if (m_gesture != Gesture::None && !interactive()) {
        // A handler muted the canvas mid-gesture: keep what was done, go no further.
        endModelGesture();
        m_gesture = Gesture::None;
        return;
    }
    Drawing &d = *drawing();
    switch (m_gesture) {
    case Gesture::Pending:
        if ((window - m_press.window).manhattanLength() < QApplication::startDragDistance())
            return;
        if (view()->dragMode == 1) {
            startDragOut();
            return;
        }
        m_gesture = Gesture::Move;
        [[fallthrough]];
    case Gesture::Move:
        moveSelectionTo(at);
        return;
    case Gesture::Resize: {
        if (!d.find(m_press.handle)) {
            m_gesture = Gesture::None;
            return;
        }
        Bounds b = m_press.startBounds;
        const int g = m_press.grip;
        if (g == 0 || g == 6 || g == 7)
            b.left = at.x();
        if (g == 2 || g == 3 || g == 4)
            b.right = at.x();
        if (g == 0 || g == 1 || g == 2)
            b.top = at.y();
        if (g == 4 || g == 5 || g == 6)
            b.bottom = at.y();
        b = normalised(b.left, b.top, b.right, b.bottom);
        b.right = std::max(b.right, b.left + 1);
        b.bottom = std::max(b.bottom, b.top + 1);
        if (!m_press.started) {
            d.beginGesture();
            m_press.started = true;
        }
        d.modify(m_press.handle, [&](CanvasObject &o) { o.mapInto(b); });
        m_press.last = at;
        return;
    }
    case Gesture::Point: {
        const CanvasObject *o = d.find(m_press.handle);
        if (!o || m_press.grip >= o->points.size()) {
            m_gesture = Gesture::None;
            return;
        }
        if (!m_press.started) {
            d.beginGesture();
            m_press.started = true;
        }
        const int index = m_press.grip;
        d.modify(m_press.handle, [&](CanvasObject &line) { line.points[index] = at; });
        m_press.last = at;
        return;
    }
    case Gesture::Band:
    case Gesture::Shape:
        m_press.last = at;
        updateOverlay();
        return;
    case Gesture::Freehand:
        if (m_points.last() != at && m_points.size() < kMaxStrokePoints) {
            m_points.append(at);
            updateOverlay();
        }
        return;
    default:
        return;
    }
}

// Moves the objects a drag may move (HitTest.h) to follow the pointer; a
// connector with both ends follows them instead.
void CanvasView::moveSelectionTo(QPoint at)
{
    Drawing &d = *drawing();
    const int dx = at.x() - m_press.last.x(), dy = at.y() - m_press.last.y();
    if (dx == 0 && dy == 0)
        return;
    QList<int> moving;
    for (int h : d.selection()) {
        const CanvasObject *o = d.find(h);
        if (!o || !movableByMouse(*o))
            continue;
        if (o->isConnector() && d.find(o->connectorEnds[0]) && d.find(o->connectorEnds[1]))
            continue;
        moving.append(h);
    }
    m_press.last = at;
    if (moving.isEmpty())
        return; // a handler took the objects away: nothing to move, nothing to report
    if (!m_press.started) {
        d.beginGesture();
        m_press.started = true;
    }
    Drawing::NoticeBatch batch(d);
    for (int h : moving)
        d.modify(h, [&](CanvasObject &obj) { obj.translate(dx, dy); });
}

void CanvasView::endModelGesture()
{
    if (m_press.started && m_canvas)
        drawing()->endGesture();
    m_press.started = false;
}

void CanvasView::cancelGesture()
{
    if (m_press.started && m_canvas)
        drawing()->cancelGesture();
    m_press.started = false;
    m_gesture = Gesture::None;
    m_points.clear();
    updateOverlay();
}

void CanvasView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_canvas)
        return;
    const QPoint w = event->position().toPoint();
    const bool pair = m_pressed && event->button() == m_press.button;
    if (pair) {
        m_pressed = false;
        if (event->button() == Qt::LeftButton) {
            m_press.last = toDrawing(w);
            if (m_gesture == Gesture::Shape || m_gesture == Gesture::Freehand || m_gesture == Gesture::Band)
                m_press.last = toDrawing(w);
            if (!finishGesture())
                return;
        }
    }
    if (!raise(kEventMouseUp, &CMetaDraw::MouseUp, buttonCode(event->button()), shiftState(event->modifiers()),
               w.x(), w.y()))
        return;
    if (pair && !m_afterDouble)
        (void)raise(kEventClick, &CMetaDraw::Click);
}

// Ends the left-button gesture and raises what it did. False when the view or
// its canvas went away in a handler.
bool CanvasView::finishGesture()
{
    const Gesture gesture = m_gesture;
    if (gesture != Gesture::Points)
        m_gesture = Gesture::None;
    Drawing &d = *drawing();
    const bool moved = m_press.started;
    endModelGesture();
    switch (gesture) {
    case Gesture::Move:
    case Gesture::Resize:
        if (!moved)
            return true;
        d.setCurrent(d.find(m_press.handle) ? m_press.handle : 0);
        return raise(kEventObjectChanged, &CMetaDraw::ObjectChanged, int(kChangeMovedOrSized));
    case Gesture::Point:
        if (!moved)
            return true;
        d.setCurrent(d.find(m_press.handle) ? m_press.handle : 0);
        return raise(kEventObjectChanged, &CMetaDraw::ObjectChanged, int(kChangePoints));
    case Gesture::Band: {
        updateOverlay();
        const QRectF band = QRectF(QPointF(m_press.at), QPointF(m_press.last)).normalized();
        if (band.width() < 1 && band.height() < 1)
            return true;
        const QList<int> inside = objectsInBand(d, band, zoom());
        if (inside.isEmpty())
            return true;
        {
            Drawing::NoticeBatch batch(d);
            for (int h : inside)
                d.setSelected(h, true);
        }
        d.setCurrent(d.selection().value(0));
        return raise(kEventObjectChanged, &CMetaDraw::ObjectChanged, int(kChangeClicked));
    }
    case Gesture::Shape: {
        updateOverlay();
        const QPoint a = m_press.at, b = m_press.last;
        if (std::abs(a.x() - b.x()) < 2 && std::abs(a.y() - b.y()) < 2)
            return true; // a click, not a shape
        CanvasObject o;
        o.bounds = normalised(a.x(), a.y(), b.x(), b.y());
        o.type = m_pointsTool == kToolOval ? kTypeEllipse : kTypeRectangle;
        if (m_pointsTool == kToolLine) {
            o.type = kTypeLine;
            o.points = {a, b};
        }
        return addDrawn(std::move(o));
    }
    case Gesture::Freehand: {
        QList<QPoint> points = std::move(m_points);
        m_points.clear();
        updateOverlay();
        if (points.size() < 2)
            return true;
        CanvasObject o;
        o.type = kTypeFreehand;
        o.points = std::move(points);
        return addDrawn(std::move(o));
    }
    default:
        return true;
    }
}

// A polyline or curve ends at a double press.
bool CanvasView::finishPoints()
{
    QList<QPoint> points = std::move(m_points);
    m_points.clear();
    m_gesture = Gesture::None;
    updateOverlay();
    if (points.size() < 2 || !editable())
        return true;
    CanvasObject o;
    o.type = m_pointsTool == kToolCurve ? kTypeCurve : kTypePolyline;
    o.points = std::move(points);
    return addDrawn(std::move(o));
}

// A drawn object takes the attribute set, is one undo step, becomes current
// and is announced with ObjectChanged(2).
bool CanvasView::addDrawn(CanvasObject object)
{
    Drawing &d = *drawing();
    object.attr = d.attributeSet();
    if (object.isLine())
        object.fitBoundsToPoints();
    d.beginGesture();
    const int handle = d.add(std::move(object));
    d.endGesture();
    if (!handle)
        return true;
    d.setCurrent(handle);
    return raise(kEventObjectChanged, &CMetaDraw::ObjectChanged, int(kChangeDrawn));
}

void CanvasView::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_canvas)
        return;
    m_pressed = true;
    m_afterDouble = true;
    m_press.button = event->button();
    if (event->button() == Qt::LeftButton && m_gesture == Gesture::Points && !finishPoints())
        return;
    (void)raise(kEventDblClick, &CMetaDraw::DblClick);
}

void CanvasView::wheelEvent(QWheelEvent *event)
{
    if (!m_canvas)
        return;
    if (m_nativeWheel) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    event->accept();
    const QPoint w = event->position().toPoint();
    Q_EMIT wheelTurned(event->angleDelta().y(), shiftState(event->modifiers()), w.x(), w.y());
}

// --- keys: raised, never acted on (Escape also ends a gesture in progress)

void CanvasView::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    if (!m_canvas)
        return;
    if (event->key() == Qt::Key_Escape && (m_press.started || !m_points.isEmpty() || m_gesture != Gesture::None))
        cancelGesture();
    const int code = windowsKeyCode(event->key(), event->modifiers());
    if (code)
        (void)raise(kEventKeyDown, &CMetaDraw::KeyDown, code, shiftState(event->modifiers()));
}

void CanvasView::focusOutEvent(QFocusEvent *event) { QAbstractScrollArea::focusOutEvent(event); }

// --- the text tool

void CanvasView::openTextEditor(QPoint at, int editHandle)
{
    closeTextEditor(true);
    if (!m_canvas)
        return;
    const Attributes &a = drawing()->attributeSet();
    const CanvasObject *edited = drawing()->find(editHandle);
    auto *editor = new TextEditor(viewport());
    QFont font(edited ? edited->attr.fontName : a.fontName);
    font.setPixelSize(std::max(6, int(std::lround((edited ? edited->attr.fontSize : a.fontSize) * 96.0 / 72.0 * zoom()))));
    editor->setFont(font);
    if (edited)
        editor->setText(edited->text);
    editor->move(toWindow(QPointF(at)).toPoint());
    editor->setMinimumWidth(120);
    editor->adjustSize();
    m_textEditor = editor;
    m_textAt = at;
    m_textHandle = editHandle;
    editor->onEscape = [this] { closeTextEditor(false); };
    connect(editor, &QLineEdit::editingFinished, this, [this] { closeTextEditor(true); });
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
}

void CanvasView::closeTextEditor(bool commit)
{
    QLineEdit *editor = m_textEditor;
    if (!editor)
        return;
    m_textEditor = nullptr;
    editor->disconnect(this);
    static_cast<TextEditor *>(editor)->onEscape = nullptr;
    const QString text = editor->text();
    editor->hide();
    editor->deleteLater();
    setFocus(Qt::OtherFocusReason);
    if (!commit || !editable())
        return;
    Drawing &d = *drawing();
    if (m_textHandle) {
        const CanvasObject *o = d.find(m_textHandle);
        if (!o || o->text == text)
            return;
        d.beginGesture();
        d.modify(m_textHandle, [&](CanvasObject &obj) {
            obj.text = text;
            if (obj.attr.autoSizeText)
                obj.bounds = Renderer::textBox(obj);
        });
        d.endGesture();
        d.setCurrent(m_textHandle);
        (void)raise(kEventObjectChanged, &CMetaDraw::ObjectChanged, int(kChangeOther));
        return;
    }
    if (text.isEmpty())
        return;
    CanvasObject o;
    o.type = kTypeText;
    o.attr = d.attributeSet();
    o.text = text;
    o.bounds = {m_textAt.x(), m_textAt.y(), m_textAt.x() + 1, m_textAt.y() + 1};
    const Bounds box = Renderer::textBox(o); // the text's own size, at the click point
    o.bounds = {m_textAt.x(), m_textAt.y(), m_textAt.x() + box.width(), m_textAt.y() + box.height()};
    (void)addDrawn(std::move(o));
}

// --- drag and drop

std::unique_ptr<QMimeData> CanvasView::selectionMimeData(QPoint grabPoint)
{
    if (!m_canvas)
        return nullptr;
    Drawing &d = *drawing();
    QList<int> handles;
    for (int h : d.selection())
        if (const CanvasObject *o = d.find(h); o && o->visible)
            handles.append(h);
    Bounds area;
    if (!d.unionBounds(handles, area))
        return nullptr;
    auto mime = std::make_unique<QMimeData>();
    d.encodePictures(handles);
    mime->setData(QLatin1String(kDrawingMimeType), drawingformat::write(d, handles));
    mime->setData(QLatin1String(kGrabOffsetMimeType),
                  QByteArray::number(grabPoint.x() - area.left) + ',' + QByteArray::number(grabPoint.y() - area.top));
    const QImage image = Renderer::renderImage(d, handles);
    if (!image.isNull())
        mime->setImageData(image);
    return mime;
}

void CanvasView::startDragOut()
{
    m_gesture = Gesture::None;
    m_pressed = false; // the drag's own loop takes the release
    std::unique_ptr<QMimeData> mime = selectionMimeData(m_press.at);
    if (!mime)
        return;
    if (!raise(kEventDragBegin, &CMetaDraw::DragBegin))
        return;
    QPointer<CanvasView> self(this);
    auto *drag = new QDrag(this);
    QImage image = qvariant_cast<QImage>(mime->imageData());
    drag->setMimeData(mime.release());
    if (!image.isNull()) {
        const double z = zoom();
        const QSize size = (QSizeF(image.size()) * z).toSize().boundedTo(QSize(480, 480));
        image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        drag->setPixmap(QPixmap::fromImage(image));
    }
    drag->exec(Qt::CopyAction);
    if (!self)
        return;
    (void)raise(kEventDragEnd, &CMetaDraw::DragEnd);
}

bool CanvasView::acceptsDrop(const QMimeData &mime, bool fromHere) const
{
    if (!editable())
        return false;
    if (mime.hasFormat(QLatin1String(kDrawingMimeType)))
        return fromHere || view()->dropMode == 2; // canvas drags go where drops are on, only
    if (mime.hasUrls())
        for (const QUrl &url : mime.urls())
            if (url.isLocalFile())
                return true;
    for (const QString &type : mime.formats())
        if (type.startsWith(QLatin1String("image/")))
            return true;
    return false;
}

void CanvasView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData() && acceptsDrop(*event->mimeData(), event->source() == this))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CanvasView::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData() && acceptsDrop(*event->mimeData(), event->source() == this))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CanvasView::dropEvent(QDropEvent *event)
{
    const QMimeData *mime = event->mimeData();
    const bool fromHere = event->source() == this;
    if (!m_canvas || !mime || !acceptsDrop(*mime, fromHere)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    const QPoint w = event->position().toPoint();
    if (mime->hasFormat(QLatin1String(kDrawingMimeType))) {
        (void)dropDrawing(*mime, w, fromHere);
        return;
    }
    QList<QString> files;
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    if (!files.isEmpty())
        (void)dropFiles(files, w);
    else
        (void)dropImage(*mime, w);
}

// Objects from another canvas land selected at the drop point, keeping the
// grab offset, and raise nothing: the card window picks them up at its next
// MouseMove. Dropped back on the canvas they came from, they move there.
bool CanvasView::dropDrawing(const QMimeData &mime, QPoint window, bool fromHere)
{
    Drawing &d = *drawing();
    const QPoint at = toDrawing(window);
    const QList<QByteArray> offset = mime.data(QLatin1String(kGrabOffsetMimeType)).split(',');
    const QPoint grab = offset.size() == 2 ? QPoint(offset[0].toInt(), offset[1].toInt()) : QPoint();
    if (fromHere) {
        Bounds area;
        if (!d.unionBounds(d.selection(), area))
            return true;
        m_press = Press();
        m_press.last = QPoint(area.left, area.top) + grab;
        m_press.handle = d.current();
        moveSelectionTo(at);
        const bool moved = m_press.started;
        endModelGesture();
        return moved ? raise(kEventObjectChanged, &CMetaDraw::ObjectChanged, int(kChangeMovedOrSized)) : true;
    }
    d.beginGesture();
    if (m_canvas->LoadObjects(mime.data(QLatin1String(kDrawingMimeType)), kLoadInsertSelected, kFormatDrawing)) {
        Bounds area;
        if (d.unionBounds(d.selection(), area)) {
            int dx = at.x() - grab.x() - area.left, dy = at.y() - grab.y() - area.top;
            m_canvas->MoveSelection(dx, dy, kMoveFlags);
        }
    }
    d.endGesture();
    return true;
}

// One FileDropped per local file, after one MouseMove at the drop point. The
// view reads none of the files: the card window loads what it wants through
// LoadObjects, which checks type and size. Only plain files are passed on.
bool CanvasView::dropFiles(const QList<QString> &paths, QPoint window)
{
    if (!raise(kEventMouseMove, &CMetaDraw::MouseMove, 0, 0, window.x(), window.y()))
        return false;
    for (const QString &path : paths) {
        if (!QFileInfo(path).isFile())
            continue;
        if (!raise(kEventFileDropped, &CMetaDraw::FileDropped, window.x(), window.y(), path))
            return false;
    }
    return true;
}

// A picture dropped from another program, decoded by the capped reader.
bool CanvasView::dropImage(const QMimeData &mime, QPoint window)
{
    for (const QString &type : mime.formats()) {
        if (!type.startsWith(QLatin1String("image/")))
            continue;
        const QByteArray bytes = mime.data(type);
        QString error;
        const QImage image = pictureformat::decode(bytes, &error);
        if (image.isNull())
            continue;
        const QPoint at = toDrawing(window);
        const QSizeF size = image.deviceIndependentSize();
        CanvasObject o;
        o.type = kTypePicture;
        o.picture = Picture(image, pictureformat::isPng(bytes) ? bytes : QByteArray());
        o.bounds = {at.x(), at.y(), at.x() + std::max(1, int(std::lround(size.width()))),
                    at.y() + std::max(1, int(std::lround(size.height())))};
        return addDrawn(std::move(o));
    }
    return true;
}

} // namespace platform::canvas
