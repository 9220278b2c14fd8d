#pragma once
// CanvasView: the widget of a canvas. It paints the drawing of a CMetaDraw
// through the shared renderer, draws the selection grips, the rubber band and
// what is being drawn on top (never printed or exported), and turns the
// learner's mouse, keys and drops into edits and into the canvas's events.
//
// The rules its callers rely on:
// - Events go out through CMetaDraw::Raise, synchronously, gated by the event
//   mask. With the mask at 0, or property 31 at 11 (printing), the view starts
//   no gesture and changes nothing; it still paints.
// - Orders: a left press raises MouseDown, then ObjectChanged(1) (or 12 for a
//   Ctrl/Shift release), then ObjectClicked when the object is clickable;
//   gestures end before the release is reported, so ObjectChanged(2, 3 or 6)
//   comes before MouseUp; MouseUp comes before Click, and Click follows every
//   release of a press on this view, after a drag too. A double press gives
//   DblClick and then MouseUp, without a second MouseDown or Click.
//   MouseMove comes after the model moved for that move.
// - A handler may change or clear the drawing, delete the CMetaDraw, or ask
//   for the view to go (deleteLater). The view holds handles only, never
//   object pointers, across an emit, and after every emit checks that it and
//   its canvas still exist and that its gesture's objects are still there.
// - The view performs no key action of its own beyond Escape ending a gesture
//   in progress; every key press is raised as KeyDown with a Windows key code.
// - The wheel is forwarded as wheelTurned (card canvases scroll themselves);
//   setNativeWheelScrolling(true) scrolls the view instead.
// - A change repaints only the area its notice names (grips included), the
//   band and the shape being drawn only where they were and are; scroll,
//   zoom, colours, tool and interaction repaint the whole window, checked
//   once the handler that switched them is done.
// - Scroll, zoom, extents and fit policies live in the canvas's ViewState; the
//   view obeys them and writes back what it decides: the clamped scroll
//   position, the zoom a fit policy gives, and its window size.
#include "platform/canvas/Drawing.h"
#include "platform/canvas/Renderer.h"

#include <QAbstractScrollArea>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>

class QLineEdit;
class QMimeData;

namespace platform {
class CMetaDraw;
}

namespace platform::canvas {

// The payload of a drag between canvases: where, in drawing units, the
// pointer held the dragged objects, relative to their union's top-left.
inline constexpr char kGrabOffsetMimeType[] = "application/x-quillarbor-grab-offset";

class CanvasView final : public QAbstractScrollArea, private DrawingListener {
    Q_OBJECT
public:
    explicit CanvasView(CMetaDraw *canvas, QWidget *parent = nullptr);
    ~CanvasView() override;

    // Nullptr once the canvas was deleted: the view then paints an empty
    // window and ignores input.
    CMetaDraw *canvas() const { return m_canvas; }

    // Off (the default): the wheel raises wheelTurned and scrolls nothing.
    void setNativeWheelScrolling(bool on) { m_nativeWheel = on; }
    bool nativeWheelScrolling() const { return m_nativeWheel; }

    // What a drag of the selection carries: the selected objects as drawing
    // bytes, the grab offset of `grabPoint` (drawing units) and a picture for
    // other programs. Nullptr when nothing visible is selected.
    std::unique_ptr<QMimeData> selectionMimeData(QPoint grabPoint);

    // The union of the visible objects as they show in the window (viewport
    // pixels, clipped to it); empty when none shows. O(objects).
    QRect visibleObjectsArea() const;

    // Paints now, not at the next turn of the event loop (Refresh).
    void repaintNow();

