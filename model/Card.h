#pragma once
// One page of a chapter: its card objects, the canvas drawing that shows
// them, its place in the chapter's tree, its view and its title. A card owns
// its objects and writes itself as one "<Card>" record of the chapter file.
//
// Stored fields change only through setters, and each marks the card
// modified. What the windows keep on a card for a while (its row number in
// the Knowledge Tree, test mode's focus) lives in Scratch and marks nothing.
//
// Ownership: the card owns every object in its list, deleted ones too, and
// destroys them with itself. AddObject takes an object; takeObject hands one
// back. The first object and the focus object are raw pointers into the
// list: takeObject clears them when it takes the object they name, so they
// never outlive it.
#include "model/CompUID.h"
#include "model/PtrList.h"
#include "model/PtrListView.h"
#include "model/SBuffer.h"
#include "model/TagText.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CardObject;
class Chapter;
class LoadReport;
class Assoc;
class Idea;
struct UnboundCanvasEntry;
namespace platform {
class CMetaDraw;
}
struct OwedIdeaTexts;

class Card
{
public:
    static constexpr float kDefaultOffset = 8000.0f;
    static constexpr std::uint32_t kDefaultBGColor = 0xFFFFFF;

    // The windows' state of the card; never stored, never marks.
    struct Scratch
    {
        // The card's row number in the Knowledge Tree (-2: none yet).
        std::int32_t cardNumber = -2;
        // Test mode: the idea shown last and its centre. Points into the
        // card's list; cleared when that object is taken out.
        CardObject *focusObject = nullptr;
        QPoint focus;
        // Ideas this card counted as created, by UID key, and those of them
        // an undo step took back (no longer counted).
        QSet<quint64> createdIdeas;
        QSet<quint64> undoneIdeas;
    };

    // A new empty card with a fresh UID pair.
    Card();
    virtual ~Card();
    Card(const Card &) = delete;
    Card &operator=(const Card &) = delete;

    // Reads the body of a "<Card>" record in place of everything the card
    // held (its objects are destroyed first). False when the card has no live
    // idea (its elements after UIDFirstObject are then not read); values it
    // had to mend are noted in `report`. Reading is not a change.
    virtual bool ReadXml(QStringView body, LoadReport *report = nullptr);
    // ReadXml for a `body` that lies within `owner` (a chapter file's text):
    // the stored drawing is then kept as a view into `owner`, which the card
    // shares (no copy) until its drawing changes or it is read again.
    bool readXmlSharing(const QString &owner, QStringView body, LoadReport *report = nullptr);
    // ReadXml, or readXmlSharing when `owner` is given, for a `body` whose
    // every "<" `marks` names, as the chapter's reader found them while it
    // looked for the record's end: the card's elements are then found
    // without searching its stored drawing a second time.
    bool readXmlMarked(const QString *owner, QStringView body, const TagMarks &marks, LoadReport *report = nullptr);
    // Appends the record; a deleted card writes nothing. A card without a
    // live idea is written with an empty UIDFirstObject, which the reader
    // reads back as a card without a first object, so that its title,
    // drawing and place in the tree are not lost.
    virtual void WriteXml(QString &out);
    // An element of the record this card does not know; false refuses the
    // whole record, which the chapter's reader then keeps as it stands.
    virtual bool HandleUnknownTag(const QString &tag, const QString &value) { return true; }
    virtual void WriteExtraTags(QString &out) const {}

    CompUID GetUID() const { return m_uid; }
    QString GetCompUID() const { return FormatCompUID(m_uid); }
    void AssignNewUID();
    void setUID(const CompUID &uid);
    CompUID GetParentUID() const { return m_parentUID; }
    void setParentUID(const CompUID &uid);

    const QString &Title() const { return m_title; }
    void SetTitle(const QString &title);
    QString DisplayTitle() const;

    // The drawing as the canvas saved it (text pictures as plain boxes). A
    // card read from a file keeps its drawing encoded, as it was stored,
    // until it is asked for here; an unchanged drawing is written back in
    // that stored form.
    const SBuffer &PictureBytes() const;
    void setPictureBytes(const QByteArray &bytes);
    std::uint32_t getBGColor() const { return m_bgColor; }
    void setBGColor(std::uint32_t colour);
    // The first 80 characters of the first idea as plain text.
    const QString &getPlainTextFirstIdea() const { return m_plainTextFirstIdea; }
    void setPlainTextFirstIdea(const QString &text);
    // The view the card was last shown with.
    float getPicXOffs() const { return m_picXOffs; }
    float getPicYOffs() const { return m_picYOffs; }
    float getZoomFactor() const { return m_zoom; }
    void SetView(float picXOffs, float picYOffs, float zoomFactor);
    // The full drawing cache's file name in the temp folder, without folder
    // and extension.
    const QString &getLastSavedFullPictureFilename() const { return m_lastSavedPicture; }
    void setLastSavedFullPictureFilename(const QString &name);

