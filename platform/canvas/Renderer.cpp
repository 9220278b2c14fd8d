#include "platform/canvas/Renderer.h"

#include "platform/canvas/Drawing.h"
#include "platform/canvas/ObjectGeometry.h"
#include "platform/canvas/PictureFormat.h"
#include "platform/canvas/PixelPool.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainter>
#include <QSet>
#include <QVarLengthArray>
#include <QSvgGenerator>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform::canvas {

namespace {

constexpr double kPointsToPixels = 96.0 / 72.0; // sizes are pinned to 96 DPI
// What every frame is drawn with, on top of the painter's own hints; a line
// stroked ahead is stroked with the same.
constexpr QPainter::RenderHints kFrameHints =
    QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing;

Qt::PenStyle penStyle(int lineStyle)
{
    switch (lineStyle) {
    case kLineDash: return Qt::DashLine;
    case kLineDot: return Qt::DotLine;
    case kLineDashDot: return Qt::DashDotLine;
    default: return Qt::SolidLine;
    }
}

QPen linePen(const Attributes &a, double zoom)
{
    return QPen(toQColor(a.lineColor), penWidth(a, zoom), penStyle(a.lineStyle), Qt::FlatCap, Qt::MiterJoin);
}

QBrush fillBrush(const CanvasObject &o)
{
    const Attributes &a = o.attr;
    if (a.fillStyle == kFillHollow)
        return Qt::NoBrush;
    if (a.fillStyle == kFillGradient) {
        QLinearGradient g(0, o.bounds.top, 0, o.bounds.bottom);
        g.setColorAt(0, toQColor(a.fillColor));
        g.setColorAt(1, toQColor(a.secondFillColor));
        return g;
    }
    return toQColor(a.fillColor); // other styles draw as solid
}

QFont fontOf(const Attributes &a)
{
    QFont font(a.fontName.isEmpty() ? QStringLiteral("Liberation Sans") : a.fontName);
    font.setPixelSize(std::max(1, int(std::lround(a.fontSize * kPointsToPixels))));
    return font;
}

int textFlags(const Attributes &a)
{
    int flags = 0;
    switch (a.textAlignH) {
    case 0: flags |= Qt::AlignLeft; break;
    case 1: flags |= Qt::AlignRight; break;
    default: flags |= Qt::AlignHCenter; break; // 2 and 3 centre
    }
    switch (a.textAlignV) {
    case 0: flags |= Qt::AlignTop; break;
    case 1: flags |= Qt::AlignVCenter; break;
    default: flags |= Qt::AlignBottom; break;
    }
    flags |= a.singleLine ? Qt::TextSingleLine : Qt::TextWordWrap;
    return flags;
}

// The painter's mapping to real device pixels (its device's pixel ratio
// included), when it only scales and moves; nothing when it turns or shears.
std::optional<QTransform> gridTransform(const QPainter &painter)
{
    const QTransform t = painter.deviceTransform();
    if (t.type() > QTransform::TxScale)
        return std::nullopt;
    return t;
}

// Makes the painter's coordinates real device pixels (whatever its world,
// window and viewport, and its device's pixel ratio), for blitting images
// pixel for pixel and filling rectangles of whole pixels; the caller saves
// and restores the painter around it. Smoothing and anti-aliasing go off:
// they change no pixel of such a blit or fill, and with either on the
// raster engine blends an image line by line through its general span
// path and fills a rectangle through its rasteriser, where a sharp screen's
// frame spent most of its time.
void paintInDevicePixels(QPainter &painter)
{
    painter.setWorldTransform(painter.deviceTransform().inverted() * painter.worldTransform());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setRenderHint(QPainter::Antialiasing, false);
}

// `path` (drawing units) as it is drawn with `pen`. At a whole device scale
// (whole zooms, whole pixel ratios) whole drawing units fall on pixel edges,
// so a path stroked a whole number of device pixels wide is shifted onto the
// grid: by half a pixel for odd widths, so a 1-pixel line covers one pixel,
// not two grey ones. A fill shifted with its outline stays under it, so one
// pass draws both. Other zooms draw as they fall.
QPainterPath onGrid(const QPainter &painter, const QPainterPath &path, const QPen &pen)
{
    const std::optional<QTransform> t = gridTransform(painter);
    const double scale = t ? t->m11() : 0;
    const double device = pen.widthF() * scale;
    const double whole = std::round(device);
    const bool gridScale = t && scale > 0 && std::abs(scale - std::round(scale)) < 1e-6
        && std::abs(t->m22() - scale) < 1e-6;
    // Where the drawing's origin falls, in device pixels, and the shift that
    // puts whole units on pixel centres (odd widths) or edges (even ones).
    // One raster step (1/64) short of the exact centre: the raster engine
    // strokes curves lying exactly on pixel centres three times as slowly,
    // and the step leaves under 2% of a neighbouring pixel covered.
    const double centre = int(whole) % 2 == 1 ? 0.5 - 1.0 / 64 : 0.0;
    auto shift = [&](double origin) { return centre - (origin - std::floor(origin)); };
    const double dx = gridScale ? shift(t->dx()) : 0, dy = gridScale ? shift(t->dy()) : 0;
    if (!gridScale || whole < 1 || std::abs(device - whole) > 0.05 || (dx == 0 && dy == 0))
        return path;
    return path.translated(dx / scale, dy / scale);
}

void drawOnGrid(QPainter &painter, const QPainterPath &path, const QPen &pen, const QBrush &brush = Qt::NoBrush)
{
    painter.setPen(pen);
    painter.setBrush(brush);
    painter.drawPath(onGrid(painter, path, pen));
}

// The widest pen, in device pixels, whose curves are stroked as straight
// pieces, and how far a piece may stray from the curve.
constexpr double kMaxPiecePen = 4;
constexpr double kPieceTolerance = 0.1;

// The device-pixel polyline of `path` (a move, then lines and cubic
// segments; `t` maps it to the device): each cubic cut into equal steps of
// its parameter, as many as keep every chord within kPieceTolerance of the
// curve (a chord over a step h strays at most h^2/8 times the curve's
// largest second derivative, which for a cubic lies at an end of it).
// Empty for a path of another shape, or one cut into more than
// kMaxPieces pieces (a stored drawing's wildest curves), which the raster
// engine then strokes as it is.
constexpr qsizetype kMaxPieces = 1 << 16;
QPolygonF devicePieces(const QPainterPath &path, const QTransform &t)
{
    QPolygonF points;
    const int n = path.elementCount();
    if (n < 2 || !path.elementAt(0).isMoveTo())
        return {};
    points.append(t.map(QPointF(path.elementAt(0))));
    for (int i = 1; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isLineTo()) {
            points.append(t.map(QPointF(e)));
            continue;
        }
        if (!e.isCurveTo() || i + 2 >= n)
            return {};
        const QPointF p0 = points.last(), p1 = t.map(QPointF(e)), p2 = t.map(QPointF(path.elementAt(i + 1))),
                      p3 = t.map(QPointF(path.elementAt(i + 2)));
        i += 2;
        auto length = [](QPointF v) { return std::hypot(v.x(), v.y()); };
        const double bend = 6 * std::max(length(p0 - 2 * p1 + p2), length(p1 - 2 * p2 + p3));
        const int steps = std::clamp(int(std::ceil(std::sqrt(bend / (8 * kPieceTolerance)))), 1, 1024);
        if (points.size() + steps > kMaxPieces)
            return {};
        for (int k = 1; k <= steps; ++k) {
            const double u = double(k) / steps, v = 1 - u;
            points.append(v * v * v * p0 + 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u * p3);
        }
    }
    return points.size() > kMaxPieces ? QPolygonF() : points;
}

