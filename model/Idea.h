#pragma once
// An idea: a box on a card holding the learner's rich text. The first idea of
// a card is its question or prompt.
#include "model/CardObject.h"
#include "platform/system/ColorRef.h"

#include <QImage>
#include <QPoint>
#include <QRect>

class Idea : public CardObject
{
public:
    Idea() : CardObject(KindIdea) {}
    QString TypeName() const override { return QStringLiteral("Idea"); }

    static QString PromptQuestionText() { return QStringLiteral("*Click Here* add Question/Prompt"); }
    static QString PromptDataText() { return QStringLiteral("*Click Here* add Data"); }

    QString &GetText() { return m_text; }
    const QString &GetText() const { return m_text; }
    void SetText(const QString &text) { m_text = text; }
    std::int32_t Right() const { return m_right; }
    std::int32_t Bottom() const { return m_bottom; }
    void SetTextArea(std::int32_t right, std::int32_t bottom) { m_right = right; m_bottom = bottom; }

    // A template idea's text with its placeholder (the template's own plain
    // text) replaced by `given`, and a prompt text appended when neither is
    // left. An empty placeholder replaces nothing.
    static QString FillTemplateText(const QString &templateText, const QString &placeholder, const QString &given);

    // --- on the canvas
    // Creates the shape and the text picture at (x, y): with `text`, the
    // rendered text; without, "*Click Here* add Data" and the default prompt
    // picture. False, after a box saying why, when a picture fails.
    bool CreateOnCanvas(CMetaDraw &canvas, int x, int y, const QString *text, bool useTemplate);
    // Puts a rendered text picture into canvas handle 2, refitting the shape
    // around it when asked.
    bool SetTextPicture(CMetaDraw &canvas, const QImage &picture, platform::COLORREF background, bool refit);
    // Sizes the shape around `area` (edges as coordinates) by its kind.
    void FitShapeToText(CMetaDraw &canvas, const QRect &area, bool showPicture, bool refresh);
    void ShowTextPicture(CMetaDraw &canvas);
    void SetTextPictureType(CMetaDraw &canvas);
    void SetShape(CMetaDraw &canvas, const QString &name);
    QPoint GetCentre(CMetaDraw &canvas) const;
    void ShowTestingMark(CMetaDraw &canvas);
    bool HitTest(CMetaDraw &canvas, const QPoint &point, QPoint &offset) override;
    int GetCanvasHandle(int which, const QRect *rect, CMetaDraw &canvas) override;

    // The fitted bounds of a shape of canvas type `type` with outline width
    // `lineWidth` around `area`; `area` itself for a type that is not fitted.
    static QRect FittedBounds(int type, int lineWidth, const QRect &area);

private:
    bool CreateFromTemplate(CMetaDraw &canvas, CMetaDraw &templateCanvas, int x, int y, const QString *text);

public:

    bool pictureShown = false;
    std::int32_t incomingCount = 0;
    std::int32_t centreX = 0;
    std::int32_t centreY = 0;
    std::int32_t recollectionMark = 0;
    std::int32_t markerHandle = 0;

protected:
    void WriteOwnElements(QString &out) const override;
    void ReadElement(const QString &tag, const QString &value, LoadReport *report) override;
    void StoreOwnData(CMetaDraw &canvas) const override;
    bool LoadOwnData(CMetaDraw &canvas) override;

private:
    QString m_text;
    std::int32_t m_right = 0;  // its sign is a flag the idea editor keeps
    std::int32_t m_bottom = 0;
};
