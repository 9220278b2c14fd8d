/*
 * Keeps one card in memory and moves it to and from its tag text. Reading empties the card and
 * hands the record's elements one by one to ReadElement; writing puts the objects out before the
 * fields, because the first object is named by UID and looked up among the objects already read.
 * The drawing stays in its stored text until its bytes are asked for, and is written back in that
 * form unless replaced. To renew UIDs without losing links, ReferencesToIndices, RenewObjectUIDs
 * and IndicesToReferences run in that order, with the object list unchanged between them.
 */
#include "model/Card.h"

#include "model/Assoc.h"
#include "model/CardObject.h"
#include "model/Hyperlink.h"
#include "model/Idea.h"
#include "model/LoadReport.h"
#include "model/ModelServices.h"
#include "model/ModifiedFlags.h"
#include "model/TagText.h"
#include "platform/system/Numbers.h"

#include <cmath>
#include <functional>

namespace {

// Far beyond any drawing, but small enough for the view's arithmetic.
constexpr double kLargestOffset = 1.0e6;
constexpr double kLargestZoom = 1000.0;

// A view offset is kept as a whole number: the fraction is dropped.
float readOffset(QStringView value, LoadReport *report)
{
    // Truncation goes toward zero before the range is tested: 8000.9 becomes 8000, and 1000000.9
    // still passes as 1000000. A value such as -0.4 becomes minus zero, which equals 0 and is
    // stored as plain 0.
    const double v = std::trunc(platform::num::parseDouble(value));
    if (std::isfinite(v) && std::fabs(v) <= kLargestOffset)
        return v == 0 ? 0.0f : float(v);
    if (report)
        report->note(QStringLiteral("A card's view position was out of range and was reset."));
    return Card::kDefaultOffset;
}

// Accepts a zoom above 0 and up to 1000; zero, a negative number or one that is not finite gives
// 1. Without a `report` the value is mended just the same, only silently.
float readZoom(QStringView value, LoadReport *report)
{
    const double v = platform::num::parseDouble(value);
    if (std::isfinite(v) && v > 0 && v <= kLargestZoom)
        return float(v);
    if (report)
        report->note(QStringLiteral("A card's zoom could not be used and was reset to 1."));
    return 1.0f;
}

// Gives the object itself when its parent UID has to be translated around a renewal of the UIDs,
// and null for other kinds, so callers use it as a yes or no.
CardObject *attachedObjectParentHolder(CardObject *object)
{
    const int kind = object->Kind();
    return kind == CardObject::KindHyperlink || kind == CardObject::KindEnhancer
            || kind == CardObject::KindComplexEnhancer
        ? object
        : nullptr;
}

} // namespace

Card::Card() : m_uid(newModelUID()) {}

Card::~Card() { destroyObjects(); }

// The two raw pointers into the list are cleared before the objects go. The list does not own what
// it holds, so each object is deleted here before the count drops to 0.
void Card::destroyObjects()
{
    m_firstObject = nullptr;
    m_scratch.focusObject = nullptr;
    for (int i = 0; i < m_objects.GetCount(); ++i)
        delete m_objects.At<CardObject>(i);
    m_objects.SetCount(0);
    CardObject::relationsChanged();
}

// Leaves m_uid, m_modified and m_deleted alone, so a record without UID1 or UID2 keeps that half
// of the UID the card already had. The empty drawing counts as decoded, which leaves PictureBytes
// nothing to do.
void Card::resetFields()
{
    m_title.clear();
    m_parentUID = CompUID{};
    m_picture.Clear();
    m_pictureDecoded = true;
    m_pictureStored = QStringView();
    m_pictureOwner = QString();
    m_hasPictureStored = false;
    m_bgColor = kDefaultBGColor;
    m_plainTextFirstIdea.clear();
    m_picXOffs = m_picYOffs = kDefaultOffset;
    m_zoom = 1.0f;
    m_lastSavedPicture.clear();
}

void Card::setTreeUID(CompUID &field, const CompUID &uid)
{
    field = uid;
    m_modified = true;
    treeChanged();
}

void Card::AssignNewUID() { setTreeUID(m_uid, newModelUID()); }

void Card::setUID(const CompUID &uid) { setTreeUID(m_uid, uid); }

