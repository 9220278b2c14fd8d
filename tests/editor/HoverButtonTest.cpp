/*
 * Drives the hover button and the cushion-faced image button with synthetic mouse events, palette
 * changes and icons, then checks their state and what they paint. Mouse events go straight to the
 * widget, so no window has to be shown and no real cursor takes part; painted faces are rendered
 * into an image and compared pixel by pixel. The image button's tests mostly read the paletted
 * face itself, because a tint works on its palette and the grain on its pixels. Each test builds
 * its own buttons, but the application palette is shared by the whole process, so the test that
 * changes it has to put it back.
 */
#include "platform/widgets/CHoverButton.h"
#include "editor/CImageButton.h"
#include "tests/support/Screenshots.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>

using platform::COLORREF;
using platform::rgb;

namespace {

// Sends one mouse event and returns after the widget has handled it, so callers can check the
// state on the next line. `button` is the one that caused the event and `buttons` the set held
// after it: a left press passes Left and Left, its release Left and NoButton. The event may live
// on the stack because sendEvent does not take ownership of it.
void sendMouse(QWidget &w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), w.mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &event);
}

// A move is caused by no button, so just the held set varies. The point may lie outside the
// widget, which stands for dragging off it.
void moveOver(QWidget &w, QPoint at, Qt::MouseButtons buttons = Qt::NoButton)
{
    sendMouse(w, QEvent::MouseMove, at, Qt::NoButton, buttons);
}

// Renders the widget, hidden or not, at its own size, so image coordinates are widget coordinates:
// a 60 x 24 button ends at pixel (59, 23).
QImage paintedFace(QWidget &w)
{
    QImage image(w.size(), QImage::Format_ARGB32);
    // A new QImage has undefined pixels; without the fill, a spot the widget leaves unpainted
    // would give a random colour.
    image.fill(Qt::transparent);
    w.render(&image);
    return image;
}

// One flat colour, so a single pixel inside the drawn icon tells which icon was used.
QPixmap solidIcon(QColor colour, int size = 8)
{
    QPixmap pixmap(size, size);
    pixmap.fill(colour);
    return pixmap;
}

} // namespace

TEST(CHoverButton, SetColorStoresIndexesZeroToFiveOnly)
{
    CHoverButton button;
    // The blue channel carries the index, so each slot gets a colour of its own and a write to the
    // wrong slot would show.
    for (int index = 0; index < CHoverButton::kColorCount; ++index) {
        EXPECT_EQ(button.SetColor(index, rgb(10, 20, index), false), CHoverButton::kColorOk);
        EXPECT_EQ(button.GetColor(index), rgb(10, 20, index));
    }
    // A snapshot of the whole table, since a refused index must leave all the slots alone as well
    // as return the error code.
    COLORREF before[CHoverButton::kColorCount];
    for (int i = 0; i < CHoverButton::kColorCount; ++i)
        before[i] = button.GetColor(i);
    // 6 is the first index past the end and -1 the first below the start; the two INT limits catch
    // a check that does arithmetic on the index before comparing it.
    for (int bad : {6, 7, 100, -1, -6, INT_MIN, INT_MAX}) {
        EXPECT_EQ(button.SetColor(bad, rgb(255, 0, 0), true), CHoverButton::kColorBadIndex) << bad;
        for (int i = 0; i < CHoverButton::kColorCount; ++i)
            EXPECT_EQ(button.GetColor(i), before[i]) << bad;
    }
}

