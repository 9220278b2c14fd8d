/*
 * Keeps a bitmap in a single byte block and converts it to Qt images for painting. Create sizes
 * and zeroes the block, and the palette and pixel methods then edit its bytes in place; without a
 * block they do nothing or return null, false, 0 or -1. The header copy, stride and palette size
 * held beside the block locate everything inside it. ToImage and Draw share one conversion and
 * differ in the colours they pass: the current palette, or the one saved at the first draw.
 */
#include "model/PaletteBitmap.h"

#include <QPainter>
#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Pixel blocks above this are refused rather than attempted: no face image
// comes near it, and a wild size from a caller must not exhaust memory.
constexpr std::int64_t kMaxImageBytes = std::int64_t(256) * 1024 * 1024;

// A result of 0 means the depth has no palette: the pixel rows then follow the header directly,
// and the methods that work with palette indices refuse to act.
int paletteEntriesFor(int bits)
{
    switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

// Stores the value low byte first whatever the host's byte order, and moves `at` past it. A 16-bit
// 0x0128 becomes the bytes 28 01.
template <typename T>
void put(std::uint8_t *&at, T value)
{
    for (std::size_t i = 0; i < sizeof(T); ++i)
        *at++ = std::uint8_t(std::uint64_t(value) >> (8 * i));
}

} // namespace

CPaletteDib::~CPaletteDib() { Free(); }

// Resetting m_drawn along with the block makes the next Draw take its colours anew.
void CPaletteDib::Free()
{
    m_block.clear();
    m_block.shrink_to_fit();
    m_header = Header();
    m_stride = 0;
    m_paletteEntries = 0;
    m_drawColours.clear();
    m_drawn = false;
}

// The order and widths of the fields are the layout itself: they add up to the 40 bytes of
// kHeaderBytes, after which the palette begins.
void CPaletteDib::writeHeaderToBlock()
{
    std::uint8_t *at = m_block.data();
    put(at, m_header.size);
    put(at, m_header.width);
    put(at, m_header.height);
    put(at, m_header.planes);
    put(at, m_header.bitCount);
    put(at, m_header.compression);
    put(at, m_header.sizeImage);
    put(at, m_header.xPelsPerMeter);
    put(at, m_header.yPelsPerMeter);
    put(at, m_header.clrUsed);
    put(at, m_header.clrImportant);
}

std::uint8_t *CPaletteDib::Create(int width, int height, int bits)
{
    // Freeing first means that each refusal below leaves an empty bitmap, not the previous
    // picture.
    Free();
    if (width < 0 || height < 0 || bits < 1 || bits > 32)
        return nullptr;
    // Rounds the row up to whole 32-bit units, then turns units into bytes. Width 10 at 4 bits: 40
    // + 31 = 71, 71 >> 5 = 2 units, so 8 bytes.
    const std::int64_t stride = ((std::int64_t(width) * bits + 31) >> 5) << 2;
    const std::int64_t imageBytes = stride * height;
    if (imageBytes > kMaxImageBytes)
        return nullptr;
    const int entries = paletteEntriesFor(bits);
    try {
        m_block.assign(kHeaderBytes + std::size_t(entries) * 4 + std::size_t(imageBytes), 0);
    } catch (const std::bad_alloc &) {
        Free();
        return nullptr;
    }
    m_header.size = kHeaderBytes;
    m_header.width = width;
    m_header.height = height;
    m_header.planes = 1;
    m_header.bitCount = std::uint16_t(bits);
    m_header.sizeImage = std::uint32_t(imageBytes);
    m_stride = int(stride);
    m_paletteEntries = entries;
    writeHeaderToBlock();
    return m_block.data();
}

std::uint8_t *CPaletteDib::CopyFrom(const CPaletteDib &other)
{
    // Create frees this bitmap before it allocates, so copying from itself would destroy the
    // source.
    if (&other == this)
        return m_block.empty() ? nullptr : m_block.data();
    if (other.m_block.empty()) {
        Free();
        return nullptr;
    }
    if (!Create(other.GetWidth(), other.GetHeight(), other.m_header.bitCount))
        return nullptr;
    // Both blocks have the same length, since Create derives it from the same width, height and
    // depth.
    std::memcpy(m_block.data(), other.m_block.data(), m_block.size());
    return m_block.data();
}

std::uint8_t *CPaletteDib::GetBits() { return m_block.empty() ? nullptr : m_block.data() + pixelOffset(); }

const std::uint8_t *CPaletteDib::GetBits() const
{
    return m_block.empty() ? nullptr : m_block.data() + pixelOffset();
}

std::uint8_t *CPaletteDib::paletteBytes() { return m_block.data() + kHeaderBytes; }
const std::uint8_t *CPaletteDib::paletteBytes() const { return m_block.data() + kHeaderBytes; }

void CPaletteDib::SetPaletteEntry(int index, int red, int green, int blue)
{
    // Only the low eight bits count, so 259 addresses entry 3; on a 16-entry palette, 17 stays 17
    // and is ignored.
    index &= 0xFF;
    if (m_block.empty() || index >= m_paletteEntries)
        return;
    std::uint8_t *entry = paletteBytes() + index * 4;
    entry[0] = std::uint8_t(blue);
    entry[1] = std::uint8_t(green);
    entry[2] = std::uint8_t(red);
    entry[3] = 0;
}

platform::COLORREF CPaletteDib::getPaletteEntry(int index) const
{
    if (m_block.empty() || index < 0 || index >= m_paletteEntries)
        return 0;
    const std::uint8_t *entry = paletteBytes() + index * 4;
    return platform::rgb(entry[2], entry[1], entry[0]);
}

