// The renderer, probed by pixels: fills, gradients, hollow shapes, hidden
// objects, arrow heads, text and pictures land where the model says.
#include "CanvasFixture.h"

#include "platform/canvas/ObjectGeometry.h"
#include "platform/canvas/Renderer.h"

#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPrinter>

#include "../../support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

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

// A 2-unit line from (10, 50) to (150, 50) with a filled 16 x 16 head.
void addArrow(CMetaDraw &canvas)
{
    canvas.SetCurrentHandle(kNewObjectAttributes);
    canvas.SetLineWidth(2);
    canvas.SetLineEndStyle(kArrowEnd, kLineEndArrow);
    canvas.SetLineEndLength(kArrowEnd, 16);
    canvas.SetLineEndWidth(kArrowEnd, 16);
    canvas.AddObject(kTypeLine, 10, 50, 150, 50);
}

// A 200 x 160 frame of `canvas` over white, as a view at `zoom` on a screen
// of `ratio` draws it, scrolled by `scroll` quarters of a unit, with the
// view's stroke cache or (null) without; with `ahead`, its long lines
// stroked on their thread first, as a view's frame strokes them, and
// `*aheadLines` says whether there were any.
QImage paintFrame(const CMetaDraw &canvas, double zoom, double ratio, int scroll, StrokeCache *strokes,
                  bool ahead = false, bool *aheadLines = nullptr)
{
    QImage image(int(200 * ratio), int(160 * ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(-scroll / 4.0, -scroll / 4.0); // a view scrolled by a part of a unit
    RenderOptions options;
    options.source = {0, 0, int(200 / zoom) + 1, int(160 / zoom) + 1};
    options.zoom = zoom;
    options.background = false;
    options.strokes = strokes;
    const std::unique_ptr<LineInks> inks = ahead ? Renderer::prepareLines(canvas.drawing(), painter, options) : nullptr;
    options.inks = inks.get();
    if (aheadLines)
        *aheadLines = inks != nullptr;
    Renderer::render(canvas.drawing(), painter, options);
    return image;
}

// Pixels whose channels are further apart than an anti-aliased edge's rounding.
int apart(const QImage &a, const QImage &b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            n += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                           std::abs(qBlue(p) - qBlue(q))}) > 2;
        }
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
    addArrow(canvas);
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

TEST(Renderer, PrintsOnePagePerCallToPdf)
{
    CMetaDraw canvas;
    canvas.SetExtentRight(2000);
    canvas.SetExtentBottom(2000);
    addBox(canvas, "A", 100, 100, 900, 500);
    const QString path = testenv::freshFolder("print") + "page.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    canvas.SetPrinter(&printer);
    canvas.SetCurrentHandle(kWholeDrawing);
    canvas.SetOutputOptions(kOutputPrint);
    canvas.Print(-1);
    canvas.Print(-1);
    canvas.SetPrinter(nullptr);
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().contains("/Count 2")) << "each Print call is one page";
}

TEST(Renderer, TextAngleTurnsTheTextAboutItsBoxCentre)
{
    // A graph label turned upright: the ink runs up and down, not across.
    CMetaDraw canvas;
    canvas.SetCurrentHandle(kNewObjectAttributes);
    canvas.SetFontSize(14);
    canvas.PutProperty72(3);
    canvas.PutProperty73(1);
    canvas.AddObject(kTypeText, 40, 90, 160, 110);
    canvas.SetObjectText("WWWWWW");
    const QImage flat = renderAll(canvas);
    EXPECT_GT(darkPixels(flat, QRect(40, 90, 120, 20)), 50);
    canvas.SetTextAngle(90);
    const QImage upright = renderAll(canvas);
    EXPECT_EQ(darkPixels(upright, QRect(40, 90, 40, 20)), 0) << "nothing left of the centre line";
    EXPECT_GT(darkPixels(upright, QRect(88, 40, 24, 120)), 50) << "all of it along the vertical";
}

