#pragma once
// The test double of the idea text renderer: a fixed 60 by 30 yellow picture
// on a cyan background, or no picture at all when told to fail. Counts its
// calls.
#include "model/IdeaTextRenderer.h"
#include "tests/support/ScopedServices.h"

#include <QImage>

class TestIdeaTextRenderer final : public IdeaTextRenderer
{
public:
    bool RenderIdeaText(Idea &, platform::CMetaDraw &, QImage &picture, platform::COLORREF &background) override
    {
        ++calls;
        if (fail)
            return false;
        picture = QImage(60, 30, QImage::Format_RGB32);
        picture.fill(Qt::yellow);
        background = 0x00FFFF;
        return true;
    }

    bool fail = false;
    int calls = 0;
};

// Installs a TestIdeaTextRenderer for the lifetime of the scope.
class ScopedTestRenderer : public ScopedInstance<TestIdeaTextRenderer, IdeaTextRenderer>
{
};
