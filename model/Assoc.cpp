#include "model/Assoc.h"

#include "model/LoadReport.h"
#include "model/ModelServices.h"
#include "model/ObjectFieldWalks.h"
#include "model/TimeStamp.h"

#include <algorithm>
#include <limits>

// Every association, also one built to read a record, starts scheduled; a
// record then overwrites the values. Construction is no change.
Assoc::Assoc() : TabledObject(KindAssoc)
{
    fields::setInitial(*this, fieldTable());
    initSchedule();
}

fields::Table<Assoc> Assoc::fieldTable()
{
    using namespace fields;
    // In record order. Results shows, in this order: Next Test Due, Interval
    // Index, Interval between tests, Weight, and the seconds it sorts dates by.
    static constexpr Field<Assoc> kFields[] = {
        {.tag = u"IntervalIndex",
         .kind = Kind::Int,
         .where = InFile | InCanvasData | InResults,
         .i32 = &Assoc::m_intervalIndex,
         .initial = 0,
         .clamp = &IntervalTable::Clamp, // 0 to 11: it indexes the interval table
         .rangeNote = u"An IntervalIndex outside 0 to 11 was brought into range.",
         .canvasAt = 0,
         .results = {{Shown::Number, 1, u"0"}, {Shown::Interval, 2, u"N/A"}}},
        // Initially one interval from now, which only the constructor can
        // work out (initSchedule); 0 means never scheduled. On the canvas it
        // is the same 32 bits as a signed integer.
        {.tag = u"tNextTest",
         .kind = Kind::UInt,
         .where = InFile | InCanvasData | InResults,
         .u32 = &Assoc::m_nextTest,
         .canvasAt = 1,
         .results = {{Shown::DateTime, 0, u"N/A"}, {Shown::Number, 4, u"0"}}},
        // Any value is kept; Results offers only 20, 40, 60 and 80.
        {.tag = u"Weight",
         .kind = Kind::Int,
         .where = InFile | InCanvasData | InResults,
         .i32 = &Assoc::m_weight,
         .initial = kNewWeight,
         .canvasAt = 2,
         .results = {{Shown::Number, 3, u"0"}}},
        // In the file only, not in the canvas data: an association made again
        // from its canvas objects (undo, paste, a template card) is drawn
        // normally.
        {.tag = u"NormallyInvisibleTF", .kind = Kind::Flag, .where = InFile, .flag = &Assoc::m_normallyInvisible},
        // Written escaped, so read back unescaped (it holds digits only).
        {.tag = u"UIDLinkedTo",
         .kind = Kind::Text,
         .where = InFile | InCanvasData,
         .text = &Assoc::m_linkedTo,
         .canvasAt = 3},
    };
    static_assert(wellFormed(kFields));
    return kFields;
}

void Assoc::initSchedule()
{
    m_weight = kNewWeight;
    m_intervalIndex = 0;
    m_nextTest = dueAfterInterval(NowSeconds(), 0);
}

std::uint32_t Assoc::dueAfterInterval(std::uint32_t base, int index)
{
    const std::int64_t minutes = ModelServices::Intervals().intervalMinutes(IntervalTable::Clamp(index));
    const std::int64_t due = std::int64_t(base) + std::max<std::int64_t>(minutes, 0) * 60;
    return std::uint32_t(std::min<std::int64_t>(due, std::numeric_limits<std::uint32_t>::max()));
}

std::int32_t Assoc::GetIntervalMinutes() const { return intervalMinutesAt(m_intervalIndex); }

std::int32_t Assoc::intervalMinutesAt(int index)
{
    return ModelServices::Intervals().intervalMinutes(IntervalTable::Clamp(index));
}

void Assoc::ResetSchedule()
{
    initSchedule();
    SetModified(true);
}

void Assoc::setNextTest(std::uint32_t seconds) { setStored(m_nextTest, seconds); }

void Assoc::setIntervalIndex(std::int32_t index)
{
    setStored(m_intervalIndex, fields::clamped(fieldTable(), &Assoc::m_intervalIndex, index));
}

void Assoc::setSchedule(std::uint32_t nextTest, std::int32_t intervalIndex)
{
    setNextTest(nextTest);
    setIntervalIndex(intervalIndex);
}

void Assoc::SetWeight(std::int32_t weight) { setStored(m_weight, weight); }

void Assoc::setNormallyInvisible(bool invisible) { setStored(m_normallyInvisible, invisible); }

void Assoc::setUIDLinkedTo(const QString &uidText) { setStored(m_linkedTo, uidText); }

