#pragma once
// The base of everything drawn on a card: ideas, associations, hyperlinks,
// enhancers and embedded files. Each object has a UID pair, soft deletion, a
// modified flag and its "<O>" record in the chapter file. While its card is
// shown it is also one or two canvas objects tagged with its UID text.
#include "model/CompUID.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>

class Card;
class Chapter;
class LoadReport;
class SBuffer;
class QPoint;
class QRect;
namespace platform {
class CMetaDraw;
}
using platform::CMetaDraw;

class CardObject
{
public:
    enum KindCode : int { KindIdea = 1, KindAssoc = 2, KindHyperlink = 3, KindEnhancer = 4, KindComplexEnhancer = 5 };

    virtual ~CardObject();
    CardObject(const CardObject &) = delete;
    CardObject &operator=(const CardObject &) = delete;

    // The kind's type name, the value of the record's Type element.
    virtual QString TypeName() const = 0;
    int Kind() const { return m_kind; }
    static QString TypeNameOf(int kind);

    // Appends the object's "<O>...</O>\r\n" record; a deleted object writes
    // nothing.
    void WriteXml(QString &out) const;
    // Reads the fields from a record's value, elements in any order; missing
    // or malformed elements keep the constructor's values. Values it had to
    // mend are noted in `report` (when given). Always true.
    bool ReadXml(QStringView record, LoadReport *report = nullptr);
    // Builds the object a record's value describes: its first element names
    // the kind. Null (with a note) for any other value.
    static std::unique_ptr<CardObject> FromRecord(QStringView record, LoadReport *report = nullptr);
    static std::unique_ptr<CardObject> MakeOfKind(int kind);
    // Decodes a binary element's value into `buffer` (emptied first); false,
    // leaving it empty, when the text does not decode.
    static bool DecodeBinary(SBuffer &buffer, QStringView encoded);

    // --- the object on the canvas. Each runs inside the exception guard and
    // gives false (or handle 0) when the canvas fails.
    virtual bool HitTest(CMetaDraw &canvas, const QPoint &point, QPoint &offset);
    virtual bool AlwaysFalse() const { return false; }
    // Stores the named data, then deletes the object's canvas objects; the
    // handles keep their values.
    virtual bool RemoveFromCanvas(CMetaDraw &canvas);
    // Writes the named data onto canvas handle 1.
    virtual bool StoreInCanvas(CMetaDraw &canvas);
    // Reads the named data of canvas object `handle`.
    virtual bool LoadFromCanvas(CMetaDraw &canvas, int handle);
    // Canvas handle 2 when `which` is 2, else handle 1; kinds that can
    // re-create their canvas objects do so first.
    virtual int GetCanvasHandle(int which, const QRect *rect, CMetaDraw &canvas);
    // Gives canvas handle 1, and handle 2 when there is one, the UID text.
    void TagCanvasObjects(CMetaDraw &canvas) const;

    CompUID &GetUID() { return m_uid; }
    const CompUID &GetUID() const { return m_uid; }
    void SetUID(const CompUID &uid) { m_uid = uid; }
    QString GetCompUID() const { return FormatCompUID(m_uid); }
    // With `keep`, the current UID text is first kept as the old tag name,
    // unless an earlier one still waits to be matched on the canvas.
    void AssignNewUID(bool keep);

    int GetHandles(int *handle2 = nullptr) const
    {
        if (handle2)
            *handle2 = m_handle2;
        return m_handle1;
    }
    void SetHandles(int handle1, int handle2) { m_handle1 = handle1; m_handle2 = handle2; }
    void SetHandle2(int handle2) { m_handle2 = handle2; }

    void SetModified(bool modified) { m_modified = modified; }
    bool IsModified() const { return m_modified; }
    // Soft deletion: the object stays in its card's list but no walk, record
    // or count sees it. Always marks the object modified.
    void SetDeleted(bool deleted) { m_deleted = deleted; m_modified = true; }
    bool IsDeleted() const { return m_deleted; }

    const CompUID &GetParentUID() const { return m_parentUID; }
    void SetParentUID(const CompUID &uid) { m_parentUID = uid; }
    const QString &OldTagname() const { return m_oldTagname; }
    void SetOldTagname(const QString &text) { m_oldTagname = text; }

    bool bound1 = false;
    bool bound2 = false;
    bool shown = false;
    bool underTest = false;
    bool revealed = false;
    // Back-references for result lists; not owned.
    Card *owningCard = nullptr;
    Chapter *owningChapter = nullptr;

protected:
    explicit CardObject(int kind) : m_kind(kind) {}

    // The kind's own elements, after Type, UID1 and UID2.
    virtual void WriteOwnElements(QString &out) const = 0;
    // The end of the record: the old tag name when set, then "</O>\r\n".
    virtual void WriteRecordEnd(QString &out) const;
    // One element of the record; unknown tags are ignored.
    virtual void ReadElement(const QString &tag, const QString &value, LoadReport *report) = 0;

    // The kind's named data after "Type"; reading gives the kind's result.
    virtual void StoreOwnData(CMetaDraw &canvas) const = 0;
    virtual bool LoadOwnData(CMetaDraw &canvas) = 0;
    // The canvas handle of the shape this object is attached to: the
    // remembered parent's, else the canvas object tagged with ParentUID;
    // 0 when neither is on the canvas.
    int ParentShapeHandle(CMetaDraw &canvas, const CardObject *remembered) const;
    // Adds the 40 by 20 picture of `picturePath` just right of the top-right
    // corner of canvas object `beside`, unselected and tagged; its handle, or
    // 0. A picture that cannot be loaded leaves a plain box in its place.
    int AddIconBeside(CMetaDraw &canvas, const QString &picturePath, int beside) const;
    void StoreParentData(CMetaDraw &canvas) const;
    void LoadParentData(CMetaDraw &canvas);
    // Runs a canvas operation in the guard; false when it threw.
    template <typename F>
    static bool OnCanvas(int place, F &&work);

    void WriteOldTagname(QString &out) const;
    void WriteParentElements(QString &out) const;
    // True when the element was ParentUID1 or ParentUID2.
    bool ReadParentElement(const QString &tag, const QString &value);

    // Record values: numbers as decimal text, texts escaped on writing.
    static std::uint32_t ReadUInt(const QString &value);
    static std::int32_t ReadInt(const QString &value);
    static QString Unescaped(const QString &value);

    CompUID m_parentUID;

private:
    int m_kind;
    CompUID m_uid;
    int m_handle1 = 0;
    int m_handle2 = 0;
    bool m_deleted = false;
    bool m_modified = false;
    QString m_oldTagname;
};

#include "platform/system/Guard.h"

template <typename F>
bool CardObject::OnCanvas(int place, F &&work)
{
    bool result = false;
    if (!platform::guarded(place, [&] { result = work(); }))
        return false;
    return result;
}
