// A card window's frame drawn from the view's caches (text pictures copied
// as their tiles blended over the face beneath, fills and tiles under later
// shapes left out) holds the same pixels, byte for byte, as the plain path:
// every object drawn on its own, in drawing order, from the same kind of
// caches; and a large frame a view draws in two bands on two threads holds
// the same pixels as the view drawing it on one. Held on the shipped
// tutorial's first card and on a card made in the card window, at each zoom
// on a screen of ratio 2, into the two formats a view's window and back
// buffer have.
#include "tests/support/CardWindowFixture.h"

#include "platform/canvas/CanvasView.h"
#include "platform/canvas/Drawing.h"
#include "platform/canvas/ObjectGeometry.h"
#include "platform/canvas/Renderer.h"

#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

using namespace platform::canvas;

namespace {

constexpr double kRatio = 2;

struct Caches {
    PictureCache pictures;
    StrokeCache strokes;
};

// The drawing area a frame shows: the objects' union, at most 700 x 500 units.
Bounds shownArea(const Drawing &drawing)
{
    QRectF all;
    for (const CanvasObject &o : drawing.objects())
        if (o.visible)
            all |= visualBounds(o);
    const QRect whole = all.toAlignedRect();
    return {whole.left(), whole.top(), whole.left() + std::min(whole.width(), 700),
            whole.top() + std::min(whole.height(), 500)};
}

// One frame of `area` at `zoom` over the view's back colour; `plain`: each
// object drawn on its own, else the drawing rendered whole as a view does.
QImage frame(const Drawing &drawing, const Bounds &area, double zoom, QImage::Format format, Caches &caches,
             bool plain)
{
    QImage image(int(area.width() * zoom * kRatio), int(area.height() * zoom * kRatio), format);
    image.setDevicePixelRatio(kRatio);
    image.fill(platform::toQColor(drawing.view().backColor));
    QPainter painter(&image);
    if (!plain) {
        RenderOptions options;
        options.source = area;
        options.zoom = zoom;
        options.background = false;
        options.pictures = &caches.pictures;
        options.strokes = &caches.strokes;
        Renderer::render(drawing, painter, options);
        return image;
    }
    // As the renderer sets its painter up for a frame.
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    painter.scale(zoom, zoom);
    painter.translate(-area.left, -area.top);
    for (const CanvasObject &o : drawing.objects())
        if (visualBounds(o, zoom).intersects(rectOf(area)))
            Renderer::renderObject(o, painter, zoom, &caches.pictures, &caches.strokes);
    return image;
}

// The frames of `drawing` both ways, from the first (nothing kept) to the
// fourth (everything drawn from the caches), at every zoom and in both formats.
void expectFramesAsPlain(const Drawing &drawing)
{
    const Bounds area = shownArea(drawing);
    ASSERT_GT(area.width(), 0);
    for (const double zoom : {1.0, 1.5, 2.0})
        for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << ", format " << int(format));
            Caches view, plain;
            for (int n = 0; n < 4; ++n)
                ASSERT_EQ(frame(drawing, area, zoom, format, view, false),
                          frame(drawing, area, zoom, format, plain, true))
                    << "frame " << n;
            EXPECT_GT(view.pictures.bytes(), plain.pictures.bytes()) << "text pictures kept blended over their faces";
        }
}

// The frames at ratio 2 of two views of `shown`'s drawing (each on a canvas
// of its own, read from the same bytes), one drawing in bands and one on a
// single thread, from the first (nothing kept) to the fourth, at every zoom
// and in both formats; each view as large as a sharp screen's card window,
// so that its frame is banded.
void expectBandsAsOneThread(platform::CMetaDraw &shown)
{
    QByteArray bytes;
    shown.SetCurrentHandle(kWholeDrawing);
    ASSERT_TRUE(shown.SaveObjects(bytes, kSaveAll, kFormatDrawing));
    const ViewState &v = shown.drawing().view();
    for (const double zoom : {1.0, 1.5, 2.0})
        for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << ", format " << int(format));
            platform::CMetaDraw one, other;
            for (platform::CMetaDraw *canvas : {&one, &other}) {
                ASSERT_GT(canvas->LoadObjects(bytes, kLoadReplace, kFormatDrawing), 0);
                canvas->SetBackColor(v.backColor);
                canvas->SetBackShadeColor(v.backShadeColor);
                canvas->SetZoom(float(zoom));
            }
            CanvasView banded(&one), single(&other);
            single.setFrameBands(false);
            for (CanvasView *view : {&banded, &single}) {
                view->setBackBuffer(false);
                view->resize(900, 700);
                view->show();
            }
            QApplication::processEvents();
            auto frame = [&](CanvasView &view) {
                QImage image(view.viewport()->size() * kRatio, format);
                image.setDevicePixelRatio(kRatio);
                view.viewport()->render(&image);
                return image;
            };
            for (int n = 0; n < 4; ++n)
                ASSERT_EQ(frame(banded), frame(single)) << "frame " << n;
        }
}

class CardFramePixelsTest : public cardwindowtest::CardWindowFixture
{
protected:
    // The canvas of the card window, every text picture made.
    const Drawing &drawingOf(platform::CMetaDraw &canvas)
    {
        canvas.MakeOwedPictures();
        return canvas.drawing();
    }
};

TEST_F(CardFramePixelsTest, TheTutorialCardDrawsAsThePlainPath)
{
    const QString path = platform::AppPaths::programFolder() + QStringLiteral("Hands_On_Tutorial.chp");
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(QStringLiteral(QB_SOURCE_DIR "/resources/Hands_On_Tutorial.chp"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    auto loaded = std::make_unique<Chapter>();
    loaded->SetPath(path);
    ASSERT_TRUE(loaded->Load()) << loaded->LastError().toStdString();
    Chapter *tutorial = pc.chapters().AddChapter(std::move(loaded));
    ASSERT_TRUE(tutorial->CardAt(0));
    closeWindow();
    const std::unique_ptr<DlgChild> shown = DlgChild::openForCard(*tutorial->CardAt(0));
    shown->resize(800, 600);
    shown->show();
    QApplication::processEvents();
    expectFramesAsPlain(drawingOf(shown->GetCanvas()));
    expectBandsAsOneThread(shown->GetCanvas());
}

TEST_F(CardFramePixelsTest, ACardMadeInTheCardWindowDrawsAsThePlainPath)
{
    // Ideas overlapping, so later faces cover parts of earlier ones and their
    // texts, and one idea's shape narrower than its text, which runs out over
    // the shape's rim and the background.
    moveObject(answer, -250, 30);
    moveObject(detail, -200, -140);
    const CanvasObject *text = canvas().drawing().find(handleOf(prompt, 2));
    ASSERT_TRUE(text);
    const Bounds words = text->bounds;
    canvas().SetCurrentHandle(handleOf(prompt, 1));
    canvas().SetObjectBounds(words.left + 20, words.top - 10, words.right - 20, words.bottom + 10);
    expectFramesAsPlain(drawingOf(canvas()));
    expectBandsAsOneThread(canvas());
}

} // namespace
