#include "editor/IdeaTextCapture.h"

#include "model/Idea.h"
#include "model/ModelServices.h"
#include "platform/canvas/CMetaDraw.h"

IdeaTextCapture::IdeaTextCapture() = default;
IdeaTextCapture::~IdeaTextCapture() = default;

DlgOffscreenCapture::Settings IdeaTextCapture::currentSettings()
{
    const ModelSettings settings = currentModelSettings();
    DlgOffscreenCapture::Settings s;
    if (!settings.TextNewIdeaTextFontFace.isEmpty())
        s.newIdeaFontFace = settings.TextNewIdeaTextFontFace;
    if (settings.TextNewIdeaTextSize > 0)
        s.newIdeaFontSize = settings.TextNewIdeaTextSize;
    s.newIdeaFontColor = settings.TextNewIdeaTextFontColor & 0xFFFFFF;
    s.resizableEdge = settings.ResizableEdgeToEditTextTF;
    return s;
}

DlgOffscreenCapture &IdeaTextCapture::capture()
{
    // One hidden control serves every idea; it is made again only when the
    // settings it was made with have changed.
    const DlgOffscreenCapture::Settings s = currentSettings();
    const bool same = m_capture && s.newIdeaFontFace == m_settings.newIdeaFontFace
                      && s.newIdeaFontSize == m_settings.newIdeaFontSize
                      && s.newIdeaFontColor == m_settings.newIdeaFontColor && s.resizableEdge == m_settings.resizableEdge;
    if (!same) {
        m_capture = std::make_unique<DlgOffscreenCapture>(s);
        m_settings = s;
        m_rendered.clear();
    }
    return *m_capture;
}

IdeaTextCapture::Key IdeaTextCapture::keyOf(const DlgOffscreenCapture::IdeaLook &look)
{
    return Key{look, DlgOffscreenCapture::PictureScale()};
}

bool IdeaTextCapture::RenderIdeaText(Idea &idea, platform::CMetaDraw &canvas, QImage &picture,
                                     platform::COLORREF &background)
{
    // The fill is read from the shape itself: the current object is the
    // caller's (it is about to receive the picture) and stays as it was.
    const platform::canvas::CanvasObject *shape = canvas.readDrawing().find(idea.GetHandles());
    if (!shape)
        return false;
    DlgOffscreenCapture::IdeaLook look;
    look.text = idea.GetText();
    look.right = idea.Right();
    look.bottom = idea.Bottom();
    look.fillColor = shape->attr.fillColor;
    look.fillColor2 = shape->attr.secondFillColor;
    look.fillStyle = shape->attr.fillStyle;
    DlgOffscreenCapture &control = capture();
    const Key key = keyOf(look);
    if (const Rendered *kept = m_rendered.object(key)) {
        picture = kept->picture;
        background = kept->background;
        idea.setTextArea(kept->right, kept->bottom);
        return true;
    }
    picture = control.RenderIdeaText(look, background);
    if (picture.isNull())
        return false;
    idea.setTextArea(look.right, look.bottom);
    auto rendered = std::make_unique<Rendered>(Rendered{picture, background, look.right, look.bottom});
    m_rendered.insert(key, rendered.release(), std::max<qsizetype>(1, picture.sizeInBytes() / 1024));
    return true;
}