// Strokes the curve `path` (drawing units, already on the grid) as the
// straight pieces it is cut into, in device pixels, when the painter and
// the pen allow it: the raster engine strokes straight pieces of a plain,
// flat-ended pen about four times as fast as a curve, which it outlines and
// fills. Pieces are drawn only where they meet at angles so small that the
// curve's own outline would cover less than a sixteenth of a pixel more at
// any meeting, and only opaque (pieces overlap a little where they meet); a
// straight course, a tighter bend, a pen up to a device pixel wide (drawn as
// fast as it is), a wider, dashed, round-ended or translucent one, or another
// engine (a printer's, a picture's) leave the curve to the caller.
bool strokeInPieces(QPainter &painter, const QPainterPath &path, const QPen &pen)
{
    const std::optional<QTransform> t = gridTransform(painter);
    if (!t || !painter.paintEngine() || painter.paintEngine()->type() != QPaintEngine::Raster
        || pen.style() != Qt::SolidLine || pen.capStyle() != Qt::FlatCap || pen.isCosmetic()
        || pen.brush().style() != Qt::SolidPattern || pen.color().alpha() != 255 || painter.opacity() != 1.0
        || std::abs(t->m11() - t->m22()) > 1e-9)
        return false;
    const double width = pen.widthF() * t->m11();
    if (!(width > 1) || width > kMaxPiecePen)
        return false;
    // A straight course (an association between ideas side by side) is
    // stroked by the engine as fast as pieces are drawn.
    const int n = path.elementCount();
    if (n < 2)
        return false;
    const QPointF first = path.elementAt(0), chord = QPointF(path.elementAt(n - 1)) - first;
    bool straight = true;
    for (int i = 1; i + 1 < n && straight; ++i) {
        const QPointF v = QPointF(path.elementAt(i)) - first;
        straight = std::abs(chord.x() * v.y() - chord.y() * v.x()) <= 1e-9 * (1 + QPointF::dotProduct(chord, chord));
    }
    if (straight)
        return false;
    const QPolygonF points = devicePieces(path, *t);
    if (points.size() < 2)
        return false;
    // At a meeting turning by an angle a, a mitred outline reaches beyond
    // the two flat ends by (width/2)^2 tan(a/2).
    const double maxTan = (1.0 / 16) / ((width / 2) * (width / 2));
    QVarLengthArray<QLineF, 64> pieces;
    QPointF previous;
    for (qsizetype i = 1; i < points.size(); ++i) {
        const QLineF piece(points[i - 1], points[i]);
        if (piece.length() < 1e-9)
            continue;
        if (!pieces.isEmpty()) {
            // tan(a/2) = |a x b| / (|a||b| + a.b), without the library's
            // arc tangent, which takes microseconds for some arguments.
            const QPointF d = piece.p2() - piece.p1();
            const double cross = previous.x() * d.y() - previous.y() * d.x();
            const double dot = previous.x() * d.x() + previous.y() * d.y();
            const double lengths = std::sqrt((previous.x() * previous.x() + previous.y() * previous.y())
                                             * (d.x() * d.x() + d.y() * d.y()));
            if (!(lengths + dot > 0) || std::abs(cross) > maxTan * (lengths + dot))
                return false;
        }
        previous = piece.p2() - piece.p1();
        pieces.append(piece);
    }
    if (pieces.isEmpty())
        return false;
    // Not saved and restored: a painter clipped to a region would set its
    // clip up again on the way back, which takes longer than the line.
    const QTransform world = painter.worldTransform();
    painter.setWorldTransform(painter.deviceTransform().inverted() * world);
    QPen device = pen;
    device.setWidthF(width);
    painter.setPen(device);
    painter.drawLines(pieces.constData(), int(pieces.size()));
    painter.setWorldTransform(world);
    painter.setPen(pen);
    return true;
}

void drawArrowHead(QPainter &painter, const LineEnd &end, QPointF tip, QPointF from, const QPen &pen)
{
    const QPolygonF head = arrowHead(end, tip, from, pen.widthF());
    if (head.isEmpty())
        return;
    QPen solid = pen;
    solid.setStyle(Qt::SolidLine);
    painter.setPen(solid);
    if (end.style == kLineEndArrow) {
        painter.setBrush(pen.color());
        painter.drawPolygon(head);
    } else {
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(head);
    }
}

void strokeLine(const CanvasObject &o, QPainter &painter, double zoom)
{
    const QPen pen = linePen(o.attr, zoom);
    const QPainterPath path = objectPath(o);
    if (o.type != kTypeCurve || !strokeInPieces(painter, onGrid(painter, path, pen), pen))
        drawOnGrid(painter, path, pen);
    // A curve's direction at its ends is towards its neighbouring control points.
    const QList<QPoint> &p = o.points;
    drawArrowHead(painter, o.attr.ends[0], p.first(), p[1], pen);
    drawArrowHead(painter, o.attr.ends[1], p.last(), p[p.size() - 2], pen);
}

// A shape's fill and outline.
void drawFace(const CanvasObject &o, QPainter &painter, double zoom)
{
    drawOnGrid(painter, objectPath(o), linePen(o.attr, zoom), fillBrush(o));
}

// A tile is 32 device pixels wide and 8 high: a long, nearly level line
// (an arrow from one row of ideas to the next) falls a few pixels in the
// width of a tile, and taller tiles blended mostly nothing around it.
constexpr int kTile = 32;
constexpr int kTileRows = 8;
constexpr qint64 kMaxKeptPixels = 8LL << 20; // an object's device area worth keeping

// The tiles of `ink` holding any ink, each row's neighbouring tiles joined
// into one image, placed from `at`. `reached`, when not empty, marks the
// tiles (a row of kTile-wide tiles every kTileRows rows) that were drawn
// on; the others are clear, whatever their memory holds.
QList<StrokeCache::Tile> tilesOf(const QImage &ink, QPoint at, const std::vector<char> &reached = {})
{
    QList<StrokeCache::Tile> tiles;
    const int columns = (ink.width() + kTile - 1) / kTile;
    std::vector<char> inked(size_t(columns), 0);
    for (int top = 0; top < ink.height(); top += kTileRows) {
        const int rows = std::min(kTileRows, ink.height() - top);
        std::fill(inked.begin(), inked.end(), 0);
        const char *drawn = reached.empty() ? nullptr : reached.data() + size_t(top / kTileRows) * size_t(columns);
        for (int y = top; y < top + rows; ++y) {
            const quint32 *line = reinterpret_cast<const quint32 *>(ink.constScanLine(y));
            for (int c = 0; c < columns; ++c) {
                if (inked[size_t(c)] || (drawn && !drawn[c]))
                    continue;
                // The whole tile's row at once, without a branch a pixel: a
                // long arrow's ink is megabytes, nearly all of it clear.
                const int end = std::min(ink.width(), (c + 1) * kTile);
                quint32 any = 0;
                for (int x = c * kTile; x < end; ++x)
                    any |= line[x];
                inked[size_t(c)] = any != 0;
            }
        }
        for (int c = 0; c < columns;) {
            if (!inked[size_t(c)]) {
                ++c;
                continue;
            }
            int end = c + 1;
            while (end < columns && inked[size_t(end)])
                ++end;
            // The run narrowed to its ink's own left and right edges: a
            // frame blends no clear columns at its ends.
            int left = std::min(ink.width(), end * kTile), right = c * kTile - 1;
            for (int y = top; y < top + rows; ++y) {
                const quint32 *line = reinterpret_cast<const quint32 *>(ink.constScanLine(y));
                for (int x = c * kTile; x < left; ++x)
                    if (line[x]) {
                        left = x;
                        break;
                    }
                for (int x = std::min(ink.width(), end * kTile) - 1; x > right; --x)
                    if (line[x]) {
                        right = x;
                        break;
                    }
            }
            const QRect part(left, top, right + 1 - left, rows);
            QImage image = ink.copy(part);
            image.setDevicePixelRatio(1); // blitted pixel for pixel
            tiles.append({at + part.topLeft(), image, {}, 0});
            c = end;
        }
    }
    return tiles;
}

