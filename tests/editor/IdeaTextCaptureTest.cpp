// The card model draws idea texts through the off-screen capture.
#include "editor/IdeaTextCapture.h"
#include "tests/support/TestModelServices.h"
#include "model/Idea.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/Renderer.h"
#include "platform/system/WorkCount.h"

#include <QDir>
#include <QPainter>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

using namespace platform::canvas;

// Each case goes through CreateOnCanvas, then reads the picture's size from the idea and its
// background colour from the canvas object behind the second handle.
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
    // In the solid case fill2 is the larger number (0x00FF0000 against 0x00E0FFFF), yet fill is
    // expected, so a rule that took the larger colour for every style would fail here.
    const Case cases[] = {
        {"solid fill", 0, 0x00E0FFFF, 0x00FF0000, 0x00E0FFFF},
        {"gradient to the larger colour", 9, 0x0000FF00, 0x00FFE0E0, 0x00FFE0E0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew in each pass, so no setting carries over from the case before.
        ScopedModelServices host;
        host->settings.TextNewIdeaTextFontFace = QStringLiteral("Liberation Sans");
        host->settings.TextNewIdeaTextSize = 12;
        host->settings.IdeaFillStyle = c.fillStyle;
        host->settings.IdeaBGFillColor = c.fill;
        host->settings.IdeaBGColor = c.fill2;
        // CreateOnCanvas is handed no renderer, so the capture must be in place before the idea is
        // created and must live until the checks are done.
        ScopedIdeaTextCapture capture;
        platform::CMetaDraw canvas;

        Idea idea;
        const QString text = QStringLiteral("Photosynthesis");
        // A failed ASSERT returns from the whole test, so the remaining case is then not run.
        ASSERT_TRUE(idea.CreateOnCanvas(canvas, 10, 20, &text, false));
        // Measured, not the default prompt's 220 x 20.
        EXPECT_GT(idea.Right(), 40);
        // The limits are loose on purpose of the check: the text's width depends on the font
        // metrics, but it must lie strictly between 40 and 220.
        EXPECT_LT(idea.Right(), 220);
        EXPECT_GT(idea.Bottom(), 10);

        int picture = 0;
        // The shape's handle is the return value and the text object's handle comes back through
        // the pointer; 0 means there is no such object, so both are checked before one is
        // selected.
        const int shape = idea.GetHandles(&picture);
        ASSERT_NE(shape, 0);
        ASSERT_NE(picture, 0);
        // The getters below take no handle and read the current object, so the picture has to be
        // selected first.
        canvas.SetCurrentHandle(picture);
        EXPECT_EQ(canvas.GetObjectType(), kTypePicture);
        EXPECT_EQ(canvas.GetSecondFillColor(), c.expectedBackground);
    }
}

// The idea has text but no canvas handles, since neither CreateOnCanvas nor SetHandles was called.
// The capture must then return false and leave the caller's image null.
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

namespace {

// The new-idea settings of the tests below, with the given fill.
void ideaSettings(TestModelServices &services, int fillStyle, platform::COLORREF fill, platform::COLORREF fill2,
                  int shape = kTypeRectangle)
{
    // A reference, so the writes reach the services object itself. Calling the helper again
    // between two ideas changes what the next idea is created with.
    ModelSettings &s = services.settings;
    s.TextNewIdeaTextFontFace = QStringLiteral("Liberation Sans");
    s.TextNewIdeaTextSize = 12;
    s.IdeaFillStyle = fillStyle;
    s.IdeaBGFillColor = fill;
    s.IdeaBGColor = fill2;
    s.IdeaEdgeWidth = 1;
    s.IdeaShape = shape;
}

// The size is in logical pixels: the image gets size times ratio real pixels and shows size
// divided by zoom canvas units. A size of 1040 x 600 at zoom 2 and ratio 1 shows the units from 0,
// 0 to 520, 300.
QImage renderCanvas(const platform::CMetaDraw &canvas, QSize size, double zoom, double ratio = 1)
{
    QImage image(QSize(int(size.width() * ratio), int(size.height() * ratio)), QImage::Format_ARGB32_Premultiplied);
    // Must be set before the painter is opened, so that painting is in logical coordinates and a
    // ratio of 2 only adds detail.
    image.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels, so the area that no object covers needs a colour of its
    // own.
    image.fill(Qt::white);
    QPainter painter(&image);
    platform::canvas::RenderOptions options;
    options.source = {0, 0, int(size.width() / zoom), int(size.height() / zoom)};
    options.zoom = zoom;
    platform::canvas::Renderer::render(canvas.drawing(), painter, options);
    return image;
}

} // namespace