    // True when the card or any of its objects (deleted ones too, so that a
    // deletion is always saved) is modified.
    bool IsModified();
    // Clearing also clears every object's flag.
    void SetModified(bool modified);
    bool IsDeleted() const { return m_deleted; }
    void SetDeleted(bool deleted)
    {
        m_deleted = deleted;
        m_modified = true;
    }

    // Depth in the chapter's tree (1 at the top), as the chapter last
    // computed it; 0 before the card is in a chapter.
    std::int32_t Depth() const { return m_depth; }

    Scratch &scratch() { return m_scratch; }
    const Scratch &scratch() const { return m_scratch; }

    // --- the objects
    // Every object in list order, deleted ones included.
    PtrListView<CardObject> Objects() const { return PtrListView<CardObject>(m_objects); }
    int ObjectCount() const { return m_objects.GetCount(); }
    CardObject *objectAt(int index) const;
    // Takes ownership and appends; gives the object, or null (and destroys
    // it) when the list cannot grow.
    CardObject *AddObject(std::unique_ptr<CardObject> object);
    // Removes `object` from the list and gives it to the caller; null when it
    // is not this card's. The first object and the focus object are cleared
    // when they were it, and no other object keeps a pointer to it.
    std::unique_ptr<CardObject> takeObject(CardObject *object);

    CardObject *FindObjectByDrawNumber(int handle, bool includeDeleted) const;
    // FindObjectByDrawNumber(handle, false) for each handle (null where none
    // is found), from one pass over the objects.
    QList<CardObject *> findObjectsByDrawNumbers(const QList<int> &handles) const;
    CardObject *FindObjectByUID(const CompUID &uid, bool includeDeleted) const;
    int IndexOfObjectByUID(const CompUID &uid) const;
    // The next live object after `position` (-1 for the start) of `kind`
    // (0 any); `position` moves to it. Null at the end.
    CardObject *NextObjectOfKind(int &position, int kind) const;
    bool FindFirstIdea();
    bool hasLiveIdea() const;
    CardObject *GetFirstObject();
    // Must be an object of this card (else nothing changes); marks.
    void SetFirstObject(CardObject *object);

    // Every live association back to never scheduled (next test 0, interval
    // 0); weights stay.
    void UnscheduleAllItems();
    void RenewObjectUIDs();
    // The links between objects and to cards of `cards` as positions, and
    // back, around a renewal of every UID. A link whose target is missing
    // comes back as no link (0, 0), which the card's repair then mends.
    void ReferencesToIndices(const QHash<quint64, int> &cardIndex);
    void IndicesToReferences(PtrListView<Card> cards);
    // A card UID pair as one number, for lookups.
    static quint64 uidKey(const CompUID &uid) { return (quint64(uid.uid1) << 32) | uid.uid2; }
    // The positions of `cards` by uidKey; the first card of a repeated UID
    // wins.
    static QHash<quint64, int> indexByUID(PtrListView<Card> cards);

    // --- the card on a canvas (CardCanvas.cpp). Every operation runs in the
    // exception guard with the canvas's events off, restoring them after.

