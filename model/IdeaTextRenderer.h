#pragma once
// Renders an idea's rich text into the picture laid over its shape. The
// rich-text layer implements it; until one is installed, no picture is made
// and a new idea shows the default prompt picture.
#include "platform/system/ColorRef.h"

#include <QImage>
#include <QList>
#include <QString>

class Idea;
namespace platform {
class CMetaDraw;
}

class IdeaTextRenderer
{
public:
    virtual ~IdeaTextRenderer();
    // Renders the idea's text (rich or plain) on the fill of its shape, the
    // idea's first object on `canvas`; an idea without a size yet gets its
    // measured size (Right, Bottom). False when no picture could be made.
    // `background` is the colour behind the text.
    virtual bool RenderIdeaText(Idea &idea, platform::CMetaDraw &canvas, QImage &picture,
                                platform::COLORREF &background) = 0;
    // The ideas whose pictures RenderIdeaText is about to be asked for, one
    // after another, with nothing changed on `canvas` in between that their
    // pictures depend on: a renderer may make them ahead, all at once.
    // Nothing of the ideas or the canvas changes here.
    virtual void prepareIdeaTexts(const QList<Idea *> &ideas, const platform::CMetaDraw &canvas);

    // The renderer in force, or null when none is installed.
    static IdeaTextRenderer *instance();
    // Installs `renderer` (not owned; nullptr removes it).
    static void setInstance(IdeaTextRenderer *renderer);
};
