#pragma once
// Pixel memory for the pictures a card makes each time it is shown (its
// idea texts), kept between cards. Memory the process got fresh from the
// system costs a page fault per page on its first write, and a card of a few
// hundred ideas writes megabytes of it; memory that held the last card's
// pictures is written at memory speed. Blocks come back when the last image
// on them goes; at most kMaxKeptBytes are kept, the rest go back to the
// system. Any thread.
#include <QImage>
#include <QSize>

namespace platform::canvas {

class PixelPool {
public:
    static constexpr qint64 kMaxKeptBytes = 48LL << 20;

    // An image of `size` pixels in `format` (a 32-bit format; any other, or
    // an absurd size, is made by QImage itself), on a kept block when one
    // fits, cleared to transparent unless `cleared` is false (for a caller
    // that writes every pixel). The caller owns the image; its block
    // returns to the pool with its last copy. A null image when memory runs
    // out.
    static QImage image(QSize size, QImage::Format format, bool cleared = true);
    // Makes and touches blocks of `blockBytes` until `bytes` are kept, so the
    // first card shown finds its pictures' memory ready.
    static void reserve(qint64 bytes, qint64 blockBytes);
    // Writes every page of the `bytes` at `data`, so their page faults are
    // paid now rather than by whoever writes there next.
    static void touch(void *data, qint64 bytes);
    // What is kept now, ready for the next image.
    static qint64 keptBytes();
    // Gives every kept block back to the system.
    static void release();
};

} // namespace platform::canvas