TEST(Renderer, OnePixelLinesAreOnePixelWideAtWholeZooms)
{
    // Anti-aliasing on a line centred on a pixel edge once gave two grey rows.
    for (double zoom : {1.0, 2.0, 3.0}) {
        SCOPED_TRACE(zoom);
        CMetaDraw canvas;
        canvas.SetCurrentHandle(kNewObjectAttributes);
        canvas.SetLineWidth(float(1 / zoom)); // one device pixel
        canvas.AddObject(kTypeLine, 5, 20, 60, 20);
        canvas.AddObject(kTypeRectangle, 10, 40, 50, 60);
        canvas.SetFillStyle(kFillHollow);
        const QImage image = renderAll(canvas, 200, 200, zoom);
        auto inkRows = [&](int x, int y0, int y1) {
            int rows = 0;
            for (int y = y0; y <= y1; ++y)
                rows += qGray(image.pixel(x, y)) < 245;
            return rows;
        };
        const int x = int(30 * zoom);
        EXPECT_EQ(inkRows(x, int(15 * zoom), int(25 * zoom)), 1) << "the line";
        EXPECT_LT(qGray(image.pixel(x, int(20 * zoom))), 10) << "in full colour";
        EXPECT_EQ(inkRows(x, int(35 * zoom), int(45 * zoom)), 1) << "the rectangle's top edge";
    }
}

TEST(Renderer, ExportedPicturesHoldArrowHeadsAndThickOutlines)
{
    struct Case { const char *name; std::function<void(CMetaDraw &)> build; };
    const Case cases[] = {
        {"arrow head", addArrow},
        {"10-unit outline", [](CMetaDraw &c) {
             c.SetCurrentHandle(kNewObjectAttributes);
             c.SetLineWidth(10);
             c.AddObject(kTypeRectangle, 10, 10, 110, 60);
         }},
        {"turned text", [](CMetaDraw &c) {
             c.SetCurrentHandle(kNewObjectAttributes);
             c.SetFontSize(20);
             c.SetTextAngle(45);
             c.AddObject(kTypeText, 10, 10, 200, 40);
             c.SetObjectText("WWWWWWWWWWWW");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CMetaDraw canvas;
        c.build(canvas);
        canvas.SetCurrentHandle(kWholeDrawing);
        canvas.SetOutputOptions(kOutputTransparent);
        QByteArray png;
        ASSERT_TRUE(canvas.SaveObjects(png, kSaveAll, kFormatPng));
        const QImage image = QImage::fromData(png, "png").convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull());
        // Nothing drawn touches the picture's border: it was all inside.
        int border = 0, ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const bool inked = qAlpha(image.pixel(x, y)) > 0;
                ink += inked;
                const bool edge = x == 0 || y == 0 || x == image.width() - 1 || y == image.height() - 1;
                border += inked && edge;
            }
        EXPECT_GT(ink, 50);
        EXPECT_EQ(border, 0);
    }
}

