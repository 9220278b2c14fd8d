// The warm-up after the main window shows prepares the shared text control
// and the renderer; the cards shown after it must look exactly as without it.
#include "editor/CardWarmUp.h"
#include "editor/IdeaTextCapture.h"
#include "model/Idea.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/PixelPool.h"
#include "tests/support/TestModelServices.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace platform::canvas;

namespace {

struct Rendered
{
    QImage picture;
    int right = 0;
    int bottom = 0;
};

// A new idea's text rendered on a shape of its own, measured as a new idea is.
Rendered render(const QString &text, int right)
{
    platform::CMetaDraw canvas;
    const int shape = canvas.AddObject(kTypeRectangle, 10, 10, 230, 45);
    canvas.SetFillColor(0xC0FFFF);
    Idea idea;
    idea.SetHandles(shape, 0);
    idea.SetText(text);
    idea.setTextArea(right, 0);
    Rendered out;
    platform::COLORREF background = 0;
    EXPECT_TRUE(IdeaTextRenderer::instance()->RenderIdeaText(idea, canvas, out.picture, background));
    out.right = idea.Right();
    out.bottom = idea.Bottom();
    return out;
}

} // namespace

TEST(CardWarmUp, IdeaTextsRenderTheSameAfterIt)
{
    // The warm-up lays a rich text of its own, bold and coloured, into the
    // one hidden control every idea is drawn with: nothing of it may carry
    // over into the next idea's font, width or picture.
    struct Case
    {
        const char *name;
        const char *text;
        int right; // 0: measured; negative: a fixed wrapping width
    };
    const Case cases[] = {
        {"plain text, measured", "Osmosis moves water", 0},
        {"rich text, measured", "{\\rtf1{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs28 Light\\par and sugar\\par}", 0},
        {"plain text at a fixed width", "carbon dioxide and water make glucose and oxygen", -90},
    };
    ScopedModelServices host;
    host->settings.TextNewIdeaTextFontFace = QStringLiteral("Liberation Sans");
    host->settings.TextNewIdeaTextSize = 12;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QString::fromUtf8(c.text);
        Rendered before;
        {
            ScopedIdeaTextCapture capture;
            before = render(text, c.right);
        }
        ScopedIdeaTextCapture capture;
        CardWarmUp warmUp;
        warmUp.runAll();
        ASSERT_TRUE(warmUp.isDone());
        const Rendered after = render(text, c.right);
        EXPECT_EQ(after.right, before.right);
        EXPECT_EQ(after.bottom, before.bottom);
        EXPECT_EQ(after.picture, before.picture);
    }
}

TEST(CardWarmUp, RunsOnTheEventLoopAndOnlyOnce)
{
    ScopedModelServices host;
    ScopedIdeaTextCapture capture;
    CardWarmUp warmUp;
    warmUp.start();
    EXPECT_FALSE(warmUp.isDone()) << "the caller is never held up";
    for (int turn = 0; turn < 100 && !warmUp.isDone(); ++turn)
        QCoreApplication::processEvents();
    EXPECT_TRUE(warmUp.isDone());
    warmUp.start(); // nothing left to queue
    warmUp.runAll();
    EXPECT_TRUE(warmUp.isDone());
}

// The first card's text pictures go into memory the warm-up touched, and a
// warm-up run again adds nothing to what the pool keeps.
TEST(CardWarmUp, LeavesThePicturesMemoryReady)
{
    ScopedModelServices host;
    ScopedIdeaTextCapture capture;
    PixelPool::release();
    CardWarmUp warmUp;
    warmUp.runAll();
    const qint64 kept = PixelPool::keptBytes();
    EXPECT_GE(kept, 12LL << 20);
    EXPECT_LE(kept, PixelPool::kMaxKeptBytes);
    CardWarmUp again;
    again.runAll();
    const qint64 ready = PixelPool::keptBytes();
    EXPECT_LE(ready, kept + (1 << 20));
    const Rendered text = render(QStringLiteral("a first idea of the first card a learner opens"), 0);
    ASSERT_FALSE(text.picture.isNull());
    EXPECT_LT(PixelPool::keptBytes(), ready) << "its picture took a kept block";
    PixelPool::release();
}