// A rectangle of `ink` whose every pixel is `colour`, grown from the centre:
// along the centre row and then up and down, or along the centre column and
// then left and right, whichever holds more. A shape's fill is convex, so
// this is all of a rectangle's and most of a rounded one's, for a look at
// each pixel of it twice. Empty when the centre is not `colour`. The rows
// are found from the image's bits, not asked of it per pixel: a sharp
// screen's face has a few hundred thousand pixels, and the calls made most
// of the frame that keeps a card's tiles.
QRect solidCoreOf(const QImage &ink, QRgb colour)
{
    if (ink.isNull())
        return {};
    const int cx = ink.width() / 2, cy = ink.height() / 2;
    const uchar *bits = ink.constBits();
    const qsizetype stride = ink.bytesPerLine();
    auto row = [&](int y) { return reinterpret_cast<const QRgb *>(bits + y * stride); };
    auto pixel = [&](int x, int y) { return row(y)[x]; };
    if (pixel(cx, cy) != colour)
        return {};
    auto solid = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y) {
            const QRgb *line = row(y);
            for (int x = x0; x <= x1; ++x)
                if (line[x] != colour)
                    return false;
        }
        return true;
    };
    const int lastX = ink.width() - 1, lastY = ink.height() - 1;
    int left = cx, right = cx, top = cy, bottom = cy;
    while (left > 0 && pixel(left - 1, cy) == colour)
        --left;
    while (right < lastX && pixel(right + 1, cy) == colour)
        ++right;
    while (top > 0 && solid(left, top - 1, right, top - 1))
        --top;
    while (bottom < lastY && solid(left, bottom + 1, right, bottom + 1))
        ++bottom;
    const QRect wide(QPoint(left, top), QPoint(right, bottom));
    left = right = cx;
    top = bottom = cy;
    while (top > 0 && pixel(cx, top - 1) == colour)
        --top;
    while (bottom < lastY && pixel(cx, bottom + 1) == colour)
        ++bottom;
    while (left > 0 && solid(left - 1, top, left - 1, bottom))
        --left;
    while (right < lastX && solid(right + 1, top, right + 1, bottom))
        ++right;
    const QRect tall(QPoint(left, top), QPoint(right, bottom));
    return qint64(wide.width()) * wide.height() >= qint64(tall.width()) * tall.height() ? wide : tall;
}

// The part of `area` (within `ink`) holding any ink, as one tile; none when
// it holds none.
void appendInked(QList<StrokeCache::Tile> &tiles, const QImage &ink, QRect area, QPoint at)
{
    int top = area.bottom() + 1, bottom = area.top() - 1, left = area.right() + 1, right = area.left() - 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(ink.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            if (line[x]) {
                top = std::min(top, y);
                bottom = y;
                left = std::min(left, x);
                right = std::max(right, x);
            }
    }
    if (bottom < top)
        return;
    const QRect part(QPoint(left, top), QPoint(right, bottom));
    tiles.append({at + part.topLeft(), ink.copy(part), {}, 0});
}

// A shape's face cut for the cache: a rectangle of its opaque fill colour
// as one solid tile, and the rim above, below, left and right of it as
// four images, so a frame blends only the rim and fills the rest as fast as
// memory takes it. A face with no such fill is cut as a line is.
QList<StrokeCache::Tile> faceTilesOf(const CanvasObject &o, const QImage &ink, QPoint at)
{
    const QBrush brush = fillBrush(o);
    if (brush.style() != Qt::SolidPattern || !brush.isOpaque())
        return tilesOf(ink, at);
    const QRgb colour = qPremultiply(brush.color().rgba());
    const QRect core = solidCoreOf(ink, colour);
    if (core.width() < kTile || core.height() < kTileRows)
        return tilesOf(ink, at);
    QList<StrokeCache::Tile> tiles;
    tiles.append({at + core.topLeft(), QImage(), core.size(), colour});
    const QRect whole = ink.rect();
    appendInked(tiles, ink, QRect(QPoint(0, 0), QPoint(whole.right(), core.top() - 1)), at);
    appendInked(tiles, ink, QRect(QPoint(0, core.bottom() + 1), whole.bottomRight()), at);
    appendInked(tiles, ink, QRect(QPoint(0, core.top()), QPoint(core.left() - 1, core.bottom())), at);
    appendInked(tiles, ink, QRect(QPoint(core.right() + 1, core.top()), QPoint(whole.right(), core.bottom())), at);
    return tiles;
}