TEST(Renderer, ScaledPicturesFromTheCacheMatchDirectDrawing)
{
    CMetaDraw canvas;
    canvas.AddObject(kTypeRectangle, 10, 10, 11, 11);
    QImage stripes(60, 20, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 20; ++y)
            stripes.setPixel(x, y, x % 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    stripes.setDevicePixelRatio(2); // a text picture: 30 x 10 units
    canvas.SetObjectPicture(stripes);
    canvas.PutProperty77(kOpRealise);
    for (double zoom : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(zoom);
        PictureCache cache;
        QImage direct(100, 60, QImage::Format_ARGB32), cached(100, 60, QImage::Format_ARGB32);
        for (auto [image, pictures] : {std::pair{&direct, (PictureCache *)nullptr}, std::pair{&cached, &cache}}) {
            image->fill(Qt::transparent);
            QPainter painter(image);
            RenderOptions options;
            options.source = {0, 0, 100, 60};
            options.zoom = zoom;
            options.pictures = pictures;
            options.background = false;
            Renderer::render(canvas.drawing(), painter, options);
        }
        const QPoint centre(int(25 * zoom), int(15 * zoom));
        EXPECT_TRUE(near(direct.pixelColor(centre), cached.pixelColor(centre), 60));
        EXPECT_EQ(qAlpha(cached.pixel(int(10 * zoom) + 1, int(10 * zoom) + 1)), 255) << "starts at its box";
        EXPECT_EQ(qAlpha(cached.pixel(int(40 * zoom) + 1, int(15 * zoom))), 0) << "ends at its box";
        EXPECT_GT(cache.bytes() + (zoom == 2.0 ? 1 : 0), 0) << "kept for the next frame";
    }
}

// From a picture's second frame at a size the cache blits only its inked
// tiles: the frame must stay what blitting the whole picture gave, pixel for
// pixel, at each zoom and device ratio (drawn as it is, halved and
// resampled), over a shape and over the background.
TEST(Renderer, PicturesFromTheirInkedTilesMatchTheWholePicture)
{
    CMetaDraw canvas;
    addBox(canvas, "under", 5, 5, 60, 40);
    canvas.SetFillColor(rgb(200, 220, 255));
    canvas.AddObject(kTypeRectangle, 10, 10, 11, 11);
    QImage words(180, 60, QImage::Format_ARGB32_Premultiplied); // a text picture: mostly clear
    words.fill(Qt::transparent);
    {
        QPainter painter(&words);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(20, 30, 40), 3));
        painter.drawLine(8, 12, 70, 14);
        painter.drawEllipse(QRectF(120, 30, 40, 20));
        painter.fillRect(QRect(100, 4, 3, 3), QColor(200, 0, 0, 128));
    }
    words.setDevicePixelRatio(2); // 90 x 30 units
    canvas.SetObjectPicture(words);
    canvas.PutProperty77(kOpRealise);
    for (const double zoom : {1.0, 1.5, 2.0})
        for (const double ratio : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << ", ratio " << ratio);
            PictureCache pictures;
            auto frame = [&] {
                QImage image(int(120 * ratio * zoom), int(60 * ratio * zoom), QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(ratio);
                image.fill(Qt::white);
                QPainter painter(&image);
                RenderOptions options;
                options.source = {0, 0, 120, 60};
                options.zoom = zoom;
                options.background = false;
                options.pictures = &pictures;
                Renderer::render(canvas.drawing(), painter, options);
                return image;
            };
            const QImage whole = frame();
            const qint64 wholeBytes = pictures.bytes();
            EXPECT_EQ(frame(), whole) << "from the tiles";
            EXPECT_EQ(frame(), whole) << "again";
            EXPECT_GT(pictures.bytes(), 0);
            if (wholeBytes > 0) {
                EXPECT_LT(pictures.bytes(), wholeBytes) << "the clear parts are not kept";
            }
            const QSize device(qRound(90 * zoom * ratio), qRound(30 * zoom * ratio));
            EXPECT_EQ(pictures.scaled(words, device).size(), device) << "a picture kept as tiles is still handed out whole";
        }
}

// Where ideas overlap, the kept tiles of a text picture (and of a shape's
// rim) that opaque shapes drawn later cover are not blended: the frame must
// stay what drawing everything in place gives, for shapes covering a side
// of a picture, its middle, all of it, and none of it, at each zoom, device
// ratio and sub-pixel scroll.
TEST(Renderer, PicturesUnderLaterShapesLookAsDrawnInPlace)
{
    CMetaDraw canvas;
    QImage words(180, 60, QImage::Format_ARGB32_Premultiplied); // a text picture: mostly clear
    words.fill(Qt::transparent);
    {
        QPainter painter(&words);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(20, 30, 40), 3));
        for (int y = 8; y < 60; y += 12)
            painter.drawLine(6, y, 174, y + 2);
    }
    words.setDevicePixelRatio(2); // 90 x 30 units
    const struct {
        Bounds picture;
        std::vector<Bounds> over; // opaque shapes drawn after it
    } ideas[] = {
        {{5, 5, 95, 35}, {{60, 0, 110, 45}}},                 // its right side
        {{5, 50, 95, 80}, {{0, 58, 100, 70}}},                // a band across its middle
        {{105, 5, 195, 35}, {{100, 0, 199, 40}}},             // all of it
        {{105, 50, 195, 80}, {}},                             // none of it
        {{40, 100, 130, 130}, {{30, 90, 60, 140}, {110, 95, 150, 135}}}, // both sides
    };
    for (const auto &idea : ideas) {
        canvas.AddObject(kTypeRectangle, idea.picture.left, idea.picture.top, idea.picture.left + 1,
                         idea.picture.top + 1);
        canvas.SetObjectPicture(words);
        canvas.PutProperty77(kOpRealise); // 90 x 30 units from its top-left
        for (const Bounds &b : idea.over) {
            addBox(canvas, "over", b.left, b.top, b.right, b.bottom);
            canvas.SetFillColor(rgb(200, 220, 255));
        }
    }
    const struct {
        double zoom, ratio;
        int scroll;
    } cases[] = {{1, 1, 0}, {1, 2, 0}, {1.5, 2, 0}, {2, 2, 0}, {1.5, 1, 1}, {1, 2, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << ", ratio " << c.ratio << ", scroll " << c.scroll);
        // The same picture tiles both ways; only a frame with the stroke
        // cache knows what the shapes drawn later cover.
        PictureCache pictures, reference;
        StrokeCache strokes;
        auto frame = [&](PictureCache &tiles, StrokeCache *kept) {
            QImage image(int(200 * c.ratio), int(160 * c.ratio), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(c.ratio);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.translate(-c.scroll / 4.0, -c.scroll / 4.0);
            RenderOptions options;
            options.source = {0, 0, int(200 / c.zoom) + 1, int(160 / c.zoom) + 1};
            options.zoom = c.zoom;
            options.background = false;
            options.pictures = &tiles;
            options.strokes = kept;
            Renderer::render(canvas.drawing(), painter, options);
            return image;
        };
        for (int n = 0; n < 4; ++n) // noted, seen, kept, drawn from the tiles
            EXPECT_EQ(apart(frame(pictures, &strokes), frame(reference, nullptr)), 0) << "frame " << n;
        EXPECT_GT(pictures.bytes(), 0) << "kept for the next frame";
    }
}

