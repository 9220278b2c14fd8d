// The pool that keeps text pictures' memory between cards: a block comes
// back with its last image and serves the next picture of about its size,
// always cleared, and what it keeps stays within its limit.
#include "platform/canvas/PixelPool.h"

#include <gtest/gtest.h>

#include <vector>

using platform::canvas::PixelPool;

namespace {

bool allTransparent(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] != 0)
                return false;
    }
    return true;
}

} // namespace

TEST(PixelPool, ABlockServesTheNextPictureOfItsSizeCleared)
{
    PixelPool::release();
    const uchar *first = nullptr;
    {
        QImage used = PixelPool::image(QSize(300, 40), QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(used.isNull());
        first = used.constBits();
        used.fill(Qt::red); // what the last card drew there
    }
    EXPECT_GT(PixelPool::keptBytes(), 0);
    // Nearly the same size takes the same block, and nothing of the red is left.
    const QImage next = PixelPool::image(QSize(290, 41), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(next.constBits(), first);
    EXPECT_TRUE(allTransparent(next));
    EXPECT_EQ(next.size(), QSize(290, 41));
    EXPECT_EQ(next.bytesPerLine(), 290 * 4);
    // A picture far smaller does not hold a large block; other formats are
    // made as QImage makes them.
    PixelPool::release();
    { QImage large = PixelPool::image(QSize(1000, 200), QImage::Format_ARGB32_Premultiplied); }
    const qint64 large = PixelPool::keptBytes();
    EXPECT_GE(large, 800 * 1000);
    const QImage small = PixelPool::image(QSize(10, 10), QImage::Format_RGB32);
    ASSERT_FALSE(small.isNull());
    EXPECT_EQ(PixelPool::keptBytes(), large) << "the large block waits for a picture of its size";
    const QImage grey = PixelPool::image(QSize(20, 10), QImage::Format_Grayscale8);
    EXPECT_EQ(grey.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(grey.size(), QSize(20, 10));
}

TEST(PixelPool, KeepsNoMoreThanItsLimitAndCopiesOutliveNothing)
{
    PixelPool::release();
    {
        std::vector<QImage> card;
        for (int i = 0; i < 100; ++i)
            card.push_back(PixelPool::image(QSize(1000, 250), QImage::Format_ARGB32_Premultiplied)); // 1 MB each
    }
    EXPECT_LE(PixelPool::keptBytes(), PixelPool::kMaxKeptBytes);
    EXPECT_GT(PixelPool::keptBytes(), PixelPool::kMaxKeptBytes / 2);
    // A copy that outlives its original keeps the block until it goes too.
    PixelPool::release();
    QImage copy;
    {
        QImage original = PixelPool::image(QSize(64, 64), QImage::Format_ARGB32_Premultiplied);
        original.fill(Qt::blue);
        copy = original;
    }
    EXPECT_EQ(PixelPool::keptBytes(), 0);
    EXPECT_EQ(copy.pixelColor(10, 10), QColor(Qt::blue));
    copy = QImage();
    EXPECT_GT(PixelPool::keptBytes(), 0);
    PixelPool::reserve(4 << 20, 128 * 1024);
    EXPECT_GE(PixelPool::keptBytes(), (4 << 20) - 128 * 1024);
    PixelPool::release();
    EXPECT_EQ(PixelPool::keptBytes(), 0);
}