TEST(CHoverButton, StartsWithAndReturnsToTheDesktopColours)
{
    CHoverButton button;
    const COLORREF face = platform::fromQColor(button.palette().color(QPalette::Button));
    const COLORREF text = platform::fromQColor(button.palette().color(QPalette::ButtonText));
    // Even slots hold backgrounds and odd slots text colours, hence the choice by i % 2.
    for (int i = 0; i < CHoverButton::kColorCount; ++i)
        EXPECT_EQ(button.GetColor(i), i % 2 ? text : face) << i;

    // Overwrites each slot first; otherwise the colours left from construction could hide a slot
    // that is not reset.
    for (int i = 0; i < CHoverButton::kColorCount; ++i)
        button.SetColor(i, rgb(1, 2, 3));
    // The palette belongs to the application, so later tests would run with the changed colours if
    // it were not restored below.
    const QPalette saved = QApplication::palette();
    QPalette changed = saved;
    changed.setColor(QPalette::Button, QColor(200, 100, 50));
    changed.setColor(QPalette::ButtonText, QColor(5, 6, 7));
    QApplication::setPalette(changed);
    QCoreApplication::processEvents(); // the change reaches widgets as a posted event
    // EXPECT rather than ASSERT: a failed ASSERT would return from the test before the palette is
    // put back.
    for (int i = 0; i < CHoverButton::kColorCount; ++i)
        EXPECT_EQ(button.GetColor(i), i % 2 ? rgb(5, 6, 7) : rgb(200, 100, 50)) << i;
    QApplication::setPalette(saved);
}

TEST(CHoverButton, LightsWhenTheMouseComesOverButNotWhenPressedElsewhereAndSlidIn)
{
    CHoverButton button(QStringLiteral("Go"));
    button.resize(60, 24);
    // The left button is already held at the first move, so the press happened somewhere else and
    // the button must stay unlit.
    moveOver(button, {10, 10}, Qt::LeftButton);
    EXPECT_FALSE(button.IsMouseOver()) << "pressed elsewhere, slid in";
    moveOver(button, {10, 10});
    EXPECT_TRUE(button.IsMouseOver());
    moveOver(button, {10, 10}, Qt::LeftButton);
    EXPECT_TRUE(button.IsMouseOver()) << "pressed while over stays lit";
    // x = 100 is outside the 60 pixel width, while the left button is still held.
    moveOver(button, {100, 10}, Qt::LeftButton);
    EXPECT_FALSE(button.IsMouseOver()) << "dragged off";

    // Lit again first, because a Leave sent to an unlit button would prove nothing. The same goes
    // for the disabling below.
    moveOver(button, {10, 10});
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.IsMouseOver());
    moveOver(button, {10, 10});
    button.setEnabled(false);
    EXPECT_FALSE(button.IsMouseOver()) << "disabling clears the light";
}

TEST(CHoverButton, HoverAndPressedDrawTheirEdgesAndColours)
{
    CHoverButton button(QStringLiteral("Go"));
    button.resize(60, 24);
    button.SetColor(CHoverButton::kBackNormal, rgb(0, 0, 255));
    button.SetColor(CHoverButton::kBackHover, rgb(0, 255, 0));
    // The edge colours are read from the button's own palette, so the test holds whatever the
    // desktop colours are.
    const QColor shadow = button.palette().color(QPalette::Dark);
    const QColor light = button.palette().color(QPalette::Light);

    QImage face = paintedFace(button);
    // (30, 3) lies inside the edge and near the top, so it shows the background rather than the
    // caption. The corners (0, 0) and (59, 23) stand for the edge.
    EXPECT_EQ(face.pixel(30, 3), QColor(0, 0, 255).rgb()) << "normal background";
    EXPECT_EQ(face.pixel(0, 0), QColor(0, 0, 255).rgb()) << "flat: no edge at rest";

    moveOver(button, {10, 10});
    face = paintedFace(button);
    EXPECT_EQ(face.pixel(30, 3), QColor(0, 255, 0).rgb()) << "hover background";
    EXPECT_EQ(face.pixel(0, 0), light.rgb()) << "raised edge";
    EXPECT_EQ(face.pixel(59, 23), shadow.rgb());

    // Pressed without a mouse event, so the button is still hovered; the two edge colours change
    // places and the face looks sunken.
    button.setDown(true);
    face = paintedFace(button);
    EXPECT_EQ(face.pixel(0, 0), shadow.rgb()) << "sunken edge";
    EXPECT_EQ(face.pixel(59, 23), light.rgb());
}

