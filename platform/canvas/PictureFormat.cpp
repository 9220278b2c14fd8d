#include "platform/canvas/PictureFormat.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>

namespace platform::canvas::pictureformat {

namespace {

QString tr(const char *text) { return QCoreApplication::translate("PictureFormat", text); }

QByteArray encode(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image))
        return {};
    return bytes;
}

} // namespace

QByteArray encodePng(const QImage &image) { return encode(image, "png", -1); }

QByteArray encodeJpeg(const QImage &image)
{
    // JPEG has no alpha: flatten onto white, as the picture would print.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    return encode(flat, "jpeg", kJpegQuality);
}

bool isPng(const QByteArray &bytes) { return bytes.startsWith("\x89PNG\r\n\x1a\n"); }

void initImageReading() { QImageReader::setAllocationLimit(kAllocationLimitMB); }

bool PixelBudget::take(QSize size)
{
    const qint64 pixels = qint64(std::max(size.width(), 0)) * std::max(size.height(), 0);
    if (pixels > m_left)
        return false;
    m_left -= pixels;
    return true;
}

namespace {

// A reader of `buffer`'s bytes. PNG bytes (every picture the program stores)
// go straight to the PNG reader, which is what sniffing them picks too:
// asking every image plugin to look at the bytes first cost more than
// reading a picture's header. Other bytes are read as their content says.
void prepareReader(QImageReader &reader, QBuffer &buffer, const QByteArray &bytes)
{
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    reader.setDevice(&buffer);
    if (isPng(bytes))
        reader.setFormat("png");
    else
        reader.setDecideFormatFromContent(true);
}

} // namespace

QSize peekSize(const QByteArray &bytes)
{
    QBuffer buffer;
    QImageReader reader;
    prepareReader(reader, buffer, bytes);
    return reader.canRead() ? reader.size() : QSize();
}

QImage decode(const QByteArray &bytes, QString *error)
{
    QBuffer buffer;
    QImageReader reader;
    prepareReader(reader, buffer, bytes);
    if (!reader.canRead()) {
        if (error)
            *error = tr("The file is neither a drawing nor a picture this program can read.");
        return {};
    }
    const QSize size = reader.size(); // invalid when the format only knows after decoding
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels) {
        if (error)
            *error = tr("The picture is too large to load.");
        return {};
    }
    QImage image = reader.read();
    if (image.isNull()) {
        if (error)
            *error = tr("The picture could not be read: %1").arg(reader.errorString());
    } else if (qint64(image.width()) * image.height() > kMaxPixels) {
        if (error)
            *error = tr("The picture is too large to load.");
        return {};
    }
    return image;
}

} // namespace platform::canvas::pictureformat