void Card::setParentUID(const CompUID &uid) { setTreeUID(m_parentUID, uid); }

void Card::SetTitle(const QString &title)
{
    m_title = title;
    m_modified = true;
}

const SBuffer &Card::PictureBytes() const
{
    // The flag is set before decoding, so a drawing that fails is not tried again at each call.
    // The stored text is kept either way and writeFields prefers it, so looking at a drawing does
    // not change what is saved.
    if (!m_pictureDecoded) {
        m_pictureDecoded = true;
        // Twice the stored length always holds the bytes; only a drawing
        // beyond the buffer's 4 GiB or a lack of memory fails, and the load
        // has noted the first.
        if (!CardObject::decodeBinary(m_picture, m_pictureStored))
            m_picture.Clear();
    }
    return m_picture;
}

void Card::setPictureBytes(const QByteArray &bytes)
{
    // The view is dropped before the text it points into. With m_hasPictureStored off, writeFields
    // encodes the new bytes instead of repeating the old text.
    m_pictureDecoded = true;
    m_pictureStored = QStringView();
    m_pictureOwner = QString(); // lets go of the chapter text
    m_hasPictureStored = false;
    m_picture.Clear();
    m_picture.Append(bytes.constData(), std::uint32_t(bytes.size()));
    m_modified = true;
}

void Card::setBGColor(std::uint32_t colour)
{
    m_bgColor = colour;
    m_modified = true;
}

void Card::setPlainTextFirstIdea(const QString &text)
{
    m_plainTextFirstIdea = text;
    m_modified = true;
}

void Card::SetView(float picXOffs, float picYOffs, float zoomFactor)
{
    m_picXOffs = picXOffs;
    m_picYOffs = picYOffs;
    m_zoom = zoomFactor;
    m_modified = true;
}

void Card::setLastSavedFullPictureFilename(const QString &name)
{
    m_lastSavedPicture = name;
    m_modified = true;
}

CardObject *Card::objectAt(int index) const { return m_objects.At<CardObject>(index); }

CardObject *Card::AddObject(std::unique_ptr<CardObject> object)
{
    // Ownership is released only after the list has taken the pointer; when Add fails, `object`
    // still owns it and destroys it on return.
    if (!object || !m_objects.Add(object.get()))
        return nullptr;
    CardObject::relationsChanged();
    m_modified = true;
    return object.release();
}

std::unique_ptr<CardObject> Card::takeObject(CardObject *object)
{
    // Null or an object of another card gives -1, and the card stays as it was.
    const int index = object ? m_objects.IndexOf(object) : -1;
    if (index < 0)
        return nullptr;
    m_objects.RemoveAt(index);
    CardObject::relationsChanged();
    if (m_firstObject == object)
        m_firstObject = nullptr;
    if (m_scratch.focusObject == object)
        m_scratch.focusObject = nullptr;
    // The object has already left the list, so only the others are told to forget it. Without this
    // they could keep pointers to something the caller may destroy.
    for (CardObject *other : Objects())
        other->forgetObject(object);
    m_modified = true;
    return std::unique_ptr<CardObject>(object);
}

bool Card::ReadXml(QStringView body, LoadReport *report)
{
    // A record describes the whole card: what the card held before goes, so
    // that reading twice never doubles the objects.
    destroyObjects();
    resetFields();
    treeChanged();
    // Marks are used only for the very body they were gathered over.
    const TagMarks *marks = m_readingMarked && m_readingMarked->body.data() == body.data()
                                    && m_readingMarked->body.size() == body.size()
                                ? &m_readingMarked->marks
                                : nullptr;
    TagMarks rest = marks ? *marks : TagMarks{};
    // An object's record is read among the body's marks that fall in it.
    TagMarks inValue;
    QStringView tag, value;
    qsizetype pos = 0, next = 0;
    while (marks ? xmlNextMarkedElement(body, pos, tag, value, next, rest, &inValue)
                 : XmlNextElement(body, pos, tag, value, next)) {
        // `pos` moves past an element before it is handled, so after the loop it stands at the end
        // of the last whole element and mid(pos) is the unread rest.
        pos = next;
        // A refused element ends the reading with false, and what was read before it stays on the
        // card. An element without an end only stops the loop, and the result is still true.
        if (!ReadElement(tag, value, report, marks ? &inValue : nullptr))
            return false;
    }
    // An element that never ends (a record cut short, or nested past what
    // its end tags close) stops the reading: what follows is not the card's.
    if (report && !body.mid(pos).trimmed().isEmpty()) {
        report->note(m_title.isEmpty()
                         ? QStringLiteral("A card record could not be read to its end; the card is shown as "
                                          "\"New Card (un-named)\" and the rest of its record was left out.")
                         : QStringLiteral("A card record could not be read to its end; the rest of its record "
                                          "was left out."));
    }
    return true;
}