// The whole target pixels inside `r` (target units), a pixel clear of its
// edges.
QRect innerPixels(const QRectF &r)
{
    const int left = int(std::ceil(r.left())) + 1, top = int(std::ceil(r.top())) + 1;
    const int right = int(std::floor(r.right())) - 1, bottom = int(std::floor(r.bottom())) - 1;
    if (right <= left || bottom <= top)
        return {};
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// The whole pixels of the target (`toTarget` only scales by positive factors
// and moves) that `o`, drawn, fills opaque and whole whatever lay there
// before, as up to two rectangles: none but for rectangles filled opaque,
// two for a rounded one (a cross of its box less a radius each way).
QList<QRect> opaqueRectsOf(const CanvasObject &o, const QTransform &toTarget)
{
    if (o.type != kTypeRectangle && o.type != kTypeOutlineRectangle && o.type != kTypeRoundedRectangle)
        return {};
    if (!fillBrush(o).isOpaque())
        return {};
    const QRectF box = toTarget.mapRect(rectOf(o.bounds));
    if (o.type != kTypeRoundedRectangle)
        return {innerPixels(box)};
    const double rx = cornerRadius(rectOf(o.bounds)) * toTarget.m11();
    const double ry = cornerRadius(rectOf(o.bounds)) * toTarget.m22();
    return {innerPixels(box.adjusted(rx, 0, -rx, 0)), innerPixels(box.adjusted(0, ry, 0, -ry))};
}

// `r` less the sides of it that the rectangles of `above` cover from edge
// to edge: what a fill or a kept tile under opaque shapes drawn later must
// still paint (they paint the rest whatever lies under it). Empty when they
// cover all.
QRect uncoveredPart(QRect r, const QList<QRect> &above)
{
    for (const QRect &c : above) {
        if (r.isEmpty())
            break;
        if (!c.intersects(r))
            continue;
        if (c.top() <= r.top() && c.bottom() >= r.bottom()) {
            if (c.left() <= r.left())
                r.setLeft(std::max(r.left(), c.right() + 1));
            else if (c.right() >= r.right())
                r.setRight(std::min(r.right(), c.left() - 1));
        } else if (c.left() <= r.left() && c.right() >= r.right()) {
            if (c.top() <= r.top())
                r.setTop(std::max(r.top(), c.bottom() + 1));
            else if (c.bottom() >= r.bottom())
                r.setBottom(std::min(r.bottom(), c.top() - 1));
        }
    }
    return r;
}

// Blends the kept tile `image` at `place`, less what `above` covers.
void drawUncovered(QPainter &painter, const QRect &place, const QImage &image, const QList<QRect> &above)
{
    const QRect part = uncoveredPart(place, above);
    if (part == place)
        painter.drawImage(place.topLeft(), image);
    else if (!part.isEmpty())
        painter.drawImage(part.topLeft(), image, part.translated(-place.topLeft()));
}

// The tiles of a line's ink (as tilesOf counts them, from the top-left of
// `area`, its device pixels) that stroking the line `o` through `local` can
// reach: those near its course, by half its pen, a mitred join's reach of
// twice the pen (the pen's mitre limit), and a pixel each for anti-aliasing,
// the grid's shift and a curve's cut into pieces, and its heads' boxes as
// far around. Empty when its course cannot be followed.
std::vector<char> lineTiles(const CanvasObject &o, const QTransform &local, double zoom, const QRect &area)
{
    const QPolygonF course = devicePieces(objectPath(o), local);
    if (course.size() < 2 || o.points.size() < 2)
        return {};
    const int columns = (area.width() + kTile - 1) / kTile, tileRows = (area.height() + kTileRows - 1) / kTileRows;
    std::vector<char> reached(size_t(columns) * size_t(tileRows), 0);
    const double pen = penWidth(o.attr, zoom);
    const double reach = 2.5 * pen * std::max(std::abs(local.m11()), std::abs(local.m22())) + 3;
    auto mark = [&](QRectF box) {
        box.translate(-area.left(), -area.top());
        const int c0 = std::max(0, int(std::floor(box.left() / kTile)));
        const int c1 = std::min(columns - 1, int(std::floor(box.right() / kTile)));
        const int r0 = std::max(0, int(std::floor(box.top() / kTileRows)));
        const int r1 = std::min(tileRows - 1, int(std::floor(box.bottom() / kTileRows)));
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                reached[size_t(r) * size_t(columns) + size_t(c)] = 1;
    };
    // Boxes 2 * reach wide at most kTileRows / 2 apart along the course:
    // every point of it is within reach of a box's centre. A course too
    // long to follow so (a scribble back and forth) leaves every tile.
    const double step = std::min<double>(kTileRows / 2.0, reach);
    double length = 0;
    for (qsizetype i = 1; i < course.size(); ++i)
        length += QLineF(course[i - 1], course[i]).length();
    if (length / step > double(kMaxPieces) * 4)
        return {};
    for (qsizetype i = 1; i < course.size(); ++i) {
        const QPointF a = course[i - 1], b = course[i];
        const int steps = std::max(1, int(std::ceil(QLineF(a, b).length() / step)));
        for (int k = 0; k <= steps; ++k) {
            const QPointF p = a + (b - a) * (double(k) / steps);
            mark(QRectF(p.x() - reach, p.y() - reach, 2 * reach, 2 * reach));
        }
    }
    const QList<QPoint> &p = o.points;
    for (const QPolygonF &head : {arrowHead(o.attr.ends[0], p.first(), p[1], pen),
                                  arrowHead(o.attr.ends[1], p.last(), p[p.size() - 2], pen)})
        if (!head.isEmpty())
            mark(local.map(head).boundingRect().adjusted(-reach, -reach, reach, reach));
    return reached;
}

// The device pixels of `o` drawn with `key`'s scale and sub-pixel origin,
// from the origin's whole pixel: `*at` is where the image's top-left goes.
// Null when the object is too large to keep or memory runs out. Any thread.
// `scratch`: when given, the ink is drawn on its memory (grown when too
// small), and lives only as long as it does; a caller cutting one line's
// tiles after another's reuses memory already written, with no page faults:
// a sharp screen's long arrows are megabytes each. `reached`: when given, a
// line's ink is cleared only on the tiles it can reach (lineTiles), which
// are marked there for tilesOf, the rest of it left as its memory was: a
// long arrow across a card reaches a tenth of its box or less.
QImage inkOf(const CanvasObject &o, const StrokeCache::Key &key, double zoom, QPainter::RenderHints hints, QPoint *at,
             QImage *scratch = nullptr, std::vector<char> *reached = nullptr)
{
    const QTransform local(key.scaleX, 0, 0, key.scaleY, key.originX, key.originY);
    const QRect area = local.mapRect(visualBounds(o, zoom)).toAlignedRect().adjusted(-1, -1, 1, 1);
    if (area.isEmpty() || qint64(area.width()) * area.height() > kMaxKeptPixels)
        return {};
    std::vector<char> tiles;
    if (reached && o.isLine())
        tiles = lineTiles(o, local, zoom, area);
    constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;
    QImage ink;
    if (scratch) {
        if (scratch->sizeInBytes() < qsizetype(area.width()) * area.height() * 4) {
            *scratch = QImage();
            *scratch = PixelPool::image(area.size(), kFormat, false);
            if (scratch->isNull())
                return {};
        }
        ink = QImage(scratch->bits(), area.width(), area.height(), qsizetype(area.width()) * 4, kFormat);
    } else {
        ink = PixelPool::image(area.size(), kFormat, tiles.empty());
    }
    if (ink.isNull())
        return {};
    if (tiles.empty()) {
        if (scratch)
            ink.fill(Qt::transparent);
    } else {
        // Each tile row's runs of reached tiles cleared. Drawn without a
        // clip (the raster engine clips a region span by span): what the
        // stroke would put outside them is never read, as tilesOf reads
        // only the reached tiles.
        const int columns = (area.width() + kTile - 1) / kTile;
        for (int top = 0, r = 0; top < ink.height(); top += kTileRows, ++r) {
            const int rows = std::min(kTileRows, ink.height() - top);
            const char *row = tiles.data() + size_t(r) * size_t(columns);
            for (int c = 0; c < columns;) {
                if (!row[c]) {
                    ++c;
                    continue;
                }
                int end = c + 1;
                while (end < columns && row[end])
                    ++end;
                const int left = c * kTile, right = std::min(ink.width(), end * kTile);
                for (int y = top; y < top + rows; ++y)
                    std::memset(ink.scanLine(y) + qsizetype(left) * 4, 0, size_t(right - left) * 4);
                c = end;
            }
        }
    }
    {
        QPainter p(&ink);
        p.setRenderHints(hints);
        p.setTransform(local * QTransform::fromTranslate(-area.left(), -area.top()));
        if (o.isLine())
            strokeLine(o, p, zoom);
        else
            drawFace(o, p, zoom);
    }
    *at = area.topLeft();
    if (reached)
        *reached = std::move(tiles);
    return ink;
}

// Whether `painter` takes device tiles blended in place: it only scales
// (by positive factors) and moves, blends over, at full opacity, on a raster.
std::optional<QTransform> tileTransform(const QPainter &painter)
{
    const std::optional<QTransform> t = gridTransform(painter);
    if (!t || t->m11() <= 0 || t->m22() <= 0 || !painter.paintEngine()
        || painter.paintEngine()->type() != QPaintEngine::Raster
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1.0)
        return std::nullopt;
    return t;
}

// The same object drawn the same way: its generation, its scale and its
// sub-pixel origin, give or take a rounding (a transform composed in
// another order than the painter's may differ in its last bits).
bool sameDrawing(const StrokeCache::Key &a, const StrokeCache::Key &b)
{
    const auto same = [](double x, double y) { return std::abs(x - y) < 1e-9; };
    return a.handle == b.handle && a.generation == b.generation && same(a.scaleX, b.scaleX)
        && same(a.scaleY, b.scaleY) && same(a.originX, b.originX) && same(a.originY, b.originY);
}

StrokeCache::Key keyOf(const CanvasObject &o, const QTransform &t)
{
    const double wholeX = std::floor(t.dx()), wholeY = std::floor(t.dy());
    return {o.handle, o.generation, t.m11(), t.m22(), t.dx() - wholeX, t.dy() - wholeY};
}

// The device pixels that a face's solid tile left in one opaque colour, for
// the object drawn next: a text picture on it is copied as its tiles blended
// over that colour beforehand.
struct SolidFill {
    QRect area;
    QRgb colour = 0;
};

// Draws a line or a shape's face from the view's stroke cache: its kept
// tiles blended in place (a solid tile filled), made the third time it is
// drawn the same way. Blending an object's premultiplied pixels over the
// frame gives what drawing it there gives (the same coverage at the same
// sub-pixel origin), but for the rounding of a fill's anti-aliased edge
// under its outline's. False when the painter cannot take tiles (it turns or
// shears, blends otherwise, or is no raster) or the object is too large to
// keep; the caller then draws it. `above`: the device pixels that opaque
// shapes drawn later cover, which a tile need not fill nor blend. `inks`: the
// frame's lines stroked ahead, taken in place of stroking.
bool drawKept(const CanvasObject &o, QPainter &painter, double zoom, StrokeCache &strokes,
              const QList<QRect> &above = {}, LineInks *inks = nullptr, SolidFill *solid = nullptr)
{
    const std::optional<QTransform> t = tileTransform(painter);
    if (!t)
        return false;
    const StrokeCache::Key key = keyOf(o, *t);
    const QPoint whole{int(std::floor(t->dx())), int(std::floor(t->dy()))};
    bool keep = false;
    QList<StrokeCache::Tile> made;
    if (!strokes.find(key, o, &keep, &made)) {
        // Stroked ahead: its tiles blended, and kept from now on when the
        // cache asks for them.
        if (inks && inks->take(o, *t, &made)) {
            if (keep)
                strokes.store(key, made);
        } else {
            if (!keep)
                return false;
            // The object's device pixels, from the origin's whole pixel.
            QPoint at;
            std::vector<char> reached;
            const QImage ink = inkOf(o, key, zoom, painter.renderHints(), &at, nullptr, &reached);
            if (ink.isNull())
                return false;
            made = o.isLine() ? tilesOf(ink, at, reached) : faceTilesOf(o, ink, at);
            strokes.store(key, made);
        }
    }
    const QList<StrokeCache::Tile> *const kept = &made;
    painter.save();
    paintInDevicePixels(painter);
    const QRectF clip = painter.hasClipping() ? painter.clipBoundingRect() : QRectF();
    for (const StrokeCache::Tile &tile : *kept) {
        const QPoint at = tile.at + whole;
        const QRect place(at, tile.image.isNull() ? tile.size : tile.image.size());
        if (!clip.isEmpty() && !clip.intersects(place))
            continue;
        if (!tile.image.isNull())
            drawUncovered(painter, place, tile.image, above);
        else {
            if (const QRect part = uncoveredPart(place, above); !part.isEmpty())
                painter.fillRect(part, QColor::fromRgba(tile.solid));
            // What `above` left unfilled is painted over whole later, so the
            // next object may take all of `place` as this colour.
            if (solid)
                *solid = {place, tile.solid};
        }
    }
    painter.restore();
    return true;
}

void drawLine(const CanvasObject &o, QPainter &painter, double zoom, StrokeCache *strokes, LineInks *inks)
{
    if (o.points.size() < 2)
        return;
    if (strokes && drawKept(o, painter, zoom, *strokes, {}, inks))
        return;
    strokeLine(o, painter, zoom);
}

void drawText(const CanvasObject &o, QPainter &painter)
{
    if (o.text.isEmpty())
        return;
    painter.save();
    const QRectF box = rectOf(o.bounds);
    painter.translate(box.center());
    if (o.attr.textAngle != 0)
        painter.rotate(-o.attr.textAngle); // degrees anticlockwise, as on screen
    painter.setFont(fontOf(o.attr));
    painter.setPen(toQColor(o.attr.textColor));
    const QRectF local(-box.width() / 2, -box.height() / 2, box.width(), box.height());
    // Text stays in its box (give or take a unit), so the box is what the
    // visual bounds, the export and the repaint areas can rely on.
    painter.setClipRect(local.adjusted(-1, -1, 1, 1), Qt::IntersectClip);
    painter.drawText(local, textFlags(o.attr), o.text);
    painter.restore();
}

// A picture whose bytes were kept undecoded (past a read's pixel budget) or
// do not decode.
void drawPlaceholder(QPainter &painter, const QRectF &box)
{
    painter.save();
    painter.setPen(QPen(QColor(150, 150, 150), 0));
    painter.setBrush(QColor(228, 228, 228));
    painter.drawRect(box);
    painter.drawLine(box.topLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomLeft());
    painter.restore();
}

// Whether `painter` writes into an image of the two formats that blending
// a premultiplied tile and copying it blended beforehand give the same
// bytes in (as the view's window and back buffer are), through the tile
// path (tileTransform).
bool blendsAsImages(const QPainter &painter)
{
    if (!tileTransform(painter))
        return false;
    const QPaintDevice *device = painter.paintEngine()->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return false;
    const QImage::Format format = static_cast<const QImage *>(device)->format();
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

// `above`: the device pixels that opaque shapes drawn later cover, which a
// kept tile need not blend (they paint over it whatever it leaves there).
// `under`: the solid fill the picture lies on, drawn just before it.
void drawPicture(const CanvasObject &o, QPainter &painter, PictureCache *pictures, const QList<QRect> &above = {},
                 const SolidFill *under = nullptr)
{
    const QRectF box = rectOf(o.bounds);
    if (o.picture.isNull())
        return;
    const QImage &picture = o.picture.image(); // decoded here the first time it is drawn
    if (picture.isNull()) {
        drawPlaceholder(painter, box);
        return;
    }
    const std::optional<QTransform> t = gridTransform(painter);
    if (!pictures || !t) {
        painter.drawImage(box, picture);
        return;
    }
    // Blit the picture at its device size, on whole device pixels.
    const QRectF exact = t->mapRect(box);
    const QRect target(QPoint(int(std::lround(exact.left())), int(std::lround(exact.top()))),
                       QSize(std::max(1, int(std::lround(exact.width()))), std::max(1, int(std::lround(exact.height())))));
    if (target.width() > 4 * 8192 || target.height() > 4 * 8192) {
        painter.drawImage(box, picture); // far zoomed in: let the painter clip
        return;
    }
    if (QList<DeviceTile> tiles; pictures->tiles(picture, target.size(), &tiles)) {
        const bool onSolid = under && !under->area.isEmpty() && under->area.intersects(target)
            && blendsAsImages(painter);
        QList<QImage> blended;
        if (onSolid)
            blended = pictures->tilesOver(picture, target.size(), under->colour);
        const QList<QImage> *over = blended.size() == tiles.size() ? &blended : nullptr;
        painter.save();
        paintInDevicePixels(painter);
        const QRectF clip = painter.hasClipping() ? painter.clipBoundingRect() : QRectF();
        for (qsizetype i = 0; i < tiles.size(); ++i) {
            const DeviceTile &tile = tiles.at(i);
            const QPoint at = target.topLeft() + tile.at;
            const QRect place(at, tile.image.size());
            if (!clip.isEmpty() && !clip.intersects(place))
                continue;
            const bool copied = over && under->area.contains(place);
            drawUncovered(painter, place, copied ? over->at(i) : tile.image, above);
        }
        painter.restore();
        return;
    }
    const QImage scaled = pictures->scaled(picture, target.size());
    painter.save();
    paintInDevicePixels(painter);
    // Source given in pixels: the image's own pixel ratio plays no part, and
    // the shared picture is never copied to change it.
    painter.drawImage(QRectF(target), scaled, QRectF(0, 0, scaled.width(), scaled.height()));
    painter.restore();
}

void drawBackground(QPainter &painter, const QRectF &area, const QRectF &span, const ViewState &view)
{
    if (view.backShadeColor != view.backColor) {
        QLinearGradient g(0, span.top(), 0, span.bottom());
        g.setColorAt(0, toQColor(view.backColor));
        g.setColorAt(1, toQColor(view.backShadeColor));
        painter.fillRect(area, g);
    } else
        painter.fillRect(area, toQColor(view.backColor));
}

// Whether `render` draws `o` over `options` at all: the one test for the
// draw loop and the opaque cover.
bool drawnBy(const CanvasObject &o, const RenderOptions &options, const QRectF &visible, const QSet<int> &only)
{
    if (!o.visible || (!only.isEmpty() && !only.contains(o.handle)))
        return false;
    const QRectF bounds = visualBounds(o, options.zoom);
    if (!bounds.intersects(visible))
        return false;
    return options.areas.isEmpty()
        || std::any_of(options.areas.begin(), options.areas.end(),
                       [&](const QRectF &area) { return area.intersects(bounds); });
}

} // namespace

namespace {

// One object; `above` as drawKept takes it.
// `under`: the solid fill the object drawn before left, if any; `solid`
// (optional) is given the one this object leaves, or emptied.
void drawObject(const CanvasObject &o, QPainter &painter, double zoom, PictureCache *pictures, StrokeCache *strokes,
                const QList<QRect> &above, LineInks *inks = nullptr, const SolidFill *under = nullptr,
                SolidFill *solid = nullptr)
{
    if (solid)
        *solid = {};
    if (!o.visible)
        return;
    if (o.isLine()) {
        drawLine(o, painter, zoom, strokes, inks);
        return;
    }
    switch (o.type) {
    case kTypePicture:
        drawPicture(o, painter, pictures, above, under);
        return;
    case kTypeText:
        drawText(o, painter);
        return;
    default: {
        // A shape's own text is drawn over its fill: it leaves none.
        SolidFill *left = o.text.isEmpty() ? solid : nullptr;
        if (!strokes || !drawKept(o, painter, zoom, *strokes, above, nullptr, left))
            drawFace(o, painter, zoom);
        if (!o.text.isEmpty())
            drawText(o, painter);
        return;
    }
    }
}

// For each of `drawn` (in drawing order) that a solid tile may fill, and each
// picture (whose kept tiles are blended), the device pixels the opaque
// shapes drawn after it cover within its reach.
std::vector<QList<QRect>> coversAbove(const std::vector<const CanvasObject *> &drawn, const QTransform &toDevice,
                                      double zoom)
{
    std::vector<QList<QRect>> above(drawn.size());
    std::vector<std::pair<size_t, QRect>> covers;
    for (size_t i = 0; i < drawn.size(); ++i)
        for (const QRect &r : opaqueRectsOf(*drawn[i], toDevice))
            if (!r.isEmpty())
                covers.push_back({i, r});
    for (size_t i = 0; i < drawn.size(); ++i) {
        if (drawn[i]->isLine() || drawn[i]->type == kTypeText)
            continue;
        const QRect reach = toDevice.mapRect(visualBounds(*drawn[i], zoom)).toAlignedRect();
        for (const auto &[at, r] : covers)
            if (at > i && r.intersects(reach))
                above[i].append(r);
    }
    return above;
}

} // namespace

void Renderer::renderObject(const CanvasObject &o, QPainter &painter, double zoom, PictureCache *pictures,
                            StrokeCache *strokes)
{
    drawObject(o, painter, zoom, pictures, strokes, {});
}

void Renderer::render(const Drawing &drawing, QPainter &painter, const RenderOptions &options,
                      const QList<int> &handles)
{
    painter.save();
    painter.setRenderHints(kFrameHints);
    painter.scale(options.zoom, options.zoom);
    painter.translate(-options.source.left, -options.source.top);
    if (options.background)
        drawBackground(painter, rectOf(options.source),
                       options.backgroundSpan.isEmpty() ? rectOf(options.source) : options.backgroundSpan,
                       drawing.view());
    const QRectF visible = rectOf(options.source);
    const QSet<int> only(handles.begin(), handles.end());
    std::vector<const CanvasObject *> drawn;
    for (const CanvasObject &o : drawing.objects())
        if (drawnBy(o, options, visible, only))
            drawn.push_back(&o);
    // Where ideas overlap, a shape's fill and a text picture under the next
    // ones are left out: a sharp screen's frame filled and blended the same
    // pixels over and over.
    std::vector<QList<QRect>> above;
    if (const std::optional<QTransform> t = gridTransform(painter); options.strokes && t && t->m11() > 0 && t->m22() > 0)
        above = coversAbove(drawn, *t, options.zoom);
    // A text picture drawn right after its idea's face lies on that face's
    // solid fill.
    SolidFill under, left;
    for (size_t i = 0; i < drawn.size(); ++i) {
        drawObject(*drawn[i], painter, options.zoom, options.pictures, options.strokes,
                   i < above.size() ? above[i] : QList<QRect>(), options.inks, &under, &left);
        under = left;
    }
    painter.restore();
}

// --- lines stroked ahead

namespace {

// A line's device area from which it is stroked ahead: the long arrows
// between rows of ideas, not the short ones beside each other, whose
// thread hand-off would cost about what their stroke does.
constexpr qint64 kLongLinePixels = 1LL << 16;

} // namespace

struct LineInks::Job {
    CanvasObject object; // a copy: the drawing is the UI thread's
    StrokeCache::Key key;
    double zoom = 1;
    QPainter::RenderHints hints;
    QList<StrokeCache::Tile> tiles; // cut from the ink as the stroke cache cuts them
    bool stroked = false;           // false: stroked in place instead
    bool done = false;
};

struct LineInks::Worker {
    std::mutex mutex;
    std::condition_variable doneOne;
    std::thread thread;
    std::atomic<bool> over{false}; // the frame is drawn: the lines not begun are left
};

LineInks::LineInks() = default;

LineInks::~LineInks()
{
    if (m_worker && m_worker->thread.joinable()) {
        m_worker->over = true;
        m_worker->thread.join();
    }
}

void LineInks::start()
{
    m_worker = std::make_unique<Worker>();
    m_worker->thread = std::thread([this] {
        QImage scratch; // the inks' memory, as large as the largest so far
        for (Job &job : m_jobs) {
            if (m_worker->over)
                return;
            // Cut here, not by the frame: the ink is mostly clear, and the
            // frame blends only the tiles that hold some of it.
            QList<StrokeCache::Tile> tiles;
            bool stroked = false;
            try {
                QPoint at;
                std::vector<char> reached;
                const QImage ink = inkOf(job.object, job.key, job.zoom, job.hints, &at, &scratch, &reached);
                if (!ink.isNull()) {
                    tiles = tilesOf(ink, at, reached);
                    stroked = true;
                }
            } catch (...) {
                // Out of memory here would end the program; the frame strokes
                // the line in place instead (nothing was handed over), where
                // the UI thread's guard reports it.
            }
            const std::lock_guard<std::mutex> lock(m_worker->mutex);
            job.tiles = std::move(tiles);
            job.stroked = stroked;
            job.done = true;
            m_worker->doneOne.notify_all();
        }
    });
}

bool LineInks::take(const CanvasObject &object, const QTransform &deviceTransform, QList<DeviceTile> *tiles)
{
    if (!m_worker)
        return false;
    Job *const job = m_byHandle.value(object.handle);
    if (!job || !sameDrawing(job->key, keyOf(object, deviceTransform)))
        return false;
    std::unique_lock<std::mutex> lock(m_worker->mutex);
    m_worker->doneOne.wait(lock, [&] { return job->done; });
    if (!job->stroked)
        return false;
    *tiles = job->tiles;
    return true;
}

std::unique_ptr<LineInks> Renderer::prepareLines(const Drawing &drawing, const QPainter &painter,
                                                 const RenderOptions &options)
{
    if (!options.strokes || !painter.paintEngine() || painter.paintEngine()->type() != QPaintEngine::Raster)
        return nullptr;
    // As `render` sets the painter up: the zoom, then the source's top-left at the origin.
    QTransform t = painter.deviceTransform();
    t = QTransform::fromScale(options.zoom, options.zoom) * t;
    t = QTransform::fromTranslate(-options.source.left, -options.source.top) * t;
    if (t.type() > QTransform::TxScale || t.m11() <= 0 || t.m22() <= 0)
        return nullptr;
    const QRectF visible = rectOf(options.source);
    const QSet<int> only;
    auto inks = std::make_unique<LineInks>();
    const QRectF shown = t.mapRect(visible);
    for (const CanvasObject &o : drawing.objects()) {
        if (!o.isLine() || !o.visible || o.points.size() < 2)
            continue;
        // First by its points' box (its bounds follow them) and a few pen
        // widths: a frame of a drag asks this of every line, and a line's
        // visual bounds cost a path.
        const double pad = 4 * penWidth(o.attr, options.zoom);
        const QRectF rough = t.mapRect(rectOf(o.bounds).adjusted(-pad, -pad, pad, pad)) & shown;
        if (qint64(rough.width()) * qint64(rough.height()) < kLongLinePixels || !drawnBy(o, options, visible, only))
            continue;
        const QRectF device = t.mapRect(visualBounds(o, options.zoom));
        const qint64 pixels = qint64(device.width()) * qint64(device.height());
        if (pixels < kLongLinePixels || pixels > kMaxKeptPixels)
            continue;
        const StrokeCache::Key key = keyOf(o, t);
        if (options.strokes->keeps(key))
            continue; // blended from its kept tiles
        LineInks::Job &job = inks->m_jobs.emplace_back();
        job.object = o;
        job.key = key;
        job.zoom = options.zoom;
        job.hints = painter.renderHints() | kFrameHints; // as `render` will draw it
        inks->m_byHandle.insert(o.handle, &job);
    }
    if (inks->m_jobs.empty())
        return nullptr;
    inks->start();
    return inks;
}

QRegion Renderer::opaqueCover(const Drawing &drawing, const RenderOptions &options, const QTransform &toTarget)
{
    QRegion cover;
    if (toTarget.type() > QTransform::TxScale || toTarget.m11() <= 0 || toTarget.m22() <= 0)
        return cover;
    const QRectF visible = rectOf(options.source);
    const QSet<int> only;
    // Whole coordinates: the region is meant for integer fills, and a cover
    // beyond the source is left to the caller's clip.
    const QRect shown = innerPixels(toTarget.mapRect(visible).adjusted(-2, -2, 2, 2));
    for (const CanvasObject &o : drawing.objects())
        if (drawnBy(o, options, visible, only))
            for (const QRect &r : opaqueRectsOf(o, toTarget))
                cover += r & shown;
    return cover;
}

Bounds Renderer::textBox(const CanvasObject &o)
{
    const QFontMetricsF metrics(fontOf(o.attr));
    const QSizeF size = o.attr.singleLine
        ? QSizeF(metrics.horizontalAdvance(o.text), metrics.height())
        : metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::TextWordWrap, o.text).size();
    const QPointF c = centreOf(o.bounds);
    const int w = int(std::ceil(size.width())) + 2;
    const int h = int(std::ceil(size.height()));
    const int left = int(std::lround(c.x() - w / 2.0));
    const int top = int(std::lround(c.y() - h / 2.0));
    return {left, top, left + w, top + h};
}

