#pragma once
// Small helpers shared by the tests of card objects on the canvas.
#include "platform/canvas/CMetaDraw.h"

#include <QImage>
#include <QString>

#include <ostream>

namespace cardtest {

// Canvas bounds with their edges as coordinates.
struct Edges
{
    int l = 0, t = 0, r = 0, b = 0;
    bool operator==(const Edges &) const = default;
};

inline void printTo(const Edges &e, std::ostream *os) { *os << e.l << ',' << e.t << ',' << e.r << ',' << e.b; }

inline Edges bounds(platform::CMetaDraw &canvas, int handle)
{
    Edges e;
    canvas.SetCurrentHandle(handle);
    canvas.GetObjectBounds(e.l, e.t, e.r, e.b);
    return e;
}

// How many canvas objects bear `tag`: a card object's canvas objects, once
// each.
inline int taggedCount(platform::CMetaDraw &canvas, const QString &tag)
{
    int n = 0;
    for (const auto &object : canvas.drawing().objects())
        n += object.tagName == tag ? 1 : 0;
    return n;
}

// A small plain picture file, as the program folder's bitmaps are.
inline void writePicture(const QString &path, int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.save(path, "BMP");
}

} // namespace cardtest