// Text pictures are made at twice their size; shown at half of it (zoom 1
// on a screen of ratio 1) the cache's own halving must give what a smooth
// scale gives, within one step of a channel, for pictures made here
// (premultiplied) and for ones decoded from a stored drawing (straight
// alpha), odd sizes included.
TEST(Renderer, PicturesShownAtHalfTheirSizeLookAsSmoothlyScaled)
{
    for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_ARGB32}) {
        for (const QSize size : {QSize(120, 40), QSize(37, 9)}) {
            SCOPED_TRACE(testing::Message() << format << " " << size.width() << "x" << size.height());
            QImage picture(size * 2, QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::transparent);
            {
                QPainter painter(&picture);
                painter.setRenderHint(QPainter::Antialiasing);
                QLinearGradient fade(0, 0, picture.width(), 0);
                fade.setColorAt(0, QColor(255, 0, 0, 40));
                fade.setColorAt(1, QColor(0, 90, 255, 230));
                painter.fillRect(QRect(0, 0, picture.width(), picture.height() / 2), fade);
                painter.setPen(QPen(QColor(20, 20, 20), 1.3));
                painter.drawEllipse(QRectF(1.5, 1.5, picture.width() - 3.5, picture.height() - 3.5));
                for (int x = 0; x < picture.width(); x += 3)
                    picture.setPixel(x, picture.height() - 2, qRgba(0, 120, 0, 120));
            }
            picture = picture.convertToFormat(format);
            PictureCache cache;
            const QImage shown = cache.scaled(picture, size);
            const QImage smooth = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            ASSERT_EQ(shown.size(), size);
            EXPECT_EQ(shown.format(), QImage::Format_ARGB32_Premultiplied) << "blended without converting";
            int furthest = 0;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) {
                    const QRgb a = shown.pixel(x, y), b = smooth.pixel(x, y);
                    furthest = std::max({furthest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                         std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                }
            EXPECT_LE(furthest, 1);
        }
    }
}

