#pragma once
// What the file halves of the real-window walks (scripts/smoke-*) share: the
// files a walk names in the environment, its chapters read with the
// program's own loader, and a card's stored drawing.
#include "model/Card.h"
#include "model/Chapter.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasTypes.h"

#include <gtest/gtest.h>

#include <memory>

namespace walkfiles {

// What the walk gives in `variable` (a file, or what it typed); empty when
// no walk runs.
inline QString named(const char *variable) { return QString::fromLocal8Bit(qgetenv(variable)); }

// The chapter at `path`, loaded; null, after a failure that says why, when it
// does not load or holds no card.
inline std::unique_ptr<Chapter> loaded(const QString &path)
{
    auto chapter = std::make_unique<Chapter>();
    chapter->SetPath(path);
    if (!chapter->Load()) {
        ADD_FAILURE() << path.toStdString() << ": " << chapter->LastError().toStdString();
        return nullptr;
    }
    if (chapter->CardCount() == 0) {
        ADD_FAILURE() << path.toStdString() << " holds no card";
        return nullptr;
    }
    return chapter;
}

// Puts the card's stored drawing on `canvas`, in place of what it held; false
// when the drawing does not load.
inline bool drawingOn(const Card &card, platform::CMetaDraw &canvas)
{
    using namespace platform::canvas;
    return canvas.LoadObjects(card.PictureBytes().ToByteArray(), kLoadReplace, kFormatDrawing) == 1;
}

} // namespace walkfiles
