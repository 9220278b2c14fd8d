#include "platform/canvas/Renderer.h"

#include "platform/canvas/Drawing.h"
#include "platform/canvas/ObjectGeometry.h"
#include "platform/canvas/PictureFormat.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace platform::canvas {

namespace {

constexpr double kPointsToPixels = 96.0 / 72.0; // sizes are pinned to 96 DPI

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
    // At least one device pixel wide, whatever the zoom.
    const double width = std::max<double>(a.lineWidth, 1.0 / std::max(zoom, 0.01));
    QPen pen(toQColor(a.lineColor), width, penStyle(a.lineStyle), Qt::FlatCap, Qt::MiterJoin);
    return pen;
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

QRectF rectOf(const Bounds &b) { return QRectF(QPointF(b.left, b.top), QPointF(b.right, b.bottom)); }

void drawArrowHead(QPainter &painter, const LineEnd &end, QPointF tip, QPointF from, const QPen &pen)
{
    const QPointF d = tip - from;
    const double len = std::hypot(d.x(), d.y());
    if (end.style == kLineEndNone || len <= 0)
        return;
    const double length = end.length > 0 ? end.length : 4 * pen.widthF();
    const double width = end.width > 0 ? end.width : 4 * pen.widthF();
    const QPointF u = d / len;
    const QPointF n(-u.y(), u.x());
    const QPointF base = tip - u * length;
    const QPolygonF head({base + n * (width / 2), tip, base - n * (width / 2)});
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

void drawLine(const CanvasObject &o, QPainter &painter, double zoom)
{
    if (o.points.size() < 2)
        return;
    const QPen pen = linePen(o.attr, zoom);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(objectPath(o));
    // A curve's direction at its ends is towards its neighbouring control points.
    const QList<QPoint> &p = o.points;
    drawArrowHead(painter, o.attr.ends[0], p.first(), p[1], pen);
    drawArrowHead(painter, o.attr.ends[1], p.last(), p[p.size() - 2], pen);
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
    const int flags = textFlags(o.attr);
    if (o.attr.singleLine)
        painter.setClipRect(local.adjusted(-1, -1, 1, 1), Qt::IntersectClip);
    painter.drawText(local, flags, o.text);
    painter.restore();
}

void drawBackground(QPainter &painter, const QRectF &area, const ViewState &view)
{
    if (view.backShadeColor != view.backColor) {
        QLinearGradient g(0, area.top(), 0, area.bottom());
        g.setColorAt(0, toQColor(view.backColor));
        g.setColorAt(1, toQColor(view.backShadeColor));
        painter.fillRect(area, g);
    } else
        painter.fillRect(area, toQColor(view.backColor));
}

} // namespace

void Renderer::renderObject(const CanvasObject &o, QPainter &painter, double zoom)
{
    if (!o.visible)
        return;
    if (o.isLine()) {
        drawLine(o, painter, zoom);
        return;
    }
    switch (o.type) {
    case kTypePicture:
        if (!o.picture.isNull())
            painter.drawImage(rectOf(o.bounds), o.picture);
        return;
    case kTypeText:
        drawText(o, painter);
        return;
    default:
        painter.setPen(linePen(o.attr, zoom));
        painter.setBrush(fillBrush(o));
        painter.drawPath(objectPath(o));
        if (!o.text.isEmpty())
            drawText(o, painter);
        return;
    }
}

void Renderer::render(const Drawing &drawing, QPainter &painter, const RenderOptions &options,
                      const QList<int> &handles)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(options.zoom, options.zoom);
    painter.translate(-options.source.left, -options.source.top);
    if (options.background)
        drawBackground(painter, rectOf(options.source), drawing.view());
    const QRectF visible = rectOf(options.source);
    const QSet<int> only(handles.begin(), handles.end());
    for (const CanvasObject &o : drawing.objects()) {
        if (!only.isEmpty() && !only.contains(o.handle))
            continue;
        const double pad = o.attr.lineWidth + std::max(o.attr.ends[0].length, o.attr.ends[1].length) + 2;
        // Rotated text can leave its box; everything else stays in its bounds.
        if (o.attr.textAngle == 0
            && !rectOf(o.bounds).adjusted(-pad, -pad, pad, pad).intersects(visible))
            continue;
        renderObject(o, painter, options.zoom);
    }
    painter.restore();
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

QImage Renderer::renderImage(const Drawing &drawing, const QList<int> &handles, bool background)
{
    QList<int> shown;
    for (int h : handles)
        if (const CanvasObject *o = drawing.find(h); o && o->visible)
            shown.append(h);
    Bounds area;
    if (!drawing.unionBounds(shown, area))
        return {};
    // Line widths and arrow heads reach past the bounds by a little.
    area = {area.left - 2, area.top - 2, area.right + 2, area.bottom + 2};
    const qint64 pixels = qint64(area.width()) * area.height();
    if (area.width() <= 0 || area.height() <= 0 || pixels > PictureFormat::kMaxPixels)
        return {};
    QImage image(area.width(), area.height(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.setDotsPerMeterX(3780); // 96 DPI
    image.setDotsPerMeterY(3780);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    RenderOptions options;
    options.source = area;
    options.background = background;
    render(drawing, painter, options, shown);
    return image;
}

} // namespace platform::canvas