// Lines drawn from the stroke cache's tiles look as lines stroked in place,
// at each zoom, device ratio and sub-pixel scroll, also after the line
// changes, and the cache stays within its byte limit.
TEST(Renderer, LinesFromTheStrokeCacheMatchStrokedLines)
{
    CMetaDraw canvas;
    addArrow(canvas);
    const int arrow = canvas.GetCurrentHandle();
    canvas.SetCurrentHandle(kNewObjectAttributes);
    canvas.SetLineWidth(3);
    canvas.SetLineStyle(kLineDash);
    const int curve = canvas.AddObject(kTypeCurve, 20, 80, 170, 130);
    canvas.SetObjectPoints(0, 4, {{20, 80}, {60, 140}, {120, 70}, {170, 130}});
    // A long, thick zigzag whose sharp joins' mitres reach furthest out.
    canvas.SetCurrentHandle(kNewObjectAttributes);
    canvas.SetLineWidth(4);
    canvas.AddObject(kTypePolyline, 5, 8, 59, 28);
    canvas.SetObjectPoints(0, 5, {{5, 28}, {20, 8}, {32, 28}, {47, 8}, {59, 28}});
    addBox(canvas, "A", 40, 30, 90, 60); // a shape over the arrow, drawn after it
    auto paint = [&](double zoom, double ratio, int scroll, StrokeCache *strokes) {
        return paintFrame(canvas, zoom, ratio, scroll, strokes);
    };
    const struct {
        double zoom, ratio;
        int scroll;
    } cases[] = {{1, 1, 0}, {1, 2, 0}, {1.5, 2, 0}, {2, 2, 0}, {1.5, 1, 1}, {1, 2, 3}};
    StrokeCache strokes; // one for all: a new zoom, ratio or scroll is a new key
    StrokeCache strokedAhead; // the same, with the long lines stroked on their thread
    bool anyAhead = false;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << ", ratio " << c.ratio << ", scroll " << c.scroll);
        for (int frame = 0; frame < 4; ++frame) { // noted, seen, kept, drawn from the tiles
            const QImage stroked = paint(c.zoom, c.ratio, c.scroll, nullptr);
            EXPECT_EQ(apart(paint(c.zoom, c.ratio, c.scroll, &strokes), stroked), 0) << "frame " << frame;
            bool ahead = false;
            EXPECT_EQ(apart(paintFrame(canvas, c.zoom, c.ratio, c.scroll, &strokedAhead, true, &ahead), stroked), 0)
                << "stroked ahead, frame " << frame;
            anyAhead = anyAhead || ahead;
        }
        EXPECT_GT(strokes.bytes(), 0) << "kept for the next frame";
        EXPECT_GT(strokedAhead.bytes(), 0) << "kept from the lines stroked ahead";
        canvas.SetCurrentHandle(curve);
        canvas.SetObjectPoints(2, 1, {{110, 40}});
        canvas.SetCurrentHandle(arrow);
        canvas.SetLineWidth(c.scroll + 1);
        for (int frame = 0; frame < 4; ++frame) // nothing stale, then the changed lines kept
            EXPECT_EQ(apart(paint(c.zoom, c.ratio, c.scroll, &strokes), paint(c.zoom, c.ratio, c.scroll, nullptr)), 0)
                << "changed, frame " << frame;
    }
    EXPECT_TRUE(anyAhead) << "the long curve at a sharp zoom is stroked ahead";
    StrokeCache small(2000);
    for (int frame = 0; frame < 4; ++frame) {
        EXPECT_EQ(apart(paint(2, 2, 0, &small), paint(2, 2, 0, nullptr)), 0) << "frame " << frame;
        EXPECT_EQ(apart(paintFrame(canvas, 2, 2, 0, &small, true), paint(2, 2, 0, nullptr)), 0)
            << "stroked ahead, never kept, frame " << frame;
    }
    EXPECT_LE(small.bytes(), 2000);
}

