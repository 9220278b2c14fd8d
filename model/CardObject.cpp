/*
 * Makes card objects by kind and carries them to and from their XML records. A record opens with
 * the Type element, from which fromRecord picks the class; readElementsFrom then takes the UIDs
 * and the old tag itself and leaves other elements to the kind's own ReadElement. Writing follows
 * the same layout, with writeOwnElements filling in what belongs to the kind. Changes to a
 * parent's UID and reading a record announce themselves through relationsChanged, since the card
 * keeps lookups built on those values.
 */
#include "model/CardObject.h"

#include "model/Assoc.h"
#include "model/ComplexEnhancer.h"
#include "model/Enhancer.h"
#include "model/Hyperlink.h"
#include "model/Idea.h"
#include "model/LoadReport.h"
#include "model/ModelServices.h"
#include "model/SBuffer.h"
#include "model/TagText.h"
#include "platform/system/Numbers.h"

namespace {

const QString kOldTagname = QStringLiteral("OldTagnameOnObjectInMDBuffer");

} // namespace

CardObject::~CardObject() = default;

// These names are written into saved records and compared again by fromRecord, so changing one
// makes existing records of that kind unreadable.
QString CardObject::typeNameOf(int kind)
{
    switch (kind) {
    case KindIdea: return QStringLiteral("Idea");
    case KindAssoc: return QStringLiteral("Assoc");
    case KindHyperlink: return QStringLiteral("Hyperlink");
    case KindEnhancer: return QStringLiteral("Enhancer");
    case KindComplexEnhancer: return QStringLiteral("ComplexEnhancer");
    default: return QString();
    }
}

std::unique_ptr<CardObject> CardObject::makeOfKind(int kind)
{
    switch (kind) {
    case KindIdea: return std::make_unique<Idea>();
    case KindAssoc: return std::make_unique<Assoc>();
    case KindHyperlink: return std::make_unique<Hyperlink>();
    case KindEnhancer: return std::make_unique<Enhancer>();
    case KindComplexEnhancer: return std::make_unique<ComplexEnhancer>();
    default: return nullptr;
    }
}

// Size and capacity are 32-bit, so a text whose doubled length reaches 0xFFFFFFFF is refused
// before anything is allocated; 100 characters reserve 200 bytes. The size is set only after
// success, so on false the contents must not be used.
bool CardObject::decodeBinary(SBuffer &buffer, QStringView encoded)
{
    // Twice the encoded length always holds the decoded bytes.
    const std::uint64_t room = std::uint64_t(encoded.size()) * 2;
    buffer.Clear();
    std::uint32_t count = 0;
    if (room >= 0xFFFFFFFFu || !buffer.Grow(std::uint32_t(room))
        || !XmlDecodeBinary(buffer.Data(), count, buffer.Capacity(), encoded))
        return false;
    buffer.SetSize(count);
    return true;
}

// A deleted object writes nothing and is therefore absent when the card is read back. Type has to
// stay the first element, because fromRecord looks for the kind there and nowhere else.
void CardObject::WriteXml(QString &out) const
{
    if (m_deleted)
        return;
    out += u"<O>";
    XmlWriteText(QStringLiteral("Type"), TypeName(), out);
    XmlWriteUInt(QStringLiteral("UID1"), m_uid.uid1, out);
    XmlWriteUInt(QStringLiteral("UID2"), m_uid.uid2, out);
    writeOwnElements(out);
    writeRecordEnd(out);
}

void CardObject::writeRecordEnd(QString &out) const
{
    writeOldTagname(out);
    out += u"</O>\r\n";
}

void CardObject::writeOldTagname(QString &out) const
{
    if (!m_oldTagname.isEmpty())
        XmlWriteText(kOldTagname, m_oldTagname, out);
}

void CardObject::writeParentElements(QString &out) const
{
    XmlWriteUInt(QStringLiteral("ParentUID1"), m_parentUID.uid1, out);
    XmlWriteUInt(QStringLiteral("ParentUID2"), m_parentUID.uid2, out);
}

