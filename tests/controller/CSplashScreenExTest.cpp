/*
 * Exercises the splash window in two parts: the region cut from a bitmap by leaving out the
 * transparent colour, and the window's life from Create and SetBitmap through Show to its end. The
 * window deletes itself through a deferred delete, so the tests hold it by QPointer and flush that
 * event themselves.
 */
#include "controller/CSplashScreenEx.h"
#include "platform/system/WorkCount.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QRgb kMagenta = qRgb(255, 0, 255);

QImage bitmap(int w, int h, QRgb fill)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

TEST(SplashRegion, FollowsTheNonTransparentRuns)
{
    EXPECT_TRUE(CSplashScreenEx::regionFromBitmap(bitmap(8, 4, kMagenta), kMagenta).isEmpty());

    QImage image = bitmap(10, 2, kMagenta);
    for (int x : {1, 2, 6, 7, 8, 9}) // two runs in row 0, the second reaching the right edge
        image.setPixel(x, 0, qRgb(0, 0, 0));
    image.setPixel(0, 1, qRgb(1, 2, 3));
    const QRegion region = CSplashScreenEx::regionFromBitmap(image, kMagenta);
    // An empty symmetric difference means that both regions cover exactly the same pixels, however
    // each is split into rectangles.
    EXPECT_TRUE(region.xored(QRegion(1, 0, 2, 1) + QRegion(6, 0, 4, 1) + QRegion(0, 1, 1, 1)).isEmpty());
    EXPECT_EQ(region.rectCount(), 3);
    // QRect::right() is the last column inside, so a run touching the edge of a bitmap 10 wide
    // gives 9.
    EXPECT_EQ(region.boundingRect().right(), 9);
}

TEST(SplashRegion, StaysLinearOnALargeNoisyBitmap)
{
    QImage image = bitmap(2000, 1500, kMagenta);
    // A checkerboard is the worst case: no two black pixels touch along a row or column, so each
    // is its own rectangle, 1000 a row in 1500 rows.
    for (int y = 0; y < image.height(); ++y)
        for (int x = y % 2; x < image.width(); x += 2)
            image.setPixel(x, y, qRgb(0, 0, 0));
    const platform::WorkCountScope work;
    const QRegion region = CSplashScreenEx::regionFromBitmap(image, kMagenta);
    EXPECT_EQ(region.rectCount(), 1500000);
    // The pixels scanned and the runs handed to Qt; a union per run would
    // be a million times more.
    EXPECT_LE(work.steps(), 2u * 2000u * 1500u);
}

TEST(Splash, TimeoutHidesButOnlyHideDestroys)
{
    QPointer<CSplashScreenEx> splash = new CSplashScreenEx;
    const QString text = QStringLiteral("Quillarbor Version 3.0");
    ASSERT_TRUE(splash->Create(nullptr, &text, 50, CSplashScreenEx::kCenterScreen));
    ASSERT_TRUE(splash->SetBitmap(bitmap(40, 30, qRgb(10, 20, 30)), 255, 0, 255));
    EXPECT_EQ(splash->size(), QSize(40, 30));
    splash->SetText(QStringLiteral("Loading layout setting..."));
    EXPECT_EQ(splash->Text(), "Loading layout setting...");
    splash->Show();
    EXPECT_TRUE(splash->isVisible());
    // The wait also ends if the window is destroyed, so the next assertion can tell hiding from
    // deletion.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !splash || !splash->isVisible(); }, 20000));
    ASSERT_TRUE(splash);
    EXPECT_FALSE(splash->isVisible());

    splash->Hide();
    // No event loop runs here to carry out the deferred delete, so it is delivered by hand; only
    // then does the QPointer turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(splash);
}

TEST(Splash, ClickHidesItOnlyWithItsStyleBit)
{
    for (const bool hideOnClick : {false, true}) {
        QPointer<CSplashScreenEx> splash = new CSplashScreenEx;
        splash->Create(nullptr, nullptr, 0, hideOnClick ? CSplashScreenEx::kHideOnClick : 0);
        splash->SetBitmap(bitmap(20, 20, qRgb(0, 0, 0)), -1, -1, -1);
        splash->Show();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(splash, &press);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(splash.isNull(), hideOnClick);
        // Frees the window that outlived the click; if the click destroyed it, the pointer is null
        // and delete does nothing.
        delete splash.data();
    }
}

} // namespace
