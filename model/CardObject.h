#pragma once
// The base of everything drawn on a card: ideas, associations, hyperlinks,
// enhancers and embedded files. Each object has a UID pair, soft deletion, a
// modified flag and its "<O>" record in the chapter file. While its card is
// shown it is also one or two canvas objects tagged with its UID text.
//
// Stored fields change only through setters, and every setter marks the
// object modified, so that no change is lost at exit. What a window or a test
// pass keeps on an object for a while (bound flags, test-mode flags, the
// owning card of a result list) lives in Scratch and marks nothing.
//
// Ownership: a card owns its objects (Card::AddObject, Card::takeObject).
// Objects never own each other; they name each other by UID pair.
#include "model/CompUID.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <memory>

class Card;
class Chapter;
class LoadReport;
struct TagMarks;
class SBuffer;
class QPoint;
class QRect;
struct UnboundCanvasEntry;
namespace platform {
class CMetaDraw;
}
using platform::CMetaDraw;

class CardObject
{
public:
    enum KindCode : int { KindIdea = 1, KindAssoc = 2, KindHyperlink = 3, KindEnhancer = 4, KindComplexEnhancer = 5 };

    // State of a synchronisation or a test pass; never stored, never marks.
    struct Scratch
    {
        bool bound1 = false; // canvas handle 1 was seen in the last synchronisation
        bool bound2 = false;
        bool shown = false;     // test mode: visible
        bool underTest = false; // test mode: tested in this pass
        bool revealed = false;  // test mode: what follows from it is revealed
        // Back-references for result lists (Revision and Testing, search).
        // Not owned. They stay valid while the chapter keeps the card: the
        // lists that set them are refilled before a card is taken out or
        // its chapter closed.
        Card *owningCard = nullptr;
        Chapter *owningChapter = nullptr;
    };

    virtual ~CardObject();
    CardObject(const CardObject &) = delete;
    CardObject &operator=(const CardObject &) = delete;

    // The kind's type name, the value of the record's Type element.
    virtual QString TypeName() const = 0;
    int Kind() const { return m_kind; }
    static QString typeNameOf(int kind);

    // Appends the object's "<O>...</O>\r\n" record; a deleted object writes
    // nothing.
    void WriteXml(QString &out) const;
    // Reads the fields from a record's value, elements in any order; missing
    // or malformed elements keep the constructor's values. Values it had to
    // mend are noted in `report` (when given). Always true. Reading is not a
    // change: the modified flag is left as it was. With `marks` (every "<"
    // of the record, as the card's reader found them), end tags are looked
    // for only there, so the record's units are not searched again.
    bool ReadXml(QStringView record, LoadReport *report = nullptr, const TagMarks *marks = nullptr);
    // Builds the object a record's value describes: its first element names
    // the kind. Null (with a note) for any other value. The caller owns it.
    static std::unique_ptr<CardObject> fromRecord(QStringView record, LoadReport *report = nullptr,
                                                  const TagMarks *marks = nullptr);
    static std::unique_ptr<CardObject> makeOfKind(int kind);
    // Decodes a binary element's value into `buffer` (emptied first); false,
    // leaving it empty, when the text does not decode.
    static bool decodeBinary(SBuffer &buffer, QStringView encoded);

    // --- the object on the canvas. Each runs inside the exception guard and
    // gives false (or handle 0) when the canvas fails.
    virtual bool HitTest(CMetaDraw &canvas, const QPoint &point, QPoint &offset);
    // Stores the named data, then deletes the object's canvas objects; the
    // handles keep their values.
    virtual bool RemoveFromCanvas(CMetaDraw &canvas);
    // What RemoveFromCanvas does before the deletion, for a caller that takes
    // many objects off in one walk: marks the object modified, stores its data
    // when `present` (else no object is left current) and appends the
    // handles to delete.
    void prepareRemoval(CMetaDraw &canvas, bool present, QList<int> &handles);
    // Writes the named data onto canvas handle 1.
    virtual bool StoreInCanvas(CMetaDraw &canvas);
    // Reads the named data of canvas object `handle`.
    virtual bool LoadFromCanvas(CMetaDraw &canvas, int handle);
    // Canvas handle 2 when `which` is 2, else handle 1. Changes nothing.
    int canvasHandle(int which) const { return which == 2 ? m_handle2 : m_handle1; }
    // Draws the object's canvas objects again, replacing those it had (the
    // old ones are deleted from the canvas), under the same UID; then gives
    // canvasHandle(which). Calling it twice leaves one set of canvas objects.
    // Kinds that cannot re-create (associations, enhancers) only give the
    // handle. 0 when the canvas failed, with nothing left behind.
    virtual int recreateOnCanvas(int which, const QRect *rect, CMetaDraw &canvas);
    // Gives canvas handle 1, and handle 2 when there is one, the UID text.
    void tagCanvasObjects(CMetaDraw &canvas) const;

    const CompUID &GetUID() const { return m_uid; }
    void setUID(const CompUID &uid);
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
    // Canvas handles are not stored; setting them marks nothing.
    void SetHandles(int handle1, int handle2)
    {
        relationsChanged();
        m_handle1 = handle1;
        m_handle2 = handle2;
    }
    void SetHandle2(int handle2) { m_handle2 = handle2; }