namespace {

// The visible objects among `handles` and the whole-unit area their ink
// covers; an empty list when there is nothing to draw or the area is absurd.
// The visible objects among `handles` and the area they draw on; nothing
// when they draw nothing or (with `capped`) when that area passes the
// pixel cap at zoom 1.
QList<int> exportArea(const Drawing &drawing, const QList<int> &handles, Bounds *area, bool capped = true)
{
    QList<int> shown;
    QRectF ink;
    for (int h : handles)
        if (const CanvasObject *o = drawing.find(h); o && o->visible) {
            shown.append(h);
            ink |= visualBounds(*o);
        }
    if (shown.isEmpty() || ink.isEmpty())
        return {};
    const QRect outer = ink.toAlignedRect();
    *area = Bounds{outer.left(), outer.top(), outer.left() + outer.width(), outer.top() + outer.height()};
    const qint64 pixels = qint64(area->width()) * area->height();
    if (area->width() <= 0 || area->height() <= 0 || (capped && pixels > pictureformat::kMaxPixels))
        return {};
    return shown;
}

} // namespace

namespace {

// A transparent 96-DPI picture of `size` pixels holding the shown objects
// of `area` at `zoom`; null when the memory for it cannot be had.
QImage paintedPicture(const Drawing &drawing, const QList<int> &shown, const Bounds &area, QSize size, double zoom,
                      bool background)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.setDotsPerMeterX(3780); // 96 DPI
    image.setDotsPerMeterY(3780);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    RenderOptions options;
    options.source = area;
    options.zoom = zoom;
    options.background = background;
    Renderer::render(drawing, painter, options, shown);
    return image;
}

} // namespace