    // The back buffer: while the view is shown, the drawing as the last
    // frames painted it (device pixels, without the grips, band and shape
    // being drawn), so a repaint of what no change, scroll, zoom, resize or
    // ratio touched is a plain copy. It is made at a repaint of the whole
    // window that nothing changed since the frame before (not for a card's
    // first frame), only the areas changes name are drawn into it again,
    // and it goes when the view is hidden, while the view scrolls or zooms
    // frame after frame, and when it would pass its size cap. On by
    // default; off, every frame is drawn straight onto the window.
    void setBackBuffer(bool on);
    bool hasBackBuffer() const { return !m_buffer.image.isNull(); }
    // What the back buffers of all views may hold together: card windows
    // side by side or cascaded are all shown, and past this the later ones
    // draw straight onto the window.
    static constexpr qint64 kMaxAllBackBufferBytes = 128LL << 20;
    // Off: no line, shape or picture is kept as device pixels between
    // frames either, so every frame is drawn as it falls (for tests that
    // compare frames pixel for pixel). On by default.
    void setDeviceCaches(bool on);
    // On by default: a frame of at least a million device pixels drawn into
    // an image (the window's or the back buffer) is drawn as two bands, the
    // lower on a thread of its own, the same pixels as one thread draws.
    // Off: every frame on this thread alone (for tests that compare them).
    void setFrameBands(bool on) { m_bands = on; }

    // Keys (Windows key code and shift state, as KeyDown raises them) the
    // program answers on the canvas before its window's menus do, even
    // where a menu item carries the same shortcut. None by default.
    void setOwnKeys(std::function<bool(int code, int shift)> own) { m_ownKeys = std::move(own); }

Q_SIGNALS:
    // The wheel turned over the view: delta in eighths of a degree (120 a
    // notch), the shift state and the window point as the mouse events give them.
    void wheelTurned(int delta, int shift, int x, int y);

protected:
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    friend class platform::CMetaDraw;
    class Viewport;

    enum class Gesture {
        None, Pending, Move, Resize, Point, Band, Shape, Freehand, Points,
    };
    struct Press {
        Qt::MouseButton button = Qt::NoButton;
        QPoint window;          // where the press was, window pixels
        QPoint at;              // the same in drawing units
        QPoint last;            // drawing point the model was last moved to
        int handle = 0;         // the grabbed object
        int grip = -1;          // resize grip (0..7) or point index
        Bounds startBounds;
        bool started = false;   // the model gesture began (beginGesture)
    };

    void drawingChanged(const ChangeNotice &notice) override;
    // Called by the canvas as it goes.
    void detach();

    template <typename... Args, typename... Values>
    [[nodiscard]] bool raise(int eventId, void (CMetaDraw::*signal)(Args...), Values &&...values);
    const ViewState *view() const;
    Drawing *drawing() const;
    bool interactive() const;
    bool editable() const;
    double zoom() const;
    QPoint toDrawing(QPointF window) const;
    QPointF toWindow(QPointF drawing) const;
    QRectF toWindow(const QRectF &drawing) const;
    QRect windowArea(const QRectF &drawing) const;

    void syncView();
    void applyFitPolicy();
    QRectF scrollableArea() const;

    bool leftPress(QPoint window, Qt::KeyboardModifiers modifiers);
    bool pointerPress(QPoint window, QPoint at, Qt::KeyboardModifiers modifiers);
    bool clickObject(int handle);
    bool beginDrawing(int tool, QPoint at);
    void dragTo(QPoint window, QPoint at);
    void moveSelectionTo(QPoint at);
    bool finishGesture();
    bool finishPoints();
    bool addDrawn(CanvasObject object);
    void cancelGesture();
    void endModelGesture();
    void startDragOut();
    bool dropDrawing(const QMimeData &mime, QPoint window, bool fromHere);
    bool dropFiles(const QList<QString> &paths, QPoint window);
    bool dropImage(const QMimeData &mime, QPoint window);
    bool acceptsDrop(const QMimeData &mime, bool fromHere) const;
    void openTextEditor(QPoint at, int editHandle);
    void closeTextEditor(bool commit);
    void updateCursor(QPoint window);

