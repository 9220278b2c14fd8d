/*
 * Turns the bytes of a picture group into an image and works out its size on screen. decode()
 * chooses the path by kind: PNG and JPEG go straight to decodeWithLimits(), a DIB first gets a BMP
 * file header in decodeDib(), and a metafile is first searched for its largest bitmap. Failures
 * come out as a null image. RtfReader passes the result to displaySize() and, when it is null,
 * shows a placeholder() of that size.
 */
#include "platform/richedit/RtfPicture.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace platform::richedit {

namespace {

quint32 le32(const QByteArray &b, qsizetype at)
{
    // Reading past the end gives 0, which the callers' minimum header and record sizes reject.
    if (at < 0 || at + 4 > b.size())
        return 0;
    const auto *p = reinterpret_cast<const unsigned char *>(b.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}
quint16 le16(const QByteArray &b, qsizetype at)
{
    if (at < 0 || at + 2 > b.size())
        return 0;
    const auto *p = reinterpret_cast<const unsigned char *>(b.constData() + at);
    return quint16(p[0] | p[1] << 8);
}
void put32(QByteArray &b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

bool sizeAllowed(QSize s, qint64 maxPixels)
{
    return s.width() > 0 && s.height() > 0 && s.width() <= RtfPicture::kMaxSide && s.height() <= RtfPicture::kMaxSide
        && qint64(s.width()) * s.height() <= std::min(maxPixels, RtfPicture::kMaxPixels);
}

int clampSide(qint64 v)
{
    return int(std::clamp<qint64>(v, 1, RtfPicture::kMaxShownSide));
}

} // namespace

QImage RtfPicture::decodeWithLimits(const QByteArray &bytes, const char *format, qint64 maxPixels)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    // The size comes from the header, before pixels are allocated. A reader that cannot tell it
    // returns an invalid size, which is refused too.
    if (!sizeAllowed(reader.size(), maxPixels))
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

QImage RtfPicture::decodeDib(const QByteArray &dib, qint64 maxPixels)
{
    const quint32 headerSize = le32(dib, 0);
    // Also ends the metafile paths that found no bitmap: an empty array reads as header size 0.
    if (headerSize < 12 || headerSize > 1024 || qsizetype(headerSize) > dib.size())
        return {};
    int bitCount;
    quint32 colours = 0;
    quint32 compression = 0;
    if (headerSize == 12) { // the old core header: 16-bit sizes, 3-byte colours
        bitCount = le16(dib, 10);
        colours = bitCount <= 8 ? (1u << bitCount) * 3 : 0;
    } else {
        bitCount = le16(dib, 14);
        compression = le32(dib, 16);
        quint32 used = le32(dib, 32);
        // A count of 0 means the full palette for the bit depth: 256 entries at 8 bits.
        if (used == 0 && bitCount <= 8)
            used = 1u << bitCount;
        if (used > 256)
            return {};
        colours = used * 4;
        if (headerSize == 40 && (compression == 3 || compression == 6))
            colours += compression == 3 ? 12 : 16; // the colour masks follow the header
    }
    QByteArray file("BM");
    put32(file, quint32(14 + dib.size()));
    put32(file, 0);
    // Where the pixels start: after the 14-byte file header, the DIB header and the colours. A
    // 40-byte header at 8 bits with no colour count gives 14 + 40 + 1024 = 1078.
    put32(file, 14 + headerSize + colours);
    file.append(dib);
    return decodeWithLimits(file, "bmp", maxPixels);
}

QByteArray RtfPicture::dibInMetafile(const QByteArray &wmf)
{
    // Records follow the 18-byte header; each starts with its size in 16-bit
    // words and its function number.
    qsizetype at = qsizetype(le16(wmf, 2)) * 2;
    if (at < 18)
        at = 18;
    QByteArray best;
    while (at + 6 <= wmf.size()) {
        const qint64 words = le32(wmf, at);
        const quint16 function = le16(wmf, at + 4);
        // A record holds at least its own 3-word head; a smaller size could keep the loop from
        // advancing.
        if (words < 3 || at + words * 2 > wmf.size())
            break;
        qsizetype dibAt = -1;
        if (function == 0x0F43) // META_STRETCHDIB
            dibAt = at + 6 + 22;
        else if (function == 0x0B41 && words != (function >> 8) + 3) // META_DIBSTRETCHBLT with a bitmap
            dibAt = at + 6 + 20;
        else if (function == 0x0940 && words != (function >> 8) + 3) // META_DIBBITBLT with a bitmap
            dibAt = at + 6 + 16;
        if (dibAt > 0 && dibAt < at + words * 2) {
            const QByteArray dib = wmf.mid(dibAt, at + words * 2 - dibAt);
            if (dib.size() > best.size())
                best = dib;
        }
        if (function == 0x0000) // META_EOF
            break;
        at += qsizetype(words) * 2;
    }
    return best;
}

QByteArray RtfPicture::dibInEnhancedMetafile(const QByteArray &emf)
{
    QByteArray best;
    qsizetype at = 0;
    while (at + 8 <= emf.size()) {
        const quint32 type = le32(emf, at);
        const quint32 size = le32(emf, at + 4);
        if (size < 8 || size % 4 || at + qsizetype(size) > emf.size())
            break;
        if (type == 81 && size >= 80) { // EMR_STRETCHDIBITS
            const quint32 offBmi = le32(emf, at + 48), cbBmi = le32(emf, at + 52);
            const quint32 offBits = le32(emf, at + 56), cbBits = le32(emf, at + 60);
            // Both offsets count from the start of the record. The sums are made in 64 bits, since
            // a 32-bit sum could wrap and pass the check.
            if (quint64(offBmi) + cbBmi <= size && quint64(offBits) + cbBits <= size && cbBmi >= 12) {
                // Header and bits may lie apart in the record; decodeDib() needs them in one
                // piece.
                QByteArray dib = emf.mid(at + offBmi, cbBmi) + emf.mid(at + offBits, cbBits);
                if (dib.size() > best.size())
                    best = std::move(dib);
            }
        }
        if (type == 14) // EMR_EOF
            break;
        at += size;
    }
    return best;
}

QImage RtfPicture::decode(qint64 maxPixels) const
{
    switch (kind) {
    case Kind::Png:
        return decodeWithLimits(bytes, "png", maxPixels);
    case Kind::Jpeg:
        return decodeWithLimits(bytes, "jpeg", maxPixels);
    case Kind::Dib:
        return decodeDib(bytes, maxPixels);
    case Kind::Wmf:
        return decodeDib(dibInMetafile(bytes), maxPixels);
    case Kind::Emf:
        return decodeDib(dibInEnhancedMetafile(bytes), maxPixels);
    default:
        return {};
    }
}

QSize RtfPicture::displaySize(const QImage &decoded) const
{
    qint64 w = 0, h = 0;
    // The goal size wins over the source size: 1440 twips give 96 pixels. Without one, a
    // metafile's 2540 HIMETRIC units also give 96, and other kinds use the decoded pixels.
    if (goalw > 0 && goalh > 0) {
        w = goalw / 15; // twips at 96 DPI
        h = goalh / 15;
    } else if ((kind == Kind::Wmf || kind == Kind::Emf) && picw > 0 && pich > 0) {
        w = qint64(picw) * 96 / 2540; // HIMETRIC
        h = qint64(pich) * 96 / 2540;
    } else if (!decoded.isNull()) {
        w = decoded.width();
        h = decoded.height();
    } else {
        w = picw;
        h = pich;
    }
    const int sx = scalex > 0 ? scalex : 100, sy = scaley > 0 ? scaley : 100;
    // Scaling comes before the clamp, in 64 bits: 96 at 50 per cent gives 48, and a side that
    // rounds down to 0 becomes 1.
    return QSize(clampSide(w * sx / 100), clampSide(h * sy / 100));
}

QImage RtfPicture::placeholder(QSize size)
{
    // Kept small: the text layout scales it to the shown size, and a hostile
    // goal size must not cost memory.
    QImage image(size.boundedTo(QSize(256, 256)).expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(QColor(0xE0, 0xE0, 0xE0));
    QPainter painter(&image);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle, so it is
    // shrunk to keep them inside the image.
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

} // namespace platform::richedit
