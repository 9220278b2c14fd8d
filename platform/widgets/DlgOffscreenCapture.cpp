#include "platform/widgets/DlgOffscreenCapture.h"

#include "platform/richedit/RenderRichTextToBitmap.h"
#include "platform/richedit/RtfReader.h"
#include "platform/system/WorkCount.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>
#include <cstdlib>

DlgOffscreenCapture::DlgOffscreenCapture(Settings settings)
    : m_settings(std::move(settings))
    , m_control(std::make_unique<platform::CIdeaRichEdit>())
{
    m_control->SetUndoEnabled(false);
    m_pictures = m_control->documentLikeOwn();
}

DlgOffscreenCapture::~DlgOffscreenCapture() = default;

double DlgOffscreenCapture::PictureScale()
{
    // Crisp on high-density screens and when the card is zoomed to 2.
    const double screen = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    return std::max(2.0, screen);
}

void DlgOffscreenCapture::loadText(QTextDocument &doc, const Settings &settings, const QString &text)
{
    // A text that begins with "{" is RTF. One that only looks so is shown as
    // the plain text it is, rather than as nothing.
    if (text.startsWith(u'{') && platform::richedit::RtfReader().readInto(doc, text))
        return;
    // A clean document: nothing of the idea rendered before (bold, centring,
    // indents) may carry over into this one.
    platform::CIdeaRichEdit::loadPlainTextInto(doc, text, settings.newIdeaFontFace, settings.newIdeaFontSize,
                                               settings.newIdeaFontColor);
}

QImage DlgOffscreenCapture::RenderIdeaText(IdeaLook &idea, platform::COLORREF &background)
{
    QImage picture = renderIdeaTextOn(*m_pictures, m_settings, idea, background, PictureScale());
    m_layoutWidth = idea.right < 0 ? -idea.right : -1;
    m_owedText = idea.text;
    m_owedBackground = background;
    m_textOwed = true;
    return picture;
}

QImage DlgOffscreenCapture::renderIdeaTextOn(QTextDocument &doc, const Settings &settings, IdeaLook &idea,
                                             platform::COLORREF &background, double scale)
{
    // A gradient ends on the second colour; the text goes on the larger of
    // the two numbers, as the program always compared them. The picture
    // itself is transparent, so the idea's own fill shows behind the text.
    background = idea.fillStyle == kGradientFill && idea.fillColor2 > idea.fillColor ? idea.fillColor2 : idea.fillColor;
    // No layout while the text goes in: a null page size holds the layout
    // back, and the width set next lays the whole text out once, where every
    // step of loading it (the text, its size, its face, its colour) would
    // lay it out again.
    doc.setPageSize(QSizeF(0, 0));
    loadText(doc, settings, idea.text);
    keepShapedLines(doc);
    // Ideas that size themselves lay out without wrapping, so a slightly
    // wider substitute font adds no line breaks; fixed ones wrap at their width.
    platform::CIdeaRichEdit::setDocumentLayoutWidth(doc, idea.right < 0 ? -idea.right : -1);
    if (idea.right == 0 || idea.right == 1)
        measure(doc, settings.resizableEdge, idea.right, idea.bottom);
    platform::TextPictureOptions options;
    options.scale = scale;
    options.transparent = true;
    // The next text sets its own width: laying this one out again at the
    // width it had would be a layout of every text for nothing.
    options.restoreWidth = false;
    return platform::renderDocumentToBitmap(doc, background, std::abs(idea.right), idea.bottom, options);
}

void DlgOffscreenCapture::keepShapedLines(QTextDocument &doc)
{
    // A layout drops its shaped glyphs once its lines are set, and drawing
    // the picture (and measuring it) would shape every line again.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        if (QTextLayout *layout = block.layout())
            layout->setCacheEnabled(true);
}

void DlgOffscreenCapture::settleControl() const
{
    if (!m_textOwed)
        return;
    m_textOwed = false;
    if (m_control->BackgroundColor() != m_owedBackground || !m_backgroundSet) {
        m_control->SetBackgroundColor(m_owedBackground);
        m_backgroundSet = true;
    }
    m_control->document()->setPageSize(QSizeF(0, 0)); // laid out once, at its width below
    // As a picture's text goes into its own document, with the control's
    // own steps: it keeps an RTF text as given, and selects a plain one.
    if (!(m_owedText.startsWith(u'{') && m_control->SetRtf(m_owedText)))
        m_control->loadPlainText(m_owedText, m_settings.newIdeaFontFace, m_settings.newIdeaFontSize,
                                 m_settings.newIdeaFontColor);
    keepShapedLines(*m_control->document());
    m_control->SetLayoutWidth(m_layoutWidth);
}

void DlgOffscreenCapture::SetRtfAndMeasure(const QString &rtf, int &width, int &height)
{
    width = 0;
    height = 0;
    settleControl();
    m_control->SetRtf(rtf);
    if (!MeasureText(width, height)) {
        width = 0;
        height = 0;
    }
}

bool DlgOffscreenCapture::MeasureText(int &width, int &height) const
{
    settleControl();
    return measure(*m_control->document(), m_settings.resizableEdge, width, height);
}

bool DlgOffscreenCapture::measure(const QTextDocument &doc, bool resizableEdge, int &width, int &height)
{
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    layout->documentSize(); // lays everything out
    // One walk over the lines: for each, the position of the character just
    // before the next line's first (the paragraph end for a paragraph's last
    // line, which for the last line is the end of the text).
    int lines = 0;
    int widest = -10000;
    QPoint end;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QRectF box = layout->blockBoundingRect(block);
        const QTextLayout *text = block.layout();
        const int count = text ? text->lineCount() : 0;
        platform::WorkCount::add(std::uint64_t(count) + 1);
        if (count == 0) {
            end = box.topLeft().toPoint();
            widest = std::max(widest, end.x());
            ++lines;
            continue;
        }
        for (int i = 0; i < count; ++i) {
            const QTextLine line = text->lineAt(i);
            const int before = i + 1 < count ? text->lineAt(i + 1).textStart() - 1 : block.length() - 1;
            end = QPointF(box.x() + line.cursorToX(before), box.y() + line.y()).toPoint();
            widest = std::max(widest, end.x());
            ++lines;
        }
    }
    if (lines <= 0)
        return false;
    width = widest + (resizableEdge ? 11 : 7);

    QTextCursor last(doc.lastBlock());
    last.movePosition(QTextCursor::End);
    const qreal points = last.charFormat().fontPointSize() > 0 ? last.charFormat().fontPointSize()
                                                                : doc.defaultFont().pointSizeF();
    // Twips of the largest size the text control keeps, so the product fits.
    const int yHeight = int(std::clamp<qreal>(points, 0, 1638) * 20);
    height = end.y() + yHeight / 14;
    // The picture cannot be larger; the stored size must say what it shows.
    width = std::min(width, platform::kMaxTextPictureSide);
    height = std::min(height, platform::kMaxTextPictureSide);
    return true;
}