TEST(IdeaTextCapture, LeavesTheCurrentObjectAsItFoundIt)
{
    // The capture made the shape current to read its fill, so the picture
    // meant for the text object landed on the shape.
    ScopedModelServices host;
    ideaSettings(*host, 0, 0x00E0FFFF, 0x00E0FFFF);
    ScopedIdeaTextCapture capture;
    platform::CMetaDraw canvas;
    Idea idea;
    const QString text = QStringLiteral("Osmosis");
    ASSERT_TRUE(idea.CreateOnCanvas(canvas, 10, 20, &text, false));
    // This unrelated object becomes the current one, and its handle is what the canvas must still
    // report after the rendering.
    const int other = canvas.AddObject(kTypeRectangle, 300, 300, 310, 310);
    QImage picture;
    platform::COLORREF background = 0;
    ASSERT_TRUE(IdeaTextRenderer::instance()->RenderIdeaText(idea, canvas, picture, background));
    EXPECT_EQ(canvas.GetCurrentHandle(), other);

    // Re-creating the text picture puts it on a text object, never on the shape.
    idea.recreateOnCanvas(2, nullptr, canvas);
    int handle2 = 0;
    const int shape = idea.GetHandles(&handle2);
    // If both handles named one object, the two type checks below could not tell the picture from
    // the shape.
    ASSERT_NE(handle2, shape);
    canvas.SetCurrentHandle(shape);
    EXPECT_EQ(canvas.GetObjectType(), kTypeRectangle);
    canvas.SetCurrentHandle(handle2);
    EXPECT_EQ(canvas.GetObjectType(), kTypePicture);
}

TEST(IdeaTextCapture, TheIdeasOwnFillShowsBehindItsText)
{
    // A gradient from a dark blue at the top to a light yellow at the bottom:
    // the text picture's corners must show the gradient, not a flat box.
    ScopedModelServices host;
    const platform::COLORREF top = platform::rgb(20, 40, 160), bottom = platform::rgb(250, 240, 160);
    ideaSettings(*host, 9, top, bottom);
    ScopedIdeaTextCapture capture;
    platform::CMetaDraw canvas;
    Idea idea;
    // The size \fs40 is in half points, so 20 points. Two paragraphs of it make the picture tall,
    // which sets its top and bottom corners well apart on the gradient.
    const QString text = QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs40 Tall text\\par second line\\par}");
    ASSERT_TRUE(idea.CreateOnCanvas(canvas, 20, 20, &text, false));
    int handle2 = 0;
    const int shape = idea.GetHandles(&handle2);
    const platform::canvas::Bounds s = canvas.drawing().find(shape)->bounds;
    const platform::canvas::Bounds p = canvas.drawing().find(handle2)->bounds;
    ASSERT_TRUE(canvas.drawing().find(handle2)->visible);
    // At zoom 1 and ratio 1 a canvas unit is one image pixel, so the bounds read above can be used
    // directly as pixel positions.
    const QImage image = renderCanvas(canvas, QSize(400, 200), 1);
    // Interpolates linearly over the height of the shape, not of the picture. Halfway down, f is
    // 0.5 and the result is red 20 + 230 * 0.5 = 135, green 40 + 200 * 0.5 = 140 and blue 160,
    // which is the same at both ends.
    auto expectedAt = [&](int y) {
        const double f = double(y - s.top) / s.height();
        const QColor a = platform::toQColor(top), b = platform::toQColor(bottom);
        return QColor(int(a.red() + (b.red() - a.red()) * f), int(a.green() + (b.green() - a.green()) * f),
                      int(a.blue() + (b.blue() - a.blue()) * f));
    };
    // The points lie just inside the picture at two different heights, so one flat colour would
    // have to match two different shades to pass.
    for (QPoint corner : {QPoint(p.left + 1, p.top + 1), QPoint(p.right - 2, p.bottom - 2)}) {
        const QColor seen = image.pixelColor(corner);
        const QColor want = expectedAt(corner.y());
        // The tolerance of 16 allows for rounding in the drawing; on the red range of 230 it is
        // about 7 percent of the shape's height.
        EXPECT_NEAR(seen.red(), want.red(), 16) << corner.x() << "," << corner.y();
        EXPECT_NEAR(seen.green(), want.green(), 16);
        EXPECT_NEAR(seen.blue(), want.blue(), 16);
    }
    platform::canvas::CanvasObject const *picture = canvas.drawing().find(handle2);
    EXPECT_EQ(picture->attr.secondFillColor, bottom) << "the idea's background colour is still what the model stores";
}

