#pragma once
// The one renderer of a drawing, shared by the view, the picture formats, the
// clipboard image and printing. Anti-aliased; sizes are in drawing units, one
// unit one pixel at zoom 1 and 96 DPI. Strokes whose device width is a whole
// number of pixels are laid on the pixel grid, so a 1-unit line at zoom 1 is
// one pixel wide and not two grey ones.
#include "platform/canvas/CanvasObject.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRectF>
#include <QRegion>
#include <QTransform>
#include <QSize>

#include <list>
#include <memory>
#include <mutex>

class QPainter;

namespace platform::canvas {

class Drawing;

// A part of an object's device pixels that a frame blits: an image, or a
// rectangle of one opaque colour that it fills.
struct DeviceTile {
    QPoint at;      // device pixels from the object's origin
    QImage image;   // null for a rectangle of one opaque colour:
    QSize size;     // its size
    QRgb solid = 0; // and its colour
};

// Pictures scaled to the device size they were last drawn at, so a zoomed
// frame blits instead of resampling every picture; from a picture's second
// draw at a size, only the tiles of it that hold ink are kept and blitted
// (a text picture is mostly clear, and blending it was a sharp screen's
// frame's largest part). A view keeps one; the oldest entries go when the
// cache passes its byte limit.
//
// A view drawing a frame in bands on two threads shares one cache between
// them: every call takes the cache's lock, and what it hands out is a copy
// (sharing the pixels), never something inside the cache.
class PictureCache {
public:
    explicit PictureCache(qint64 byteLimit = 64LL * 1024 * 1024) : m_limit(byteLimit) {}
    // The view's frame that the calls from now on are made for (0, as at
    // first: each call a frame of its own). A picture that a frame's two
    // bands both draw is cut at the next frame, as one drawing it once is.
    void setFrame(quint64 frame);
    // `picture` resampled to `deviceSize`, in the premultiplied format a
    // frame blends without converting (the picture itself when it is already
    // both).
    QImage scaled(const QImage &picture, QSize deviceSize);
    // The tiles of `picture` resampled to `deviceSize` that hold ink, placed
    // from its top-left, into `*tiles` when it was drawn at that size before;
    // else false, and the caller blits `scaled`.
    bool tiles(const QImage &picture, QSize deviceSize, QList<DeviceTile> *tiles);
    // The same tiles as `tiles` handed out last for `picture` at
    // `deviceSize`, each already blended over the opaque premultiplied
    // colour `under` and so opaque itself (Format_RGB32), in the same order;
    // nothing when that picture has no tiles kept or they would pass the
    // cache's limit. A text picture lies on its idea's fill: a frame copies
    // these where it would fill the face and blend the picture on it, the
    // same pixels with no blend (most of a sharp screen's frame).
    QList<QImage> tilesOver(const QImage &picture, QSize deviceSize, QRgb under);
    void clear();
    qint64 bytes() const;

private:
    struct Key {
        qint64 picture;
        int width, height;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &k, size_t seed) { return qHashMulti(seed, k.picture, k.width, k.height); }
    struct Entry {
        Key key;
        QImage image;            // the resampled picture, until it is cut
        QList<DeviceTile> tiles; // its inked parts, once cut
        bool cut = false;
        qint64 bytes = 0;
        QList<QImage> over; // the tiles blended over `under`, once asked for
        QRgb under = 0;
        quint64 frame = 0; // the frame it was noted in, while not cut
    };
    void keep(Entry entry);
    void trim(); // the oldest entries dropped until the cache is within its limits
    // The entry of `key`, made the most recent; null when there is none.
    Entry *touch(const Key &key);
    static constexpr size_t kMaxEntries = 1 << 16; // also bounds the pictures only noted
    std::list<Entry> m_entries; // most recently used first
    QHash<Key, std::list<Entry>::iterator> m_index;
    qint64 m_limit;
    qint64 m_bytes = 0;
    quint64 m_frame = 0;
    mutable std::mutex m_mutex;
};

// Lines and shapes kept as the device pixels they cover, so a frame blends
// them in place of rasterising their anti-aliased outlines again (a sharp
// screen's frame was mostly that). A line is cut into the few tiles its ink
// touches; a shape's face (its fill and outline) into the solid rectangle
// of its fill, filled as a plain rectangle, and the rim around it. An entry
// holds one object at one device scale and sub-pixel origin. Making an
// object's tiles costs more than drawing it once, so it is kept the third
// time it is drawn the same way: the frames that open a card and an object
// being dragged cost no more than drawing. A view keeps one; the oldest
// entries go when the cache passes its byte limit.
// Shared by the bands of a frame as the picture cache is.
class StrokeCache {
public:
    explicit StrokeCache(qint64 byteLimit = 32LL * 1024 * 1024) : m_limit(byteLimit) {}
    // The view's frame the calls from now on are made for (0, as at first:
    // each call a frame of its own): an object that a frame's two bands
    // both draw is seen once.
    void setFrame(quint64 frame);
    struct Key {
        int handle = 0;
        quint64 generation = 0;
        double scaleX = 0, scaleY = 0; // drawing units to device pixels
        double originX = 0, originY = 0; // the drawing origin's place within its device pixel
        bool operator==(const Key &) const = default;
    };
    using Tile = DeviceTile; // placed from the origin's whole pixel
    // The tiles kept for `object` drawn with `key`, into `*tiles`; false
    // when none are kept, and then `keep` says whether the same drawing was
    // asked for often enough before that its tiles are worth making. A new
    // key replaces the object's old entry.
    bool find(const Key &key, const CanvasObject &object, bool *keep, QList<Tile> *tiles);
    // Whether tiles are kept for `key` (nothing is noted).
    bool keeps(const Key &key) const;
    // Keeps `tiles` for the entry `find` last noted for `key`.
    void store(const Key &key, QList<Tile> tiles);
    void clear();
    qint64 bytes() const;

private:
    struct Entry {
        Key key;
        int type = 0;
        Bounds bounds;
        QList<QPoint> points;
        Attributes attr;
        QList<Tile> tiles; // empty until kept
        qint64 bytes = 0;
        bool refused = false; // too large a part of the limit: always drawn
        int seen = 0;         // draws with this key after the first, while not kept
        quint64 frame = 0;    // the frame it was last seen in
    };
    void drop(std::list<Entry>::iterator it);
    static constexpr int kSightingsBeforeKeeping = 2;
    static constexpr size_t kMaxEntries = 1 << 16; // also bounds the objects only noted
    std::list<Entry> m_entries; // most recently used first
    QHash<int, std::list<Entry>::iterator> m_index; // by handle
    qint64 m_limit;
    qint64 m_bytes = 0;
    quint64 m_frame = 0;
    mutable std::mutex m_mutex;
};

class LineInks;

struct RenderOptions {
    Bounds source;                // the drawing area shown
    double zoom = 1.0;            // drawing units to device pixels
    bool background = true;       // fill with the back colour (and shade)
    // Where the shade gradient runs from top to bottom, in drawing units
    // (empty: the source). A view repainting part of its window passes the
    // whole window, so the parts meet without seams.
    QRectF backgroundSpan;
    PictureCache *pictures = nullptr; // optional: scaled pictures kept between frames
    StrokeCache *strokes = nullptr;   // optional: lines' and shapes' device pixels kept between frames
    // Drawing units: when not empty, only objects meeting one of these are
    // drawn (a view repainting the few areas a change left, within `source`).
    QList<QRectF> areas;
    // Optional: the long lines of this frame stroked ahead on a thread of
    // their own (Renderer::prepareLines), blended here in place of stroking.
    LineInks *inks = nullptr;
};

// The device pixels of a frame's long lines, stroked on a thread of their
// own while the caller fills the frame's background: the first frame of a
// card on a sharp screen stroked its long arrows for about a third of its
// time, with the second core idle. Each is stroked and cut into tiles as
// the stroke cache makes them (the same pixels, blended). The thread is
// joined when the inks go.
class LineInks {
public:
    LineInks();
    ~LineInks();
    LineInks(const LineInks &) = delete;
    LineInks &operator=(const LineInks &) = delete;
    struct Job;
    // Whether `object` was stroked ahead for `deviceTransform` (waited
    // for); its device pixels then in `tiles`, placed from the origin's whole
    // pixel, as the stroke cache keeps them. Each band of a frame takes them.
    bool take(const CanvasObject &object, const QTransform &deviceTransform, QList<DeviceTile> *tiles);

private:
    friend class Renderer;
    void start();
    std::list<Job> m_jobs;
    QHash<int, Job *> m_byHandle; // into m_jobs, by the line's handle
    struct Worker;
    std::unique_ptr<Worker> m_worker;
};

class Renderer {
public:
    // Starts stroking the long lines that `render` with `options` onto
    // `painter` (as it will be set up then) would stroke, on a thread of
    // their own; nothing when there are none, the painter is no raster or
    // the options keep no stroke cache (exports and prints stroke in place).
    static std::unique_ptr<LineInks> prepareLines(const Drawing &drawing, const QPainter &painter,
                                                  const RenderOptions &options);
    // Draws the visible objects of `drawing` (all when `handles` is empty,
    // else only those) in drawing order onto `painter`, with `source`'s
    // top-left at the painter's origin.
    static void render(const Drawing &drawing, QPainter &painter, const RenderOptions &options,
                       const QList<int> &handles = {});
    // Whole pixels of the target, mapped from drawing units by `toTarget`
    // (which only scales and moves), that `render` with `options` paints
    // with an opaque fill of full coverage, whatever lay there before: a
    // caller filling its background may leave them out. A sharp screen's
    // frame was mostly memory traffic, and the background under the shapes
    // was half of its fills. Kept a pixel inside each fill's exact edge, so
    // the anti-aliased rim and the grid shift stay on background.
    static QRegion opaqueCover(const Drawing &drawing, const RenderOptions &options, const QTransform &toTarget);
    // One object, in drawing units.
    static void renderObject(const CanvasObject &object, QPainter &painter, double zoom,
                             PictureCache *pictures = nullptr, StrokeCache *strokes = nullptr);
    // The box a text object takes when it sizes itself to its text,
    // centred on its current box's centre.
    static Bounds textBox(const CanvasObject &object);
    // A raster of the given objects at zoom 1, covering everything they draw
    // (outlines, arrow heads, turned text); a null image when there is
    // nothing to draw or the size is absurd.
    static QImage renderImage(const Drawing &drawing, const QList<int> &handles, bool background = true);
    // The same raster, scaled down as far as needed to hold at most
    // `maxPixels` pixels, so a drawing too large for renderImage still
    // gives its whole picture; a null image when there is nothing to draw.
    static QImage renderImageWithin(const Drawing &drawing, const QList<int> &handles, qint64 maxPixels,
                                    bool background = true);
    // The same objects as an SVG document in drawing units, for programs that
    // take vector pictures; empty bytes when renderImage would give nothing.
    static QByteArray renderSvg(const Drawing &drawing, const QList<int> &handles, bool background = true);
};

} // namespace platform::canvas
