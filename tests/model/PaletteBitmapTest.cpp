/*
 * Checks CPaletteDib down to single bytes: a 40-byte header, four bytes per palette entry, then
 * the rows, bottom row first and each padded to a multiple of four bytes. Create has to succeed
 * before pixels or palette entries take effect. The later tests copy, draw and convert such
 * blocks.
 */
#include "model/PaletteBitmap.h"

#include <QPainter>
#include <gtest/gtest.h>

TEST(PaletteBitmap, CreateLaysOutTheBlock)
{
    struct Case
    {
        int bits;
        int stride;
        int entries;
    };
    // Ten pixels take 2, 5, 10 and 30 bytes at these depths, which round up to strides of 4, 8, 12
    // and 32. At 24 bits a pixel holds its own colour, so no palette follows the header.
    const Case cases[] = {{1, 4, 2}, {4, 8, 16}, {8, 12, 256}, {24, 32, 0}};
    for (const Case &c : cases) {
        CPaletteDib dib;
        ASSERT_NE(dib.Create(10, 3, c.bits), nullptr) << c.bits;
        EXPECT_EQ(dib.GetStride(), c.stride) << c.bits;
        EXPECT_EQ(dib.getPaletteEntries(), c.entries) << c.bits;
        EXPECT_EQ(dib.getImageSize(), c.stride * 3) << c.bits;
        EXPECT_EQ(dib.GetBits() - dib.getBlock(), 40 + 4 * c.entries) << c.bits;
        // The block starts with the header as Windows lays it out.
        const std::uint8_t *b = dib.getBlock();
        EXPECT_EQ(b[0], 40);
        EXPECT_EQ(b[4], 10);
        EXPECT_EQ(b[8], 3);
        EXPECT_EQ(b[12], 1);
        EXPECT_EQ(b[14], c.bits);
        EXPECT_EQ(b[20], c.stride * 3);
    }
    CPaletteDib refused;
    EXPECT_EQ(refused.Create(-1, 3, 8), nullptr);
    // The pixels alone would need 10,000,000,000 bytes, more than a 32-bit int can count, so the
    // size must be refused before it wraps.
    EXPECT_EQ(refused.Create(100000, 100000, 8), nullptr);
    EXPECT_EQ(refused.GetBits(), nullptr);
}

// Every pixel of every row set in turn reads back alone and lands in the
// right byte and bit, so no write reaches a neighbouring row or past the
// block (ASan would report the latter).
TEST(PaletteBitmap, SetPixelPacksEachDepth)
{
    for (int bits : {1, 4, 8}) {
        CPaletteDib dib;
        ASSERT_NE(dib.Create(10, 3, bits), nullptr);
        // The largest index of the depth (1, 15 or 255) sets all bits of the pixel, so a write
        // that is too wide shows up in a neighbour.
        const int top = (1 << bits) - 1;
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 10; ++x) {
                dib.Fill(0);
                dib.SetPixel(x, y, top);
                for (int yy = 0; yy < 3; ++yy)
                    for (int xx = 0; xx < 10; ++xx)
                        ASSERT_EQ(dib.getPixel(xx, yy), (xx == x && yy == y) ? top : 0)
                            << bits << " bits, set " << x << "," << y;
            }
        }
    }
    CPaletteDib one;
    one.Create(10, 3, 1);
    one.Fill(0);
    one.SetPixel(9, 0, 1); // top row, stored last: byte 2*4 + 1, bit 6
    EXPECT_EQ(one.GetBits()[9], 0x40);
    CPaletteDib four;
    four.Create(10, 3, 4);
    four.Fill(0);
    // Row 0 is stored third, from byte 2 * 8; pixel 9 is odd and takes the low half of byte 9 / 2
    // = 4.
    four.SetPixel(9, 0, 0xA);
    EXPECT_EQ(four.GetBits()[2 * 8 + 4], 0x0A);
    CPaletteDib eight;
    eight.Create(10, 3, 8);
    eight.Fill(0);
    eight.SetPixel(0, 0, 7); // the first byte of the last stored row
    EXPECT_EQ(eight.GetBits()[24], 7);
}

TEST(PaletteBitmap, SetPixelIgnoresWhatIsOutside)
{
    CPaletteDib dib;
    dib.SetPixel(0, 0, 1); // never created
    EXPECT_FALSE(dib.Fill(1));
    dib.Create(4, 4, 8);
    dib.Fill(0);
    // With a stride of 4, an unchecked (-1, 0) would land on byte 12 - 1 = 11, the last pixel of
    // row 1.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 4}})
        dib.SetPixel(x, y, 9);
    for (int i = 0; i < dib.getImageSize(); ++i)
        EXPECT_EQ(dib.GetBits()[i], 0);
    CPaletteDib rgb;
    rgb.Create(4, 4, 24);
    rgb.Fill(0);
    rgb.SetPixel(1, 1, 9); // no palette: ignored
    for (int i = 0; i < rgb.getImageSize(); ++i)
        EXPECT_EQ(rgb.GetBits()[i], 0);
}

