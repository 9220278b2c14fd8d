#pragma once
// Picture bytes for the canvas tests: a PNG whose header is whole and whose
// pixels are not, as a damaged file or a cut-off copy brings them.
#include "platform/canvas/PictureFormat.h"

#include <QByteArray>
#include <QImage>

namespace testpictures {

// The PNG of a `width` x `height` picture with its pixel data overwritten:
// its header still gives the size, decoding it fails.
inline QByteArray damagedPng(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray png = platform::canvas::pictureformat::encodePng(image);
    const qsizetype data = png.indexOf("IDAT") + 4;
    for (qsizetype i = data; i < png.size() - 12; ++i)
        png[i] = char(0xA5);
    return png;
}

} // namespace testpictures
