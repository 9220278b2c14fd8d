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
    void WriteOwnElements(QString &out) const override { WriteParentElements(out); }
    void ReadElement(QStringView tag, QStringView value, LoadReport *) override
    {
        ReadParentElement(tag, value);
    }
    void StoreOwnData(CMetaDraw &canvas) const override { StoreParentData(canvas); }
    bool LoadOwnData(CMetaDraw &canvas) override
    {
        LoadParentData(canvas);
        return true;
    }
};