TEST(PaletteBitmap, Palette)
{
    CPaletteDib dib;
    dib.SetPaletteEntry(0, 1, 2, 3); // never created: nothing happens
    dib.Create(2, 2, 8);
    // An index past 255 wraps: 300 - 256 = 44.
    dib.SetPaletteEntry(300, 10, 20, 30);
    EXPECT_EQ(dib.getPaletteEntry(44), platform::rgb(10, 20, 30));
    const std::uint8_t *entry = dib.getBlock() + 40 + 44 * 4;
    EXPECT_EQ(entry[0], 30); // blue first
    EXPECT_EQ(entry[2], 10);

    dib.TintPalette(platform::rgb(200, 100, 0), 0);
    EXPECT_EQ(dib.getPaletteEntry(44), platform::rgb(10, 20, 30));
    // Tints change the table in place. The 0 percent call left (10, 20, 30) alone, so half way
    // gives (10 + 200) / 2 = 105, (20 + 100) / 2 = 60 and (30 + 0) / 2 = 15.
    dib.TintPalette(platform::rgb(200, 100, 0), 50);
    EXPECT_EQ(dib.getPaletteEntry(44), platform::rgb(105, 60, 15));
    // Above 100 percent counts as 100, so even entry 0, which was not set here, becomes the tint
    // itself.
    dib.TintPalette(platform::rgb(200, 100, 0), 150);
    EXPECT_EQ(dib.getPaletteEntry(44), platform::rgb(200, 100, 0));
    EXPECT_EQ(dib.getPaletteEntry(0), platform::rgb(200, 100, 0));

    CPaletteDib one;
    one.Create(2, 2, 1);
    one.SetPaletteEntry(2, 1, 1, 1); // only entries 0 and 1 exist
    EXPECT_EQ(one.getPaletteEntry(2), 0u);
}

TEST(PaletteBitmap, CopyAndDraw)
{
    CPaletteDib dib;
    dib.Create(3, 2, 4);
    dib.SetPaletteEntry(0, 255, 255, 255);
    dib.SetPaletteEntry(1, 255, 0, 0);
    dib.Fill(0);
    dib.SetPixel(2, 1, 1);

    CPaletteDib copy;
    ASSERT_NE(copy.CopyFrom(dib), nullptr);
    EXPECT_EQ(std::memcmp(copy.getBlock(), dib.getBlock(), 40 + 16 * 4 + copy.getImageSize()), 0);

    QImage canvas(5, 4, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    {
        QPainter p(&canvas);
        copy.Draw(p, 1, 1);
    }
    // Drawn from (1, 1), bitmap pixel (2, 1) lands on canvas pixel (3, 2).
    EXPECT_EQ(canvas.pixel(3, 2), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(0, 0, 0));

    // The colour table is taken at the first draw; pixels show at every draw.
    copy.SetPaletteEntry(1, 0, 0, 255);
    copy.SetPixel(0, 0, 1);
    {
        QPainter p(&canvas);
        copy.Draw(p, 1, 1);
    }
    // Index 1 still draws red from the kept table, while ToImage reads the current one and gives
    // blue.
    EXPECT_EQ(canvas.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(copy.ToImage().pixel(0, 0), qRgb(0, 0, 255));

    CPaletteDib empty;
    // A failed copy also drops the block the target held before.
    EXPECT_EQ(copy.CopyFrom(empty), nullptr);
    EXPECT_EQ(copy.GetBits(), nullptr);
}

TEST(PaletteBitmap, ToImageShowsEveryPixelAtItsPlaceInEachDepth)
{
    for (const int depth : {1, 4, 8}) {
        CPaletteDib dib;
        ASSERT_NE(dib.Create(7, 3, depth), nullptr);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x)
                dib.SetPixel(x, y, (37 * x + 11 * y) % (1 << depth));
        // Each depth is unpacked to one index per byte. The pattern gives neighbours in a row
        // different values, so a shifted or swapped pixel is noticed; at 8 bits it peaks at 37 * 6
        // + 11 * 2 = 244 and never wraps.
        const QImage image = dib.ToImage();
        ASSERT_EQ(image.format(), QImage::Format_Indexed8) << depth;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(image.pixelIndex(x, y), dib.getPixel(x, y)) << depth << " at " << x << "," << y;
    }
}
