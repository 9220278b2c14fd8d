#pragma once
// An idea: a box on a card holding the learner's rich text. The first idea of
// a card is its question or prompt.
#include "model/ObjectFields.h"
#include "model/TabledObject.h"
#include "platform/system/ColorRef.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <optional>

struct UnboundCanvasEntry;

class Idea : public TabledObject<Idea>
{
public:
    // Test mode's state of the idea; never stored, never marks.
    struct TestState
    {
        bool pictureShown = false;        // the text picture was made visible
        std::int32_t incomingCount = 0;   // associations that end here
        QPoint centre;                    // of the shape, when the test began
        std::int32_t recollectionMark = 0; // 0 remembered, 1 partly, 2 forgotten
        std::int32_t markerHandle = 0;    // the testing mark's canvas handle
    };

    Idea();
    QString TypeName() const override { return QStringLiteral("Idea"); }

    static QString promptQuestionText() { return QStringLiteral("*Click Here* add Question/Prompt"); }
    static QString promptDataText() { return QStringLiteral("*Click Here* add Data"); }

    const QString &GetText() const { return m_text; }
    // Each setter marks the idea modified.
    void SetText(const QString &text);
    std::int32_t Right() const { return m_right; }
    std::int32_t Bottom() const { return m_bottom; }
    // Right 0 or 1 means not measured yet; its sign is the editor's flag.
    void setTextArea(std::int32_t right, std::int32_t bottom);
    bool isMeasured() const { return m_right != 0 && m_right != 1; }

    TestState &test() { return m_test; }
    const TestState &test() const { return m_test; }

    // The stored fields: the record, the canvas data and the Results cell.
    static fields::Table<Idea> fieldTable();

    // A template idea's text with its placeholder (the template's own plain
    // text) replaced by `given` in the text runs of its RTF, and a prompt text
    // appended when neither is left. An empty placeholder replaces nothing.
    static QString fillTemplateText(const QString &templateText, const QString &placeholder, const QString &given);

    // --- on the canvas
    // Creates the shape and the text picture at (x, y): with `text`, the
    // rendered text; without, "*Click Here* add Data" and the default prompt
    // picture. False, after a box saying why, when a picture fails (a text
    // without a rendered picture never shows the prompt picture); nothing is
    // then left on the canvas.
    bool CreateOnCanvas(CMetaDraw &canvas, int x, int y, const QString *text, bool useTemplate);
    // Puts a rendered text picture into canvas handle 2, refitting the shape
    // around it when asked.
    bool SetTextPicture(CMetaDraw &canvas, const QImage &picture, platform::COLORREF background, bool refit);
    // Sizes the shape around `area` (edges as coordinates) by its kind.
    void FitShapeToText(CMetaDraw &canvas, const QRect &area, bool showPicture, bool refresh);
    void ShowTextPicture(CMetaDraw &canvas);
    void SetTextPictureType(CMetaDraw &canvas);
    void SetShape(CMetaDraw &canvas, const QString &name);
    // The centre of the shape's bounds; none when the shape is not on the
    // canvas.
    std::optional<QPoint> GetCentre(CMetaDraw &canvas) const;
    void ShowTestingMark(CMetaDraw &canvas);
    // No hit when the shape is not on the canvas.
    bool HitTest(CMetaDraw &canvas, const QPoint &point, QPoint &offset) override;
    // which 1: a new shape in `rect` (else 0, 0, 220, 35); which 2: a new
    // text picture rendered over the shape. The object it replaces is
    // deleted first. Handle 0, with the old object gone, when the text
    // cannot be rendered.
    int recreateOnCanvas(int which, const QRect *rect, CMetaDraw &canvas) override;
    // Makes the canvas objects `shape` and its `partner` (the text picture)
    // this idea (the adoption frame); the canvas data is read only while the
    // text is still empty.
    bool AdoptCanvasObjects(CMetaDraw &canvas, const UnboundCanvasEntry &shape, const UnboundCanvasEntry &partner);

    // The fitted bounds of a shape of canvas type `type` with outline width
    // `lineWidth` around `area`; `area` itself for a type that is not fitted.
    static QRect fittedBounds(int type, int lineWidth, const QRect &area);

private:
    bool createFromTemplate(CMetaDraw &canvas, CMetaDraw &templateCanvas, int x, int y, const QString *text);
    bool createPlain(CMetaDraw &canvas, int x, int y, const QString *text);
    // Renders the text into `picture`; false, after a box saying why, when
    // no renderer is installed or it gives no picture.
    bool RenderPicture(CMetaDraw &canvas, QImage &picture, platform::COLORREF &background);

protected:
    // Data without a text is not an idea's.
    bool loadedDataIsOwn() const override { return !m_text.isEmpty(); }

private:
    // The initial values are the table's (fieldTable()).
    QString m_text;
    std::int32_t m_right = 0;  // its sign is a flag the idea editor keeps
    std::int32_t m_bottom = 0;
    TestState m_test;
};