TEST(CHoverButton, CheckedButtonShowsPressedWithTheMouseElsewhere)
{
    CHoverButton button;
    button.resize(40, 24);
    // SetCheck returns 0 even when it is ignored, so the result does not tell whether the check
    // was set; GetCheck does.
    EXPECT_EQ(button.SetCheck(true), 0);
    EXPECT_FALSE(button.GetCheck()) << "not a check button: SetCheck does nothing";

    // The check mode has to come first, as a check given before it is dropped.
    button.SetCheckMode(true);
    button.SetCheck(true);
    EXPECT_TRUE(button.GetCheck());
    // Rules out the hover as the cause, so the sunken edge below comes from the check alone.
    EXPECT_FALSE(button.IsMouseOver());
    const QImage face = paintedFace(button);
    EXPECT_EQ(face.pixel(0, 0), button.palette().color(QPalette::Dark).rgb());
    EXPECT_EQ(face.pixel(39, 23), button.palette().color(QPalette::Light).rgb());
}

// A quick second click is a click of its own: a check button toggles twice.
TEST(CHoverButton, DoubleClickCountsAsTwoClicks)
{
    CHoverButton button;
    button.resize(40, 24);
    button.SetCheckMode(true);
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    const QPoint at(10, 10);
    sendMouse(button, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    sendMouse(button, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(button.GetCheck());
    // Qt delivers the second quick press as a double-click event in place of a press. A button
    // that ignored it would count one click and stay checked.
    sendMouse(button, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    sendMouse(button, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    // The check goes from off to on to off, so two clicks end where they began.
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(button.GetCheck());
}

TEST(CHoverButton, GreyCopyKeepsBlackAndAlpha)
{
    // This format stores colour without multiplying it by alpha, so the half transparent pixel
    // keeps its exact 10, 200, 30.
    QImage icon(3, 1, QImage::Format_ARGB32);
    icon.setPixel(0, 0, qRgba(0, 0, 0, 255));
    icon.setPixel(1, 0, qRgba(255, 0, 0, 255));
    icon.setPixel(2, 0, qRgba(10, 200, 30, 128));
    // Each grey is 0.299 red + 0.587 green + 0.114 blue, cut and not rounded. The third pixel sums
    // to 123.81 and gives 123, where rounding would give 124; its alpha of 128 is kept.
    const QImage grey = CHoverButton::GreyCopy(icon);
    EXPECT_EQ(grey.pixel(0, 0), qRgba(0, 0, 0, 255));
    EXPECT_EQ(grey.pixel(1, 0), qRgba(76, 76, 76, 255));                // trunc(0.299 x 255)
    EXPECT_EQ(grey.pixel(2, 0), qRgba(123, 123, 123, 128));             // trunc(2.99 + 117.4 + 3.42)
}

TEST(CHoverButton, IconsFollowTheStateAndUnreadableIconsFreeAll)
{
    CHoverButton button;
    button.resize(40, 24);
    EXPECT_EQ(button.SetIcon(solidIcon(Qt::red), solidIcon(Qt::blue)), CHoverButton::kIconOk);
    QImage face = paintedFace(button);
    // An 8 x 8 icon centred on 40 x 24 covers x 16 to 23 and y 8 to 15, so (20, 12) falls inside
    // it.
    EXPECT_EQ(face.pixel(20, 12), QColor(Qt::blue).rgb()) << "second icon at rest, centred";
    moveOver(button, {5, 5});
    face = paintedFace(button);
    EXPECT_EQ(face.pixel(20, 12), QColor(Qt::red).rgb()) << "first icon while hovered";

    // The second icon is now made from the first: pure red turns into the grey 76.
    EXPECT_EQ(button.SetIcon(solidIcon(Qt::red), CHoverButton::SecondIcon::GreyCopy), CHoverButton::kIconOk);
    EXPECT_EQ(button.SecondIconPixmap().toImage().pixelColor(0, 0), QColor(76, 76, 76));

    // A null first icon drops both icons, including the good pair set just before, instead of
    // keeping the old ones.
    EXPECT_EQ(button.SetIcon(QPixmap()), CHoverButton::kIconUnreadable);
    EXPECT_TRUE(button.FirstIcon().isNull());
    EXPECT_TRUE(button.SecondIconPixmap().isNull());

    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.png"));
    // Must succeed before going on; without the file, the next check would fail for a reason that
    // has nothing to do with the button.
    ASSERT_TRUE(solidIcon(Qt::green).save(first));
    EXPECT_EQ(button.SetIconResources(first), CHoverButton::kIconOk);
    EXPECT_FALSE(button.FirstIcon().isNull());
    // The first file is readable, yet one unreadable icon of the pair clears both.
    EXPECT_EQ(button.SetIconResources(first, dir.filePath(QStringLiteral("missing.png"))),
              CHoverButton::kIconUnreadable);
    EXPECT_TRUE(button.FirstIcon().isNull());
}

TEST(CHoverButton, TooltipNeedsATextAndCanBeSwitchedOff)
{
    CHoverButton button;
    button.SetTooltipText(QString(), true);
    EXPECT_FALSE(button.IsTooltipActive()) << "a missing text does nothing";
    button.SetTooltipText(QStringLiteral("Start the next test"), true);
    EXPECT_TRUE(button.IsTooltipActive());
    button.SetTooltipText(QStringLiteral("Start the next test"), false);
    EXPECT_FALSE(button.IsTooltipActive());
}

namespace {

// Values copied out of a face, so that they outlive the button which owns the image.
struct Faces {
    QList<COLORREF> palette;
    int topLeft = 0, middle = 0, bottomRight = 0;
};

// Builds a face of a given tint and samples it. Pixels are indexes into the 256 entry palette, not
// colours, so the cushion and the tint can be checked apart from each other.
Faces buildFace(int tintAmount, COLORREF tint, QSize size = QSize(80, 30))
{
    CImageButton button(QStringLiteral("Test"));
    button.resize(size);
    button.BuildImages(CImageButton::kStyleCushion, 8, 10, tintAmount, tint);
    const CPaletteDib &face = button.faceImage();
    Faces f;
    for (int i = 0; i < 256; ++i)
        f.palette.append(face.getPaletteEntry(i));
    f.topLeft = face.getPixel(0, 0);
    f.middle = face.getPixel(size.width() / 2, size.height() / 2);
    f.bottomRight = face.getPixel(size.width() - 1, size.height() - 1);
    return f;
}

} // namespace

TEST(CImageButton, FaceIsACushionLightTopLeftDarkBottomRightWithFineGrain)
{
    CImageButton button(QStringLiteral("Test"));
    button.resize(80, 30);
    button.BuildImages(CImageButton::kStyleCushion, 8, 10, 0, 0);
    const CPaletteDib &face = button.faceImage();
    ASSERT_EQ(face.GetWidth(), 80);
    ASSERT_EQ(face.GetHeight(), 30);
    // Started at the opposite ends, so the first pixel replaces both.
    int lowest = 255, highest = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x) {
            lowest = std::min(lowest, face.getPixel(x, y));
            highest = std::max(highest, face.getPixel(x, y));
        }
    // getPixel gives -1 where there is no pixel, so this also shows that the whole 80 x 30 area is
    // backed by the image.
    EXPECT_GE(lowest, 0);
    EXPECT_LE(highest, 255);
    const Faces f = buildFace(0, 0);
    // High indexes are the light end of the palette and low ones the shadow end, so the light
    // falls from the top left.
    EXPECT_GT(f.topLeft, 200);
    EXPECT_LT(f.bottomRight, 55);
    // A grain of 8 plus 2 of slack lets the middle pixel lie from 118 to 138.
    EXPECT_NEAR(f.middle, 128, 8 + 2) << "flat in the middle, grain of about 8";

    // The palette runs from the shadow through the face to the highlight.
    EXPECT_EQ(f.palette[0], platform::fromQColor(button.palette().color(QPalette::Dark)));
    EXPECT_EQ(f.palette[255], platform::fromQColor(button.palette().color(QPalette::Light)));
    // The hover copy is lighter.
    EXPECT_GE(platform::redOf(button.hoverImage().getPaletteEntry(0)), platform::redOf(f.palette[0]));
}

TEST(CImageButton, TintMixesTheFaceHalfwayTowardTheColour)
{
    const Faces plain = buildFace(0, 0);
    const Faces red = buildFace(50, rgb(255, 0, 0));
    for (int i : {0, 64, 128, 200, 255}) {
        // At 50 each channel goes half the way to the tint: a plain grey of 200 becomes red 227
        // and green 100. The tolerance of 1 allows for rounding.
        EXPECT_NEAR(platform::redOf(red.palette[i]), (platform::redOf(plain.palette[i]) + 255) / 2, 1) << i;
        EXPECT_NEAR(platform::greenOf(red.palette[i]), platform::greenOf(plain.palette[i]) / 2, 1) << i;
    }
    EXPECT_EQ(plain.middle, red.middle) << "the tint changes colours, not the cushion";
}

TEST(CImageButton, OtherStylesAndEmptyButtonsBuildNoFace)
{
    CImageButton button;
    button.resize(40, 20);
    // A style other than the cushion allocates no bitmap at all.
    button.BuildImages(5, 8, 10, 0, 0);
    EXPECT_EQ(button.faceImage().getBlock(), nullptr);
    button.resize(0, 0);
    button.BuildImages(CImageButton::kStyleCushion, 8, 10, 0, 0);
    // With a size of 0 x 0 there is nothing to read, and getPixel answers -1 instead of touching
    // memory.
    EXPECT_EQ(button.faceImage().getPixel(0, 0), -1);
    button.resize(40, 20);
    button.BuildImages(CImageButton::kStyleCushion, 20000, 10, 0, 0); // no division by zero
    EXPECT_NE(button.faceImage().getBlock(), nullptr);
}

namespace {

// The grain of a face, row by row, as one digest: the cushion's pixels for a
// size and a grain are the same at every build, whatever the tint.
QByteArray grainDigest(QSize size, int noise)
{
    CImageButton button;
    button.resize(size);
    button.BuildImages(CImageButton::kStyleCushion, noise, 10, 0, 0);
    const CPaletteDib &face = button.faceImage();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // Hashes one byte per pixel, row by row, and steps by the stride, so padding at the end of a
    // row never enters the digest. The cast makes the offset a 64 bit product on 64 bit systems.
    for (int y = 0; y < face.GetHeight(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(face.GetBits()) + qsizetype(y) * face.GetStride(),
                                    face.GetWidth()));
    // The first 16 hex digits, that is 8 bytes, are enough to tell the faces apart.
    return hash.result().toHex().left(16);
}

} // namespace

TEST(CImageButton, TheGrainOfAFaceIsTheOriginalFacesGrain)
{
    // The cases cover odd widths, a single pixel and no grain. A changed digest means that at
    // least one pixel of that face has changed.
    const struct
    {
        QSize size;
        int noise;
        const char *digest;
    } cases[] = {
        {{88, 45}, 8, "23b3c2b551c22bd7"},  {{67, 60}, 8, "e04710b26f6f0ee8"},
        {{13, 7}, 8, "dc0ad2411bf8c29e"},   {{1, 1}, 8, "395df8f7c51f0070"},
        {{40, 20}, 0, "b6b9209dbd0deebf"},  {{40, 20}, 1, "7ccf8b2d565aed2f"},
        {{40, 20}, 127, "5d47f45a025c7828"}, {{40, 20}, 20000, "5d47f45a025c7828"}, // kept at 127
    };
    for (const auto &c : cases)
        EXPECT_EQ(grainDigest(c.size, c.noise).toStdString(), c.digest)
            << c.size.width() << "x" << c.size.height() << " noise " << c.noise;
}

TEST(CImageButton, Screenshots)
{
    // Declared before its child buttons, which live on the stack too. They are destroyed first and
    // leave the parent, so the panel never deletes them.
    QWidget panel;
    panel.resize(280, 44);
    CImageButton plain(QStringLiteral("Next Test"), &panel);
    plain.setGeometry(4, 4, 86, 36);
    CImageButton tinted(QStringLiteral("Auto"), &panel);
    tinted.setGeometry(96, 4, 86, 36);
    tinted.SetCheckMode(true);
    tinted.SetCheck(true);
    CHoverButton hover(QStringLiteral("Hover"), &panel);
    hover.setGeometry(188, 4, 86, 36);
    // Faces are built after setGeometry because a face is made for the button's size at that
    // moment.
    plain.BuildImages(CImageButton::kStyleCushion, 8, 10, 0, 0);
    tinted.BuildImages(CImageButton::kStyleCushion, 8, 10, 50, rgb(255, 0, 0));
    moveOver(hover, {10, 10});
    EXPECT_FALSE(testenv::saveScreenshot(panel, QStringLiteral("buttons")).isEmpty());
    EXPECT_FALSE(testenv::saveScreenshot(panel, QStringLiteral("buttons-ratio2"), 2.0).isEmpty());
}

TEST(CHoverButton, ALongWordBesideTheIconIsMadeSmallerNotCutAtTheEdge)
{
    // Enabled and disabled (whose caption is drawn twice, the second copy a
    // pixel to the right and below), at a width where the word only just fits.
    for (const bool enabled : {true, false})
        for (const int width : {72, 80, 88}) {
            CHoverButton button(QStringLiteral("Auto\nComplete"));
            QFont font = button.font();
            // A size in pixels, not points, keeps the text's height independent of the screen's
            // resolution.
            font.setPixelSize(11);
            button.setFont(font);
            button.SetIcon(solidIcon(Qt::red, 24));
            button.resize(width, 40);
            button.SetColor(CHoverButton::kBackNormal, rgb(255, 255, 255));
            button.SetColor(CHoverButton::kTextNormal, rgb(0, 0, 0));
            button.setEnabled(enabled);

            // The caption's ink stays clear of the edge by the icon's margin,
            // whatever the font that stands in for the face here.
            const QImage face = paintedFace(button);
            const int margin = 3; // the icon's margin from the left edge
            // The background is sampled at the top middle, above the caption, so the comparison
            // also holds when the button is disabled.
            const QRgb back = face.pixel(face.width() / 2, 1);
            bool inkAtTheEdge = false;
            bool ink = false;
            for (int y = margin; y < face.height() - margin; ++y) {
                // Starts at 30 to pass over the icon, which with a margin of 3 and a width of 24
                // ends before x = 27.
                for (int x = 30; x < face.width() - margin; ++x)
                    if (face.pixel(x, y) != back)
                        ink = true;
                // The last three columns, 69 to 71 at width 72, must show plain background.
                for (int x = face.width() - margin; x < face.width(); ++x)
                    if (face.pixel(x, y) != back)
                        inkAtTheEdge = true;
            }
            // Without this check a caption that was not drawn at all would pass as one that fits.
            EXPECT_TRUE(ink) << "the caption is drawn; enabled " << enabled << ", width " << width;
            EXPECT_FALSE(inkAtTheEdge) << "enabled " << enabled << ", width " << width;
        }
}
