#pragma once
// An enhancer: any drawing the learner attaches to an idea (line, shape,
// stroke, picture). It is never tested.
#include "model/CardObject.h"

struct UnboundCanvasEntry;

class Enhancer : public CardObject
{
public:
    Enhancer() : CardObject(KindEnhancer) {}
    QString TypeName() const override { return QStringLiteral("Enhancer"); }
    // Makes the drawn canvas object `handle` (current on the canvas) this
    // enhancer, attached to the idea of UID text `parentUID`.
    bool CreateForParent(CMetaDraw &canvas, int handle, const QString &parentUID);
    // Makes the drawn canvas object of `drawn` this enhancer (the adoption
    // frame, one handle): the canvas data is read only while ParentUID1 is
    // 0; the parent comes from the entry's Parent text.
    bool AdoptCanvasObject(CMetaDraw &canvas, const UnboundCanvasEntry &drawn);

protected:
    void writeOwnElements(QString &out) const override { writeParentElements(out); }
    void ReadElement(QStringView tag, QStringView value, LoadReport *) override
    {
        readParentElement(tag, value);
    }
    void storeOwnData(CMetaDraw &canvas) const override { storeParentData(canvas); }
    bool loadOwnData(CMetaDraw &canvas) override
    {
        loadParentData(canvas);
        return true;
    }
};
