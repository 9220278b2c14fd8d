#include "model/Card.h"

#include "model/Assoc.h"
#include "model/CardObject.h"
#include "model/Hyperlink.h"
#include "model/Idea.h"
#include "model/LoadReport.h"
#include "model/ModelHost.h"
#include "model/TagText.h"
#include "platform/system/Numbers.h"

#include <cmath>

namespace {

// Far beyond any drawing, but small enough for the view's arithmetic.
constexpr double kLargestOffset = 1.0e6;
constexpr double kLargestZoom = 1000.0;

QString unescaped(const QString &value)
{
    QString out;
    XmlUnescape(value, out);
    return out;
}

// A view offset is kept as a whole number: the fraction is dropped.
float readOffset(const QString &value, LoadReport *report)
{
    const double v = std::trunc(platform::num::parseDouble(value));
    if (std::isfinite(v) && std::fabs(v) <= kLargestOffset)
        return v == 0 ? 0.0f : float(v);
    if (report)
        report->note(QStringLiteral("A card's view position was out of range and was reset."));
    return Card::kDefaultOffset;
}

float readZoom(const QString &value, LoadReport *report)
{
    const double v = platform::num::parseDouble(value);
    if (std::isfinite(v) && v > 0 && v <= kLargestZoom)
        return float(v);
    if (report)
        report->note(QStringLiteral("A card's zoom could not be used and was reset to 1."));
    return 1.0f;
}

CardObject *attachedObjectParentHolder(CardObject *object)
{
    const int kind = object->Kind();
    return kind == CardObject::KindHyperlink || kind == CardObject::KindEnhancer
            || kind == CardObject::KindComplexEnhancer
        ? object
        : nullptr;
}

} // namespace

Card::Card() : m_uid(modelHost().NewUID()) {}

Card::~Card()
{
    for (int i = 0; i < m_objects.GetCount(); ++i)
        delete m_objects.At<CardObject>(i);
}

void Card::AssignNewUID() { m_uid = modelHost().NewUID(); }

CardObject *Card::ObjectAt(int index) const { return m_objects.At<CardObject>(index); }

void Card::AddObject(std::unique_ptr<CardObject> object)
{
    if (object && m_objects.Add(object.get()))
        object.release();
}

bool Card::ReadXml(QStringView body, LoadReport *report)
{
    QString tag, value;
    qsizetype pos = 0, next = 0;
    while (XmlNextElement(body, pos, tag, value, next, false)) {
        pos = next;
        if (!ReadElement(tag, value, report))
            return false;
    }
    return true;
}

bool Card::ReadElement(const QString &tag, const QString &value, LoadReport *report)
{
    if (tag == u"O") {
        AddObject(CardObject::FromRecord(value, report));
    } else if (tag == u"UID1") {
        m_uid.uid1 = platform::num::parseUInt(value);
    } else if (tag == u"UID2") {
        m_uid.uid2 = platform::num::parseUInt(value);
    } else if (tag == u"UIDParent1") {
        m_parentUID.uid1 = platform::num::parseUInt(value);
    } else if (tag == u"UIDParent2") {
        m_parentUID.uid2 = platform::num::parseUInt(value);
    } else if (tag == u"BGColor") {
        BGColor = platform::num::parseUInt(value);
    } else if (tag == u"PicXOffs") {
        PicXOffs = readOffset(value, report);
    } else if (tag == u"PicYOffs") {
        PicYOffs = readOffset(value, report);
    } else if (tag == u"ZoomFactor") {
        ZoomFactor = readZoom(value, report);
    } else if (tag == u"PlainTextFirstIdea") {
        PlainTextFirstIdea = unescaped(value);
    } else if (tag == u"Title") {
        m_title = unescaped(value);
    } else if (tag == u"LastSavedFullPictureFilename") {
        LastSavedFullPictureFilename = unescaped(value); // written escaped
    } else if (tag == u"UIDFirstObject") {
        CompUID first;
        ParseCompUID(value, first);
        m_firstObject = FindObjectByUID(first, false);
        if (!m_firstObject && !FindFirstIdea())
            return false;
    } else if (tag == u"MetaDrawBinaryData") {
        if (!CardObject::DecodeBinary(pictureBytes, value) && report)
            report->note(QStringLiteral("A card's drawing could not be decoded and was emptied."));
    } else {
        HandleUnknownTag(tag, value);
    }
    return true;
}