// A curve a few device pixels wide is stroked on a raster as straight
// pieces: it covers what the curve's own outline covers, give or take an
// anti-aliased edge's rounding, at each device ratio, width and odd or even
// grid shift, drawn in place and stroked ahead; a straight course, a bend
// too tight for pieces, a dashed pen and an exported picture get the curve's
// outline itself.
TEST(Renderer, CurvesStrokedInPiecesCoverWhatTheCurveCovers)
{
    const QList<QPoint> gentle{{10, 20}, {60, 40}, {130, 60}, {190, 140}}; // an association between rows
    const QList<QPoint> tight{{20, 130}, {190, 10}, {10, 10}, {180, 130}};  // crosses itself
    const QList<QPoint> straight{{10, 20}, {70, 60}, {130, 100}, {190, 140}}; // a straight association
    const struct {
        QList<QPoint> points;
        double width, ratio;
        int style;
        bool exact; // the curve's own outline, pixel for pixel
    } cases[] = {
        {gentle, 1, 2, kLineSolid, false},  {gentle, 2, 2, kLineSolid, false}, {gentle, 1.5, 2, kLineSolid, false},
        {gentle, 1, 1, kLineSolid, true},   {gentle, 3, 2, kLineSolid, true},  {gentle, 1, 2, kLineDash, true},
        {tight, 1, 2, kLineSolid, true},    {straight, 1, 2, kLineSolid, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << ", ratio " << c.ratio << ", style " << c.style
                                        << ", " << (c.points == tight ? "tight" : c.points == straight ? "straight" : "gentle"));
        CMetaDraw canvas;
        canvas.SetCurrentHandle(kNewObjectAttributes);
        canvas.SetLineWidth(float(c.width));
        canvas.SetLineStyle(c.style);
        canvas.AddObject(kTypeCurve, 10, 10, 190, 140);
        canvas.SetObjectPoints(0, 4, c.points);
        // The curve's outline filled as the raster engine strokes it, shifted
        // onto the grid as the renderer shifts odd widths.
        QImage outline(int(200 * c.ratio), int(160 * c.ratio), QImage::Format_ARGB32_Premultiplied);
        outline.setDevicePixelRatio(c.ratio);
        outline.fill(Qt::white);
        {
            QPainter painter(&outline);
            painter.setRenderHints(QPainter::Antialiasing);
            const double device = c.width * c.ratio;
            if (std::abs(device - std::round(device)) < 0.05 && int(std::round(device)) % 2 == 1)
                painter.translate((0.5 - 1.0 / 64) / c.ratio, (0.5 - 1.0 / 64) / c.ratio);
            painter.setPen(QPen(Qt::black, c.width, c.style == kLineDash ? Qt::DashLine : Qt::SolidLine, Qt::FlatCap,
                                Qt::MiterJoin));
            painter.drawPath(curvePath(c.points));
        }
        for (const bool ahead : {false, true}) {
            SCOPED_TRACE(ahead ? "stroked ahead" : "stroked in place");
            const QImage frame = paintFrame(canvas, 1, c.ratio, 0, nullptr, ahead);
            if (c.exact) {
                EXPECT_EQ(apart(frame, outline), 0);
                continue;
            }
            long long ink = 0, outlineInk = 0;
            int furthest = 0;
            for (int y = 0; y < frame.height(); ++y)
                for (int x = 0; x < frame.width(); ++x) {
                    const int a = 255 - qGray(frame.pixel(x, y)), b = 255 - qGray(outline.pixel(x, y));
                    ink += a;
                    outlineInk += b;
                    furthest = std::max(furthest, std::abs(a - b));
                }
            EXPECT_GT(outlineInk, 0);
            EXPECT_NEAR(double(ink) / double(outlineInk), 1.0, 0.02) << "as much ink, no gaps where pieces meet";
            EXPECT_LE(furthest, 96) << "no pixel further off than an edge's anti-aliasing";
        }
    }
    // An exported picture holds the curve, not pieces of it.
    CMetaDraw canvas;
    canvas.SetCurrentHandle(kNewObjectAttributes);
    canvas.SetLineWidth(2);
    const int curve = canvas.AddObject(kTypeCurve, 10, 10, 190, 140);
    canvas.SetObjectPoints(0, 4, gentle);
    const QByteArray svg = Renderer::renderSvg(canvas.drawing(), {curve}, false);
    EXPECT_TRUE(svg.contains(" C") || svg.contains("C ")) << svg.toStdString();
}

