/*
 * Pins document layouts to 96 DPI through one shared paint device, hands out picture names and
 * answers resource requests with nothing.
 */
#include "platform/richedit/RichTextDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QUrl>

#include <atomic>

namespace platform::richedit {

RichTextDocument::RichTextDocument(QObject *parent)
    : QTextDocument(parent)
{
    pinTo96Dpi(*this);
    setDocumentMargin(1);
}

QPaintDevice *RichTextDocument::device96()
{
    // Static because layouts keep the pointer, so the device must outlive them.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(3780); // 96 DPI
        image.setDotsPerMeterY(3780);
        return image;
    }();
    return &device;
}

void RichTextDocument::pinTo96Dpi(QTextDocument &doc)
{
    doc.documentLayout()->setPaintDevice(device96());
}

QUrl RichTextDocument::newPictureName()
{
    // Atomic, so that readers on different threads still get distinct names: rtfpict:1, rtfpict:2
    // and so on.
    static std::atomic<quint64> counter{0};
    return QUrl(QStringLiteral("rtfpict:%1").arg(++counter));
}

QVariant RichTextDocument::loadResource(int, const QUrl &)
{
    // Only pictures added in memory (found before this is asked) are shown.
    return {};
}

} // namespace platform::richedit
