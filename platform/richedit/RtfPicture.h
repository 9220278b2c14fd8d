#pragma once
// One "{\pict ...}" group: its type, size words and bytes, and the image
// shown for it. Raster types decode through QImageReader; metafiles show the
// device-independent bitmap they carry, or a placeholder of their goal size.
// The bytes are always kept, so the writer can put them back unchanged.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace platform::richedit {

class RtfPicture
{
public:
    enum class Kind { None, Png, Jpeg, Dib, DeviceBitmap, Wmf, Emf, MacPict };

    Kind kind = Kind::None;
    QString words; // the type control words as read ("\wmetafile8", "\pngblip")
    QByteArray bytes;
    int picw = 0, pich = 0;         // source size (pixels, or HIMETRIC for metafiles)
    int goalw = 0, goalh = 0;       // wanted size in twips, 0 when absent
    int scalex = 100, scaley = 100; // per cent

    // The limits a picture must keep: a hostile size must not exhaust memory.
    static constexpr int kMaxSide = 8192;
    static constexpr qint64 kMaxPixels = 16 * 1024 * 1024;
    static constexpr int kMaxShownSide = 4096;

    // The decoded image; a null image when the type cannot be shown, the
    // bytes are bad, or the picture is larger than the limits above or than
    // `maxPixels` (checked from its header, before anything is decoded).
    // Never throws.
    QImage decode(qint64 maxPixels = kMaxPixels) const;
    // The size to show it at, in pixels at 96 DPI, within kMaxShownSide.
    QSize displaySize(const QImage &decoded) const;
    // A grey box with a frame, for pictures and objects that cannot be shown.
    static QImage placeholder(QSize size);
    // Wraps a DIB (header, colours, bits) as a BMP file and decodes it.
    static QImage decodeDib(const QByteArray &dib, qint64 maxPixels = kMaxPixels);
    // The largest DIB a WMF or EMF carries in a bitmap record; empty if none.
    static QByteArray dibInMetafile(const QByteArray &wmf);
    static QByteArray dibInEnhancedMetafile(const QByteArray &emf);
    // Decodes PNG, JPEG or BMP bytes within the limits above and `maxPixels`.
    static QImage decodeWithLimits(const QByteArray &bytes, const char *format, qint64 maxPixels = kMaxPixels);
};

} // namespace platform::richedit
