// The card on a canvas: showing its drawing, binding its objects to canvas
// objects by tag, and bringing the object list back in step after the learner
// changed the canvas (drawing, pasting, deleting, undoing).
#include "model/Card.h"

#include "model/Assoc.h"
#include "model/CardCanvasIndex.h"
#include "model/CardDrawing.h"
#include "model/CardDrawingCache.h"
#include "model/CardServices.h"
#include "model/ComplexEnhancer.h"
#include "model/Enhancer.h"
#include "model/Hyperlink.h"
#include "model/Idea.h"
#include "model/IdeaTextRenderer.h"
#include "model/Requests.h"
#include "model/UnboundCanvasEntry.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasBatch.h"
#include "platform/system/Guard.h"
#include "platform/system/UiServices.h"

#include <cmath>
#include <utility>

using namespace platform::canvas;
using platform::CMetaDraw;
using cardindex::EventsOff;
using cardindex::KeepCurrent;

namespace {

constexpr int kDrawingFormat = 10;
// A pass of the adoption looks at no more entries than this, so that a list
// that keeps changing cannot hold the user interface.
constexpr int kAdoptionStepLimit = 1000;

// Key of the data that marks a canvas object as not the card's own: an unbound object carrying it
// is kept out of the adoption list, and the text "PNGOfTCard" under it marks a dropped template
// card.
const QString kTempType = QStringLiteral("TempType");

// What a walk needs of a canvas object, copied before the walk changes it.
struct CanvasEntry
{
    int handle;
    int type;
    QString tag;
};

// Keeps the order of the drawing, which the callers rely on: they find the second canvas object of
// a pair as the entry right after the first.
QList<CanvasEntry> snapshot(const CMetaDraw &canvas)
{
    QList<CanvasEntry> entries;
    const auto &objects = canvas.drawing().objects();
    entries.reserve(qsizetype(objects.size()));
    for (const auto &object : objects)
        entries.append(CanvasEntry{object.handle, object.type, object.tagName});
    return entries;
}

bool isDrawnHandle(int handle) { return handle >= kFirstObjectHandle; }

// Deletes the canvas objects `handles` as one selection.
void deleteCanvasObjects(CMetaDraw &canvas, const QList<int> &handles)
{
    // Going on with an empty list would clear the learner's selection for nothing.
    if (handles.isEmpty())
        return;
    // The deletion below takes the whole selection, so anything selected before must be let go
    // first or it would be deleted too.
    Card::UnselectAllObjects(canvas);
    for (int handle : handles) {
        canvas.SetCurrentHandle(handle);
        canvas.SetSelected(true);
    }
    canvas.DeleteObject(kSelection);
}

// Whatever is neither an idea nor an assoc counts as hanging on a parent, so a new kind is treated
// as attached unless it is excluded here.
bool isAttachedKind(int kind)
{
    return kind != CardObject::KindIdea && kind != CardObject::KindAssoc;
}

} // namespace

bool Card::ShowOnCanvas(CMetaDraw &canvas, int, bool match)
{
    // Set to true as the last step, so that an early return for an empty or unreadable picture
    // reports false.
    bool shown = false;
    platform::guarded(1160, [&] {
        canvas.SetRedraw(false);
        canvas.SetUndoLevels(0);
        // Through PictureBytes: a card read from a file holds its drawing
        // encoded until it is first asked for.
        const SBuffer &picture = PictureBytes();
        if (picture.Size() == 0)
            return;
        // The cached drawing is tried first. When there is none, or loading it does not return 1,
        // the card's own picture is loaded instead.
        bool fromCache = false;
        if (const std::optional<QByteArray> cached = CardDrawingCache::Load(*this))
            fromCache = canvas.LoadObjects(*cached, 0, kDrawingFormat) == 1;
        // Damaged bytes leave an empty canvas: nothing is shown, and nothing
        // is reported as shown.
        if (!fromCache && canvas.LoadObjects(picture.ToByteArray(), 0, kDrawingFormat) != 1)
            return;
        canvas.SetZoom(m_zoom);
        canvas.SetScrollX(m_picXOffs);
        canvas.SetScrollY(m_picYOffs);
        canvas.SetBackColor(m_bgColor);
        canvas.SetUndoLevels(0);
        canvas.SetUndoRecording(true);
        canvas.SetRedraw(true);
        canvas.SetEventMask(kEventMaskNone);
        canvas.SetRedraw(false);
        if (match)
            MatchCanvasObjects(canvas);
        // Needs the handles set by MatchCanvasObjects, because an idea's picture is looked up
        // through its second handle. A drawing taken from the cache is not recorded as owing
        // pictures.
        if (!fromCache)
            oweIdeaTexts(canvas);
        shown = true;
    });
    return shown;
}