// Pictures of a sample card for a person to look at, written into the build
// folder: zoom 1, zoom 2, and zoom 1 on a screen of device ratio 2.
TEST(IdeaTextCapture, SavesPicturesOfASampleCard)
{
    ScopedModelServices host;
    ScopedIdeaTextCapture capture;
    platform::CMetaDraw canvas;
    struct IdeaCase { int x, y, shape, style; platform::COLORREF fill, fill2; const char *text; };
    const IdeaCase ideas[] = {
        {30, 30, kTypeRoundedRectangle, 9, platform::rgb(255, 255, 255), platform::rgb(150, 190, 255),
         "{\\rtf1{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs28\\b Photosynthesis\\b0\\par\\fs20 light \\u8594? sugar\\par}"},
        {300, 40, kTypeEllipse, 0, platform::rgb(255, 250, 200), platform::rgb(255, 250, 200), "Chlorophyll"},
        {60, 200, kTypeRectangle, 9, platform::rgb(40, 90, 40), platform::rgb(200, 255, 200),
         "{\\rtf1{\\fonttbl{\\f0 Liberation Serif;}}{\\colortbl ;\\red255\\green255\\blue255;}\\f0\\fs24\\cf1 6 CO\\dn4 2\\up0  + 6 H\\dn4 2\\up0 O\\par}"},
        {320, 210, kTypeRoundedRectangle, 0, platform::rgb(255, 220, 220), platform::rgb(255, 220, 220),
         "{\\rtf1{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs18\\i Stomata\\i0  open by day\\par}"},
    };
    std::vector<int> shapes;
    for (const IdeaCase &c : ideas) {
        // The settings are read when an idea is created, so they are replaced before each one.
        ideaSettings(*host, c.style, c.fill, c.fill2, c.shape);
        Idea idea;
        const QString text = QString::fromUtf8(c.text);
        ASSERT_TRUE(idea.CreateOnCanvas(canvas, c.x, c.y, &text, false));
        // SetShape takes a name instead of the type number; a type other than ellipse or rounded
        // rectangle falls through to Rectangle.
        idea.SetShape(canvas, c.shape == kTypeEllipse ? QStringLiteral("Ellipse")
                              : c.shape == kTypeRoundedRectangle ? QStringLiteral("RoundedRectangle")
                                                                 : QStringLiteral("Rectangle"));
        int handle2 = 0;
        idea.GetHandles(&handle2);
        const platform::canvas::Bounds p = canvas.drawing().find(handle2)->bounds;
        // QRect built from two points counts the second as inside, so right() and bottom() give
        // back p.right and p.bottom, while width() and height() are one more than the differences.
        idea.FitShapeToText(canvas, QRect(QPoint(p.left, p.top), QPoint(p.right, p.bottom)), true, false);
        // The Idea ends with this pass, so its shape handle is kept. The index in shapes is the
        // index in ideas, which the Connect calls below rely on.
        shapes.push_back(idea.GetHandles());
    }
    // Associations as connectors with arrow heads, and a 1-unit dashed marker.
    canvas.SetCurrentHandle(kNewObjectAttributes);
    canvas.SetLineWidth(1);
    canvas.SetLineColor(platform::rgb(60, 60, 60));
    canvas.SetLineEndStyle(kArrowEnd, kLineEndArrow);
    canvas.SetLineEndLength(kArrowEnd, 8);
    canvas.SetLineEndWidth(kArrowEnd, 8);
    canvas.Connect(shapes[0], shapes[1], 0);
    canvas.Connect(shapes[0], shapes[2], 0);
    canvas.Connect(shapes[1], shapes[3], 0);
    // Selected again so that the arrow head is dropped and the dashes are set for the next object,
    // not on an existing connector.
    canvas.SetCurrentHandle(kNewObjectAttributes);
    canvas.SetLineEndStyle(kArrowEnd, kLineEndNone);
    canvas.SetLineStyle(kLineDash);
    canvas.AddObject(kTypeRectangle, 20, 180, 250, 280);
    // This acts on the rectangle just added, which is current. It lies over the third idea, and a
    // filled one would hide it.
    canvas.SetFillStyle(kFillHollow);

    const QString folder = QDir::currentPath() + QStringLiteral("/card-pictures/");
    QDir().mkpath(folder);
    struct Shot { const char *file; double zoom, ratio; };
    for (const Shot &shot : {Shot{"card-zoom1.png", 1, 1}, Shot{"card-zoom2.png", 2, 1}, Shot{"card-ratio2.png", 1, 2}}) {
        // The size grows with the zoom, so each shot covers the same 520 x 300 units. Zoom 2 and
        // ratio 2 both give an image of 1040 x 600 real pixels.
        const QImage image = renderCanvas(canvas, QSize(int(520 * shot.zoom), int(300 * shot.zoom)), shot.zoom, shot.ratio);
        EXPECT_TRUE(image.save(folder + QLatin1String(shot.file))) << shot.file;
        // The first idea's corner and text, pixels enlarged four times.
        const QRect corner(QPointF(20 * shot.zoom * shot.ratio, 20 * shot.zoom * shot.ratio).toPoint(),
                           QSize(int(120 * shot.zoom * shot.ratio), int(50 * shot.zoom * shot.ratio)));
        // Dividing by zoom and ratio brings each detail to 480 x 200: the 120 x 50 pixels of the
        // first shot are enlarged four times, the 240 x 100 of the other two twice. The fast
        // transformation keeps the pixel edges sharp.
        const QImage detail = image.copy(corner).scaled(corner.size() * 4 / (shot.zoom * shot.ratio), Qt::IgnoreAspectRatio,
                                                        Qt::FastTransformation);
        EXPECT_TRUE(detail.save(folder + QStringLiteral("detail-") + QLatin1String(shot.file)));
    }
}

