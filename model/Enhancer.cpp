/*
 * Binds a canvas drawing to an idea, as a new enhancer or as one adopted from an unbound canvas
 * entry.
 */
#include "model/Enhancer.h"

#include "model/UnboundCanvasEntry.h"
#include "platform/canvas/CMetaDraw.h"

bool Enhancer::CreateForParent(CMetaDraw &canvas, int handle, const QString &parentUID)
{
    AssignNewUID(false);
    SetModified(true);
    SetHandles(handle, 0);
    relationsChanged();
    // A parent text under 13 characters leaves uid1 at 0, and a later adoption then reads the
    // canvas data.
    ParseCompUID(parentUID, m_parentUID);
    return OnCanvas(1141, [&] {
        canvas.SetTagname(GetCompUID());
        return true;
    });
}

bool Enhancer::AdoptCanvasObject(CMetaDraw &canvas, const UnboundCanvasEntry &drawn)
{
    return OnCanvas(1142, [&] {
        if (!adoptFrame(canvas, drawn, nullptr, m_parentUID.uid1 == 0))
            return false;
        takeParentFromEntry(drawn);
        return true;
    });
}
