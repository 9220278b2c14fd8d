#include "model/Assoc.h"

#include "model/LoadReport.h"
#include "model/ModelHost.h"
#include "model/TagText.h"
#include "model/TimeStamp.h"

#include <algorithm>

Assoc::Assoc() : CardObject(KindAssoc) { ResetSchedule(); }

std::int32_t Assoc::GetIntervalMinutes() const
{
    return modelHost().IntervalMinutes(std::clamp(IntervalIndex, 0, kIntervalCount - 1));
}

void Assoc::ResetSchedule()
{
    Weight = kNewWeight;
    IntervalIndex = 0;
    tNextTest = NowSeconds() + std::uint32_t(modelHost().IntervalMinutes(0)) * 60u;
}

void Assoc::WriteOwnElements(QString &out) const
{
    XmlWriteInt(QStringLiteral("IntervalIndex"), IntervalIndex, out);
    XmlWriteUInt(QStringLiteral("tNextTest"), tNextTest, out);
    XmlWriteInt(QStringLiteral("Weight"), Weight, out);
    XmlWriteInt(QStringLiteral("NormallyInvisibleTF"), NormallyInvisibleTF ? 1 : 0, out);
    XmlWriteText(QStringLiteral("UIDLinkedTo"), UIDLinkedTo, out);
}

void Assoc::ReadElement(const QString &tag, const QString &value, LoadReport *report)
{
    if (tag == u"IntervalIndex") {
        const std::int32_t index = ReadInt(value);
        // A damaged or hand-edited file must not index past the table.
        IntervalIndex = std::clamp(index, 0, kIntervalCount - 1);
        if (report && IntervalIndex != index)
            report->note(QStringLiteral("An IntervalIndex outside 0 to 11 was brought into range."));
    } else if (tag == u"tNextTest") {
        tNextTest = ReadUInt(value);
    } else if (tag == u"Weight") {
        Weight = ReadInt(value);
    } else if (tag == u"NormallyInvisibleTF") {
        NormallyInvisibleTF = ReadInt(value) > 0;
    } else if (tag == u"UIDLinkedTo") {
        UIDLinkedTo = Unescaped(value);
    }
}