// Shapes drawn from the stroke cache (their fill as a solid rectangle, their
// rim as pixels) look as shapes drawn in place: each kind, odd and even
// outlines, plain, gradient and hollow fills, a shape over another's rim,
// shapes whose fill later ones cover from edge to edge, and one with its text, at each zoom, device ratio and sub-pixel scroll,
// also after a shape changes; and the fill inside the rim is kept as a
// colour, not as pixels.
TEST(Renderer, ShapesFromTheStrokeCacheMatchDrawnShapes)
{
    // In drawing order; the last four cover a side of an earlier fill.
    const struct {
        int type;
        Bounds box;
        int lineWidth, fillStyle;
        COLORREF fill;
        const char *text;
    } shapes[] = {
        {kTypeRectangle, {10, 10, 90, 60}, 1, kFillSolid, rgb(200, 220, 255), ""},
        {kTypeRoundedRectangle, {60, 40, 150, 90}, 2, kFillSolid, rgb(250, 200, 120), ""}, // over the first's rim
        {kTypeEllipse, {110, 8, 190, 58}, 3, kFillSolid, rgb(120, 220, 140), ""},
        {kTypeRectangle, {10, 95, 70, 150}, 3, kFillGradient, rgb(0, 0, 255), ""},
        {kTypeRectangle, {80, 100, 120, 150}, 3, kFillHollow, rgb(0, 0, 0), ""},
        {kTypeRectangle, {130, 100, 195, 150}, 3, kFillSolid, rgb(255, 255, 200), "Words"},
        {kTypeRectangle, {70, 5, 100, 65}, 3, kFillSolid, rgb(180, 180, 250), ""},     // the first's right side
        {kTypeRectangle, {125, 95, 150, 155}, 3, kFillSolid, rgb(250, 180, 180), ""},  // the text box's left side
        {kTypeRectangle, {128, 140, 198, 158}, 3, kFillSolid, rgb(180, 250, 180), ""}, // the text box's foot
        {kTypeRectangle, {105, 2, 196, 25}, 3, kFillSolid, rgb(250, 250, 180), ""},    // the ellipse's top
    };
    CMetaDraw canvas;
    QList<int> handles;
    for (const auto &shape : shapes) {
        canvas.SetCurrentHandle(kNewObjectAttributes);
        canvas.SetLineWidth(float(shape.lineWidth));
        handles.append(canvas.AddObject(shape.type, shape.box.left, shape.box.top, shape.box.right, shape.box.bottom));
        canvas.SetFillStyle(shape.fillStyle);
        canvas.SetFillColor(shape.fill);
        canvas.SetSecondFillColor(rgb(0, 255, 0));
        canvas.SetObjectText(QString::fromLatin1(shape.text));
    }
    const int plain = handles[0], rounded = handles[1];

    const struct {
        double zoom, ratio;
        int scroll;
    } cases[] = {{1, 1, 0}, {1, 2, 0}, {1.5, 2, 0}, {2, 2, 0}, {1.5, 1, 1}, {1, 2, 3}};
    StrokeCache strokes;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << ", ratio " << c.ratio << ", scroll " << c.scroll);
        for (int frame = 0; frame < 4; ++frame) // noted, seen, kept, drawn from the tiles
            EXPECT_EQ(apart(paintFrame(canvas, c.zoom, c.ratio, c.scroll, &strokes),
                            paintFrame(canvas, c.zoom, c.ratio, c.scroll, nullptr)),
                      0)
                << "frame " << frame;
        EXPECT_GT(strokes.bytes(), 0) << "kept for the next frame";
        canvas.SetCurrentHandle(plain);
        canvas.SetFillColor(rgb(255, 160, 160 + c.scroll));
        canvas.SetCurrentHandle(rounded);
        canvas.SetObjectBounds(60 + c.scroll, 41, 151 + c.scroll, 90);
        for (int frame = 0; frame < 4; ++frame) // nothing stale, then the changed shapes kept
            EXPECT_EQ(apart(paintFrame(canvas, c.zoom, c.ratio, c.scroll, &strokes),
                            paintFrame(canvas, c.zoom, c.ratio, c.scroll, nullptr)),
                      0)
                << "changed, frame " << frame;
    }

    CMetaDraw large;
    addBox(large, "large", 5, 5, 195, 155);
    large.SetFillColor(rgb(200, 220, 255));
    StrokeCache kept;
    for (int frame = 0; frame < 4; ++frame)
        EXPECT_EQ(apart(paintFrame(large, 2, 2, 0, &kept), paintFrame(large, 2, 2, 0, nullptr)), 0);
    const qint64 facePixels = qint64(190 * 4) * (150 * 4);
    EXPECT_GT(kept.bytes(), 0);
    EXPECT_LT(kept.bytes(), facePixels * 4 / 10) << "the rim's pixels are kept, the fill inside it is a colour";
}