// Mixes in place from the current entries, so repeated calls add up. A channel of 100 tinted
// toward 200 by 25 percent gives (200 * 25 + 100 * 75) / 100 = 125. ToImage shows the result at
// once, but Draw keeps colours it has already taken.
void CPaletteDib::TintPalette(platform::COLORREF colour, int percent)
{
    if (m_block.empty() || m_paletteEntries == 0)
        return;
    const int p = std::clamp(percent, 0, 100);
    // Blue, green, red, to match the byte order of a stored entry.
    const int target[3] = {platform::blueOf(colour), platform::greenOf(colour), platform::redOf(colour)};
    for (int i = 0; i < m_paletteEntries; ++i) {
        std::uint8_t *entry = paletteBytes() + i * 4;
        for (int c = 0; c < 3; ++c)
            entry[c] = std::uint8_t((target[c] * p + entry[c] * (100 - p)) / 100);
    }
}

bool CPaletteDib::Fill(std::uint8_t value)
{
    if (m_block.empty())
        return false;
    // The value is a raw byte, not an index: at 4 bits 0x33 gives every pixel index 3, while 0x12
    // alternates 1 and 2. The row padding is filled too.
    std::memset(GetBits(), value, m_header.sizeImage);
    return true;
}

void CPaletteDib::SetPixel(int x, int y, int index)
{
    if (m_block.empty() || m_paletteEntries == 0 || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight())
        return;
    // Rows are stored bottom up, so in a bitmap 3 high y = 0 lies in stored row 2.
    std::uint8_t *row = GetBits() + std::size_t(GetHeight() - y - 1) * std::size_t(m_stride);
    switch (m_header.bitCount) {
    case 1: {
        // The leftmost pixel is the highest bit: x = 10 falls in byte 1 under mask 0x20.
        const std::uint8_t mask = std::uint8_t(0x80 >> (x % 8));
        row[x / 8] = (index & 1) ? (row[x / 8] | mask) : (row[x / 8] & ~mask);
        break;
    }
    case 4: {
        // Even columns take the high half of the byte, and the neighbour's half must survive the
        // write.
        const int shift = (x % 2 == 0) ? 4 : 0;
        row[x / 2] = std::uint8_t((row[x / 2] & ~(0x0F << shift)) | ((index & 0x0F) << shift));
        break;
    }
    // Only 8 bits gets here, because the palette check above has turned away the depths without
    // one.
    default:
        row[x] = std::uint8_t(index);
        break;
    }
}

// Has to unpack with the same row flip and bit order as SetPixel; imageWith relies on it for 1 and
// 4 bits.
int CPaletteDib::getPixel(int x, int y) const
{
    if (m_block.empty() || m_paletteEntries == 0 || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight())
        return -1;
    const std::uint8_t *row = GetBits() + std::size_t(GetHeight() - y - 1) * std::size_t(m_stride);
    switch (m_header.bitCount) {
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4: return (row[x / 2] >> ((x % 2 == 0) ? 4 : 0)) & 0x0F;
    default: return row[x];
    }
}

QList<QRgb> CPaletteDib::colourTable() const
{
    QList<QRgb> colours;
    colours.reserve(m_paletteEntries);
    for (int i = 0; i < m_paletteEntries; ++i) {
        const std::uint8_t *entry = paletteBytes() + i * 4;
        colours.append(qRgb(entry[2], entry[1], entry[0]));
    }
    return colours;
}

QImage CPaletteDib::imageWith(const QList<QRgb> &colours) const
{
    if (m_block.empty() || GetWidth() == 0 || GetHeight() == 0)
        return QImage();
    const int w = GetWidth();
    const int h = GetHeight();
    const int bits = m_header.bitCount;
    // Indexed8 holds one byte per pixel, so the packed depths are spread out pixel by pixel.
    if (m_paletteEntries > 0) {
        QImage image(w, h, QImage::Format_Indexed8);
        image.setColorTable(colours);
        for (int y = 0; y < h; ++y) {
            uchar *line = image.scanLine(y);
            if (bits == 1 || bits == 4) {
                for (int x = 0; x < w; ++x)
                    line[x] = uchar(getPixel(x, y));
            } else {
                // A byte a pixel: the stored row as it is (the rows are stored bottom up).
                std::memcpy(line, GetBits() + std::size_t(h - y - 1) * std::size_t(m_stride), std::size_t(w));
            }
        }
        return image;
    }
    // Create accepts other depths, such as 16, but they have no conversion here.
    if (bits != 24 && bits != 32)
        return QImage();
    QImage image(w, h, QImage::Format_RGB32);
    const int bytesPerPixel = bits / 8;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t *row = GetBits() + std::size_t(h - y - 1) * std::size_t(m_stride);
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Pixels are stored blue, green, red; at 32 bits the fourth byte is skipped.
            const std::uint8_t *px = row + x * bytesPerPixel;
            line[x] = qRgb(px[2], px[1], px[0]);
        }
    }
    return image;
}

QImage CPaletteDib::ToImage() const
{
    if (m_block.empty())
        return QImage();
    return imageWith(colourTable());
}

void CPaletteDib::Draw(QPainter &painter, int x, int y)
{
    if (m_block.empty())
        return;
    // Later draws reuse these colours, while the pixels are converted again each time.
    if (!m_drawn) {
        m_drawColours = colourTable();
        m_drawn = true;
    }
    const QImage image = imageWith(m_drawColours);
    if (!image.isNull())
        painter.drawImage(x, y, image);
}
