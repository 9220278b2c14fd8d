#pragma once
// Renders an idea's rich text into the picture laid over its shape. The
// rich-text layer implements it; until one is installed, no picture is made
// and a new idea shows the default prompt picture.
#include "platform/system/ColorRef.h"

#include <QImage>
#include <QString>

class IdeaTextRenderer
{
public:
    virtual ~IdeaTextRenderer();
    // Renders `rtf`; false when no picture could be made. `background` is
    // the colour behind the text.
    virtual bool RenderIdeaText(const QString &rtf, QImage &picture, platform::COLORREF &background) = 0;

    // The renderer in force, or null when none is installed.
    static IdeaTextRenderer *instance();
    // Installs `renderer` (not owned; nullptr removes it).
    static void setInstance(IdeaTextRenderer *renderer);
};
