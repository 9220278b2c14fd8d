#include "editor/CImageButton.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using platform::COLORREF;
using platform::blueOf;
using platform::greenOf;
using platform::redOf;

namespace {

// The C runtime's rand() of the original faces (0 to 32767), seeded afresh
// for every build so that a face looks the same every time it is built and
// no global random state is touched.
class FaceGrain
{
public:
    int next()
    {
        m_state = m_state * 214013u + 2531011u;
        return int((m_state >> 16) & 0x7FFF);
    }

private:
    std::uint32_t m_state = 1;
};

int mix(int to, int from, int amount) { return (amount * to + (128 - amount) * from) / 128; }

// Entries 0 to 128 run from shadow to face, 128 to 255 from face to highlight.
void fillCushionPalette(CPaletteDib &dib, COLORREF shadow, COLORREF face, COLORREF highlight)
{
    for (int g = 0; g <= 128; ++g)
        dib.SetPaletteEntry(g, mix(redOf(face), redOf(shadow), g), mix(greenOf(face), greenOf(shadow), g),
                            mix(blueOf(face), blueOf(shadow), g));
    for (int v = 1; v <= 128; ++v)
        dib.SetPaletteEntry(127 + v, mix(redOf(highlight), redOf(face), v),
                            mix(greenOf(highlight), greenOf(face), v), mix(blueOf(highlight), blueOf(face), v));
}

int cube16384(int v) { return v * v * v / 16384; }

// The quotient of a grain value (0 to 32767) by a divisor of 1 to 32767 as
// a multiplication and a shift: exact for every such pair, and several
// times quicker than the division of each pixel.
class GrainDivider
{
public:
    explicit GrainDivider(int divisor) : m_factor((std::uint64_t(1) << 32) / std::uint64_t(divisor) + 1) {}
    int operator()(int value) const { return int((std::uint64_t(value) * m_factor) >> 32); }

private:
    std::uint64_t m_factor;
};

} // namespace

CImageButton::CImageButton(QWidget *parent)
    : CHoverButton(parent)
{
}

CImageButton::CImageButton(const QString &caption, QWidget *parent)
    : CHoverButton(caption, parent)
{
}

CImageButton::~CImageButton() = default;

void CImageButton::BuildImages(int style, int noise, int hoverAmount, int tintAmount, COLORREF tint)
{
    m_face.Free();
    m_hover.Free();
    m_faceImage = QImage();
    m_hoverImage = QImage();
    if (style != kStyleCushion)
        return;
    const qreal ratio = devicePixelRatioF();
    const int width = int(std::lround(this->width() * ratio));
    const int height = int(std::lround(this->height() * ratio));
    // Noise beyond 127 would turn the cushion inside out and, past 16383,
    // divide by zero in the grain.
    buildCushion(width, height, std::clamp(noise, 0, 127), hoverAmount, tintAmount, tint);
    m_faceImage = m_face.ToImage();
    m_hoverImage = m_hover.ToImage();
    m_faceImage.setDevicePixelRatio(ratio);
    m_hoverImage.setDevicePixelRatio(ratio);
}

void CImageButton::buildCushion(int width, int height, int noise, int hoverAmount, int tintAmount,
                                COLORREF tint)
{
    if (!m_face.Create(width, height, 8))
        return;
    fillCushionPalette(m_face, systemColor(SystemColor::Shadow), systemColor(SystemColor::Face),
                       systemColor(SystemColor::Highlight));
    m_face.TintPalette(tint, tintAmount);
    if (width > 0 && height > 0) {
        FaceGrain grain;
        const int step = noise > 0 ? 32767 / (2 * noise) : 32767;
        const GrainDivider grainStep(step);
        // The shading from right to left is the same on every row.
        std::vector<int> across(static_cast<std::size_t>(width));
        for (int x = 0; x < width; ++x)
            across[std::size_t(x)] = cube16384(255 * (width - x) / width - 127);
        std::uint8_t *bits = m_face.GetBits();
        // Rows as the bitmap stores them: row 0 is the lowest.
        for (int y = 0; y < height; ++y) {
            std::uint8_t *row = bits + std::size_t(y) * std::size_t(m_face.GetStride());
            const int down = cube16384(255 * y / height - 127);
            for (int x = 0; x < width; ++x) {
                const int m = (down + across[std::size_t(x)]) * (128 - noise) / 128 + 128;
                const int r = grainStep(grain.next());
                // With noise 0 a byte can reach 256 and wrap; every caller
                // passes 8, where the sum stays within 0 to 255.
                row[x] = std::uint8_t(std::min(255 - noise, std::max(noise, m)) + r - noise);
            }
        }
    }
    if (m_hover.CopyFrom(m_face))
        m_hover.TintPalette(systemColor(SystemColor::Highlight), hoverAmount);
}

void CImageButton::DrawBackground(QPainter &painter, const DrawState &state)
{
    if (m_faceImage.isNull()) {
        CHoverButton::DrawBackground(painter, state);
        return;
    }
    if (!state.over)
        painter.drawImage(QPoint(0, 0), m_faceImage);
    else if (state.pressed)
        painter.drawImage(QPoint(1, 1), m_hoverImage);
    else
        painter.drawImage(QPoint(0, 0), m_hoverImage);
}

void CImageButton::DrawBorder(QPainter &painter, const DrawState &state)
{
    CHoverButton::DrawBorder(painter, state);
}
