#pragma once
// Pictures in and out of the canvas: PNG and JPEG encoding, and a capped
// decoder for any picture file QImageReader can read.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace platform::canvas::pictureformat {

constexpr qint64 kMaxPixels = 50LL * 1000 * 1000; // one picture: refuse absurd dimensions
constexpr qint64 kReadPixelBudget = 64LL * 1000 * 1000; // all pictures of one read
constexpr int kAllocationLimitMB = 256; // room for one picture of kMaxPixels, 32-bit
constexpr int kJpegQuality = 90;

// Sets the image reader's allocation limit for the process. main() and the
// test main call it once at start-up, before any picture is read.
void initImageReading();

// What one read (a drawing, a text, a paste) may decode in all. Pictures past
// it are not decoded: the reader keeps their bytes and shows a placeholder.
class PixelBudget {
public:
    explicit PixelBudget(qint64 pixels = kReadPixelBudget) : m_left(pixels) {}
    // Charges a picture of `size`; false (nothing charged) when it does not fit.
    bool take(QSize size);
    qint64 left() const { return m_left; }

private:
    qint64 m_left;
};

QByteArray encodePng(const QImage &image);
QByteArray encodeJpeg(const QImage &image);
bool isPng(const QByteArray &bytes);
// The size the picture's header gives, without decoding; invalid when the
// format only knows it after decoding or the bytes are no picture.
QSize peekSize(const QByteArray &bytes);
// The decoded picture, or a null image with `error` set (unknown format,
// damaged bytes, too many pixels).
QImage decode(const QByteArray &bytes, QString *error);

} // namespace platform::canvas::pictureformat