    std::optional<int> gripAt(QPoint window, int &handle) const;
    std::optional<int> pointGripAt(QPoint window, int &handle) const;
    QList<QRectF> gripRects(const CanvasObject &object) const;
    QRectF bandRect() const;
    std::optional<CanvasObject> preview() const;
    QRect overlayArea() const;
    void updateOverlay();
    // The whole window, the overlay where it now is included.
    void updateAll();
    // Whether the view settings that change what the window shows (scroll,
    // zoom, colours, tool, interaction) differ from when last asked.
    bool shownStateChanged();
    void queueShownCheck();
    // The shade's colour of each device row, made again when the window's
    // height, the ratio or the colours changed; paintBackground only reads it.
    void prepareBackground(double ratio);
    void paintBackground(QPainter &painter, const QRegion &region, double ratio);
    // The background and the drawing within `region` (window pixels), onto
    // `painter` set up as the window's; no overlay. `ahead`: the frame's long
    // lines, when they are being stroked already (else it strokes them).
    void paintDrawing(QPainter &painter, const QRegion &region, double ratio, std::unique_ptr<LineInks> ahead = {});
    // The same for `region` onto `painter` mapping window pixels as the
    // window's does, give or take whole device pixels, with `inks` the
    // frame's long lines stroked ahead (or null). Changes nothing of the view:
    // a frame drawn in bands runs it on two threads.
    void paintPart(QPainter &painter, const QRegion &region, double ratio, LineInks *inks);
    // Draws `region` as two bands, the upper onto `painter` and the lower on
    // a thread of its own onto the same pixels, and waits for both; false,
    // having drawn nothing, when the frame is small or `painter` writes no
    // image of whole device pixels. A sharp screen's frame is mostly memory
    // traffic, which one processor cannot keep up with alone.
    bool paintInBands(QPainter &painter, const QRegion &region, double ratio, LineInks *inks);
    // What a frame of `region` is drawn with, and where its source's
    // top-left goes on the window.
    RenderOptions frameOptions(const QRegion &region);
    QPointF frameOrigin(const RenderOptions &options) const;
    // The long lines of a frame drawn with `options` onto `painter`, set off
    // to be stroked on their thread; null when there are none.
    std::unique_ptr<LineInks> linesAhead(QPainter &painter, const RenderOptions &options);
    // Asks for a repaint of `area` (window pixels) and marks it for drawing
    // into the back buffer again; the whole window when `area` is nullopt.
    void invalidate(const std::optional<QRegion> &area = std::nullopt);
    bool paintBuffered(QPainter &painter, const QRegion &region);
    void dropBackBuffer();
    void paintOverlay(QPainter &painter);
    void makeOwedPictures(const Bounds &area, const QRect &dirty);

    QPointer<CMetaDraw> m_canvas;
    PictureCache m_pictures;
    StrokeCache m_strokes;
    Press m_press;
    Gesture m_gesture = Gesture::None;
    bool m_pressed = false;       // a press on this view awaits its release
    bool m_afterDouble = false;   // the release after a double press: no Click
    QList<QPoint> m_points;       // a freehand stroke, polyline or curve in progress
    int m_pointsTool = 0;
    QPoint m_hover;               // drawing point under the pointer
    QPointer<QLineEdit> m_textEditor;
    QPoint m_textAt;
    int m_textHandle = 0;         // the text object being edited, 0 for a new one
    bool m_nativeWheel = false;
    std::function<bool(int, int)> m_ownKeys;
    bool m_syncing = false;
    float m_shownZoom = 0;
    bool m_gatheringNotices = false; // while owed pictures are made for a paint
    ChangeNotice m_gathered;
    bool m_restQueued = false;       // the pictures outside the first frame are queued
    using ShownState = std::tuple<float, float, float, COLORREF, COLORREF, int, bool, bool>;
    ShownState m_shownState{};
    bool m_shownCheckQueued = false;
    QRect m_overlayShown;            // where the band or the shape being drawn was last asked painted
    // What a frame of the drawing depends on beyond the drawing itself.
    struct FrameKey {
        QSize size;
        double ratio = 0;
        float zoom = 0, scrollX = 0, scrollY = 0;
        COLORREF back = 0, shade = 0;
        bool operator==(const FrameKey &) const = default;
    };
    FrameKey frameKey(double ratio) const;
    struct BackBuffer {
        QImage image;        // device pixels, null when there is none
        FrameKey key;        // what it was drawn for
        QRegion stale;       // window pixels to draw into it again
        bool allowed = true;
        bool rekeyed = false; // the last buffered frame found a new key
    } m_buffer;
    FrameKey m_lastFrame;        // the key of the last frame painted
    bool m_changedSinceFrame = true; // something asked for since that frame
    bool m_deviceCaches = true;
    bool m_bands = true;
    quint64 m_frames = 0; // frames drawn, naming each to the caches its bands share
    struct BackgroundRows {
        COLORREF back = 0, shade = 0;
        QList<QRgb> colours;         // one per device row of the window
    } m_backRows;
};

} // namespace platform::canvas
