#pragma once
// A card's layout as the tests of copies compare it: each canvas object's
// type and bounds, measured from the top left of the whole drawing, in a
// fixed order. Two drawings with the same layout hold the same objects at
// the same places within the same extent, wherever each one lies.
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/Drawing.h"

#include <QStringList>

namespace cardlayout {

// The layout of `canvas`; `extent` gets the drawing's bounds. Empty for an
// empty drawing.
inline QStringList layoutOf(const platform::CMetaDraw &canvas, platform::canvas::Bounds &extent)
{
    const platform::canvas::Drawing &d = canvas.drawing();
    extent = platform::canvas::Bounds{};
    if (!d.unionBounds(d.allHandles(), extent))
        return {};
    QStringList layout;
    for (const platform::canvas::CanvasObject &o : d.objects())
        layout << QStringLiteral("%1 %2,%3 %4x%5")
                      .arg(o.type)
                      .arg(o.bounds.left - extent.left)
                      .arg(o.bounds.top - extent.top)
                      .arg(o.bounds.width())
                      .arg(o.bounds.height());
    layout.sort();
    return layout;
}

} // namespace cardlayout
