/*
 * Keeps a picture's encoded bytes and its pixels in one state shared by all copies, so a decode or
 * encode made through one copy serves the others. A state starts with pixels, with bytes to decode
 * on demand, or with bytes that stay encoded. image() takes a deferred state to decoded or failed,
 * once, under the state's mutex.
 */
#include "platform/canvas/Picture.h"

#include "platform/canvas/PictureFormat.h"

namespace platform::canvas {

namespace {

const QImage &noImage()
{
    static const QImage none;
    return none;
}

const QByteArray &noBytes()
{
    static const QByteArray none;
    return none;
}

} // namespace

Picture::Picture(QImage image, QByteArray png)
{
    // A null image leaves no state at all, and any `png` passed with it is dropped.
    if (image.isNull())
        return;
    m_state = std::make_shared<State>();
    // Size and ratio are read before the image is moved from.
    m_state->pixels = image.size();
    m_state->scale = float(image.devicePixelRatio());
    m_state->image = std::move(image);
    m_state->bytes = std::move(png);
}

Picture Picture::deferred(QByteArray bytes, QSize pixels, float scale)
{
    auto state = std::make_shared<State>();
    state->bytes = std::move(bytes);
    state->pixels = pixels;
    state->scale = scale;
    state->kind = Kind::Deferred;
    return Picture(std::move(state));
}

Picture Picture::withheld(QByteArray bytes, float scale)
{
    auto state = std::make_shared<State>();
    state->bytes = std::move(bytes);
    state->scale = scale;
    state->kind = Kind::Withheld;
    return Picture(std::move(state));
}

const QByteArray &Picture::bytes() const { return m_state ? m_state->bytes : noBytes(); }

void Picture::encodeOnce() const
{
    // A failed encode leaves the bytes empty, so the next call tries again.
    if (m_state && m_state->bytes.isEmpty() && !m_state->image.isNull())
        m_state->bytes = pictureformat::encodePng(m_state->image);
}

const QImage &Picture::image() const
{
    if (!m_state)
        return noImage();
    State &s = *m_state;
    const std::lock_guard<std::mutex> lock(s.decoding);
    if (s.kind == Kind::Deferred) {
        // A picture that fails now keeps its bytes and its header's size, so
        // it saves and lays out as if it had never been drawn.
        QString error;
        s.image = pictureformat::decode(s.bytes, &error);
        // Leaving Deferred either way means bytes that fail are not decoded again on each paint.
        s.kind = s.image.isNull() ? Kind::Failed : Kind::Decoded;
        if (!s.image.isNull())
            s.image.setDevicePixelRatio(s.scale);
    }
    return s.image;
}

bool Picture::isDecoded() const
{
    if (!m_state)
        return false;
    const std::lock_guard<std::mutex> lock(m_state->decoding);
    return m_state->kind == Kind::Decoded;
}

QSizeF Picture::naturalSize() const
{
    // A withheld state records no pixel size. Otherwise 300 x 200 pixels at scale 2 give 150 x
    // 100.
    if (!m_state || m_state->kind == Kind::Withheld || m_state->scale <= 0)
        return {};
    return QSizeF(m_state->pixels) / m_state->scale;
}

float Picture::scale() const { return m_state ? m_state->scale : 1.0f; }

} // namespace platform::canvas