QImage Renderer::renderImage(const Drawing &drawing, const QList<int> &handles, bool background)
{
    Bounds area;
    const QList<int> shown = exportArea(drawing, handles, &area);
    if (shown.isEmpty())
        return {};
    return paintedPicture(drawing, shown, area, QSize(area.width(), area.height()), 1.0, background);
}

QImage Renderer::renderImageWithin(const Drawing &drawing, const QList<int> &handles, qint64 maxPixels,
                                   bool background)
{
    Bounds area;
    const QList<int> shown = exportArea(drawing, handles, &area, false);
    if (shown.isEmpty() || maxPixels <= 0)
        return {};
    const double pixels = double(area.width()) * double(area.height());
    const double zoom = pixels > double(maxPixels) ? std::sqrt(double(maxPixels) / pixels) : 1.0;
    const int width = std::max(1, int(std::floor(area.width() * zoom)));
    const int height = std::max(1, int(std::floor(area.height() * zoom)));
    return paintedPicture(drawing, shown, area, QSize(width, height), zoom, background);
}

QByteArray Renderer::renderSvg(const Drawing &drawing, const QList<int> &handles, bool background)
{
    Bounds area;
    const QList<int> shown = exportArea(drawing, handles, &area);
    if (shown.isEmpty())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setResolution(96);
    svg.setSize(QSize(area.width(), area.height()));
    svg.setViewBox(QRect(0, 0, area.width(), area.height()));
    {
        QPainter painter;
        if (!painter.begin(&svg))
            return {};
        RenderOptions options;
        options.source = area;
        options.background = background;
        render(drawing, painter, options, shown);
    }
    return bytes;
}