bool Card::readXmlSharing(const QString &owner, QStringView body, LoadReport *report)
{
    // ReadXml is virtual and takes just the body, so the owning text reaches ReadElement through
    // this member. It points to the caller's string and is therefore cleared as soon as the
    // reading ends.
    m_readingFrom = &owner;
    const bool read = ReadXml(body, report);
    m_readingFrom = nullptr;
    return read;
}

bool Card::readXmlMarked(const QString *owner, QStringView body, const TagMarks &marks, LoadReport *report)
{
    // The marks reach ReadXml through a member that names this local for the length of the call.
    // ReadXml compares the body's address and length with it, so a derived card that passes on a
    // different body gets the ordinary search instead of marks that do not fit.
    const MarkedBody marked{body, marks};
    m_readingMarked = &marked;
    const bool read = owner ? readXmlSharing(*owner, body, report) : ReadXml(body, report);
    m_readingMarked = nullptr;
    return read;
}

// Stores one element, straight into the fields, since the setters would mark the card modified.
// Fields the record leaves out keep the defaults from resetFields; of a repeated field the last
// one counts, while O elements add up.
bool Card::ReadElement(QStringView tag, QStringView value, LoadReport *report, const TagMarks *valueMarks)
{
    if (tagIs(tag, u"O")) {
        if (std::unique_ptr<CardObject> object = CardObject::fromRecord(value, report, valueMarks)) {
            // When the list cannot grow, the object is destroyed at the end of this block and the
            // rest of the card is still read.
            if (m_objects.Add(object.get()))
                object.release();
            CardObject::relationsChanged();
        }
    } else if (tagIs(tag, u"UID1")) {
        m_uid.uid1 = platform::num::parseUInt(value);
    } else if (tagIs(tag, u"UID2")) {
        m_uid.uid2 = platform::num::parseUInt(value);
    } else if (tagIs(tag, u"UIDParent1")) {
        m_parentUID.uid1 = platform::num::parseUInt(value);
    } else if (tagIs(tag, u"UIDParent2")) {
        m_parentUID.uid2 = platform::num::parseUInt(value);
    } else if (tagIs(tag, u"BGColor")) {
        m_bgColor = platform::num::parseUInt(value);
    } else if (tagIs(tag, u"PicXOffs")) {
        m_picXOffs = readOffset(value, report);
    } else if (tagIs(tag, u"PicYOffs")) {
        m_picYOffs = readOffset(value, report);
    } else if (tagIs(tag, u"ZoomFactor")) {
        m_zoom = readZoom(value, report);
    } else if (tagIs(tag, u"PlainTextFirstIdea")) {
        m_plainTextFirstIdea = xmlUnescaped(value);
    } else if (tagIs(tag, u"Title")) {
        m_title = xmlUnescaped(value);
    } else if (tagIs(tag, u"LastSavedFullPictureFilename")) {
        m_lastSavedPicture = xmlUnescaped(value); // written escaped
    } else if (tagIs(tag, u"UIDFirstObject")) {
        CompUID first;
        // A card whose last idea was deleted names none; it is read all the
        // same, as the writer wrote it: title, drawing and children stay.
        // An empty value names no object (not one whose UID is not set).
        const bool named = ParseCompUID(value, first) && !first.isNull();
        // Only objects read before this element can be found. A UID that names none of them, or a
        // deleted one, falls back to the first live idea in list order, and to no first object
        // when there is none.
        m_firstObject = named ? FindObjectByUID(first, false) : nullptr;
        if (!m_firstObject)
            FindFirstIdea();
    } else if (tagIs(tag, u"MetaDrawBinaryData")) {
        // Decoded only when the drawing is asked for: most cards of a
        // chapter are not opened before it is saved again.
        m_picture.Clear();
        // Twice the character count must stay within 32 bits: 2147483647 characters give
        // 4294967294 and pass, 2147483648 give 4294967296 and are refused.
        if (std::uint64_t(value.size()) * 2 >= 0xFFFFFFFFu) {
            m_pictureDecoded = true;
            m_hasPictureStored = false;
            if (report)
                report->note(QStringLiteral("A card's drawing could not be decoded and was emptied."));
        } else {
            const QChar *const begin = m_readingFrom ? m_readingFrom->constData() : nullptr;
            // The value may lie in a different string, and the built-in <= gives no reliable order
            // for unrelated pointers, while std::less_equal does. Both ends are tested, so the
            // value must lie wholly inside the owner to be shared.
            const std::less_equal<const QChar *> notAfter;
            const bool within = begin && notAfter(begin, value.data())
                && notAfter(value.data() + value.size(), begin + m_readingFrom->size());
            // Shared, the whole text stays while this card keeps its stored
            // drawing; a body from anywhere else is copied, as it may go.
            m_pictureOwner = within ? *m_readingFrom : value.toString();
            // Set after the owner, because for a copy the view has to point into the card's own
            // string and not into `value`.
            m_pictureStored = within ? value : QStringView(m_pictureOwner);
            m_hasPictureStored = true;
            m_pictureDecoded = false;
        }
    } else {
        // A derived card may refuse a record it cannot take; the chapter
        // then keeps the record as it stands.
        return HandleUnknownTag(tag.toString(), value.toString());
    }
    return true;
}

