#pragma once
// A picture object's picture: the bytes it is stored as and its pixels. A
// picture read from a drawing keeps its bytes as they came and decodes them
// when its pixels are first asked for (a paint, an export, a print), so a
// card opens without inflating pictures nobody looks at. Copies share one
// state, so the live drawing and its undo snapshots decode a picture once
// between them and encode a given one once. GUI thread only, but for
// image() and isDecoded(): the two bands of a view's frame draw (and so
// decode) pictures side by side.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>

#include <memory>
#include <mutex>

namespace platform::canvas {

class Picture {
public:
    // No picture.
    Picture() = default;
    // Pixels given by the program or a paste; `png` their PNG when they came
    // as one, else they are encoded when first saved (encodeOnce).
    explicit Picture(QImage image, QByteArray png = {});
    // Stored bytes whose header gives `pixels`, decoded when first drawn.
    // `scale` is the pixel ratio the picture is drawn at (1 to 8).
    static Picture deferred(QByteArray bytes, QSize pixels, float scale);
    // Stored bytes that are never decoded (past a read's pixel budget): the
    // picture draws as a placeholder and saves back as it came.
    static Picture withheld(QByteArray bytes, float scale);

    bool isNull() const { return !m_state; }
    // The bytes it was stored or given as; empty for given pixels not yet
    // encoded.
    const QByteArray &bytes() const;
    // Makes the PNG of given pixels that have no bytes yet; only once.
    void encodeOnce() const;
    // The pixels, decoded from the bytes on the first call; a null image for
    // no picture, a withheld one or bytes that do not decode, all of which
    // draw as a placeholder and keep their bytes.
    const QImage &image() const;
    bool isDecoded() const;
    // The size at which it draws by itself, in drawing units (pixels over
    // its scale), from the header when not decoded yet: the same before and
    // after a decode. Empty for no picture and a withheld one.
    QSizeF naturalSize() const;
    float scale() const;

private:
    enum class Kind { Decoded, Deferred, Failed, Withheld };
    struct State {
        QByteArray bytes;
        QImage image;
        QSize pixels;
        float scale = 1;
        Kind kind = Kind::Decoded;
        std::mutex decoding; // held while a deferred picture is decoded
    };
    explicit Picture(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    std::shared_ptr<State> m_state;
};

} // namespace platform::canvas
