#include "platform/richedit/RenderRichTextToBitmap.h"

#include "platform/richedit/CIdeaRichEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>

#include <cmath>

namespace platform {

namespace {

constexpr int kMaxSide = 8192;
bool g_rendering = false;

} // namespace

QImage RenderRichTextToBitmap(CIdeaRichEdit &control, int minWidth, int minHeight)
{
    if (g_rendering)
        return {};
    g_rendering = true;
    struct Reset
    {
        ~Reset() { g_rendering = false; }
    } reset;

    QTextDocument *doc = control.document();
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    const qreal oldWidth = doc->textWidth();
    // The size the content asks for: without wrapping its natural width,
    // with wrapping the wrap width.
    const QSizeF content = layout->documentSize();
    const int width = std::clamp(std::max({int(std::ceil(content.width())), minWidth, 1}), 1, kMaxSide);
    if (oldWidth < 0)
        doc->setTextWidth(width); // so centred and right-aligned text align in the picture
    const int height = std::clamp(std::max({int(std::ceil(layout->documentSize().height())), minHeight, 1}), 1, kMaxSide);

    QImage image(width, height, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.fillRect(image.rect(), toQColor(control.BackgroundColor()));
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, Qt::black); // automatic colour
        context.clip = QRectF(image.rect());
        layout->draw(&painter, context);
    }
    if (oldWidth < 0)
        doc->setTextWidth(oldWidth);
    return image;
}

} // namespace platform
