#pragma once
// CPaletteDib: a small palette bitmap (1, 4 or 8 bits per pixel) in one block
// laid out as the Windows BITMAPINFO: a 40-byte header, the palette as
// (blue, green, red, 0) entries, then the pixel rows bottom-up, each padded to
// 4 bytes. The image buttons build, tint and draw their faces with it.
#include "platform/system/ColorRef.h"

#include <QImage>
#include <QList>
#include <cstdint>
#include <vector>

class QPainter;

class CPaletteDib
{
public:
    // The BITMAPINFOHEADER fields, as they stand at the start of the block.
    struct Header
    {
        std::uint32_t size = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::uint16_t planes = 0;
        std::uint16_t bitCount = 0;
        std::uint32_t compression = 0;
        std::uint32_t sizeImage = 0;
        std::int32_t xPelsPerMeter = 0;
        std::int32_t yPelsPerMeter = 0;
        std::uint32_t clrUsed = 0;
        std::uint32_t clrImportant = 0;
    };
    static constexpr int kHeaderBytes = 40;

    CPaletteDib() = default;
    virtual ~CPaletteDib();
    CPaletteDib(const CPaletteDib &) = delete;
    CPaletteDib &operator=(const CPaletteDib &) = delete;

    void Free();
    // Frees, then makes a block for `width` x `height` pixels at `bits` per
    // pixel, palette and pixels zeroed. Gives the block (owned by this
    // bitmap), or null for a negative size, a depth outside 1..32 or a block
    // too large to allocate.
    std::uint8_t *Create(int width, int height, int bits);
    // Create with the other's size and depth, then a copy of its whole block;
    // null (and this bitmap empty) when the other has no block.
    std::uint8_t *CopyFrom(const CPaletteDib &other);

    // The first byte of the pixel rows; null without a block.
    std::uint8_t *GetBits();
    const std::uint8_t *GetBits() const;
    const std::uint8_t *getBlock() const { return m_block.empty() ? nullptr : m_block.data(); }
    int GetWidth() const { return m_header.width; }
    int GetHeight() const { return m_header.height; }
    int GetStride() const { return m_stride; }
    int getPaletteEntries() const { return m_paletteEntries; }
    int getImageSize() const { return int(m_header.sizeImage); }
    const Header &getHeader() const { return m_header; }

    // Sets entry `index & 0xFF`; ignored without a block or palette or when
    // that entry does not exist.
    void SetPaletteEntry(int index, int red, int green, int blue);
    // Mixes every entry toward `colour` by `percent` (0..100, clamped).
    void TintPalette(platform::COLORREF colour, int percent);
    // The palette entry as a colour; 0 when it does not exist.
    platform::COLORREF getPaletteEntry(int index) const;
    // Sets every pixel byte to `value`; false without a block.
    bool Fill(std::uint8_t value);
    // Sets the pixel at column x of row y counted from the top to `index`,
    // packed into 1, 4 or 8 bits as the depth says. Ignored without a block or
    // palette and outside the bitmap.
    void SetPixel(int x, int y, int index);
    // The palette index at (x, y) from the top; -1 outside or without palette.
    int getPixel(int x, int y) const;

    // The bitmap as an image with the current palette (indexed 8-bit for the
    // palette depths, RGB32 for 24 and 32 bits); a null image without a block
    // or for other depths.
    QImage ToImage() const;
    // Draws at (x, y). As with the Windows bitmap section it stands for, the
    // colour table is taken at the first draw: palette changes show once the
    // bitmap is freed or created anew, pixel changes at every draw.
    void Draw(QPainter &painter, int x, int y);

private:
    QImage imageWith(const QList<QRgb> &colours) const;
    QList<QRgb> colourTable() const;
    std::uint8_t *paletteBytes();
    const std::uint8_t *paletteBytes() const;
    void writeHeaderToBlock();
    std::size_t pixelOffset() const { return kHeaderBytes + std::size_t(m_paletteEntries) * 4; }

    Header m_header;
    int m_stride = 0;
    int m_paletteEntries = 0;
    std::vector<std::uint8_t> m_block;
    QList<QRgb> m_drawColours; // the colour table taken at the first draw
    bool m_drawn = false;
};
