#pragma once
// The one renderer of a drawing, shared by the view, the picture formats, the
// clipboard image and printing. Anti-aliased; sizes are in drawing units, one
// unit one pixel at zoom 1 and 96 DPI.
#include "platform/canvas/CanvasObject.h"

#include <QImage>
#include <QList>

class QPainter;

namespace platform::canvas {

class Drawing;

struct RenderOptions {
    Bounds source;                // the drawing area shown
    double zoom = 1.0;            // drawing units to device pixels
    bool background = true;       // fill with the back colour (and shade)
};

class Renderer {
public:
    // Draws the visible objects of `drawing` (all when `handles` is empty,
    // else only those) in drawing order onto `painter`, with `source`'s
    // top-left at the painter's origin.
    static void render(const Drawing &drawing, QPainter &painter, const RenderOptions &options,
                       const QList<int> &handles = {});
    // One object, in drawing units.
    static void renderObject(const CanvasObject &object, QPainter &painter, double zoom);
        // The box a text object takes when it sizes itself to its text,
    // centred on its current box's centre.
    static Bounds textBox(const CanvasObject &object);
    // A raster of the given objects' union bounds at zoom 1 (a null image
    // when there is nothing to draw or the size is absurd).
    static QImage renderImage(const Drawing &drawing, const QList<int> &handles, bool background = true);
};

} // namespace platform::canvas
