#pragma once
// The hidden rich-edit control that turns an idea's text into the picture
// shown on the canvas, and measures the text of ideas that have no size yet.
// It is never shown: QTextEdit lays out without a window. The pictures
// themselves are made in a document set up as the control's own.
#include "platform/richedit/CIdeaRichEdit.h"
#include "platform/system/ColorRef.h"

#include <QImage>
#include <QString>

#include <memory>

class QTextDocument;

class DlgOffscreenCapture
{
public:
    // The settings for plain-text ideas and for the measured width.
    struct Settings
    {
        QString newIdeaFontFace = QStringLiteral("Arial"); // TextNewIdeaTextFontFace
        int newIdeaFontSize = 12;                          // TextNewIdeaTextSize
        platform::COLORREF newIdeaFontColor = 0;           // TextNewIdeaTextFontColor
        bool resizableEdge = false;                        // ResizableEdgeToEditTextTF
    };
    // What the rendering needs of an idea: its text, its text area (Right,
    // Bottom; Right 0 or 1 means not measured yet, a negative Right a fixed
    // width) and the fill of its shape.
    struct IdeaLook
    {
        QString text;
        int right = 0;
        int bottom = 0;
        platform::COLORREF fillColor = 0xFFFFFF;
        platform::COLORREF fillColor2 = 0xFFFFFF;
        int fillStyle = 0;
        bool operator==(const IdeaLook &) const = default;
    };
    static constexpr int kGradientFill = 9;

    explicit DlgOffscreenCapture(Settings settings);
    ~DlgOffscreenCapture();

    // Renders the idea's text; measures it first (into right and bottom) when
    // it has no size yet. Every call starts from a clean document. The
    // picture is transparent, at PictureScale() device pixels per unit, and
    // its logical size is the idea's text area. `background` receives the
    // colour the idea shows behind the text. The caller owns the picture;
    // it is null when a rendering was already running.
    QImage RenderIdeaText(IdeaLook &idea, platform::COLORREF &background);
    // The size the control's text needs: widest line end plus 11 (resizable
    // edge) or 7, and the last line's top plus the last character's height
    // in twips / 14, each at most the picture's side limit. False when there
    // is nothing to measure. One pass over the lines.
    bool MeasureText(int &width, int &height) const;
    // Puts `rtf` into the control and measures it as MeasureText does; the
    // sizes stay 0 when there is nothing to measure.
    void SetRtfAndMeasure(const QString &rtf, int &width, int &height);
    // Device pixels per 96-DPI pixel of text pictures: at least 2, or the
    // screen's ratio when that is higher.
    static double PictureScale();
    // A document that makes the same pictures as this capture's own, for
    // renderIdeaTextOn; the caller owns it. Only the thread it is moved to
    // may use it from then on.
    std::unique_ptr<QTextDocument> newPictureDocument() const { return m_control->documentLikeOwn(); }
    // RenderIdeaText's picture of `idea`, made in `doc` (from
    // newPictureDocument) with `settings` at `scale` (PictureScale() on the
    // program's thread): it touches nothing else, so any one thread may
    // make pictures so, each in a document of its own.
    static QImage renderIdeaTextOn(QTextDocument &doc, const Settings &settings, IdeaLook &idea,
                                   platform::COLORREF &background, double scale);

    // The control, holding the text of the last picture (laid out at the
    // width that text was laid out at) when a picture was made since.
    platform::CIdeaRichEdit &Control()
    {
        settleControl();
        return *m_control;
    }

private:
    static void loadText(QTextDocument &doc, const Settings &settings, const QString &text);
    static void keepShapedLines(QTextDocument &doc);
    static bool measure(const QTextDocument &doc, bool resizableEdge, int &width, int &height);
    // Loads the last picture's text into the control, as though the picture
    // had been made there, when the control is wanted.
    void settleControl() const;

    Settings m_settings;
    std::unique_ptr<platform::CIdeaRichEdit> m_control;
    // The pictures are made in a document of their own, set up as the
    // control's own is: so its pixels are those the control's document
    // gives, without the widget following every edit (its cursor, its
    // selection, its scroll bars) on every idea of a card.
    std::unique_ptr<QTextDocument> m_pictures;
    mutable bool m_backgroundSet = false;
    // The width the last text was laid out at (SetLayoutWidth's), and the
    // last picture's text and colour, which the control has not been given.
    int m_layoutWidth = -1;
    mutable bool m_textOwed = false;
    QString m_owedText;
    platform::COLORREF m_owedBackground = 0;
};
