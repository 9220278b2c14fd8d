#pragma once
// CImageButton: a CHoverButton whose face is a shaded, slightly grainy palette
// bitmap built to the button's size, with a lighter copy for the hover state.
// The Knowledge Tree, Revision and Testing and template windows use it; a
// tint toward a colour marks a state of the button.
#include "platform/widgets/CHoverButton.h"
#include "model/PaletteBitmap.h"

#include <QImage>

class CImageButton : public CHoverButton
{
    Q_OBJECT
public:
    // The one face style the program draws: a raised cushion, light at the
    // top left, dark at the bottom right.
    static constexpr int kStyleCushion = 6;

    explicit CImageButton(QWidget *parent = nullptr);
    CImageButton(const QString &caption, QWidget *parent = nullptr);
    ~CImageButton() override;

    // Builds the face and hover images to the button's current size in device
    // pixels. `noise` is the grain (kept within 0 to 127), `hoverAmount` and
    // `tintAmount` are per cent. Other styles build no images, and the button
    // paints the plain hover-button face. The caller repaints afterwards.
    void BuildImages(int style, int noise, int hoverAmount, int tintAmount, platform::COLORREF tint);

    const CPaletteDib &faceImage() const { return m_face; }
    const CPaletteDib &hoverImage() const { return m_hover; }

protected:
    void DrawBackground(QPainter &painter, const DrawState &state) override;
    void DrawBorder(QPainter &painter, const DrawState &state) override;

private:
    void buildCushion(int width, int height, int noise, int hoverAmount, int tintAmount, platform::COLORREF tint);

    CPaletteDib m_face;
    CPaletteDib m_hover;
    QImage m_faceImage;  // the bitmaps as drawn, at the device ratio they were built for
    QImage m_hoverImage;
};
