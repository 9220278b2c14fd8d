#include "editor/IdeaTextCapture.h"

#include "model/Idea.h"
#include "model/ModelServices.h"
#include "platform/canvas/CMetaDraw.h"

IdeaTextCapture::IdeaTextCapture() = default;
IdeaTextCapture::~IdeaTextCapture() = default;

DlgOffscreenCapture::Settings IdeaTextCapture::currentSettings()
{
    const ModelSettings settings = CurrentModelSettings();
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
    }
    return *m_capture;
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
    picture = capture().RenderIdeaText(look, background);
    if (picture.isNull())
        return false;
    idea.SetTextArea(look.right, look.bottom);
    return true;
}
