#include "platform/richedit/RenderRichTextToBitmap.h"

#include "platform/canvas/PixelPool.h"
#include "platform/richedit/CIdeaRichEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>

#include <cmath>

namespace platform {

namespace {

constexpr qint64 kMaxScaledPixels = 32LL * 1000 * 1000;
// Per thread: a rendering that asks for another (a layout that draws)
// gets none, while threads of their own each make their own pictures.
thread_local bool g_rendering = false;

// The scale asked for, lowered for large pictures so their device size
// stays bounded; never below 1.
double boundedScale(double scale, int width, int height)
{
    const double pixels = double(width) * height;
    if (pixels * scale * scale > double(kMaxScaledPixels))
        scale = std::sqrt(double(kMaxScaledPixels) / pixels);
    return std::max(1.0, scale);
}

// Whether laying the text out at the picture's width can move any of it:
// not for unwrapped left-to-right text aligned left in the document's own
// flow (no tables or other frames), whose lines start at the left edge at
// any width. Those are most idea texts, and they are laid out once.
bool widthMovesText(const QTextDocument &doc)
{
    if (doc.defaultTextOption().wrapMode() != QTextOption::NoWrap || !doc.rootFrame()->childFrames().isEmpty())
        return true;
    constexpr Qt::Alignment kNotLeft = Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify | Qt::AlignAbsolute;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        if ((block.blockFormat().alignment() & kNotLeft) || block.textDirection() != Qt::LeftToRight)
            return true;
    return false;
}

} // namespace

QImage RenderRichTextToBitmap(CIdeaRichEdit &control, int minWidth, int minHeight,
                              const TextPictureOptions &options)
{
    return renderDocumentToBitmap(*control.document(), control.BackgroundColor(), minWidth, minHeight, options);
}

QImage renderDocumentToBitmap(QTextDocument &doc, COLORREF background, int minWidth, int minHeight,
                              const TextPictureOptions &options)
{
    if (g_rendering)
        return {};
    g_rendering = true;
    struct Reset
    {
        ~Reset() { g_rendering = false; }
    } reset;

    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    const qreal oldWidth = doc.textWidth();
    // The size the content asks for: without wrapping its natural width,
    // with wrapping the wrap width.
    const QSizeF content = layout->documentSize();
    const int width = std::clamp(std::max({int(std::ceil(content.width())), minWidth, 1}), 1, kMaxTextPictureSide);
    const bool widened = oldWidth < 0 && widthMovesText(doc);
    if (widened)
        doc.setTextWidth(width); // so centred and right-aligned text align in the picture
    const int height = std::clamp(std::max({int(std::ceil(layout->documentSize().height())), minHeight, 1}), 1, kMaxTextPictureSide);

    const double scale = boundedScale(std::isfinite(options.scale) ? options.scale : 1, width, height);
    // On the pool's memory: a card makes all its text pictures each time it
    // is shown, and fresh memory would fault on every page. An opaque one is
    // filled with its background below, so the pool need not clear it.
    QImage image = canvas::PixelPool::image(QSize(int(std::ceil(width * scale)), int(std::ceil(height * scale))),
                                            options.transparent ? QImage::Format_ARGB32_Premultiplied
                                                                : QImage::Format_RGB32,
                                            options.transparent);
    const auto restore = [&] {
        if (widened && options.restoreWidth)
            doc.setTextWidth(oldWidth);
    };
    if (image.isNull()) {
        restore();
        return {};
    }
    image.setDevicePixelRatio(scale);
    image.setDotsPerMeterX(int(std::lround(3780 * scale)));
    image.setDotsPerMeterY(int(std::lround(3780 * scale)));
    if (!options.transparent)
        image.fill(toQColor(background));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::Antialiasing);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, Qt::black); // automatic colour
        context.clip = QRectF(0, 0, width, height);
        layout->draw(&painter, context);
    }
    restore();
    return image;
}

} // namespace platform