void Card::WriteXml(QString &out)
{
    if (m_deleted)
        return;
    // A missing or deleted first object is replaced by the first live idea. If there is none, the
    // old pointer stays, which is why writeFields tests for a deleted object once more.
    if (!m_firstObject || m_firstObject->IsDeleted())
        FindFirstIdea();
    out += u"\r\n<Card>";
    for (const CardObject *object : Objects())
        object->WriteXml(out);
    writeFields(out);
    WriteExtraTags(out);
    out += u"\r\n</Card>\r\n";
}

void Card::writeFields(QString &out) const
{
    XmlWriteUInt(QStringLiteral("UID1"), m_uid.uid1, out);
    XmlWriteUInt(QStringLiteral("UID2"), m_uid.uid2, out);
    XmlWriteUInt(QStringLiteral("UIDParent1"), m_parentUID.uid1, out);
    XmlWriteUInt(QStringLiteral("UIDParent2"), m_parentUID.uid2, out);
    XmlWriteFloat(QStringLiteral("PicXOffs"), m_picXOffs, out);
    XmlWriteFloat(QStringLiteral("PicYOffs"), m_picYOffs, out);
    XmlWriteFloat(QStringLiteral("ZoomFactor"), m_zoom, out);
    XmlWriteText(QStringLiteral("PlainTextFirstIdea"), m_plainTextFirstIdea, out);
    if (!m_title.isEmpty())
        XmlWriteText(QStringLiteral("Title"), m_title, out);
    // Empty for a card without a live idea, which the reader reads back as a
    // card without a first object.
    const bool hasFirst = m_firstObject && !m_firstObject->IsDeleted();
    XmlWriteText(QStringLiteral("UIDFirstObject"), hasFirst ? m_firstObject->GetCompUID() : QString(), out);
    XmlWriteText(QStringLiteral("LastSavedFullPictureFilename"), m_lastSavedPicture, out);
    XmlWriteUInt(QStringLiteral("BGColor"), m_bgColor, out);
    out += u"\r\n";
    // m_picture may still be undecoded, but only while stored text exists, and then that text is
    // written. The other branch therefore always finds the real bytes, or an empty drawing.
    if (m_hasPictureStored)
        XmlWriteElement(QStringLiteral("MetaDrawBinaryData"), m_pictureStored, out);
    else
        XmlWriteBinary(QStringLiteral("MetaDrawBinaryData"), m_picture.Data(), m_picture.Size(), out);
    out += u"\r\n";
}

