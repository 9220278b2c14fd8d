#include "editor/DlgOffscreenCapture.h"

#include "platform/richedit/RenderRichTextToBitmap.h"

#include <QTextCursor>

#include <cstdlib>

DlgOffscreenCapture::DlgOffscreenCapture(Settings settings)
    : m_settings(std::move(settings))
    , m_control(std::make_unique<platform::CIdeaRichEdit>())
{
    m_control->SetUndoEnabled(false);
}

DlgOffscreenCapture::~DlgOffscreenCapture() = default;

void DlgOffscreenCapture::loadText(const QString &text)
{
    // A text that begins with "{" is RTF. One that only looks so is shown as
    // the plain text it is, rather than as nothing.
    if (text.startsWith(u'{') && m_control->SetRtf(text))
        return;
    m_control->selectAll();
    m_control->textCursor().insertText(text);
    m_control->ApplyFontToAll(m_settings.newIdeaFontFace, m_settings.newIdeaFontSize, m_settings.newIdeaFontColor);
}

QImage DlgOffscreenCapture::RenderIdeaText(IdeaLook &idea, platform::COLORREF &background)
{
    // A gradient ends on the second colour; the text goes on the larger of
    // the two numbers, as the program always compared them.
    background = idea.fillStyle == kGradientFill && idea.fillColor2 > idea.fillColor ? idea.fillColor2 : idea.fillColor;
    m_control->SetBackgroundColor(background);
    loadText(idea.text);
    // Ideas that size themselves lay out without wrapping, so a slightly
    // wider substitute font adds no line breaks; fixed ones wrap at their width.
    m_control->SetLayoutWidth(idea.right < 0 ? -idea.right : -1);
    if (idea.right == 0 || idea.right == 1)
        MeasureText(idea.right, idea.bottom);
    return platform::RenderRichTextToBitmap(*m_control, std::abs(idea.right), idea.bottom);
}

bool DlgOffscreenCapture::MeasureText(int &width, int &height) const
{
    const platform::CIdeaRichEdit &c = *m_control;
    const int lines = c.LineCount();
    if (lines <= 0)
        return false;
    int widest = -10000;
    for (int line = 0; line + 1 < lines; ++line)
        widest = std::max(widest, c.PosFromChar(c.LineIndex(line + 1) - 1).x());
    const QPoint end = c.PosFromChar(c.TextLength());
    widest = std::max(widest, end.x());
    width = widest + (m_settings.resizableEdge ? 11 : 7);

    QTextCursor last(c.document());
    last.movePosition(QTextCursor::End);
    const qreal points = last.charFormat().fontPointSize() > 0 ? last.charFormat().fontPointSize()
                                                                : c.document()->defaultFont().pointSizeF();
    const int yHeight = int(points * 20);
    height = end.y() + yHeight / 14;
    return true;
}
