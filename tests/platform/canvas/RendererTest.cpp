// The renderer, probed by pixels: fills, gradients, hollow shapes, hidden
// objects, arrow heads, text and pictures land where the model says.
#include "CanvasFixture.h"

#include "platform/canvas/Renderer.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::canvas;
using namespace canvastest;

namespace {

QImage renderAll(const CMetaDraw &canvas, int w = 200, int h = 200, double zoom = 1)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    RenderOptions options;
    options.source = {0, 0, int(w / zoom), int(h / zoom)};
    options.zoom = zoom;
    Renderer::render(canvas.drawing(), painter, options);
    return image;
}

bool near(QColor a, QColor b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

int darkPixels(const QImage &image, QRect area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128 && qAlpha(image.pixel(x, y)) > 128)
                ++n;
    return n;
}

} // namespace

TEST(Renderer, ShapesFillsAndVisibility)
{
    CMetaDraw canvas;
    canvas.SetBackColor(rgb(255, 255, 255));
    addBox(canvas, "red", 10, 10, 60, 60);
    canvas.SetFillColor(rgb(255, 0, 0));
    addBox(canvas, "hollow", 100, 10, 150, 60);
    canvas.SetFillStyle(kFillHollow);
    canvas.SetLineWidth(3);
    addBox(canvas, "gradient", 10, 100, 60, 180);
    canvas.SetFillStyle(kFillGradient);
    canvas.SetFillColor(rgb(0, 0, 255));
    canvas.SetSecondFillColor(rgb(0, 255, 0));
    addBox(canvas, "hidden", 100, 100, 150, 150);
    canvas.SetFillColor(rgb(0, 0, 0));
    canvas.SetObjectVisible(false);

    const QImage image = renderAll(canvas);
    EXPECT_TRUE(near(image.pixelColor(35, 35), Qt::red));
    EXPECT_TRUE(near(image.pixelColor(125, 35), Qt::white)) << "a hollow shape shows the background";
    EXPECT_TRUE(near(image.pixelColor(100, 35), Qt::black)) << "its outline is drawn";
    EXPECT_TRUE(near(image.pixelColor(35, 103), Qt::blue)) << "the gradient starts with the fill colour";
    EXPECT_TRUE(near(image.pixelColor(35, 177), Qt::green)) << "and ends with the second fill colour";
    EXPECT_TRUE(near(image.pixelColor(125, 125), Qt::white)) << "hidden objects are not drawn";
}

TEST(Renderer, ArrowHeadsAndHiddenConnectors)
{
    CMetaDraw canvas;
    canvas.SetCurrentHandle(kNewObjectAttributes);
    canvas.SetLineWidth(2);
    canvas.SetLineEndStyle(kArrowEnd, kLineEndArrow);
    canvas.SetLineEndLength(kArrowEnd, 16);
    canvas.SetLineEndWidth(kArrowEnd, 16);
    canvas.AddObject(kTypeLine, 10, 50, 150, 50);
    const QImage image = renderAll(canvas);
    // The head is 16 wide at 8 units before the tip; the shaft only 2.
    EXPECT_GT(darkPixels(image, QRect(140, 44, 3, 12)), 15) << "a filled head near the tip";
    EXPECT_LT(darkPixels(image, QRect(60, 44, 3, 12)), 10) << "just the line further back";

    CMetaDraw hidden;
    const QList<int> h = addBoxes(hidden, "AB");
    hidden.SetCurrentHandle(kNewObjectAttributes);
    hidden.SetLineWidth(5);
    hidden.Connect(h[0], h[1], 0);
    hidden.SetObjectVisible(false);
    EXPECT_EQ(darkPixels(renderAll(hidden), QRect(21, 5, 8, 10)), 0) << "connectors are normally hidden";
    hidden.SetObjectVisible(true);
    EXPECT_GT(darkPixels(renderAll(hidden), QRect(21, 5, 8, 10)), 0);
}

TEST(Renderer, TextAndPictures)
{
    CMetaDraw canvas;
    canvas.SetCurrentHandle(kNewObjectAttributes);
    canvas.SetFontSize(16);
    canvas.AddObject(kTypeText, 10, 10, 190, 40);
    canvas.SetObjectText("Wg");
    canvas.AddObject(kTypeText, 10, 60, 190, 90); // empty text draws nothing
    canvas.AddObject(kTypeRectangle, 50, 120, 51, 121);
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    canvas.SetObjectPicture(picture);
    canvas.PutProperty77(kOpRealise);

    const QImage image = renderAll(canvas);
    EXPECT_GT(darkPixels(image, QRect(10, 10, 40, 30)), 20) << "the text is drawn at the box's top-left";
    EXPECT_EQ(darkPixels(image, QRect(100, 10, 80, 30)), 0);
    EXPECT_EQ(darkPixels(image, QRect(10, 60, 180, 30)), 0);
    EXPECT_TRUE(near(image.pixelColor(70, 130), Qt::blue)) << "the picture at its natural size";
    EXPECT_TRUE(near(image.pixelColor(95, 130), Qt::white)) << "and no wider";

    // Zoom scales everything, the picture with it.
    const QImage zoomed = renderAll(canvas, 200, 300, 2);
    EXPECT_TRUE(near(zoomed.pixelColor(170, 270), Qt::blue));
}

TEST(Renderer, AutoSizedTextCentresOnTheBox)
{
    CMetaDraw canvas;
    canvas.SetCurrentHandle(kNewObjectAttributes);
    canvas.PutProperty64(true);
    canvas.AddObject(kTypeText, 100, 100, 100, 100); // a caption at the icon's centre
    canvas.SetObjectText("Caption");
    int l, t, r, b;
    canvas.GetObjectBounds(l, t, r, b);
    EXPECT_GT(r - l, 20);
    EXPECT_GT(b - t, 8);
    EXPECT_LE(std::abs((l + r) / 2 - 100), 1);
    EXPECT_LE(std::abs((t + b) / 2 - 100), 1);
}
