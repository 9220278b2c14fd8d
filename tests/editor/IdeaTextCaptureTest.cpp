// The card model draws idea texts through the off-screen capture.
#include "editor/IdeaTextCapture.h"
#include "tests/support/TestModelServices.h"
#include "model/Idea.h"
#include "platform/canvas/CMetaDraw.h"

#include <gtest/gtest.h>

using namespace platform::canvas;

TEST(IdeaTextCapture, NewIdeaGetsItsRenderedTextOnItsFill)
{
    struct Case
    {
        const char *name;
        int fillStyle;
        platform::COLORREF fill;
        platform::COLORREF fill2;
        platform::COLORREF expectedBackground;
    };
    const Case cases[] = {
        {"solid fill", 0, 0x00E0FFFF, 0x00FF0000, 0x00E0FFFF},
        {"gradient to the larger colour", 9, 0x0000FF00, 0x00FFE0E0, 0x00FFE0E0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedModelServices host;
        host->settings.TextNewIdeaTextFontFace = QStringLiteral("Liberation Sans");
        host->settings.TextNewIdeaTextSize = 12;
        host->settings.IdeaFillStyle = c.fillStyle;
        host->settings.IdeaBGFillColor = c.fill;
        host->settings.IdeaBGColor = c.fill2;
        ScopedIdeaTextCapture capture;
        platform::CMetaDraw canvas;

        Idea idea;
        const QString text = QStringLiteral("Photosynthesis");
        ASSERT_TRUE(idea.CreateOnCanvas(canvas, 10, 20, &text, false));
        // Measured, not the default prompt's 220 x 20.
        EXPECT_GT(idea.Right(), 40);
        EXPECT_LT(idea.Right(), 220);
        EXPECT_GT(idea.Bottom(), 10);

        int picture = 0;
        const int shape = idea.GetHandles(&picture);
        ASSERT_NE(shape, 0);
        ASSERT_NE(picture, 0);
        canvas.SetCurrentHandle(picture);
        EXPECT_EQ(canvas.GetObjectType(), kTypePicture);
        EXPECT_EQ(canvas.GetSecondFillColor(), c.expectedBackground);
    }
}

TEST(IdeaTextCapture, IdeaWithoutAShapeIsNotRendered)
{
    ScopedModelServices host;
    IdeaTextCapture capture;
    platform::CMetaDraw canvas;
    Idea idea;
    idea.SetText(QStringLiteral("x"));
    QImage picture;
    platform::COLORREF background = 0;
    EXPECT_FALSE(capture.RenderIdeaText(idea, canvas, picture, background));
    EXPECT_TRUE(picture.isNull());
}
