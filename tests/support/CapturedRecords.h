#pragma once
// Captured-idea records for the hand-over tests.
#include "model/CapturedCard.h"

#include <QByteArray>

#include <vector>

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

// The bytes of one captured card's record for `chapter`.
inline QByteArray record(const QString &chapter, std::vector<CapturedIdeaRecord> ideas, int maxCx = 0, int maxCy = 0)
{
    CapturedCardRecord r;
    r.chapterName = chapter;
    r.maxCx = maxCx;
    r.maxCy = maxCy;
    r.ideas = std::move(ideas);
    return r.toFileBytes();
}

} // namespace capturedtest