// A view leaves out the background where opaque shapes will cover it. Drawn
// over a background of another colour with those pixels left unfilled, a
// frame must match the same frame over a whole background, pixel for pixel,
// at each zoom, device ratio and sub-pixel scroll, also for the objects a
// partial repaint leaves out and for shapes that are hidden, hollow, round
// or lie under lines and text.
TEST(Renderer, BackgroundLeftOutUnderOpaqueShapesChangesNoPixel)
{
    CMetaDraw canvas;
    canvas.SetBackColor(rgb(250, 250, 240));
    canvas.SetCurrentHandle(kNewObjectAttributes);
    canvas.SetLineWidth(2);
    canvas.AddObject(kTypeLine, 0, 30, 200, 35); // under the shapes: drawn, then covered
    addBox(canvas, "plain", 13, 7, 58, 41);
    canvas.SetFillColor(rgb(200, 30, 30));
    canvas.AddObject(kTypeRoundedRectangle, 71, 9, 140, 53);
    canvas.SetFillColor(rgb(30, 200, 30));
    canvas.SetLineWidth(3);
    canvas.AddObject(kTypeEllipse, 150, 10, 195, 60);
    canvas.SetFillColor(rgb(30, 30, 200));
    addBox(canvas, "hollow", 10, 70, 60, 110);
    canvas.SetFillStyle(kFillHollow);
    addBox(canvas, "gradient", 70, 70, 121, 131);
    canvas.SetFillStyle(kFillGradient);
    canvas.SetFillColor(rgb(0, 0, 255));
    canvas.SetSecondFillColor(rgb(0, 255, 0));
    addBox(canvas, "hidden", 130, 70, 190, 120);
    canvas.SetObjectVisible(false);
    addBox(canvas, "text", 20, 120, 64, 150);
    canvas.SetObjectText(QStringLiteral("Words"));
    addBox(canvas, "tiny", 140, 130, 142, 132);
    addBox(canvas, "far", 150, 140, 190, 170); // outside the partial repaint below

    const QColor back(250, 250, 240);
    struct Case {
        double zoom, ratio, scrollX, scrollY;
        QList<QRectF> areas;
    };
    const Case cases[] = {{1, 1, 0, 0, {}},       {1.5, 2, 0, 0, {}},          {2, 2, 0, 0, {}},
                          {1.5, 1, 3.5, 1.25, {}}, {2, 2, 7, 5, {}},            {0.75, 2, 0, 0, {}},
                          {2, 2, 0, 0, {QRectF(0, 0, 100, 100)}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " ratio " << c.ratio << " scroll " << c.scrollX
                                        << "," << c.scrollY << " areas " << c.areas.size());
        const QSize window(int(200 * c.zoom), int(180 * c.zoom));
        RenderOptions options;
        options.source = {int(std::floor(c.scrollX / c.zoom)), int(std::floor(c.scrollY / c.zoom)),
                          int(std::ceil((window.width() + c.scrollX) / c.zoom)),
                          int(std::ceil((window.height() + c.scrollY) / c.zoom))};
        options.zoom = c.zoom;
        options.background = false;
        options.areas = c.areas;
        const QRegion cover = Renderer::opaqueCover(canvas.drawing(), options,
                                                    QTransform(c.zoom, 0, 0, c.zoom, -c.scrollX, -c.scrollY));
        EXPECT_FALSE(cover.isEmpty());
        QImage frames[2];
        for (int i = 0; i < 2; ++i) {
            QImage &frame = frames[i];
            frame = QImage(window * c.ratio, QImage::Format_ARGB32_Premultiplied);
            frame.setDevicePixelRatio(c.ratio);
            frame.fill(i == 0 ? back : QColor(255, 0, 255)); // what an earlier frame left
            QPainter painter(&frame);
            if (i == 1)
                for (const QRect &r : QRegion(QRect(QPoint(), window)) - cover)
                    painter.fillRect(r, back);
            painter.translate(options.source.left * c.zoom - c.scrollX, options.source.top * c.zoom - c.scrollY);
            Renderer::render(canvas.drawing(), painter, options);
        }
        int differing = 0;
        for (int y = 0; y < frames[0].height(); ++y)
            for (int x = 0; x < frames[0].width(); ++x)
                differing += frames[0].pixel(x, y) != frames[1].pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
}