    // Loads the card's drawing into `canvas`: the full drawing cache when it
    // belongs to exactly these picture bytes, else the bytes (whose idea
    // texts are then rendered again). With `match`, binds the objects by tag.
    // False when the card has no picture bytes. Events and screen updating
    // are left off; the caller switches them on when the card is ready.
    bool ShowOnCanvas(platform::CMetaDraw &canvas, int unused, bool match);
    // Binds every live object to the canvas objects tagged with its UID text,
    // deleting untagged canvas objects; after a renewal of the UIDs it
    // re-tags the canvas objects from their old tag names.
    bool MatchCanvasObjects(platform::CMetaDraw &canvas);
    // After an undo or redo: every object, deleted ones too, is bound to the
    // canvas object carrying its UID text, or marked deleted when none does.
    void BindObjectsToCanvas(platform::CMetaDraw &canvas);
    // Owes `canvas` the text pictures of the live ideas that RedrawIdeaTexts
    // with `skipRendered` would render: the canvas has them made when an
    // idea is first painted (a view makes the rest after its first frame),
    // and all of them before its drawing is saved, copied for export or
    // printed, so what it stores is the same.
    void oweIdeaTexts(platform::CMetaDraw &canvas);
    // Renders every live idea's text picture again; with `skipRendered`,
    // ideas whose picture is already a drawn picture and not measured keep it.
    void RedrawIdeaTexts(platform::CMetaDraw &canvas, bool skipRendered);
    void SetIdeaPictureType(platform::CMetaDraw &canvas);
    // Brings the object list in step with the canvas after the learner
    // changed it: adopts unbound canvas objects, deletes objects whose canvas
    // objects vanished and gives orphans the first idea. `unboundFound` tells
    // whether any canvas object was found without its card object.
    bool SyncFromCanvas(platform::CMetaDraw &canvas, bool &unboundFound);
    void CollectUnboundCanvasObjects(platform::CMetaDraw &canvas, QList<UnboundCanvasEntry> &list);
    void AdoptCanvasObjects(platform::CMetaDraw &canvas, QList<UnboundCanvasEntry> &list);
    // False when it stopped: a half-seen pair, or the first idea would go.
    bool DeleteVanishedObjects(platform::CMetaDraw &canvas, const QList<UnboundCanvasEntry> &list);
    void GiveParentlessObjectsFirstIdea(platform::CMetaDraw &canvas);
    void ClearBindFlags();
    static void RenameParentReferences(const QString &oldText, const QString &newText,
                                       QList<UnboundCanvasEntry> &list);
    bool FindDroppedTemplateCard(platform::CMetaDraw &canvas);
    bool ExpandDroppedTemplateCard(platform::CMetaDraw &canvas, int handle);
    // Redraws every arrow that no longer runs from its connector's start to
    // its end, keeping the learner's bend.
    void RefitAssocArrows(platform::CMetaDraw &canvas);
    // After an undo or redo step: an idea this card made that the step took
    // away is no longer counted as created, and one it brought back counts
    // again.
    void recountCreatedIdeas();
    // Removes all named data from every selected canvas object; the tag name
    // stays, and so do an arrow's four bend offsets.
    void ClearCanvasObjectData(platform::CMetaDraw &canvas);
    static void UnselectAllObjects(platform::CMetaDraw &canvas);
    bool SelectParentIdea(platform::CMetaDraw &canvas, const CardObject &object);
    void SelectChildObjects(platform::CMetaDraw &canvas, const CardObject &object);
    // Brings the canvas objects numbered start to end - 1 one step forward
    // as a block.
    static void SelectObjectRange(platform::CMetaDraw &canvas, int end, int start);
    // Completes the selection after a click; an association clicked near an
    // end of its connector asks (through `queue`) to open the connector,
    // elsewhere the arrow.
    void OpenClickedObject(platform::CMetaDraw &canvas, const std::function<void(const QString &)> &queue,
                           const QPoint &click);

    // --- the test pass (CardTesting.cpp)
    void HideAllObjects(platform::CMetaDraw &canvas);
    void ApplyTestingRule2();
    void PrepareTestLinks(platform::CMetaDraw &canvas);
    void MarkTestedItems(platform::CMetaDraw &canvas);
    void ShowStartIdeas(platform::CMetaDraw &canvas);
    void UpdateRevealState();
    void RevealNearest(const QPoint &point, platform::CMetaDraw &canvas);
    void RevealIdea(Idea &idea, platform::CMetaDraw &canvas);
    void RevealAssoc(Assoc &assoc, platform::CMetaDraw &canvas);
    bool CheckTestPassFinished();
    void AdvanceTestedItems();
    void MarkRecollection(int handle, platform::CMetaDraw &canvas);
    void ApplyRecallMark(int delta, std::uint32_t base, int handle);
    void ShowAllObjects(platform::CMetaDraw &canvas);
    bool HasDueItems() const;
    // True when the learner chose to test the card now.
    bool OfferTestModeOnOpen();
    void ScheduleNewItems();
    void PostponeDueBefore(std::uint32_t t);

