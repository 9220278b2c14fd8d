#pragma once
// An association: an arrow from one idea to another and the unit of spaced
// repetition, carrying its own revision state.
#include "model/CardObject.h"

#include <QPoint>
#include <array>

class Assoc : public CardObject
{
public:
    static constexpr int kIntervalCount = 12;
    static constexpr std::int32_t kNewWeight = 40;

    // Scheduled at once: Weight 40, IntervalIndex 0, next test one interval
    // from now.
    Assoc();
    QString TypeName() const override { return QStringLiteral("Assoc"); }

    // interval[IntervalIndex] in minutes; an index outside 0 to 11 is clamped.
    std::int32_t GetIntervalMinutes() const;
    void ResetSchedule();

    // --- on the canvas
    // Connects the two ideas' shapes with a hidden connector and draws the
    // visible arrow over it.
    bool CreateBetween(CMetaDraw &canvas, CardObject &from, CardObject &to);
    // Recomputes and redraws the arrow; keeps a bend the learner made
    // unless told to reset it.
    bool UpdateArrow(CMetaDraw &canvas, bool resetBend);
    bool ComputeArrowPoints(CMetaDraw &canvas, std::array<QPoint, 4> &points);
    // The arrow from `start` to `end` stopping `targetLineWidth` short of
    // the target, bent by `curvePercent`: start, two middle points, end.
    static std::array<QPoint, 4> ArrowPoints(QPoint start, QPoint end, int targetLineWidth, int curvePercent);
    bool SaveMidpointOffsets(CMetaDraw &canvas);
    void SendToBack(CMetaDraw &canvas);
    bool ShowArrow(CMetaDraw &canvas, bool show);

    std::uint32_t tNextTest = 0;
    std::int32_t IntervalIndex = 0;
    std::int32_t Weight = kNewWeight;
    bool NormallyInvisibleTF = false;
    QString UIDLinkedTo;

    std::int32_t centreX = 0;
    std::int32_t centreY = 0;
    std::int32_t fromHandle = 0;
    std::int32_t toHandle = 0;
    std::uint32_t savedNextTest = 0;
    std::int32_t savedIntervalIndex = 0;

protected:
    void WriteOwnElements(QString &out) const override;
    void ReadElement(const QString &tag, const QString &value, LoadReport *report) override;
    void StoreOwnData(CMetaDraw &canvas) const override;
    bool LoadOwnData(CMetaDraw &canvas) override;
};