// --- the picture cache

namespace {

// `picture` (premultiplied) at half its size, each pixel the mean of the
// four it covers: what a smooth scale to half gives (within one step of a
// channel), at memory speed. Text pictures are made at twice their size, so
// a screen of ratio 1 at zoom 1 shows every one of them so.
QImage halved(const QImage &picture)
{
    // On the pool's memory, as the pictures themselves: every card shown
    // halves all of its texts again. Every pixel is written below, so the
    // block is not cleared first.
    QImage half = PixelPool::image(picture.size() / 2, QImage::Format_ARGB32_Premultiplied, false);
    if (half.isNull())
        return half;
    // The sizes and rows are taken once: a call per pixel cost more than
    // the mean itself.
    const int width = half.width(), height = half.height();
    const qsizetype inLine = picture.bytesPerLine(), outLine = half.bytesPerLine();
    const uchar *in = picture.constBits();
    uchar *outRows = half.bits();
    for (int y = 0; y < height; ++y) {
        const quint32 *top = reinterpret_cast<const quint32 *>(in + 2 * y * inLine);
        const quint32 *below = reinterpret_cast<const quint32 *>(in + (2 * y + 1) * inLine);
        quint32 *out = reinterpret_cast<quint32 *>(outRows + y * outLine);
        for (int x = 0; x < width; ++x) {
            const quint32 p[4] = {top[2 * x], top[2 * x + 1], below[2 * x], below[2 * x + 1]};
            // Two channels at a time, each with room for the sum of four.
            const quint32 rb = ((p[0] & 0xFF00FF) + (p[1] & 0xFF00FF) + (p[2] & 0xFF00FF) + (p[3] & 0xFF00FF)
                                + 0x20002) >> 2;
            const quint32 ag = (((p[0] >> 8) & 0xFF00FF) + ((p[1] >> 8) & 0xFF00FF) + ((p[2] >> 8) & 0xFF00FF)
                                + ((p[3] >> 8) & 0xFF00FF) + 0x20002) >> 2;
            out[x] = (rb & 0xFF00FF) | ((ag & 0xFF00FF) << 8);
        }
    }
    return half;
}

} // namespace