    // --- editing and repair (CardEditing.cpp). Creations give the new
    // object, owned by the card, or null with nothing added.
    Idea *AddIdea(platform::CMetaDraw &canvas, const QPoint &point, const QString *text, bool useTemplate);
    Assoc *AddAssociation(platform::CMetaDraw &canvas, CardObject *from, CardObject *to);
    CardObject *AddEnhancer(platform::CMetaDraw &canvas, int handle, CardObject &parent);
    CardObject *AddHyperlink(platform::CMetaDraw &canvas, CardObject &parent);
    // A sound beside `parent`: for ".wav" the recorder gives a file (a new
    // recording or one the learner chose), embedded at once as a
    // ComplexEnhancer. Null when the learner added nothing, the file was
    // refused, or `fileType` is any other type.
    CardObject *AddSound(platform::CMetaDraw &canvas, CardObject &parent, const QString &fileType);
    // False when the deletion was refused (the only idea); nothing is then lost.
    bool DeleteObjectWithRules(platform::CMetaDraw &canvas, CardObject &object);
    // The same for each listed object in turn, as if deleted one by one (an
    // entry equal to the one before it is skipped), with the canvas walked
    // once at the end; the number of listed objects deleted.
    int deleteObjectsWithRules(platform::CMetaDraw &canvas, const QList<CardObject *> &objects);
    bool CreateDefaultContent(platform::CMetaDraw &canvas);
    // Pastes a template card's body at (x, y) with new UIDs and fresh
    // schedules; the first idea pasted, or null.
    Idea *CreateFromTemplateXml(platform::CMetaDraw &canvas, const QString &body, int x, int y);
    // With `repair` off, false at the first problem; with it on, every
    // problem is mended (UIDs kept, nothing destroyed) and the result is true.
    bool CheckErrors(platform::CMetaDraw &canvas, bool repair);
    bool Repair(platform::CMetaDraw &canvas) { return CheckErrors(canvas, true); }
    static void DeleteCanvasObjectIfPresent(platform::CMetaDraw &canvas, int handle);
    static bool KeepPairAdjacent(int first, int second, platform::CMetaDraw &canvas, bool fix);

    // Bumped by every change that can move a card in any chapter's tree
    // (a parent or a UID); chapters compare it to know when their depths
    // are stale.
    static std::uint64_t treeEpoch() { return s_treeEpoch; }
    static void treeChanged() { ++s_treeEpoch; }

private:
    friend class Chapter; // sets the depth it computes

    // Stores a UID that places the card in the tree (its own or its
    // parent's), marks the card modified and makes every tree's depths stale.
    void setTreeUID(CompUID &field, const CompUID &uid);

    // `valueMarks`, when given, names every "<" of the value.
    bool ReadElement(QStringView tag, QStringView value, LoadReport *report, const TagMarks *valueMarks);
    void writeFields(QString &out) const;
    void destroyObjects();
    void resetFields();

    // Who may go with a deleted idea, by place in the list (deleted objects
    // too): every object but the associations by its parent's UID, and the
    // associations by their canvas handle 1. Made when a deletion first
    // needs it and kept while CardObject::relationEpoch() stays, so that a
    // single deletion does not walk the whole card.
    struct Relations
    {
        bool made = false;
        std::uint64_t epoch = 0;
        QHash<quint64, QList<int>> childrenByParent;
        QHash<int, QList<int>> assocsByHandle;
    };
    const Relations &relations();

    PtrList m_objects{55};
    Relations m_relations;
    CardObject *m_firstObject = nullptr;
    CompUID m_uid;
    QString m_title;
    CompUID m_parentUID;
    // The decoded drawing, made from m_pictureStored when first asked for.
    mutable SBuffer m_picture;
    mutable bool m_pictureDecoded = true;
    // The drawing's stored text, while the drawing is unchanged since read:
    // a view into m_pictureOwner, which is the text the card was read from
    // (shared, never written through) or a copy of the stored text alone.
    QStringView m_pictureStored;
    QString m_pictureOwner;
    bool m_hasPictureStored = false;
    // While readXmlSharing runs: the text its body lies in.
    const QString *m_readingFrom = nullptr;
    // While readXmlMarked runs: the body its marks describe.
    struct MarkedBody
    {
        QStringView body;
        TagMarks marks;
    };
    const MarkedBody *m_readingMarked = nullptr;
    std::uint32_t m_bgColor = kDefaultBGColor;
    QString m_plainTextFirstIdea;
    float m_picXOffs = kDefaultOffset;
    float m_picYOffs = kDefaultOffset;
    float m_zoom = 1.0f;
    QString m_lastSavedPicture;
    std::int32_t m_depth = 0;
    bool m_modified = false;
    bool m_deleted = false;
    Scratch m_scratch;
    // What each canvas the card was shown on is still owed; a canvas holds
    // its entry weakly, so the card may go first.
    std::vector<std::shared_ptr<OwedIdeaTexts>> m_owedTexts;

    static inline std::uint64_t s_treeEpoch = 0;
};