    void SetModified(bool modified) { m_modified = modified; }
    bool IsModified() const { return m_modified; }
    // Soft deletion: the object stays in its card's list but no walk, record
    // or count sees it. Always marks the object modified.
    void SetDeleted(bool deleted)
    {
        m_deleted = deleted;
        m_modified = true;
    }
    bool IsDeleted() const { return m_deleted; }

    // The idea an attached object (hyperlink, enhancer, embedded file)
    // belongs to; 0, 0 for none.
    const CompUID &GetParentUID() const { return m_parentUID; }
    void setParentUID(const CompUID &uid);
    const QString &OldTagname() const { return m_oldTagname; }

    // Moves with every change of any object's parent UID or canvas handle 1
    // and of any card's list of objects: what a card keeps about who goes
    // with an idea (Card::deleteObjectsWithRules) holds while it stays.
    static std::uint64_t relationEpoch() { return s_relationEpoch; }
    static void relationsChanged() { ++s_relationEpoch; }
    void setOldTagname(const QString &text);

    // Called by the card before it hands out or destroys `gone`, so that no
    // remembered pointer to it is left (hyperlinks and embedded files
    // remember the idea they were drawn beside).
    virtual void forgetObject(const CardObject *gone) {}

    Scratch &scratch() { return m_scratch; }
    const Scratch &scratch() const { return m_scratch; }

protected:
    explicit CardObject(int kind) : m_kind(kind) {}

    // The kind's own elements, after Type, UID1 and UID2.
    virtual void writeOwnElements(QString &out) const = 0;
    // The end of the record: the old tag name when set, then "</O>\r\n".
    virtual void writeRecordEnd(QString &out) const;
    // One element of the record; unknown tags are ignored.
    virtual void ReadElement(QStringView tag, QStringView value, LoadReport *report) = 0;

    // The kind's named data after "Type"; reading gives the kind's result.
    virtual void storeOwnData(CMetaDraw &canvas) const = 0;
    virtual bool loadOwnData(CMetaDraw &canvas) = 0;
    // The canvas handle of the shape this object is attached to: the
    // remembered parent's, else the canvas object tagged with ParentUID;
    // 0 when neither is on the canvas.
    int parentShapeHandle(CMetaDraw &canvas, const CardObject *remembered) const;
    // Adds the 40 by 20 picture of `picturePath` just right of the top-right
    // corner of canvas object `beside`, unselected and tagged; its handle, or
    // 0. A picture file that cannot be read gives a picture object all the
    // same, showing a plain grey box.
    int addIconBeside(CMetaDraw &canvas, const QString &picturePath, int beside) const;
    // Deletes the object's canvas objects that are still on the canvas and
    // clears both handles: before a re-creation, and after a failed one so
    // that no tagged object without a card object stays behind.
    void dropCanvasObjects(CMetaDraw &canvas);
    // The same after a failed creation, in the guard of `place`, with the
    // canvas's events and redraw off.
    void dropCanvasObjectsAfterFailure(CMetaDraw &canvas, int place);
    // Draws an attached object again beside its parent's shape (that of
    // `remembered`, else the one ParentUID names), in one batch and the guard
    // of `place`: the object's old canvas objects go first, then `draw` makes
    // the new ones beside the shape it is given. The new handle `which`, or 0
    // when the parent is not on the canvas or `draw` failed.
    int redrawBesideParent(int place, int which, CMetaDraw &canvas, const CardObject *remembered,
                           const std::function<bool(int parentShape)> &draw);
    void storeParentData(CMetaDraw &canvas) const;
    void loadParentData(CMetaDraw &canvas);
    // Runs a canvas operation in the guard; false when it threw.
    template <typename F>
    static bool OnCanvas(int place, F &&work);

    // The adoption frame every kind's adopt operation shares: makes `first`
    // current, reads the canvas data when `readData`, takes a new UID, marks
    // the object modified and not deleted, binds handle 1 (and handle 2 to
    // `partner` when given), removes the named data from handle 1 and tags
    // both with the new UID text. False when `first` is not on the canvas.
    bool adoptFrame(CMetaDraw &canvas, const UnboundCanvasEntry &first, const UnboundCanvasEntry *partner,
                    bool readData);
    // An attached kind's parent from an entry's Parent text (which the card
    // renames when the parent idea was adopted with it); an empty or
    // unreadable text leaves the parent as it is.
    void takeParentFromEntry(const UnboundCanvasEntry &entry);

    void writeOldTagname(QString &out) const;
    void writeParentElements(QString &out) const;
    // True when the element was ParentUID1 or ParentUID2.
    bool readParentElement(QStringView tag, QStringView value);

    // Record values: numbers as decimal text, texts escaped on writing.
    static std::uint32_t readUInt(QStringView value);
    static std::int32_t ReadInt(QStringView value);
    static QString Unescaped(QStringView value);

    // For the kinds' readers, which fill fields without marking.
    CompUID m_parentUID;

private:
    // ReadXml's walk over the elements from `pos`, with `marks` (when given)
    // naming every "<" there is from it on.
    void readElementsFrom(QStringView record, qsizetype pos, LoadReport *report, const TagMarks *marks);

    int m_kind;
    CompUID m_uid;
    int m_handle1 = 0;
    int m_handle2 = 0;
    bool m_deleted = false;
    bool m_modified = false;
    QString m_oldTagname;
    Scratch m_scratch;

    static inline std::uint64_t s_relationEpoch = 0;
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