void PictureCache::setFrame(quint64 frame)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_frame = frame;
}

qint64 PictureCache::bytes() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_bytes;
}

QImage PictureCache::scaled(const QImage &picture, QSize deviceSize)
{
    constexpr QImage::Format kBlended = QImage::Format_ARGB32_Premultiplied;
    const bool sameSize = picture.size() == deviceSize;
    if (sameSize && picture.format() == kBlended)
        return picture;
    const Key key{picture.cacheKey(), deviceSize.width(), deviceSize.height()};
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_index.find(key);
        if (it != m_index.end() && !(*it)->cut) {
            m_entries.splice(m_entries.begin(), m_entries, *it);
            return m_entries.front().image;
        }
    }
    // Made outside the lock: the frame's other band makes its own pictures
    // meanwhile. A decoded PNG is straight alpha: converted here once, not
    // in every frame.
    QImage image;
    if (sameSize)
        image = picture.convertToFormat(kBlended);
    else if (picture.size() == deviceSize * 2)
        image = halved(picture.convertToFormat(kBlended));
    else
        image = picture.scaled(deviceSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(kBlended);
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_index.find(key);
    if (it != m_index.end() && !(*it)->cut) {
        // The other band made it first: one copy is kept, and both draw the same pixels.
        m_entries.splice(m_entries.begin(), m_entries, *it);
        return m_entries.front().image;
    }
    // Too large to keep, or kept as its inked tiles already: drawn once, not cached.
    if (image.sizeInBytes() > m_limit || it != m_index.end())
        return image;
    keep({key, image, {}, false, image.sizeInBytes(), {}, 0, m_frame});
    return image;
}

bool PictureCache::tiles(const QImage &picture, QSize deviceSize, QList<DeviceTile> *tiles)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const Key key{picture.cacheKey(), deviceSize.width(), deviceSize.height()};
    const auto it = m_index.find(key);
    const bool blended = picture.size() == deviceSize && picture.format() == QImage::Format_ARGB32_Premultiplied;
    if (it == m_index.end()) {
        // A picture blitted as it is has no entry yet: noted, to be cut the next time.
        if (blended && picture.sizeInBytes() <= m_limit)
            keep({key, {}, {}, false, 0, {}, 0, m_frame});
        return false;
    }
    m_entries.splice(m_entries.begin(), m_entries, *it);
    Entry &e = m_entries.front();
    if (!e.cut && m_frame != 0 && e.frame == m_frame)
        return false; // noted by the frame's other band
    if (!e.cut) {
        e.tiles = tilesOf(blended ? picture : e.image, QPoint());
        e.image = QImage();
        e.cut = true;
        qint64 size = 0;
        for (const DeviceTile &tile : e.tiles)
            size += tile.image.sizeInBytes() + qint64(sizeof(DeviceTile));
        m_bytes += size - e.bytes;
        e.bytes = size;
        trim();
    }
    if (m_entries.empty() || m_entries.front().key != key)
        return false;
    *tiles = m_entries.front().tiles;
    return true;
}

PictureCache::Entry *PictureCache::touch(const Key &key)
{
    const auto it = m_index.find(key);
    if (it == m_index.end())
        return nullptr;
    m_entries.splice(m_entries.begin(), m_entries, *it);
    return &m_entries.front();
}

QList<QImage> PictureCache::tilesOver(const QImage &picture, QSize deviceSize, QRgb under)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    Entry *const e = touch({picture.cacheKey(), deviceSize.width(), deviceSize.height()});
    if (!e || !e->cut || qAlpha(under) != 255)
        return {};
    if (e->under == under && e->over.size() == e->tiles.size())
        return e->over;
    qint64 size = 0;
    for (const QImage &tile : std::as_const(e->over))
        size += tile.sizeInBytes();
    e->over.clear();
    e->bytes -= size;
    m_bytes -= size;
    size = 0;
    for (const DeviceTile &tile : std::as_const(e->tiles))
        size += tile.image.sizeInBytes();
    // Kept only while the cache holds this entry and a frame's worth of others.
    if (e->bytes + size > m_limit / 2 || m_bytes + size > m_limit)
        return {};
    QList<QImage> over;
    over.reserve(e->tiles.size());
    for (const DeviceTile &tile : std::as_const(e->tiles)) {
        // Blended by the painter as a frame blends the tile over the face,
        // so the bytes are the frame's own.
        QImage blended(tile.image.size(), QImage::Format_ARGB32_Premultiplied);
        if (blended.isNull())
            return {};
        blended.fill(under);
        {
            QPainter p(&blended);
            p.drawImage(0, 0, tile.image);
        }
        // Every pixel is opaque now: copied, not blended.
        blended.reinterpretAsFormat(QImage::Format_RGB32);
        over.append(std::move(blended));
    }
    e->over = std::move(over);
    e->under = under;
    e->bytes += size;
    m_bytes += size;
    return e->over;
}

void PictureCache::keep(Entry entry)
{
    m_bytes += entry.bytes;
    m_entries.push_front(std::move(entry));
    m_index.insert(m_entries.front().key, m_entries.begin());
    trim();
}

void PictureCache::trim()
{
    while ((m_bytes > m_limit || m_entries.size() > kMaxEntries) && !m_entries.empty()) {
        m_bytes -= m_entries.back().bytes;
        m_index.remove(m_entries.back().key);
        m_entries.pop_back();
    }
}

void PictureCache::clear()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
    m_index.clear();
    m_bytes = 0;
}

// --- the stroke cache

void StrokeCache::setFrame(quint64 frame)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_frame = frame;
}

qint64 StrokeCache::bytes() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_bytes;
}

bool StrokeCache::find(const Key &key, const CanvasObject &object, bool *keep, QList<Tile> *tiles)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    *keep = false;
    if (auto it = m_index.find(key.handle); it != m_index.end()) {
        Entry &e = **it;
        if (e.key == key && e.type == object.type && e.bounds == object.bounds && e.points == object.points
            && e.attr == object.attr) {
            m_entries.splice(m_entries.begin(), m_entries, *it);
            if (!e.tiles.isEmpty()) {
                *tiles = e.tiles;
                return true;
            }
            if (m_frame == 0 || e.frame != m_frame)
                e.seen = std::min(e.seen + 1, kSightingsBeforeKeeping);
            e.frame = m_frame;
            *keep = !e.refused && e.seen == kSightingsBeforeKeeping;
            return false;
        }
        drop(*it);
    }
    m_entries.push_front({key, object.type, object.bounds, object.points, object.attr, {}, 0, false, 0, m_frame});
    m_index.insert(key.handle, m_entries.begin());
    while (m_entries.size() > kMaxEntries)
        drop(std::prev(m_entries.end()));
    return false;
}

bool StrokeCache::keeps(const Key &key) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_index.constFind(key.handle);
    return it != m_index.constEnd() && sameDrawing((*it)->key, key) && !(*it)->tiles.isEmpty();
}

void StrokeCache::store(const Key &key, QList<Tile> tiles)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_index.find(key.handle);
    if (it == m_index.end() || (*it)->key != key)
        return;
    qint64 size = 0;
    for (const Tile &tile : tiles)
        size += tile.image.sizeInBytes() + qint64(sizeof(Tile));
    Entry &e = **it;
    if (size > m_limit / 4) {
        e.refused = true; // drawn once from the tiles just made, stroked from then on
        return;
    }
    m_bytes += size - e.bytes;
    e.tiles = std::move(tiles);
    e.bytes = size;
    while (m_bytes > m_limit && m_entries.size() > 1)
        drop(std::prev(m_entries.end()));
}

void StrokeCache::drop(std::list<Entry>::iterator it)
{
    m_bytes -= it->bytes;
    m_index.remove(it->key.handle);
    m_entries.erase(it);
}

void StrokeCache::clear()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
    m_index.clear();
    m_bytes = 0;
}

} // namespace platform::canvas