// A card's pictures made ahead (a share of them, as the threads are free, on
// the capture's own thread) must be those made one at a time: the same
// pixels, colour and measured size, for plain, rich, empty and long wrapped
// texts, measured and sized, on several fills, and for two ideas that look
// the same; each is then handed out as made, not made again.
TEST(IdeaTextCapture, PicturesMadeAheadAreThoseMadeOneAtATime)
{
    ScopedModelServices host;
    ideaSettings(*host, 0, 0x00FFFFFF, 0x00FFFFFF);
    host->settings.TextNewIdeaTextFontColor = platform::rgb(0, 0, 160);
    struct Case
    {
        QString text;
        // Handed to setTextArea as they stand: 0, 0 for a text with no size yet, a negative right
        // for the wrapped texts, and 180, 30 for the idea sized before.
        int right, bottom;
        platform::COLORREF fill;
        int fillStyle;
    };
    const QString rich = QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Liberation Sans;}{\\f1 Liberation Serif;}}{\\colortbl;"
                                        "\\red200\\green0\\blue0;\\red0\\green120\\blue0;}\\f0\\fs20 sans \\f1\\fs32\\cf1 "
                                        "serif \\cf2\\b bold\\b0\\cf0\\par\\pard\\qc centred\\par}");
    const QString wrapped = QStringLiteral("A long idea wraps at the width the learner gave it, line after line.");
    // The rich text returns with another fill and the wrapped one with another width, so a picture
    // looked up by its text alone would be the wrong one.
    const Case cases[] = {
        {QStringLiteral("1 photosynthesis: light and glucose"), 0, 0, platform::rgb(255, 255, 200), 0},
        {rich, 0, 0, platform::rgb(220, 235, 255), 9},
        {QString(), 0, 0, platform::rgb(255, 255, 255), 0},
        {wrapped, -90, 20, platform::rgb(255, 220, 220), 0},
        {QStringLiteral("two lines\nof plain text"), 0, 0, platform::rgb(255, 255, 255), 0},
        {QStringLiteral("an idea sized before"), 180, 30, platform::rgb(200, 255, 200), 0},
        {QStringLiteral("{not rtf}"), 1, 0, platform::rgb(255, 255, 255), 0},
        {QStringLiteral("8 oxygen: water and leaf"), 0, 0, platform::rgb(240, 240, 240), 0},
        {rich, 0, 0, platform::rgb(255, 255, 255), 0},
        {wrapped, -140, 20, platform::rgb(255, 255, 255), 0},
        {QStringLiteral("1 photosynthesis: light and glucose"), 0, 0, platform::rgb(255, 255, 200), 0}, // as the first
    };
    platform::CMetaDraw canvas;
    // These vectors own the ideas, while asked holds plain pointers. Since each idea is allocated
    // on its own, the pointers stay valid as the vectors grow.
    std::vector<std::unique_ptr<Idea>> alone, ahead;
    QList<Idea *> asked;
    int y = 0;
    for (const Case &c : cases) {
        const int shape = canvas.AddObject(kTypeRectangle, 10, y, 300, y + 60);
        // The fill setters act on the current object, so they must come before the slot is added.
        canvas.SetFillColor(c.fill);
        canvas.SetSecondFillColor(platform::rgb(0, 0, 255));
        canvas.SetFillStyle(c.fillStyle);
        const int slot = canvas.AddObject(kTypeRectangle, 12, y + 2, 13, y + 3);
        y += 80;
        // Both ideas share the canvas objects but are separate, because rendering also sets an
        // idea's measured size; with one idea, the second way would start from the first one's
        // result.
        for (auto *ideas : {&alone, &ahead}) {
            auto idea = std::make_unique<Idea>();
            idea->SetHandles(shape, slot);
            idea->SetText(c.text);
            idea->setTextArea(c.right, c.bottom);
            ideas->push_back(std::move(idea));
        }
        asked.append(ahead.back().get());
    }
    // Two captures, so that pictures held by one cannot answer for the other.
    IdeaTextCapture oneAtATime, prepared;
    std::vector<QImage> expected;
    std::vector<platform::COLORREF> backgrounds;
    const platform::WorkCountScope aloneWork;
    for (const auto &idea : alone) {
        QImage picture;
        platform::COLORREF background = 0;
        ASSERT_TRUE(oneAtATime.RenderIdeaText(*idea, canvas, picture, background));
        expected.push_back(picture);
        backgrounds.push_back(background);
    }
    // Read before the preparation starts, so that its work is not added to this count.
    const std::uint64_t aloneSteps = aloneWork.steps();

    prepared.prepareIdeaTexts(asked, canvas);
    // Opened only after prepareIdeaTexts has returned, so it counts just what handing out the
    // pictures costs.
    const platform::WorkCountScope aheadWork;
    // One index serves cases, alone, ahead, expected and backgrounds, as they were filled in the
    // same order.
    for (std::size_t i = 0; i < ahead.size(); ++i) {
        SCOPED_TRACE(cases[i].text.toStdString());
        QImage picture;
        platform::COLORREF background = 0;
        ASSERT_TRUE(prepared.RenderIdeaText(*ahead[i], canvas, picture, background));
        EXPECT_EQ(background, backgrounds[i]);
        EXPECT_EQ(ahead[i]->Right(), alone[i]->Right());
        EXPECT_EQ(ahead[i]->Bottom(), alone[i]->Bottom());
        ASSERT_EQ(picture.size(), expected[i].size());
        // Compared separately because QImage's equality looks at size, format and pixels but not
        // at the device ratio.
        EXPECT_EQ(picture.devicePixelRatio(), expected[i].devicePixelRatio());
        EXPECT_TRUE(picture == expected[i]) << "pixels differ";
    }
    // Shows that rendering is counted at all; otherwise the zero expected below would prove
    // nothing.
    ASSERT_GT(aloneSteps, 0u);
    EXPECT_EQ(aheadWork.steps(), 0u) << "a picture made ahead was made again: its text was measured";
}