// Gives the live objects their handles from the tags of a freshly loaded drawing. With entries
// tagged A, A, B and one untagged, object A gets the first two handles, B gets the third and 0,
// and the untagged one is deleted.
bool Card::MatchCanvasObjects(CMetaDraw &canvas)
{
    return platform::guarded(1161, [&] {
        EventsOff events(canvas);
        // Handles from an earlier canvas are cleared first, so an object whose tag is not in this
        // drawing ends with 0 and 0 instead of pointing at a stranger.
        for (CardObject *object : Objects()) {
            if (!object->IsDeleted())
                object->SetHandles(0, 0);
        }
        const CardObject *head = objectAt(0);
        // The first object decides for the whole card: if it has an old tag name, the canvas still
        // carries old tags, and they are rewritten below to the objects' present UIDs.
        const bool renewal = head && !head->OldTagname().isEmpty();
        QHash<quint64, CardObject *> byUid = cardindex::liveByUid(*this);
        QHash<QString, CardObject *> byOldTag;
        if (renewal) {
            for (CardObject *object : Objects()) {
                if (!object->IsDeleted() && !object->OldTagname().isEmpty())
                    cardindex::insertFirst(byOldTag, object->OldTagname(), object);
            }
        }
        auto retag = [&](int handle, const CardObject &object) {
            canvas.SetCurrentHandle(handle);
            canvas.SetTagname(object.GetCompUID());
        };

        const QList<CanvasEntry> entries = snapshot(canvas);
        QList<int> temporary;
        for (qsizetype i = 0; i < entries.size();) {
            const CanvasEntry &entry = entries[i];
            if (entry.tag.isEmpty()) {
                // Collected here and deleted after the walk, in one go, once the handles are set.
                temporary.append(entry.handle);
                ++i;
                continue;
            }
            CardObject *found = nullptr;
            if (renewal) {
                // Taking the object out of the hash uses an old tag up, so a later, separate entry
                // with the same old tag does not find it here again.
                found = byOldTag.take(entry.tag);
                if (found) {
                    // Once an old name has been used it is cleared; with the first object's name
                    // gone, the next matching is no longer a renewal.
                    found->setOldTagname(QString());
                    retag(entry.handle, *found);
                }
            }
            if (!found)
                found = cardindex::ByTag(byUid, entry.tag);
            ++i;
            if (!found)
                continue;
            int partner = 0;
            // A partner must follow directly and carry the same tag. The comparison uses the tags
            // in the snapshot, so it still holds after the first half has been retagged on the
            // canvas.
            if (i < entries.size() && entries[i].tag == entry.tag && isDrawnHandle(entries[i].handle)) {
                partner = entries[i].handle;
                if (renewal)
                    retag(partner, *found);
                // Steps past the partner, which would otherwise be looked up as an object of its
                // own and overwrite the handles with its own.
                ++i;
            }
            found->SetHandles(entry.handle, partner);
        }
        deleteCanvasObjects(canvas, temporary);
    });
}

// Makes the deleted flags follow the canvas: an object whose tag is missing becomes deleted, and
// one whose tag is there again is revived. It creates no card objects; that is left to
// AdoptCanvasObjects.
void Card::BindObjectsToCanvas(CMetaDraw &canvas)
{
    platform::guarded(1162, [&] {
        EventsOff events(canvas);
        KeepCurrent current(canvas);
        const QList<CanvasEntry> entries = snapshot(canvas);
        QHash<QString, qsizetype> firstByTag;
        firstByTag.reserve(entries.size());
        for (qsizetype i = 0; i < entries.size(); ++i)
            cardindex::insertFirst(firstByTag, entries[i].tag, i);
        // Deleted objects are walked too, since an undo on the canvas can bring their tags back.
        for (CardObject *object : Objects()) {
            const auto found = firstByTag.constFind(object->GetCompUID());
            if (found == firstByTag.cend()) {
                if (!object->IsDeleted())
                    object->SetDeleted(true);
                continue;
            }
            if (object->IsDeleted())
                object->SetDeleted(false);
            const qsizetype i = *found;
            int handle2 = 0;
            object->GetHandles(&handle2);
            // An object that had a second handle takes the entry right after its first, which
            // relies on pairs lying side by side. Handles 20 and 21, found again at index 4 with
            // entries 30 and 31, become 30 and 31; if index 4 is the last entry, they become 30
            // and 0. A second handle of 0 stays 0.
            if (handle2 != 0)
                handle2 = i + 1 < entries.size() ? entries[i + 1].handle : 0;
            object->SetHandles(entries[i].handle, handle2);
        }
    });
}

// The ideas of one card whose text pictures one canvas is still owed.
struct OwedIdeaTexts
{
    // Not owned. The canvas reaches this struct through a weak pointer, so the card is not touched
    // through it once the entry has been dropped.
    Card *card = nullptr;
    // Kept as UIDs and looked up among the live objects at each use, so an idea deleted in the
    // meantime is passed over instead of leaving a dangling pointer.
    QList<CompUID> ideas;
    // "Generating Card From Data...." is up until the first pictures are
    // made: the card as first drawn is then complete.
    bool announced = false;
};