// A title that is set is given as it stands. Otherwise the first idea's text is put on one line
// and trimmed: a tab, "Heart" and CR LF become one space, "Heart" and two spaces, and the result
// is "Heart". A text of nothing but spaces and breaks falls through to the fixed name.
QString Card::DisplayTitle() const
{
    if (!m_title.isEmpty())
        return m_title;
    if (m_firstObject && !m_plainTextFirstIdea.isEmpty()) {
        QString text = m_plainTextFirstIdea;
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

bool Card::IsModified() { return modified::wholeOrAnyPart(m_modified, Objects()); }

void Card::SetModified(bool value) { modified::setWhole(m_modified, value, Objects()); }

CardObject *Card::FindObjectByDrawNumber(int handle, bool includeDeleted) const
{
    // 0 stands for no canvas object. Without this test it would match objects with an unset second
    // handle, as handle2 starts at 0.
    if (handle == 0)
        return nullptr;
    for (CardObject *object : Objects()) {
        int handle2 = 0;
        const int handle1 = object->GetHandles(&handle2);
        if ((handle1 == handle || handle2 == handle) && (includeDeleted || !object->IsDeleted()))
            return object;
    }
    return nullptr;
}

// Gathers the handles in one walk, then answers in the order asked, so the result lines up with
// `handles`: {12, 0, 12} gives the object of 12, null, and the same object again.
QList<CardObject *> Card::findObjectsByDrawNumbers(const QList<int> &handles) const
{
    // The first live object naming a handle wins, as in the search above.
    QHash<int, CardObject *> byHandle;
    byHandle.reserve(m_objects.GetCount() * 2);
    for (CardObject *object : Objects()) {
        if (object->IsDeleted())
            continue;
        int handle2 = 0;
        const int handle1 = object->GetHandles(&handle2);
        for (int handle : {handle1, handle2})
            if (handle != 0 && !byHandle.contains(handle))
                byHandle.insert(handle, object);
    }
    QList<CardObject *> found;
    found.reserve(handles.size());
    for (int handle : handles)
        found.append(byHandle.value(handle));
    return found;
}

CardObject *Card::FindObjectByUID(const CompUID &uid, bool includeDeleted) const
{
    for (CardObject *object : Objects()) {
        if (object->GetUID() == uid && (includeDeleted || !object->IsDeleted()))
            return object;
    }
    return nullptr;
}

// Deleted objects are found too, and the result is a place in the whole list, fit for objectAt.
// The first of several equal UIDs wins.
int Card::IndexOfObjectByUID(const CompUID &uid) const
{
    for (int i = 0; i < m_objects.GetCount(); ++i) {
        if (objectAt(i)->GetUID() == uid)
            return i;
    }
    return -1;
}

CardObject *Card::NextObjectOfKind(int &position, int kind) const
{
    // The search resumes just after the last hit: -1 starts at 0, 4 starts at 5, and anything
    // below -1 also starts at 0. When nothing is found `position` is left alone.
    for (int i = std::max(position + 1, 0); i < m_objects.GetCount(); ++i) {
        CardObject *object = objectAt(i);
        if (!object->IsDeleted() && (kind == 0 || object->Kind() == kind)) {
            position = i;
            return object;
        }
    }
    return nullptr;
}

// Without a live idea the first object stays what it was. The card is not marked modified, since
// reading and writing call this too.
bool Card::FindFirstIdea()
{
    int position = -1;
    CardObject *idea = NextObjectOfKind(position, CardObject::KindIdea);
    if (!idea)
        return false;
    m_firstObject = idea;
    return true;
}

bool Card::hasLiveIdea() const
{
    int position = -1;
    return NextObjectOfKind(position, CardObject::KindIdea) != nullptr;
}

CardObject *Card::GetFirstObject()
{
    // The search runs only when no first object is set; one that is set but marked deleted is
    // returned as it is, so a caller that needs a live object has to check.
    if (!m_firstObject)
        FindFirstIdea();
    return m_firstObject;
}

void Card::SetFirstObject(CardObject *object)
{
    // Null is let through and clears the first object. A pointer from outside the list is ignored,
    // because takeObject and destroyObjects could not keep it from outliving its object.
    if (object && m_objects.IndexOf(object) < 0)
        return;
    m_firstObject = object;
    m_modified = true;
}

void Card::UnscheduleAllItems()
{
    for (CardObject *object : Objects()) {
        if (object->Kind() == CardObject::KindAssoc && !object->IsDeleted())
            static_cast<Assoc *>(object)->setSchedule(0, 0);
    }
}

// Deleted objects get new UIDs as well. Links must already be held as positions at this point, or
// they would go on naming the old UIDs.
void Card::RenewObjectUIDs()
{
    for (CardObject *object : Objects())
        object->AssignNewUID(true);
}

QHash<quint64, int> Card::indexByUID(PtrListView<Card> cards)
{
    QHash<quint64, int> index;
    index.reserve(cards.size());
    // Walks backwards because insert replaces an earlier entry: if cards 2 and 5 share a UID, 5
    // goes in first and 2 then overwrites it.
    for (int i = cards.size() - 1; i >= 0; --i)
        index.insert(uidKey(cards[i]->GetUID()), i);
    return index;
}

// Turns the target of each link into a list position, which outlasts a change of UIDs: an
// association to the object at index 3 holds "3" until IndicesToReferences fetches the new UID
// found there. The objects, and the cards behind `cardIndex`, must keep their order until then.
void Card::ReferencesToIndices(const QHash<quint64, int> &cardIndex)
{
    for (CardObject *object : Objects()) {
        if (object->Kind() == CardObject::KindAssoc) {
            auto *assoc = static_cast<Assoc *>(object);
            CompUID target;
            // An unreadable or missing target is written as -1 and not left alone, since the way
            // back reads this text as a number.
            const int index = ParseCompUID(assoc->getUIDLinkedTo(), target) ? IndexOfObjectByUID(target) : -1;
            assoc->setUIDLinkedTo(platform::num::fromInt(index));
            continue;
        }
        if (object->Kind() == CardObject::KindHyperlink) {
            auto *link = static_cast<Hyperlink *>(object);
            // A link to a page has no card to translate.
            const auto found = cardIndex.constFind(uidKey(link->getCardUID()));
            // The flag tells a position from a real UID. A link to a card outside `cardIndex`
            // keeps its UID and must not be used as a position later; for the others uid1 carries
            // the position and uid2 stays unchanged.
            link->m_cardUIDIsPosition = link->isWormhole() && found != cardIndex.constEnd();
            if (link->m_cardUIDIsPosition)
                link->setCardUID({std::uint32_t(found.value()), link->getCardUID().uid2});
        }
        // uid1 is unsigned, so a missing parent's -1 is held as 4294967295 and turns into -1 again
        // when IndicesToReferences casts it to int.
        if (attachedObjectParentHolder(object))
            object->setParentUID({std::uint32_t(IndexOfObjectByUID(object->GetParentUID())), 0});
    }
}

// `cards` must be in the same order as the list the index was made from, because the positions
// held in the links count in that order.
void Card::IndicesToReferences(PtrListView<Card> cards)
{
    for (CardObject *object : Objects()) {
        if (object->Kind() == CardObject::KindAssoc) {
            auto *assoc = static_cast<Assoc *>(object);
            const CardObject *target = objectAt(platform::num::parseInt(assoc->getUIDLinkedTo()));
            assoc->setUIDLinkedTo(target ? target->GetCompUID() : QString());
            continue;
        }
        if (object->Kind() == CardObject::KindHyperlink) {
            auto *link = static_cast<Hyperlink *>(object);
            if (link->m_cardUIDIsPosition) {
                if (const Card *card = cards[int(link->getCardUID().uid1)])
                    link->setCardUID(card->GetUID());
                // Cleared so that the UID now in the link is not taken for a position if this runs
                // again.
                link->m_cardUIDIsPosition = false;
            }
        }
        if (attachedObjectParentHolder(object)) {
            // Position -1 (a parent that was not on the card) reads as no
            // object, and the link becomes 0, 0.
            const CardObject *parent = objectAt(int(object->GetParentUID().uid1));
            object->setParentUID(parent ? parent->GetUID() : CompUID{});
        }
    }
}
