#include "model/Enhancer.h"

#include "platform/canvas/CMetaDraw.h"

bool Enhancer::CreateForParent(CMetaDraw &canvas, int handle, const QString &parentUID)
{
    AssignNewUID(false);
    SetModified(true);
    SetHandles(handle, 0);
    ParseCompUID(parentUID, m_parentUID);
    return OnCanvas(1141, [&] {
        canvas.SetTagname(GetCompUID());
        return true;
    });
}
