// The radar view over a real card window: it is a miniature of the whole
// card, whatever the card window left current on its canvas.
#include "editor/DlgRadarView.h"
#include "controller/CanvasOperations.h"
#include "platform/canvas/CanvasObject.h"
#include "platform/canvas/CanvasTypes.h"
#include "platform/canvas/Drawing.h"
#include "tests/support/CardWindowFixture.h"
#include "tests/support/Screenshots.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using namespace platform::canvas;

class RadarOfCardWindow : public cardwindowtest::CardWindowFixture
{
protected:
    static QStringList tags(platform::CMetaDraw &canvas)
    {
        QStringList all;
        for (const CanvasObject &o : canvas.drawing().objects())
            all << o.tagName;
        all.sort();
        return all;
    }
    // Pixels of the radar's picture that differ from the empty radar's.
    static int drawnPixels(DlgRadarView &radar, const QImage &empty)
    {
        const QImage now = radar.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int differing = 0;
        for (int y = 0; y < now.height() && y < empty.height(); ++y)
            for (int x = 0; x < now.width() && x < empty.width(); ++x)
                differing += now.pixel(x, y) != empty.pixel(x, y);
        return differing;
    }
};

TEST_F(RadarOfCardWindow, ShowsEveryObjectOfTheCardWhateverIsCurrent)
{
    QStringList sent;
    DlgRadarView radar([&](const QString &r) { sent << r; });
    radar.resize(240, 180);
    radar.show();
    QApplication::processEvents();
    const QImage empty = radar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QStringList cardTags = tags(canvas());
    ASSERT_GE(cardTags.size(), 9) << "three ideas and two associations of two canvas objects, one enhancer";

    struct Case
    {
        const char *name;
        std::function<void()> makeCurrent;
    };
    const Case cases[] = {
        {"the selection, empty after a click on the background",
         [&] {
             CanvasOperations::UnselectAllObjects(canvas());
             canvas().SetCurrentHandle(kSelection);
         }},
        {"the selection, one idea selected",
         [&] {
             CanvasOperations::UnselectAllObjects(canvas());
             canvas().SetCurrentHandle(handleOf(answer));
             canvas().SetSelected(true);
             canvas().SetCurrentHandle(kSelection);
         }},
        {"an idea's shape", [&] { canvas().SetCurrentHandle(handleOf(detail)); }},
        {"the whole drawing", [&] { canvas().SetCurrentHandle(kWholeDrawing); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.makeCurrent();
        const int current = canvas().GetCurrentHandle();
        radar.Refresh(canvas());
        EXPECT_EQ(canvas().GetCurrentHandle(), current) << "the card window keeps its current object";
        QStringList shownTags = tags(radar.canvas());
        // The two rectangles of the radar itself carry no tag.
        ASSERT_EQ(shownTags.size(), cardTags.size() + 2);
        EXPECT_EQ(shownTags.mid(2), cardTags);
        // The card's objects are drawn, not only the two rectangles: the
        // ideas' fill covers far more of the miniature than two outlines.
        QApplication::processEvents();
        EXPECT_GT(drawnPixels(radar, empty), radar.width() * radar.height() / 20);
    }
    testenv::saveScreenshot(radar, QStringLiteral("radar-of-card"));
    EXPECT_TRUE(sent.isEmpty());
}

} // namespace
