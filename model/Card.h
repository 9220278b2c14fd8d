#pragma once
// One page of a chapter: its card objects, the canvas drawing that shows
// them, its place in the chapter's tree, its view and its title. A card owns
// its objects and writes itself as one "<Card>" record of the chapter file.
#include "model/CompUID.h"
#include "model/PtrList.h"
#include "model/SBuffer.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>

class CardObject;
class LoadReport;

class Card
{
public:
    static constexpr float kDefaultOffset = 8000.0f;

    // A new empty card with a fresh UID pair.
    Card();
    virtual ~Card();
    Card(const Card &) = delete;
    Card &operator=(const Card &) = delete;

    // Reads the body of a "<Card>" record. False when the card has no live
    // idea (its elements after UIDFirstObject are then not read); values it
    // had to mend are noted in `report`.
    virtual bool ReadXml(QStringView body, LoadReport *report = nullptr);
    // Appends the record; a deleted card or one without a live idea writes
    // nothing.
    virtual void WriteXml(QString &out);
    virtual bool HandleUnknownTag(const QString &tag, const QString &value) { return true; }
    virtual void WriteExtraTags(QString &out) const {}

    CompUID GetUID() const { return m_uid; }
    CompUID &GetUIDRef() { return m_uid; }
    QString GetCompUID() const { return FormatCompUID(m_uid); }
    void AssignNewUID();
    CompUID GetParentUID() const { return m_parentUID; }
    void SetParentUID(const CompUID &uid) { m_parentUID = uid; }

    const QString &Title() const { return m_title; }
    void SetTitle(const QString &title) { m_title = title; }
    QString DisplayTitle() const;

    // True when the card or any of its objects (deleted ones too, so that a
    // deletion is always saved) is modified.
    bool IsModified();
    // Clearing also clears every object's flag.
    void SetModified(bool modified);
    bool IsDeleted() const { return m_deleted; }
    void SetDeleted(bool deleted) { m_deleted = deleted; m_modified = true; }

    PtrList &GetObjects() { return m_objects; }
    const PtrList &GetObjects() const { return m_objects; }
    int ObjectCount() const { return m_objects.GetCount(); }
    CardObject *ObjectAt(int index) const;
    // Takes ownership and appends.
    void AddObject(std::unique_ptr<CardObject> object);

    CardObject *FindObjectByDrawNumber(int handle, bool includeDeleted) const;
    CardObject *FindObjectByUID(const CompUID &uid, bool includeDeleted) const;
    int IndexOfObjectByUID(const CompUID &uid) const;
    CardObject *FindObjectByOldTagname(const QString &text) const;
    // The next live object after `position` (-1 for the start) of `kind`
    // (0 any); `position` moves to it. Null at the end.
    CardObject *NextObjectOfKind(int &position, int kind) const;
    bool FindFirstIdea();
    CardObject *GetFirstObject();
    void SetFirstObject(CardObject *object) { m_firstObject = object; }

    void RenewObjectUIDs();
    // The links between objects and to cards of `cards` as positions, and
    // back, around a renewal of every UID. A link whose target is missing
    // comes back as no link (0, 0), which the card's repair then mends.
    void ReferencesToIndices(const PtrList &cards);
    void IndicesToReferences(const PtrList &cards);
    // The same, with the position of each card UID (the first card of each,
    // keyed by UidKey) worked out once by the caller.
    void ReferencesToIndices(const QHash<quint64, int> &cardIndex);
    // A card UID pair as one number, for lookups.
    static quint64 UidKey(const CompUID &uid) { return (quint64(uid.uid1) << 32) | uid.uid2; }
    // The positions of the cards of `cards` by UidKey; the first card of a
    // repeated UID wins.
    static QHash<quint64, int> IndexByUID(const PtrList &cards);

    SBuffer pictureBytes;
    std::uint32_t BGColor = 0xFFFFFF;
    QString PlainTextFirstIdea;
    std::int32_t cardNumber = -2;
    float PicXOffs = kDefaultOffset;
    float PicYOffs = kDefaultOffset;
    float ZoomFactor = 1.0f;
    std::int32_t depth = 0;
    QString LastSavedFullPictureFilename;
    CardObject *focusObject = nullptr;
    std::int32_t focusX = 0;
    std::int32_t focusY = 0;

private:
    bool ReadElement(const QString &tag, const QString &value, LoadReport *report);
    void WriteFields(QString &out) const;

    PtrList m_objects{55};
    CardObject *m_firstObject = nullptr;
    CompUID m_uid;
    QString m_title;
    CompUID m_parentUID;
    bool m_modified = false;
    bool m_deleted = false;
};
