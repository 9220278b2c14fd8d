#pragma once
// An enhancer: any drawing the learner attaches to an idea (line, shape,
// stroke, picture). It is never tested.
#include "model/CardObject.h"

class Enhancer : public CardObject
{
public:
    Enhancer() : CardObject(KindEnhancer) {}
    QString TypeName() const override { return QStringLiteral("Enhancer"); }

protected:
    void WriteOwnElements(QString &out) const override { WriteParentElements(out); }
    void ReadElement(const QString &tag, const QString &value, LoadReport *) override
    {
        ReadParentElement(tag, value);
    }
};