// False means the tag was not one of the parent's and the caller should go on trying its own.
bool CardObject::readParentElement(QStringView tag, QStringView value)
{
    if (tag == u"ParentUID1")
        m_parentUID.uid1 = readUInt(value);
    else if (tag == u"ParentUID2")
        m_parentUID.uid2 = readUInt(value);
    else
        return false;
    return true;
}

// The result is true even if elements were unknown or missing; it says nothing about the record's
// quality.
bool CardObject::ReadXml(QStringView record, LoadReport *report, const TagMarks *marks)
{
    readElementsFrom(record, 0, report, marks);
    return true;
}

// Reads from `pos` to the end of the record. The marks are copied, so the caller's set is not used
// up by the walk.
void CardObject::readElementsFrom(QStringView record, qsizetype pos, LoadReport *report, const TagMarks *marks)
{
    relationsChanged();
    // Views into the record: only the texts a kind keeps are copied.
    TagMarks rest = marks ? *marks : TagMarks{};
    QStringView tag, value;
    qsizetype next = 0;
    while (marks ? xmlNextMarkedElement(record, pos, tag, value, next, rest)
                 : XmlNextElement(record, pos, tag, value, next)) {
        pos = next;
        if (tagIs(tag, u"UID1"))
            m_uid.uid1 = readUInt(value);
        else if (tagIs(tag, u"UID2"))
            m_uid.uid2 = readUInt(value);
        else if (sameTag(tag, kOldTagname))
            m_oldTagname = Unescaped(value); // written escaped, so read back the same way
        else if (!tagIs(tag, u"Type"))
            ReadElement(tag, value, report);
    }
}

// Returns null, with a note in the report if there is one, when the first element's value names no
// known kind. The loop relies on the kinds being consecutive numbers from KindIdea to
// KindComplexEnhancer; one outside that range would not be recognised.
std::unique_ptr<CardObject> CardObject::fromRecord(QStringView record, LoadReport *report, const TagMarks *marks)
{
    QStringView tag, value;
    qsizetype next = 0;
    std::unique_ptr<CardObject> object;
    TagMarks first = marks ? *marks : TagMarks{};
    if (marks ? xmlNextMarkedElement(record, 0, tag, value, next, first) : XmlNextElement(record, 0, tag, value, next)) {
        for (int kind = KindIdea; kind <= KindComplexEnhancer && !object; ++kind) {
            if (sameTag(value, typeNameOf(kind)))
                object = makeOfKind(kind);
        }
    }
    if (!object) {
        if (report)
            report->note(QStringLiteral("An object record of unknown kind was left out."));
        return nullptr;
    }
    // A Type element is all the reader passes over, so the reading goes on
    // after the one just found; a record that names its kind otherwise is
    // read whole.
    if (tagIs(tag, u"Type"))
        object->readElementsFrom(record, next, report, marks ? &first : nullptr);
    else
        object->ReadXml(record, report, marks);
    return object;
}

// With `keep` the earliest identity is preserved: going from A to B to C leaves A as the old tag,
// because a tag already there is not overwritten. Canvas tags and references from other objects
// are not changed here and remain the caller's task.
void CardObject::AssignNewUID(bool keep)
{
    if (keep && m_oldTagname.isEmpty())
        m_oldTagname = GetCompUID();
    m_uid = newModelUID();
    m_modified = true;
}

void CardObject::setUID(const CompUID &uid)
{
    m_uid = uid;
    m_modified = true;
}

// Announces the change so that the card does not go on finding this object under its former
// parent.
void CardObject::setParentUID(const CompUID &uid)
{
    relationsChanged();
    m_parentUID = uid;
    m_modified = true;
}

void CardObject::setOldTagname(const QString &text)
{
    m_oldTagname = text;
    m_modified = true;
}

std::uint32_t CardObject::readUInt(QStringView value) { return platform::num::parseUInt(value); }

std::int32_t CardObject::ReadInt(QStringView value) { return platform::num::parseInt(value); }

QString CardObject::Unescaped(QStringView value) { return xmlUnescaped(value); }
