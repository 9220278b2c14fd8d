#pragma once
// Walks over the objects of a canvas that every card window and tool needs:
// select and unselect all, drop the test marks, reset property 84, act on
// type-0 objects, and the part of the drawing a view shows. Stateless.
//
// Handles 1 to 10 are reserved, so only objects from 11 on are walked. Each
// walk runs over a snapshot of the handles taken first: changing or deleting
// objects on the way can neither skip one nor loop for ever. O(objects).
#include "platform/canvas/CMetaDraw.h"

#include <QList>
#include <QPoint>
#include <QRect>

class CanvasOperations
{
public:
    static constexpr int kFirstObjectHandle = 11;

    // Unselects every object; the current handle stays current.
    static bool UnselectAllObjects(platform::CMetaDraw &canvas);
    // Selects every object; the current handle stays current.
    static bool SelectAllObjects(platform::CMetaDraw &canvas);
    // Deletes every object that carries the named data "TempType" (test
    // marks and markers) with the canvas's events off.
    static void DeleteTempTypeObjects(platform::CMetaDraw &canvas);
    static void ZeroProperty84OfAllObjects(platform::CMetaDraw &canvas);
    // Gives every object of type 0 the operation 77(1).
    static bool ActOnTypeZeroObjects(platform::CMetaDraw &canvas);
    // The part of the drawing the view of client rectangle `client` shows,
    // in drawing units; `centre` (when given) its middle.
    struct WorldRect
    {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    static bool GetVisibleWorldRect(const platform::CMetaDraw &canvas, const QRect &client, WorldRect &out,
                                    QPoint *centre = nullptr);

    // Makes each object (the selected ones only, with `selectedOnly`)
    // current in turn and runs fn, over the handles as they were at the
    // start: fn may change or delete objects (deleting one deletes its
    // connectors, which are then passed over) without making the walk skip
    // one or go on for ever.
    template <typename F>
    static void forEachObject(platform::CMetaDraw &canvas, bool selectedOnly, F &&fn)
    {
        const QList<int> handles = selectedOnly ? canvas.drawing().selection() : canvas.drawing().allHandles();
        for (int handle : handles) {
            if (handle < kFirstObjectHandle || !canvas.drawing().find(handle))
                continue;
            canvas.SetCurrentHandle(handle);
            fn();
        }
    }
};
