#include "model/Assoc.h"

#include "model/LoadReport.h"
#include "model/ModelServices.h"
#include "model/TagText.h"
#include "model/TimeStamp.h"

#include <algorithm>
#include <limits>

// Every association, also one built to read a record, starts scheduled; a
// record then overwrites the values. Construction is no change.
Assoc::Assoc() : CardObject(KindAssoc) { InitSchedule(); }

void Assoc::InitSchedule()
{
    m_weight = kNewWeight;
    m_intervalIndex = 0;
    m_nextTest = DueAfterInterval(NowSeconds(), 0);
}

std::uint32_t Assoc::DueAfterInterval(std::uint32_t base, int index)
{
    const std::int64_t minutes = ModelServices::Intervals().IntervalMinutes(IntervalTable::Clamp(index));
    const std::int64_t due = std::int64_t(base) + std::max<std::int64_t>(minutes, 0) * 60;
    return std::uint32_t(std::min<std::int64_t>(due, std::numeric_limits<std::uint32_t>::max()));
}

std::int32_t Assoc::GetIntervalMinutes() const
{
    return ModelServices::Intervals().IntervalMinutes(IntervalTable::Clamp(m_intervalIndex));
}

void Assoc::ResetSchedule()
{
    InitSchedule();
    SetModified(true);
}

void Assoc::SetNextTest(std::uint32_t seconds)
{
    m_nextTest = seconds;
    SetModified(true);
}

void Assoc::SetIntervalIndex(std::int32_t index)
{
    m_intervalIndex = IntervalTable::Clamp(index);
    SetModified(true);
}

void Assoc::SetSchedule(std::uint32_t nextTest, std::int32_t intervalIndex)
{
    SetNextTest(nextTest);
    SetIntervalIndex(intervalIndex);
}

void Assoc::SetWeight(std::int32_t weight)
{
    m_weight = weight;
    SetModified(true);
}

void Assoc::SetNormallyInvisible(bool invisible)
{
    m_normallyInvisible = invisible;
    SetModified(true);
}

void Assoc::SetUIDLinkedTo(const QString &uidText)
{
    m_linkedTo = uidText;
    SetModified(true);
}

void Assoc::WriteOwnElements(QString &out) const
{
    XmlWriteInt(QStringLiteral("IntervalIndex"), m_intervalIndex, out);
    XmlWriteUInt(QStringLiteral("tNextTest"), m_nextTest, out);
    XmlWriteInt(QStringLiteral("Weight"), m_weight, out);
    XmlWriteInt(QStringLiteral("NormallyInvisibleTF"), m_normallyInvisible ? 1 : 0, out);
    XmlWriteText(QStringLiteral("UIDLinkedTo"), m_linkedTo, out);
}

void Assoc::ReadElement(QStringView tag, QStringView value, LoadReport *report)
{
    if (tag == u"IntervalIndex") {
        const std::int32_t index = ReadInt(value);
        // A damaged or hand-edited file must not index past the table.
        m_intervalIndex = IntervalTable::Clamp(index);
        if (report && m_intervalIndex != index)
            report->note(QStringLiteral("An IntervalIndex outside 0 to 11 was brought into range."));
    } else if (tag == u"tNextTest") {
        m_nextTest = ReadUInt(value);
    } else if (tag == u"Weight") {
        m_weight = ReadInt(value);
    } else if (tag == u"NormallyInvisibleTF") {
        m_normallyInvisible = ReadInt(value) > 0;
    } else if (tag == u"UIDLinkedTo") {
        m_linkedTo = Unescaped(value);
    }
}
