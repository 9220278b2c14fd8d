#pragma once
// Pictures in and out of the canvas: PNG and JPEG encoding, and a capped
// decoder for any picture file QImageReader can read.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace platform::canvas::PictureFormat {

constexpr qint64 kMaxPixels = 50LL * 1000 * 1000; // refuse absurd dimensions
constexpr int kJpegQuality = 90;

QByteArray encodePng(const QImage &image);
QByteArray encodeJpeg(const QImage &image);
bool isPng(const QByteArray &bytes);
// The decoded picture, or a null image with `error` set (unknown format,
// damaged bytes, too many pixels).
QImage decode(const QByteArray &bytes, QString *error);

} // namespace platform::canvas::PictureFormat
