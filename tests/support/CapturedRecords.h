#pragma once
// Captured-idea records for the hand-over tests.
#include "model/CapturedCard.h"

namespace capturedtest {

inline CapturedIdeaRecord idea(int id, int parent, int x, int y, const QString &rtf)
{
    CapturedIdeaRecord r;
    r.ideaId = id;
    r.parentId = parent;
    r.xPos = x;
    r.yPos = y;
    r.rtf = rtf;
    return r;
}

} // namespace capturedtest