namespace {

// The notice is closed by the same text it was opened with, so both sides take it from here.
const QString &generatingNotice()
{
    static const QString text = QStringLiteral("Generating Card From Data....");
    return text;
}

void closeAnnouncement(OwedIdeaTexts &owed)
{
    // The exchange clears the flag as it reads it, so repeated calls close the notice once.
    if (std::exchange(owed.announced, false))
        platform::ui().closeNotice(generatingNotice());
}

// Decides whether an idea must be rendered. With skipRendered, an idea whose second canvas object
// is already a picture is passed over, unless its Right() is not 0; without it the answer is yes
// for any idea.
bool needsTextPicture(const Idea &idea, const CMetaDraw &canvas, bool skipRendered)
{
    if (!skipRendered || idea.Right() != 0)
        return true;
    const auto *picture = canvas.drawing().find(idea.canvasHandle(2));
    return !picture || picture->type != kTypePicture;
}

// The edges count as part of the boxes: one ending at x = 10 and one starting at x = 10 meet,
// provided they also overlap in y. Both boxes must have left <= right and top <= bottom.
bool intersects(const Bounds &a, const Bounds &b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// True when the idea's shape or its picture reaches into `area`.
bool inArea(const Idea &idea, const CMetaDraw &canvas, const Bounds &area)
{
    for (int which : {1, 2}) {
        const auto *drawn = canvas.drawing().find(idea.canvasHandle(which));
        if (drawn && intersects(drawn->bounds, area))
            return true;
    }
    // An idea with neither object on the canvas ends here as well, so it stays owed until the
    // pictures are asked for without an area.
    return false;
}

// Renders the idea's text picture and lays it on the canvas; false when no
// picture was made.
bool renderTextPicture(Idea &idea, CMetaDraw &canvas, IdeaTextRenderer *renderer)
{
    QImage picture;
    platform::COLORREF background = 0;
    // Evaluated from left to right: no renderer or a failed rendering stops before SetTextPicture,
    // and the canvas keeps what it had.
    return renderer && renderer->RenderIdeaText(idea, canvas, picture, background)
        && idea.SetTextPicture(canvas, picture, background, false);
}

// Makes the owed pictures in `area` (all without one), as the showing of the
// card made them: no undo step, no event, the learner's selection and
// current object kept. True while some are still owed.
bool makeOwedTexts(OwedIdeaTexts &owed, CMetaDraw &canvas, const std::optional<Bounds> &area)
{
    platform::guarded(1201, [&] {
        EventsOff events(canvas);
        KeepCurrent current(canvas);
        const int levels = canvas.GetUndoLevels();
        // With no undo levels the pictures laid below leave no undo step; the count read just
        // before is put back at the end.
        canvas.SetUndoLevels(0);
        // Copied before the pictures are laid, because replacing one can change the selection.
        const QList<int> selected = canvas.drawing().selection();
        bool replaced = false;
        IdeaTextRenderer *renderer = IdeaTextRenderer::instance();
        const QHash<quint64, CardObject *> live = cardindex::liveByUid(*owed.card);
        QList<CompUID> still;
        QList<Idea *> due;
        for (const CompUID &uid : owed.ideas) {
            CardObject *object = live.value(cardindex::Key(uid));
            // An idea that is gone goes into neither list, so its debt simply lapses.
            if (!object || object->Kind() != CardObject::KindIdea)
                continue;
            auto &idea = *static_cast<Idea *>(object);
            if (area && !inArea(idea, canvas, *area)) {
                still.append(uid);
                continue;
            }
            due.append(&idea);
        }
        // A picture laid on the canvas changes nothing another one is made
        // from, so the renderer may make them all at once.
        if (renderer)
            renderer->prepareIdeaTexts(due, canvas);
        for (Idea *idea : due) {
            const int before = idea->canvasHandle(2);
            // Laying a picture can give the idea a new second handle. If the old one was among the
            // selected handles, the selection has to be rebuilt below.
            if (renderTextPicture(*idea, canvas, renderer) && idea->canvasHandle(2) != before)
                replaced = replaced || selected.contains(before);
        }
        // Ideas that were due leave the list whether or not their picture was made, so a failed
        // rendering is not repeated on each later call.
        owed.ideas = still;
        if (replaced || selected != canvas.drawing().selection()) {
            canvas.drawing().selectAll(false);
            for (int handle : selected) {
                canvas.SetCurrentHandle(handle);
                // A handle that has left the canvas does not become current. Without this check
                // the selecting would hit whichever object is current instead.
                if (canvas.GetCurrentHandle() == handle)
                    canvas.SetSelected(true);
            }
        }
        canvas.SetUndoLevels(levels);
    });
    // The notice goes after the first call, even when ideas outside the area are still owed.
    closeAnnouncement(owed);
    return !owed.ideas.isEmpty();
}

} // namespace

// Instead of rendering now, notes which ideas lack a text picture and hands the canvas a maker
// that calls makeOwedTexts when pictures are wanted. RedrawIdeaTexts is the counterpart that
// renders at once.
void Card::oweIdeaTexts(CMetaDraw &canvas)
{
    platform::guarded(1163, [&] {
        auto owed = std::make_shared<OwedIdeaTexts>();
        owed->card = this;
        // Cards of up to three objects are shown without a notice.
        if (ObjectCount() > 3) {
            platform::ui().notice(generatingNotice(), 9999);
            owed->announced = true;
        }
        for (CardObject *object : Objects()) {
            if (object->IsDeleted() || object->Kind() != CardObject::KindIdea)
                continue;
            if (needsTextPicture(*static_cast<Idea *>(object), canvas, true))
                owed->ideas.append(object->GetUID());
        }
        std::erase_if(m_owedTexts, [](const auto &entry) { return entry.use_count() == 1 || entry->ideas.isEmpty(); });
        if (!owed->ideas.isEmpty()) {
            m_owedTexts.push_back(owed);
            const std::weak_ptr<OwedIdeaTexts> entry = owed;
            CMetaDraw *on = &canvas;
            // The maker holds the entry weakly, so the canvas does not keep it alive. Once the
            // card has let go of it, lock() yields null and the maker answers false, meaning
            // nothing is owed.
            canvas.SetPictureMaker([entry, on](const std::optional<Bounds> &area) {
                const std::shared_ptr<OwedIdeaTexts> held = entry.lock();
                return held && makeOwedTexts(*held, *on, area);
            });
        } else {
            // With nothing owed no maker is set that could close the notice later, so it is closed
            // here.
            closeAnnouncement(*owed);
        }
        // ShowOnCanvas has left redrawing off. It comes back on after the maker is in place, so
        // that the refresh can already make use of it.
        canvas.SetRedraw(true);
        canvas.Refresh();
    });
}

// Renders the text pictures one after another before it returns. With skipRendered false, each
// live idea gets a new picture, even if it already has one.
void Card::RedrawIdeaTexts(CMetaDraw &canvas, bool skipRendered)
{
    platform::guarded(1163, [&] {
        const QString &generating = generatingNotice();
        const bool announced = ObjectCount() > 3;
        if (announced)
            platform::ui().notice(generating, 9999);
        // May be null; renderTextPicture then returns false for each idea and the canvas is just
        // refreshed.
        IdeaTextRenderer *renderer = IdeaTextRenderer::instance();
        for (CardObject *object : Objects()) {
            if (object->IsDeleted() || object->Kind() != CardObject::KindIdea)
                continue;
            auto &idea = *static_cast<Idea *>(object);
            if (needsTextPicture(idea, canvas, skipRendered))
                renderTextPicture(idea, canvas, renderer);
        }
        canvas.SetRedraw(true);
        canvas.Refresh();
        // The card is shown: the notice has done its work.
        if (announced)
            platform::ui().closeNotice(generating);
    });
}

void Card::SetIdeaPictureType(CMetaDraw &canvas)
{
    platform::guarded(1164, [&] {
        platform::CanvasBatch batch(canvas);
        for (CardObject *object : Objects()) {
            if (!object->IsDeleted() && object->Kind() == CardObject::KindIdea)
                static_cast<Idea *>(object)->SetTextPictureType(canvas);
        }
    });
}

// Runs in a fixed order: collecting sets the bound flags and the list, adopting uses both,
// deleting reads the flags, and parents are repaired last because the deletions can orphan
// objects. The return value is true in any case; the news is in unboundFound.
bool Card::SyncFromCanvas(CMetaDraw &canvas, bool &unboundFound)
{
    unboundFound = false;
    platform::guarded(1165, [&] {
        EventsOff events(canvas);
        // The canvas never keeps unrealised (type 0) objects, so nothing has
        // to be realised first.
        canvas.SetUndoLevels(0);
        if (FindDroppedTemplateCard(canvas)) {
            // The dropped card has arrived and was taken in: the window waiting
            // for the drop must hear so, or it keeps waiting and calls the
            // drop expired.
            unboundFound = true;
            // This branch leaves before the line that turns undo back on, so it has to do so
            // itself.
            canvas.SetUndoLevels(CardDrawing::kUndoLevels);
            return;
        }
        canvas.SetUndoLevels(CardDrawing::kUndoLevels);
        QList<UnboundCanvasEntry> list;
        CollectUnboundCanvasObjects(canvas, list);
        // Must be read before the adoption, which removes entries from the list: one pasted idea
        // that is adopted would otherwise leave an empty list and look like no find.
        unboundFound = !list.isEmpty();
        AdoptCanvasObjects(canvas, list);
        DeleteVanishedObjects(canvas, list);
        GiveParentlessObjectsFirstIdea(canvas);
    });
    return true;
}

// The flags describe a single comparison with the canvas. Marks left from an earlier one would
// stop CollectUnboundCanvasObjects from binding an object again and would hide its disappearance
// from DeleteVanishedObjects.
void Card::ClearBindFlags()
{
    for (CardObject *object : Objects()) {
        if (!object->IsDeleted()) {
            object->scratch().bound1 = false;
            object->scratch().bound2 = false;
        }
    }
}

// Walks the drawing in order and either marks a card object as bound or lists the canvas object as
// unbound. For an idea's shape and picture followed by a pasted shape, the idea gets both flags
// and the pasted shape is listed with position 3.
void Card::CollectUnboundCanvasObjects(CMetaDraw &canvas, QList<UnboundCanvasEntry> &list)
{
    platform::guarded(1166, [&] {
        EventsOff events(canvas);
        ClearBindFlags();
        QHash<int, CardObject *> byHandle;
        byHandle.reserve(ObjectCount());
        for (CardObject *object : Objects()) {
            // Only first handles are indexed. A second canvas object is recognised solely right
            // behind its first; found anywhere else, it is listed as unbound.
            if (!object->IsDeleted() && object->canvasHandle(1) != 0)
                cardindex::insertFirst(byHandle, object->canvasHandle(1), object);
        }
        const auto &objects = canvas.drawing().objects();
        const qsizetype count = qsizetype(objects.size());
        for (qsizetype i = 0; i < count;) {
            const auto &drawn = objects[size_t(i)];
            CardObject *object = byHandle.value(drawn.handle);
            // Handle and tag must both agree. A pasted copy may carry the tag of its original but
            // has a handle of its own, so it falls through to the list.
            if (object && !object->scratch().bound1 && !object->scratch().bound2
                && object->GetCompUID() == drawn.tagName) {
                object->scratch().bound1 = true;
                ++i;
                const int handle2 = object->canvasHandle(2);
                if (handle2 != 0 && i < count && objects[size_t(i)].handle == handle2
                    && objects[size_t(i)].tagName == drawn.tagName) {
                    object->scratch().bound2 = true;
                    ++i;
                }
                continue;
            }
            // Testing marks and markers are the windows' own, never the card's.
            if (!drawn.value(kTempType).isValid()) {
                // The position counts from 1, so the first object of the drawing, with i = 0, is
                // stored as 1.
                list.append(UnboundCanvasEntry{drawn.handle, int(i + 1), drawn.tagName, std::int16_t(drawn.type),
                                               valueText(drawn.value(QStringLiteral("Type"))),
                                               valueText(drawn.value(QStringLiteral("Parent")))});
            }
            ++i;
        }
    });
}

// Entries pasted together with an idea still name the original idea as parent. Changing the list
// before they are adopted hangs them on the copy; the canvas itself is not touched here.
void Card::RenameParentReferences(const QString &oldText, const QString &newText, QList<UnboundCanvasEntry> &list)
{
    for (UnboundCanvasEntry &entry : list) {
        if (entry.parent == oldText)
            entry.parent = newText;
    }
}

// Turns unbound entries into card objects in two passes, ideas first and then enhancers, assocs
// and hyperlinks. Adopted entries leave the list, and what cannot be read stays in it.
void Card::AdoptCanvasObjects(CMetaDraw &canvas, QList<UnboundCanvasEntry> &list)
{
    platform::guarded(1167, [&] {
        EventsOff events(canvas);
        // A canvas object that is some card object's already (a deleted
        // object's too, which an undo brings back by binding) is never
        // adopted a second time.
        QSet<int> taken;
        taken.reserve(2 * ObjectCount());
        for (const CardObject *object : Objects()) {
            taken.insert(object->canvasHandle(1));
            taken.insert(object->canvasHandle(2));
        }
        // 0 stands for "no handle" and gets in through objects with a single canvas object; it
        // must not count as taken.
        taken.remove(0);
        const QHash<quint64, CardObject *> byUid = cardindex::liveByUid(*this);
        // Looks up the live object whose tag the entry carries, or null. The hash was built before
        // the passes, so objects adopted below are not in it.
        auto original = [&](const UnboundCanvasEntry &entry) { return cardindex::ByTag(byUid, entry.tag); };
        // True when there is no original or when both its halves are still on the canvas. Then the
        // entry is a copy and not a stray half of the original itself.
        auto bothBound = [](const CardObject *f) { return !f || (f->scratch().bound1 && f->scratch().bound2); };
        auto adopted = [&](std::unique_ptr<CardObject> object) {
            // The handles are noted before the move, which leaves the pointer empty.
            taken.insert(object->canvasHandle(1));
            taken.insert(object->canvasHandle(2));
            AddObject(std::move(object));
        };

        // Ideas first, so that their attached objects find the new parent.
        int steps = 0;
        // Each step either moves p on or removes the pair at p; after a removal p stays, because
        // the following entries have moved up into its place.
        for (qsizetype p = 0; p < list.size() && steps < kAdoptionStepLimit; ++steps) {
            const UnboundCanvasEntry &e = list[p];
            const UnboundCanvasEntry *n = p + 1 < list.size() ? &list[p + 1] : nullptr;
            if (e.typeName == u"Idea" && n && n->tag == e.tag && !taken.contains(e.handle)
                && !taken.contains(n->handle) && bothBound(original(e))) {
                auto idea = std::make_unique<Idea>();
                // An idea without text is not adopted; its entries remain in the list.
                if (idea->LoadFromCanvas(canvas, e.handle) && !idea->GetText().isEmpty()
                    && idea->AdoptCanvasObjects(canvas, e, *n)) {
                    // Has to come before the removal, since e refers into the list and its tag is
                    // needed here.
                    RenameParentReferences(e.tag, idea->GetCompUID(), list);
                    list.remove(p, 2);
                    adopted(std::move(idea));
                    continue;
                }
            }
            ++p;
        }

        steps = 0;
        for (qsizetype p = 0; p < list.size() && steps < kAdoptionStepLimit; ++steps) {
            // A copy, unlike in the first pass, because the handle is still needed after the entry
            // has been removed from the list.
            const UnboundCanvasEntry e = list[p];
            const UnboundCanvasEntry *n = p + 1 < list.size() ? &list[p + 1] : nullptr;
            const bool pairedNext = n && n->tag == e.tag;
            const CardObject *f = original(e);
            if (taken.contains(e.handle)) {
                ++p;
                continue;
            }
            if (e.typeName == u"Enhancer" || e.typeName == u"ComplexEnhancer") {
                // Enhancers have one canvas object, so an original that is fully present has the
                // first flag alone. An entry followed by another with the same tag is not taken
                // for an enhancer.
                const bool halfBound = !f || (f->scratch().bound1 && !f->scratch().bound2);
                if (halfBound && !pairedNext) {
                    bool ok = false;
                    std::unique_ptr<CardObject> object;
                    if (e.typeName == u"Enhancer") {
                        auto enhancer = std::make_unique<Enhancer>();
                        // A parent UID whose uid1 is 0 names no parent; such an enhancer is not
                        // adopted.
                        ok = enhancer->LoadFromCanvas(canvas, e.handle) && enhancer->GetParentUID().uid1 != 0
                            && enhancer->AdoptCanvasObject(canvas, e);
                        object = std::move(enhancer);
                    } else {
                        auto complex = std::make_unique<ComplexEnhancer>();
                        ok = complex->LoadFromCanvas(canvas, e.handle) && complex->GetParentUID().uid1 != 0
                            && complex->AdoptCanvasObject(canvas, e);
                        object = std::move(complex);
                    }
                    if (ok) {
                        list.remove(p);
                        adopted(std::move(object));
                        continue;
                    }
                }
            } else if ((e.typeName == u"Assoc" || e.typeName == u"Hyperlink") && pairedNext
                       && !taken.contains(n->handle) && bothBound(f)) {
                // Copied for the same reason as e: n points into the list and is no longer valid
                // after the removal.
                const UnboundCanvasEntry partner = *n;
                bool read = false;
                bool ok = false;
                std::unique_ptr<CardObject> object;
                if (e.typeName == u"Assoc") {
                    auto assoc = std::make_unique<Assoc>();
                    // Says whether the canvas data describes a usable assoc; a zero from either
                    // getter means it does not. Unread entries stay on the canvas, while those
                    // read but not adopted are deleted from it.
                    read = assoc->LoadFromCanvas(canvas, e.handle) && assoc->getNextTest() != 0
                        && assoc->getWeight() != 0;
                    ok = read && assoc->AdoptCanvasLine(canvas, e, partner);
                    object = std::move(assoc);
                } else {
                    auto link = std::make_unique<Hyperlink>();
                    read = link->LoadFromCanvas(canvas, e.handle) && !link->getChapterFileORWebpageName().isEmpty();
                    ok = read && link->AdoptCanvasObjects(canvas, e, partner);
                    object = std::move(link);
                }
                if (read) {
                    list.remove(p, 2);
                    if (ok) {
                        adopted(std::move(object));
                    } else {
                        // Half an arrow or wormhole without its card object
                        // would stay on the canvas for good.
                        DeleteCanvasObjectIfPresent(canvas, e.handle);
                        DeleteCanvasObjectIfPresent(canvas, partner.handle);
                    }
                    continue;
                }
            }
            ++p;
        }
    });
}

// Marks live objects with neither flag set as deleted. Returns false if it stopped early, in which
// case objects at lower indexes have not been looked at.
bool Card::DeleteVanishedObjects(CMetaDraw &canvas, const QList<UnboundCanvasEntry> &)
{
    bool completed = false;
    platform::guarded(1168, [&] {
        for (int i = ObjectCount() - 1; i >= 0; --i) {
            CardObject *object = objectAt(i);
            if (object->IsDeleted())
                continue;
            // Set by CollectUnboundCanvasObjects in the same sync; objects adopted since then are
            // judged by their flags too.
            const bool bound1 = object->scratch().bound1;
            const bool bound2 = object->scratch().bound2;
            const bool hasHandle2 = object->canvasHandle(2) != 0;
            if (bound1) {
                // Complete: both halves were seen, or the object has just one canvas object.
                if (bound2 || !hasHandle2)
                    continue;
                return; // half of a pair seen: the canvas is in the middle of a change
            }
            if (bound2 && hasHandle2)
                return;
            object->SetDeleted(true);
            if (object == m_firstObject) {
                m_firstObject = nullptr;
                // The first object may go only if another idea can take its place. If none is
                // found, both the pointer and the deleted flag are put back, so the card keeps its
                // first text.
                if (!FindFirstIdea()) {
                    platform::ui().messageBox(QStringLiteral(
                        "Am trying to delete an object which was the first text, when there is no alternative"));
                    m_firstObject = object;
                    object->SetDeleted(false);
                    return;
                }
                m_modified = true;
            }
        }
        completed = true;
    });
    return completed;
}

// Hangs attached objects whose parent is no longer live on the first object, then selects them and
// tells the learner.
void Card::GiveParentlessObjectsFirstIdea(CMetaDraw &canvas)
{
    platform::guarded(1169, [&] {
        EventsOff events(canvas);
        CardObject *first = GetFirstObject();
        if (!first)
            return;
        // Holds live objects only, so a parent that DeleteVanishedObjects has just marked deleted
        // counts as missing.
        const QHash<quint64, CardObject *> live = cardindex::liveByUid(*this);
        bool changed = false;
        for (CardObject *object : Objects()) {
            if (object->IsDeleted() || !isAttachedKind(object->Kind())
                || live.contains(cardindex::Key(object->GetParentUID())))
                continue;
            object->setParentUID(first->GetUID());
            // Done at the first find only, so that the selection ends up holding just the objects
            // the message speaks of, and stays as it was when there are none.
            if (!changed)
                UnselectAllObjects(canvas);
            changed = true;
            for (int which : {1, 2}) {
                const int handle = object->canvasHandle(which);
                if (isDrawnHandle(handle)) {
                    canvas.SetCurrentHandle(handle);
                    canvas.SetSelected(true);
                }
            }
        }
        if (changed)
            platform::ui().messageBox(
                QStringLiteral("Selected Objects do not have parents. Allocated initial Question Idea as parent"));
    });
}

bool Card::FindDroppedTemplateCard(CMetaDraw &canvas)
{
    bool found = false;
    platform::guarded(1170, [&] {
        EventsOff events(canvas);
        int handle = 0;
        for (const auto &drawn : canvas.drawing().objects()) {
            if (valueText(drawn.value(kTempType)) == u"PNGOfTCard") {
                // The handle is kept and the loop left before expanding, because the expansion
                // deletes this object from the very list being walked.
                handle = drawn.handle;
                break;
            }
        }
        if (handle == 0)
            return;
        // Reports that a dropped card was there, whether or not its expansion succeeds.
        found = true;
        ExpandDroppedTemplateCard(canvas, handle);
    });
    return found;
}

bool Card::ExpandDroppedTemplateCard(CMetaDraw &canvas, int handle)
{
    bool expanded = false;
    platform::guarded(1171, [&] {
        EventsOff events(canvas);
        canvas.SetCurrentHandle(handle);
        if (canvas.GetCurrentHandle() != handle)
            return;
        // Data and bounds are read before the deletion, since they go with the object. Its left
        // and top edges place the new card where the drop landed.
        const QString body = valueText(canvas.GetObjectData(QStringLiteral("CardXML")));
        int left = 0, top = 0, right = 0, bottom = 0;
        canvas.GetObjectBounds(left, top, right, bottom);
        canvas.DeleteObject(kNewObjectAttributes);
        expanded = CreateFromTemplateXml(canvas, body, left, top) != nullptr;
    });
    return expanded;
}

void Card::RefitAssocArrows(CMetaDraw &canvas)
{
    platform::guarded(1173, [&] {
        KeepCurrent current(canvas);
        for (CardObject *object : Objects()) {
            if (object->IsDeleted() || object->Kind() != CardObject::KindAssoc)
                continue;
            const auto *connector = canvas.drawing().find(object->canvasHandle(1));
            const auto *arrow = canvas.drawing().find(object->canvasHandle(2));
            if (!connector || connector->points.size() < 2)
                continue;
            // An arrow fits when its four points start and end exactly on the connector's ends;
            // the two middle points are free. For a connector from (0,0) to (100,50), an arrow
            // ending at (100,50) fits; once that end moves to (120,50), the arrow is updated. A
            // missing arrow does not fit either.
            const bool fits = arrow && arrow->points.size() == 4 && arrow->points.front() == connector->points[0]
                && arrow->points[3] == connector->points[1];
            if (!fits)
                static_cast<Assoc *>(object)->UpdateArrow(canvas, false);
        }
    });
}

void Card::ClearCanvasObjectData(CMetaDraw &canvas)
{
    platform::guarded(1202, [&] {
        EventsOff events(canvas);
        KeepCurrent current(canvas);
        for (int handle : canvas.drawing().selection()) {
            canvas.SetCurrentHandle(handle);
            if (canvas.GetCurrentHandle() != handle)
                continue;
            // An arrow keeps the learner's bend: it is how the arrow is drawn,
            // not data copied for the card.
            QList<std::pair<QString, QVariant>> kept;
            if (canvas.GetObjectType() == kTypeCurve) {
                for (const QString &name : Assoc::BendOffsetNames())
                    if (const QVariant value = canvas.GetObjectData(name); value.isValid())
                        kept.append({name, value});
            }
            // Drops the object's additional data altogether, which is why the bend values were
            // read beforehand and are set again afterwards.
            canvas.SetAdditionalTagCount(0);
            for (const auto &[name, value] : kept)
                canvas.SetObjectData(name, value);
        }
    });
}

void Card::UnselectAllObjects(CMetaDraw &canvas)
{
    canvas.drawing().selectAll(false);
}

// Replaces the selection with both canvas objects of the parent idea. When there is no such idea
// it returns false, and the old selection is gone all the same.
bool Card::SelectParentIdea(CMetaDraw &canvas, const CardObject &object)
{
    UnselectAllObjects(canvas);
    CardObject *parent = FindObjectByUID(object.GetParentUID(), false);
    if (!parent || parent->Kind() != CardObject::KindIdea)
        return false;
    for (int which : {1, 2}) {
        canvas.SetCurrentHandle(parent->canvasHandle(which));
        canvas.SetSelected(true);
    }
    return true;
}

void Card::SelectChildObjects(CMetaDraw &canvas, const CardObject &object)
{
    UnselectAllObjects(canvas);
    for (const CardObject *child : Objects()) {
        // Assocs and ideas are left out; they are not attached to a parent in this sense.
        if (child->IsDeleted() || !isAttachedKind(child->Kind()) || !(child->GetParentUID() == object.GetUID()))
            continue;
        for (int which : {1, 2}) {
            if (isDrawnHandle(child->canvasHandle(which))) {
                canvas.SetCurrentHandle(child->canvasHandle(which));
                canvas.SetSelected(true);
            }
        }
    }
}

// Brings the objects from start up to but not including end forward as one selection, and leaves
// nothing selected. Positions count from 1: start 0 and end 4 in a drawing of ten take positions
// 1, 2 and 3.
void Card::SelectObjectRange(CMetaDraw &canvas, int end, int start)
{
    KeepCurrent current(canvas);
    UnselectAllObjects(canvas);
    bool any = false;
    for (int position = std::max(start, 1); position < end && position <= canvas.drawing().count(); ++position) {
        canvas.SetCurrentNo(position);
        canvas.SetSelected(true);
        any = true;
    }
    if (any) {
        // Makes the whole selection the current object, so that the operation moves the range
        // together.
        canvas.SetCurrentHandle(kSelection);
        canvas.PutProperty77(kOpBringForward);
        UnselectAllObjects(canvas);
    }
    UnselectAllObjects(canvas);
}

void Card::OpenClickedObject(CMetaDraw &canvas, const std::function<void(const QString &)> &queue, const QPoint &click)
{
    platform::guarded(1174, [&] {
        // Read before the loop, which makes other objects current while selecting.
        const int atEntry = canvas.GetCurrentHandle();
        KeepCurrent current(canvas);
        for (int handle : canvas.drawing().selection()) {
            CardObject *object = FindObjectByDrawNumber(handle, false);
            if (!object)
                continue;
            const int handle1 = object->canvasHandle(1);
            const int handle2 = object->canvasHandle(2);
            auto select = [&](int h, bool on) {
                canvas.SetCurrentHandle(h);
                canvas.SetSelected(on);
            };
            const int other = handle == handle1 ? handle2 : handle1;
            if (object->Kind() == CardObject::KindAssoc && atEntry > kResetHandle) {
                const auto *connector = canvas.drawing().find(handle1);
                bool nearEnd = false;
                if (connector) {
                    // The first two points are the connector's ends. The distance is cut to a
                    // whole number and must be below 20: a click 12 across and 9 down from an end
                    // is 15 away and near, one 16 and 12 away gives 20 and is not.
                    for (const QPoint &end : connector->points.mid(0, 2)) {
                        const QPoint d = end - click;
                        nearEnd = nearEnd || int(std::sqrt(double(d.x()) * d.x() + double(d.y()) * d.y())) < 20;
                    }
                }
                // Near an end, the arrow is deselected and the connector opened; elsewhere along
                // the assoc it is the other way round.
                select(nearEnd ? handle2 : handle1, false);
                queue(toRequest(requests::OpenObject{nearEnd ? handle1 : handle2}));
            } else if (isDrawnHandle(other)) {
                // For other kinds, the half that was not clicked joins the selection, so that the
                // pair is selected together.
                select(other, true);
            }
        }
    });
}