void Card::WriteXml(QString &out)
{
    if (m_deleted)
        return;
    if ((!m_firstObject || m_firstObject->IsDeleted()) && !FindFirstIdea())
        return;
    out += u"\r\n<Card>";
    for (int i = 0; i < m_objects.GetCount(); ++i)
        ObjectAt(i)->WriteXml(out);
    WriteFields(out);
    WriteExtraTags(out);
    out += u"\r\n</Card>\r\n";
}

void Card::WriteFields(QString &out) const
{
    XmlWriteUInt(QStringLiteral("UID1"), m_uid.uid1, out);
    XmlWriteUInt(QStringLiteral("UID2"), m_uid.uid2, out);
    XmlWriteUInt(QStringLiteral("UIDParent1"), m_parentUID.uid1, out);
    XmlWriteUInt(QStringLiteral("UIDParent2"), m_parentUID.uid2, out);
    XmlWriteFloat(QStringLiteral("PicXOffs"), PicXOffs, out);
    XmlWriteFloat(QStringLiteral("PicYOffs"), PicYOffs, out);
    XmlWriteFloat(QStringLiteral("ZoomFactor"), ZoomFactor, out);
    XmlWriteText(QStringLiteral("PlainTextFirstIdea"), PlainTextFirstIdea, out);
    if (!m_title.isEmpty())
        XmlWriteText(QStringLiteral("Title"), m_title, out);
    XmlWriteText(QStringLiteral("UIDFirstObject"), m_firstObject->GetCompUID(), out);
    XmlWriteText(QStringLiteral("LastSavedFullPictureFilename"), LastSavedFullPictureFilename, out);
    XmlWriteUInt(QStringLiteral("BGColor"), BGColor, out);
    out += u"\r\n";
    XmlWriteBinary(QStringLiteral("MetaDrawBinaryData"), pictureBytes.Data(), pictureBytes.Size(), out);
    out += u"\r\n";
}

QString Card::DisplayTitle() const
{
    if (!m_title.isEmpty())
        return m_title;
    if (m_firstObject && !PlainTextFirstIdea.isEmpty()) {
        QString text = PlainTextFirstIdea;
        for (QChar &c : text) {
            if (c == u'\n' || c == u'\t' || c == u'\r')
                c = u' ';
        }
        qsizetype start = 0, end = text.size();
        while (start < end && text[start] == u' ')
            ++start;
        while (end > start && text[end - 1] == u' ')
            --end;
        if (end > start)
            return text.mid(start, end - start);
    }
    return QStringLiteral("New Card (un-named)");
}

bool Card::IsModified()
{
    if (m_modified)
        return true;
    for (int i = 0; i < m_objects.GetCount(); ++i) {
        if (ObjectAt(i)->IsModified()) {
            m_modified = true;
            return true;
        }
    }
    return false;
}

void Card::SetModified(bool modified)
{
    m_modified = modified;
    if (modified)
        return;
    for (int i = 0; i < m_objects.GetCount(); ++i)
        ObjectAt(i)->SetModified(false);
}

CardObject *Card::FindObjectByDrawNumber(int handle, bool includeDeleted) const
{
    if (handle == 0)
        return nullptr;
    for (int i = 0; i < m_objects.GetCount(); ++i) {
        CardObject *object = ObjectAt(i);
        int handle2 = 0;
        const int handle1 = object->GetHandles(&handle2);
        if ((handle1 == handle || handle2 == handle) && (includeDeleted || !object->IsDeleted()))
            return object;
    }
    return nullptr;
}

CardObject *Card::FindObjectByUID(const CompUID &uid, bool includeDeleted) const
{
    for (int i = 0; i < m_objects.GetCount(); ++i) {
        CardObject *object = ObjectAt(i);
        if (object->GetUID() == uid && (includeDeleted || !object->IsDeleted()))
            return object;
    }
    return nullptr;
}

