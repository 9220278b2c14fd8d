#pragma once
// An association: an arrow from one idea to another and the unit of spaced
// repetition, carrying its own revision state.
#include "model/ModelServices.h"
#include "model/ObjectFields.h"
#include "model/TabledObject.h"

#include <QPoint>
#include <array>

struct UnboundCanvasEntry;

class Assoc : public TabledObject<Assoc>
{
public:
    // Test mode's state of the association; never stored, never marks.
    struct TestState
    {
        QPoint centre;                 // of the connector's bounds
        std::int32_t fromHandle = 0;   // shape at the connector's start
        std::int32_t toHandle = 0;     // shape at its end, the idea pointed to
        std::uint32_t savedNextTest = 0; // the schedule when the test began
        std::int32_t savedIntervalIndex = 0;
    };

    static constexpr int kIntervalCount = IntervalTable::kCount;
    static constexpr std::int32_t kNewWeight = 40;

    // Scheduled at once: Weight 40, IntervalIndex 0, next test one interval
    // from now.
    Assoc();
    QString TypeName() const override { return QStringLiteral("Assoc"); }

    // interval[IntervalIndex] in minutes.
    std::int32_t GetIntervalMinutes() const;
    // The interval table's entry `index` (clamped to the table) in minutes.
    static std::int32_t intervalMinutesAt(int index);
    // `base` plus the interval table's entry `index` (clamped to the table)
    // in seconds, worked out in 64 bits: a negative entry counts as 0 and a
    // sum past the 32-bit clock ends at its last second instead of wrapping.
    // The one schedule rule of new and tested associations alike.
    static std::uint32_t dueAfterInterval(std::uint32_t base, int index);
    // Weight 40, IntervalIndex 0, next test one interval from now; marks.
    void ResetSchedule();

    // The revision state. Each setter marks the association modified, so
    // that a schedule test mode moves is never lost at exit.
    std::uint32_t getNextTest() const { return m_nextTest; } // 0: never scheduled
    void setNextTest(std::uint32_t seconds);
    std::int32_t getIntervalIndex() const { return m_intervalIndex; }
    // Clamped to 0 to 11.
    void setIntervalIndex(std::int32_t index);
    void setSchedule(std::uint32_t nextTest, std::int32_t intervalIndex);
    std::int32_t getWeight() const { return m_weight; }
    void SetWeight(std::int32_t weight);
    bool isNormallyInvisible() const { return m_normallyInvisible; }
    void setNormallyInvisible(bool invisible);
    // The UID text of the idea the arrow points to.
    const QString &getUIDLinkedTo() const { return m_linkedTo; }
    void setUIDLinkedTo(const QString &uidText);

    TestState &test() { return m_test; }
    const TestState &test() const { return m_test; }

    // The stored fields: the record, the canvas data and the Results cells.
    static fields::Table<Assoc> fieldTable();

    // --- on the canvas
    // Connects the two ideas' shapes with a hidden connector and draws the
    // visible arrow over it. False, with nothing left on the canvas, when
    // either cannot be made.
    bool CreateBetween(CMetaDraw &canvas, CardObject &from, CardObject &to);
    // Recomputes and redraws the arrow; keeps a bend the learner made
    // unless told to reset it.
    bool UpdateArrow(CMetaDraw &canvas, bool resetBend);
    bool ComputeArrowPoints(CMetaDraw &canvas, std::array<QPoint, 4> &points);
    // The arrow from `start` to `end` stopping `targetLineWidth` short of
    // the target, bent by `curvePercent`: start, two middle points, end.
    static std::array<QPoint, 4> arrowPoints(QPoint start, QPoint end, int targetLineWidth, int curvePercent);
    bool SaveMidpointOffsets(CMetaDraw &canvas);
    // The names of the arrow's four bend offsets in its named data.
    static const QString (&BendOffsetNames())[4];
    void SendToBack(CMetaDraw &canvas);
    bool ShowArrow(CMetaDraw &canvas, bool show);
    // Makes the connector and the arrow this association (the adoption
    // frame). Refused unless `connector` is a canvas connector (type 21); the
    // canvas data is read only while tNextTest is 0; UIDLinkedTo becomes the
    // tag of the shape at the connector's end 1.
    bool AdoptCanvasLine(CMetaDraw &canvas, const UnboundCanvasEntry &connector, const UnboundCanvasEntry &arrow);

protected:
    // Data without a schedule is not an association's.
    bool loadedDataIsOwn() const override { return m_nextTest != 0 && m_weight != 0; }

private:
    void initSchedule();

    // The initial values are the table's (fieldTable()).
    std::uint32_t m_nextTest = 0;
    std::int32_t m_intervalIndex = 0;
    std::int32_t m_weight = 0;
    bool m_normallyInvisible = false;
    QString m_linkedTo;
    TestState m_test;
};