int Card::IndexOfObjectByUID(const CompUID &uid) const
{
    for (int i = 0; i < m_objects.GetCount(); ++i) {
        if (ObjectAt(i)->GetUID() == uid)
            return i;
    }
    return -1;
}

CardObject *Card::FindObjectByOldTagname(const QString &text) const
{
    for (int i = 0; i < m_objects.GetCount(); ++i) {
        CardObject *object = ObjectAt(i);
        if (!object->IsDeleted() && object->OldTagname() == text)
            return object;
    }
    return nullptr;
}

CardObject *Card::NextObjectOfKind(int &position, int kind) const
{
    for (int i = std::max(position + 1, 0); i < m_objects.GetCount(); ++i) {
        CardObject *object = ObjectAt(i);
        if (!object->IsDeleted() && (kind == 0 || object->Kind() == kind)) {
            position = i;
            return object;
        }
    }
    return nullptr;
}

bool Card::FindFirstIdea()
{
    int position = -1;
    CardObject *idea = NextObjectOfKind(position, CardObject::KindIdea);
    if (!idea)
        return false;
    m_firstObject = idea;
    return true;
}

CardObject *Card::GetFirstObject()
{
    if (!m_firstObject)
        FindFirstIdea();
    return m_firstObject;
}

void Card::RenewObjectUIDs()
{
    for (int i = 0; i < m_objects.GetCount(); ++i)
        ObjectAt(i)->AssignNewUID(true);
}

QHash<quint64, int> Card::IndexByUID(const PtrList &cards)
{
    QHash<quint64, int> index;
    index.reserve(cards.GetCount());
    for (int i = cards.GetCount() - 1; i >= 0; --i)
        index.insert(UidKey(cards.At<Card>(i)->GetUID()), i);
    return index;
}

void Card::ReferencesToIndices(const PtrList &cards) { ReferencesToIndices(IndexByUID(cards)); }

void Card::ReferencesToIndices(const QHash<quint64, int> &cardIndex)
{
    for (int i = 0; i < m_objects.GetCount(); ++i) {
        CardObject *object = ObjectAt(i);
        if (object->Kind() == CardObject::KindAssoc) {
            auto *assoc = static_cast<Assoc *>(object);
            CompUID target;
            const int index = ParseCompUID(assoc->UIDLinkedTo, target) ? IndexOfObjectByUID(target) : -1;
            assoc->UIDLinkedTo = platform::num::fromInt(index);
            continue;
        }
        if (object->Kind() == CardObject::KindHyperlink) {
            auto *link = static_cast<Hyperlink *>(object);
            // A link to a page has no card to translate.
            const auto found = cardIndex.constFind(UidKey(link->CardUID));
            link->cardUIDIsPosition = link->IsWormhole() && found != cardIndex.constEnd();
            if (link->cardUIDIsPosition)
                link->CardUID.uid1 = std::uint32_t(found.value());
        }
        if (attachedObjectParentHolder(object))
            object->SetParentUID({std::uint32_t(IndexOfObjectByUID(object->GetParentUID())), 0});
    }
}

void Card::IndicesToReferences(const PtrList &cards)
{
    for (int i = 0; i < m_objects.GetCount(); ++i) {
        CardObject *object = ObjectAt(i);
        if (object->Kind() == CardObject::KindAssoc) {
            auto *assoc = static_cast<Assoc *>(object);
            const CardObject *target = ObjectAt(platform::num::parseInt(assoc->UIDLinkedTo));
            assoc->UIDLinkedTo = target ? target->GetCompUID() : QString();
            continue;
        }
        if (object->Kind() == CardObject::KindHyperlink) {
            auto *link = static_cast<Hyperlink *>(object);
            if (link->cardUIDIsPosition) {
                if (const Card *card = cards.At<Card>(int(link->CardUID.uid1)))
                    link->CardUID = card->GetUID();
                link->cardUIDIsPosition = false;
            }
        }
        if (attachedObjectParentHolder(object)) {
            // Position -1 (a parent that was not on the card) reads as no
            // object, and the link becomes 0, 0.
            const CardObject *parent = ObjectAt(int(object->GetParentUID().uid1));
            object->SetParentUID(parent ? parent->GetUID() : CompUID{});
        }
    }
}
