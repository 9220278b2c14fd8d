// Adding and deleting card objects with the card's rules, the default content
// of a new card, pasting a template card, and finding and repairing a card
// whose objects and canvas no longer agree.
//
// The repair never changes a UID and never destroys an object: result lists
// and back-references of other windows may still point at an object, and an
// idea that keeps its UID keeps the associations that lead to it and their
// revision history.
#include "model/Card.h"

#include "model/Assoc.h"
#include "model/CardCanvasIndex.h"
#include "model/CardServices.h"
#include "model/ComplexEnhancer.h"
#include "model/Enhancer.h"
#include "model/Hyperlink.h"
#include "model/Idea.h"
#include "model/ModelServices.h"
#include "model/Requests.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasBatch.h"
#include "platform/system/Guard.h"
#include "platform/system/UiServices.h"

#include <QHash>
#include <QSet>

#include <algorithm>

using namespace platform::canvas;
using platform::CMetaDraw;
using cardindex::KeepCurrent;

namespace {

// LoadObjects gets this as its format argument when CreateFromTemplateXml pastes a picture, so
// stored template pictures have to be in this format.
constexpr int kDrawingFormat = 10;
// Serves both ways of filling a new card: the template is moved so that its top left corner lands
// here, and the plain prompt idea is created here.
const QPoint kPromptPoint(8030, 8030);
const QPoint kDataPoint(8083, 8100);

// A handle below kFirstObjectHandle gives null without asking the drawing, so callers can pass a
// handle that was never set and need no test of their own.
const platform::canvas::CanvasObject *drawnObject(const CMetaDraw &canvas, int handle)
{
    return handle >= kFirstObjectHandle ? canvas.drawing().find(handle) : nullptr;
}

// The names have to match those of CardObject::typeNameOf. A name that is not in the table yields
// 0 and therefore a null pointer, which the caller takes as "no such kind".
std::unique_ptr<CardObject> objectOfTypeName(const QString &typeName)
{
    static const QHash<QString, int> kinds = {
        {QStringLiteral("Idea"), CardObject::KindIdea},
        {QStringLiteral("Assoc"), CardObject::KindAssoc},
        {QStringLiteral("Hyperlink"), CardObject::KindHyperlink},
        {QStringLiteral("Enhancer"), CardObject::KindEnhancer},
        {QStringLiteral("ComplexEnhancer"), CardObject::KindComplexEnhancer},
    };
    const int kind = kinds.value(typeName, 0);
    return kind ? CardObject::makeOfKind(kind) : nullptr;
}

} // namespace

// The idea is drawn first and handed to the card only when that succeeds; otherwise the result
// stays null. The card owns the idea, the returned pointer does not.
Idea *Card::AddIdea(CMetaDraw &canvas, const QPoint &point, const QString *text, bool useTemplate)
{
    Idea *added = nullptr;
    platform::guarded(1192, [&] {
        CardServices::Statistics().CountIdeaCreated();
        auto idea = std::make_unique<Idea>();
        if (idea->CreateOnCanvas(canvas, point.x(), point.y(), text, useTemplate)) {
            added = static_cast<Idea *>(AddObject(std::move(idea)));
            // Remembered by UID so that recountCreatedIdeas can take the idea out of the
            // statistics when it is deleted and put it back when it returns.
            scratch().createdIdeas.insert(uidKey(added->GetUID()));
        }
    });
    return added;
}

// Brings the statistics in line with the ideas AddIdea made on this card. undoneIdeas holds those
// currently not counted, so repeated calls change nothing: after a deletion the first call
// subtracts one, a second call finds the key and does nothing, and once the idea is live again the
// next call adds one back.
void Card::recountCreatedIdeas()
{
    Scratch &s = scratch();
    if (s.createdIdeas.isEmpty())
        return;
    for (const CardObject *object : Objects()) {
        if (object->Kind() != CardObject::KindIdea)
            continue;
        const quint64 key = uidKey(object->GetUID());
        if (!s.createdIdeas.contains(key))
            continue;
        if (object->IsDeleted() && !s.undoneIdeas.contains(key)) {
            s.undoneIdeas.insert(key);
            // remove() is true only when the key was there, so a live idea is counted again only
            // if it had been subtracted before.
            CardServices::Statistics().uncountIdeaCreated();
        } else if (!object->IsDeleted() && s.undoneIdeas.remove(key)) {
            CardServices::Statistics().CountIdeaCreated();
        }
    }
}

// Returns null when an end is missing, when the source idea has no shape on the canvas, when the
// two are already tied, or when the connector cannot be drawn.
Assoc *Card::AddAssociation(CMetaDraw &canvas, CardObject *from, CardObject *to)
{
    Assoc *added = nullptr;
    platform::guarded(1193, [&] {
        if (!from || !to)
            return;
        const int fromShape = from->canvasHandle(1);
        const int toShape = to->canvasHandle(1);
        const auto *shape = drawnObject(canvas, fromShape);
        if (!shape)
            return;
        // The connectors listed on one shape suffice, since a connector between the two would be
        // listed on both. Direction does not matter: with shapes 12 and 15, ends of 15 and 12
        // match the second half of the test, so a reverse association is refused as well.
        for (int handle : shape->connectors) {
            const auto *connector = canvas.drawing().find(handle);
            if (!connector)
                continue;
            const int a = connector->connectorEnds[0];
            const int b = connector->connectorEnds[1];
            if ((a == fromShape && b == toShape) || (a == toShape && b == fromShape)) {
                platform::ui().notice(QStringLiteral("Association Already Present"), 2000);
                return;
            }
        }
        auto assoc = std::make_unique<Assoc>();
        if (!assoc->CreateBetween(canvas, *from, *to))
            return;
        // Read before the move, because the local pointer is empty once AddObject has taken the
        // association.
        const std::uint32_t firstTest = assoc->getNextTest();
        added = static_cast<Assoc *>(AddObject(std::move(assoc)));
        // The card comes up for testing as a whole.
        if (added)
            PostponeDueBefore(firstTest);
    });
    return added;
}

// Makes an enhancer out of the canvas object with this handle; the parent is recorded by its UID
// text, not by pointer.
CardObject *Card::AddEnhancer(CMetaDraw &canvas, int handle, CardObject &parent)
{
    CardObject *added = nullptr;
    platform::guarded(1194, [&] {
        auto enhancer = std::make_unique<Enhancer>();
        if (enhancer->CreateForParent(canvas, handle, parent.GetCompUID()))
            added = AddObject(std::move(enhancer));
    });
    return added;
}

CardObject *Card::AddHyperlink(CMetaDraw &canvas, CardObject &parent)
{
    CardObject *added = nullptr;
    platform::guarded(1195, [&] {
        auto link = std::make_unique<Hyperlink>();
        if (link->DrawWormhole(canvas, parent))
            added = AddObject(std::move(link));
    });
    return added;
}

// Only the extension with its dot is accepted: ".WAV" passes, "wav" does not. Null also comes back
// when no path was chosen or the sound could not be created.
CardObject *Card::AddSound(CMetaDraw &canvas, CardObject &parent, const QString &fileType)
{
    CardObject *added = nullptr;
    platform::guarded(1179, [&] {
        if (fileType.compare(u".wav", Qt::CaseInsensitive) != 0)
            return;
        const QString path = ModelServices::Recorder().recordOrChooseWave();
        // The parent is tested after the recorder returns, so one that was marked deleted by then
        // gets no sound.
        if (path.isEmpty() || parent.IsDeleted())
            return;
        auto sound = std::make_unique<ComplexEnhancer>();
        if (sound->CreateFromFile(canvas, parent, ComplexEnhancer::kMajorTypeSound, path))
            added = AddObject(std::move(sound));
    });
    return added;
}

// Lookups from a parent's UID and from a connector handle to positions in m_objects, rebuilt when
// the relation epoch has moved on. Deleted objects are included and an entry may be out of date,
// so a caller must test the object it finds. The reference is to a member that the next rebuild
// overwrites.
const Card::Relations &Card::relations()
{
    Relations &r = m_relations;
    if (r.made && r.epoch == CardObject::relationEpoch())
        return r;
    r.childrenByParent.clear();
    r.assocsByHandle.clear();
    for (int i = 0; i < m_objects.GetCount(); ++i) {
        const CardObject *object = objectAt(i);
        // Associations are kept out of the parent lookup and found by their connector alone; one
        // without a connector handle appears in neither table.
        if (object->Kind() != CardObject::KindAssoc)
            r.childrenByParent[uidKey(object->GetParentUID())].append(i);
        else if (object->canvasHandle(1) != 0)
            r.assocsByHandle[object->canvasHandle(1)].append(i);
    }
    r.made = true;
    r.epoch = CardObject::relationEpoch();
    return r;
}

// An object already deleted counts as success. False means the deletion was refused or did not
// finish, as with the last live idea of the card.
bool Card::DeleteObjectWithRules(CMetaDraw &canvas, CardObject &object)
{
    if (object.IsDeleted())
        return true;
    return deleteObjectsWithRules(canvas, {&object}) == 1;
}

// Returns how many of the listed objects were deleted, without the dependants: an idea with two
// enhancers and one association gives 1 although four objects are marked. An object that went as a
// dependant of an earlier entry is skipped and not counted either.
int Card::deleteObjectsWithRules(CMetaDraw &canvas, const QList<CardObject *> &objects)
{
    int deleted = 0;
    platform::guarded(1196, [&] {
        const Drawing &drawing = canvas.drawing();

        // The canvas is left alone until every decision is made, then loses
        // all the handles in one walk. `gone` holds the handles already
        // taken, with the connectors that go with them, so that each object
        // sees the canvas it would have seen had the objects gone one by one:
        // a connector taken with its end is no longer there to store into,
        // nor to tie an association to an idea.
        QSet<int> gone;
        QList<int> handles;
        const auto take = [&](CardObject &object) {
            // Presence is worked out before the object's own handles join `gone`; the other way
            // round, an object would look as if it had already been taken. prepareRemoval collects
            // the handles for the single removal at the end.
            const int first = object.canvasHandle(1);
            const bool present = first != 0 && !gone.contains(first) && drawing.find(first);
            object.prepareRemoval(canvas, present, handles);
            for (int handle : {first, object.canvasHandle(2)}) {
                if (handle == 0 || gone.contains(handle))
                    continue;
                if (const auto *drawn = drawing.find(handle)) {
                    gone.insert(handle);
                    for (int connector : std::as_const(drawn->connectors))
                        gone.insert(connector);
                }
            }
        };

        // Who goes with an idea: every other object by its parent's UID,
        // the associations by the connectors on the idea's shape (each shape
        // lists the connectors that end on it), taken in card order. The
        // card's lookups are checked against each object as it is now.
        const auto relatedTo = [&](const CardObject &idea, int shape) {
            const Relations &r = relations();
            const quint64 key = uidKey(idea.GetUID());
            QList<int> with;
            for (int i : r.childrenByParent.value(key)) {
                const CardObject *other = objectAt(i);
                if (other && other->Kind() != CardObject::KindAssoc && uidKey(other->GetParentUID()) == key)
                    with.append(i);
            }
            // A shape that is already in `gone` has lost its connectors too, so it brings no
            // associations with it.
            if (const auto *drawn = shape != 0 && !gone.contains(shape) ? drawing.find(shape) : nullptr)
                for (int connector : std::as_const(drawn->connectors))
                    for (int i : r.assocsByHandle.value(connector)) {
                        const CardObject *other = objectAt(i);
                        if (other && other->Kind() == CardObject::KindAssoc && other->canvasHandle(1) == connector)
                            with.append(i);
                    }
            // Children and associations were gathered separately; sorting their positions merges
            // them into card order. A position listed twice does no harm, as the loop over the
            // result skips an object already marked deleted.
            std::sort(with.begin(), with.end());
            return with;
        };

        // The first live idea in card order. Objects only go during this
        // call, so every place before the cursor stays without a live idea.
        int cursor = 0;
        const auto liveIdeaAt = [&](int i) {
            const CardObject *o = objectAt(i);
            return !o->IsDeleted() && o->Kind() == CardObject::KindIdea;
        };
        // The cursor passes only places without a live idea, never the one excluded by `besides`.
        // With live ideas at 0 and 3, asking besides the one at 0 returns 3 and leaves the cursor
        // at 0; once the idea at 0 is deleted, the next call moves the cursor to 3.
        const auto firstLiveIdea = [&](const CardObject *besides) -> CardObject * {
            while (cursor < m_objects.GetCount() && !liveIdeaAt(cursor))
                ++cursor;
            for (int i = cursor; i < m_objects.GetCount(); ++i)
                if (liveIdeaAt(i) && objectAt(i) != besides)
                    return objectAt(i);
            return nullptr;
        };

        const CardObject *previous = nullptr;
        for (CardObject *listed : objects) {
            // An idea's shape and text picture name it twice, one after the other.
            const bool repeated = listed == previous;
            previous = listed;
            if (!listed || repeated || listed->IsDeleted())
                continue;
            CardObject &object = *listed;
            // A card without a first object gets its first live idea now, because the refusal
            // below depends on knowing it.
            if (!m_firstObject)
                m_firstObject = firstLiveIdea(nullptr);
            // Decided before anything is touched: a refused deletion must not
            // have taken the idea's enhancers, links and recordings with it.
            if (&object == m_firstObject && !firstLiveIdea(&object)) {
                platform::ui().notice(
                    QStringLiteral("\r\n\tCannot delete the first idea (THE Question/First prompt) when there is no "
                                   "alternative.\t\t\r\n\tIf you wish to delete the card.. you should now select "
                                   "'Yes'\t\t\r\n"),
                    99999);
                // Agreeing only sends a request for the whole card. Either way this object stays
                // undeleted and is not counted.
                if (platform::ui().askYesNo(QStringLiteral("Would you like to delete this card?"),
                                            QStringLiteral("Delete fully?")))
                    CardServices::Program().SendRequest(
                        toRequest(requests::DeleteCard{GetCompUID()}));
                continue;
            }
            if (object.Kind() == CardObject::KindIdea) {
                // Collected while the idea's shape is still outside `gone`; taking the idea first
                // would hide its connectors and leave the associations behind.
                const QList<int> with = relatedTo(object, object.canvasHandle(1));
                for (int i : with) {
                    CardObject *other = objectAt(i);
                    if (other->IsDeleted() || other == &object)
                        continue;
                    // An association whose connector went with another end
                    // is no longer tied to this idea.
                    if (other->Kind() == CardObject::KindAssoc && gone.contains(other->canvasHandle(1)))
                        continue;
                    // Marked before it is taken, so that a later entry in the list naming the same
                    // object is passed over.
                    other->SetDeleted(true);
                    take(*other);
                }
            }
            object.SetDeleted(true);
            // The object has to be marked deleted by now, or firstLiveIdea would hand the same
            // idea back as its own successor.
            if (&object == m_firstObject) {
                m_firstObject = firstLiveIdea(nullptr);
                m_modified = true;
            }
            take(object);
            ++deleted;
        }
        // The canvas changes here for the first time, in one call, so the drawing lookups above
        // all worked on an unchanged drawing.
        if (!handles.isEmpty())
            canvas.drawing().removeMany(handles);
    });
    return deleted;
}

// Fills an empty card, from the default template if that works and otherwise with a prompt idea, a
// data idea and the association between them. A card that has objects or a first object is left as
// it is and the result is false.
bool Card::CreateDefaultContent(CMetaDraw &canvas)
{
    if (ObjectCount() > 0 || GetFirstObject())
        return false;
    bool made = false;
    // A broken default template card falls back to the plain content.
    platform::guarded(1197, [&] {
        CMetaDraw *templates = CardServices::Program().defaultTemplateCardCanvas();
        // The template is used only when its canvas holds exactly one object, the one whose
        // CardXML data is read; zero or several lead to the plain content.
        if (!templates || templates->CountObjects(kCountAll) != 1)
            return;
        templates->WalkObjects(kWalkFirst);
        const QString body = valueText(templates->GetObjectData(QStringLiteral("CardXML")));
        if (Idea *idea = CreateFromTemplateXml(canvas, body, kPromptPoint.x(), kPromptPoint.y())) {
            SetFirstObject(idea);
            made = true;
        }
    });
    if (made)
        return true;
    platform::guarded(1198, [&] {
        const QString prompt = Idea::promptQuestionText();
        Idea *question = AddIdea(canvas, kPromptPoint, &prompt, true);
        if (question)
            SetFirstObject(question);
        Idea *data = AddIdea(canvas, kDataPoint, nullptr, true);
        // The plain content counts as made only with both ideas and their association; a failure
        // in between returns false but keeps what was already added.
        made = question && data && AddAssociation(canvas, question, data);
    });
    return made;
}

// Reads the template into a temporary card, pastes its picture onto this canvas, ties pasted
// objects to card objects by tag, gives them new UIDs and moves them into this card. Returns the
// first live idea of the template, or null if there is none or the picture did not load.
Idea *Card::CreateFromTemplateXml(CMetaDraw &canvas, const QString &body, int x, int y)
{
    Idea *result = nullptr;
    platform::guarded(1199, [&] {
        platform::CanvasBatch batch(canvas);
        Card pattern;
        pattern.ReadXml(body);
        if (pattern.PictureBytes().Size() == 0
            || canvas.LoadObjects(pattern.PictureBytes().ToByteArray(), 2, kDrawingFormat) != 1)
            return;
        int left = 0, top = 0, right = 0, bottom = 0;
        canvas.GetObjectBounds(left, top, right, bottom);
        // The whole paste moves by one offset, so its inner layout stays. With x at 8030 and a
        // left bound of 8000, dx is 30.
        int dx = x - left;
        int dy = y - top;
        canvas.MoveSelection(dx, dy, kMoveFlags);
        // The pasted objects are known only through the selection, so it is read before later
        // steps can change it.
        const QList<int> pasted = canvas.drawing().selection();

        QHash<QString, QList<CardObject *>> byUidText;
        for (CardObject *object : pattern.Objects())
            byUidText[object->GetCompUID()].append(object);
        for (int handle : pasted) {
            const auto *drawn = canvas.drawing().find(handle);
            // Both canvas parts of an object carry the same tag, so order decides their roles: the
            // first handle met becomes handle 1, the next handle 2. Pasted handles 41 and 42 with
            // one tag give SetHandles(41, 0) and then SetHandle2(42).
            for (CardObject *object : byUidText.value(drawn ? drawn->tagName : QString())) {
                if (object->canvasHandle(1) == 0)
                    object->SetHandles(handle, 0);
                else
                    object->SetHandle2(handle);
            }
        }

        // New identities for every pasted object, and every reference
        // among them and every pasted canvas object renamed to match.
        QHash<QString, CompUID> renamed;
        // This pass must finish before references are rewritten, since an object may refer to one
        // that comes later in the card. Associations also lose the template's test schedule here.
        for (CardObject *object : pattern.Objects()) {
            if (!result && !object->IsDeleted() && object->Kind() == CardObject::KindIdea)
                result = static_cast<Idea *>(object);
            if (object->Kind() == CardObject::KindAssoc)
                static_cast<Assoc *>(object)->ResetSchedule();
            // The old UID text is taken before AssignNewUID replaces it; it is the key by which
            // links, parents and canvas tags are translated.
            const QString old = object->GetCompUID();
            object->AssignNewUID(false);
            renamed.insert(old, object->GetUID());
        }
        for (CardObject *object : pattern.Objects()) {
            if (object->Kind() == CardObject::KindAssoc) {
                auto *assoc = static_cast<Assoc *>(object);
                const auto target = renamed.constFind(assoc->getUIDLinkedTo());
                if (target != renamed.cend())
                    assoc->setUIDLinkedTo(FormatCompUID(*target));
            }
            // A parent that is not among the pasted objects is not in the map and keeps its UID; a
            // null parent stays null.
            const auto parent = renamed.constFind(FormatCompUID(object->GetParentUID()));
            if (!object->GetParentUID().isNull() && parent != renamed.cend())
                object->setParentUID(*parent);
        }
        // The canvas tags still hold the old UID text here. Left unchanged, they would no longer
        // match their objects, which CheckErrors reports as a problem.
        for (int handle : pasted) {
            canvas.SetCurrentHandle(handle);
            const auto target = renamed.constFind(canvas.GetTagname());
            if (target != renamed.cend())
                canvas.SetTagname(FormatCompUID(*target));
        }
        pattern.RedrawIdeaTexts(canvas, true);
        // Each arrow is drawn again from its connector, which the move kept
        // on its ideas: an arrow a template file brought damaged cannot run
        // off the card.
        for (CardObject *object : pattern.Objects())
            if (!object->IsDeleted() && object->Kind() == CardObject::KindAssoc && object->canvasHandle(1) != 0)
                static_cast<Assoc *>(object)->UpdateArrow(canvas, false);
        // Ownership passes one object at a time from the front, which keeps the template's order.
        // Whatever stayed in `pattern` would be destroyed with it at the end of this block,
        // including the idea in `result`.
        while (pattern.ObjectCount() > 0)
            AddObject(pattern.takeObject(pattern.objectAt(0)));
    });
    return result;
}

// Deletion acts on the current canvas object, so the handle is made current first; a caller that
// needs the former current object has to restore it.
void Card::DeleteCanvasObjectIfPresent(CMetaDraw &canvas, int handle)
{
    if (!drawnObject(canvas, handle))
        return;
    canvas.SetCurrentHandle(handle);
    canvas.DeleteObject(kNewObjectAttributes);
}

// The second object must lie directly after the first in drawing order. Without `fix` this is a
// plain test; with it, true means the order was right or a move was made. False also comes back
// when either object is not drawn, so test for both before reading it as a wrong order.
bool Card::KeepPairAdjacent(int first, int second, CMetaDraw &canvas, bool fix)
{
    if (!drawnObject(canvas, first) || !drawnObject(canvas, second))
        return false;
    const int b = canvas.drawing().indexOf(first) + 1; // position numbers
    const int a = canvas.drawing().indexOf(second) + 1;
    if (a == b + 1)
        return true;
    if (!fix)
        return false;
    // The later of the two is named first. With the first object at 3 and the second at 7 the call
    // gets 7 and 4; with the first at 7 and the second at 3 it gets 7 and 3.
    if (b < a)
        SelectObjectRange(canvas, a, b + 1);
    else
        SelectObjectRange(canvas, b, a);
    return true;
}

namespace {

// One check of the repair: with repair off the first problem ends the check.
class CardChecker
{
public:
    CardChecker(Card &card, CMetaDraw &canvas, bool repair) : card(card), canvas(canvas), repair(repair)
    {
        // Starting point for ideas that must be drawn anew, taken from the scroll position so that
        // they appear near the visible part of the card.
        place = QPoint(int(canvas.GetScrollX()) + 350, int(canvas.GetScrollY()));
    }

    // Notes a problem; true when it is to be mended.
    bool problem()
    {
        found = true;
        return repair;
    }
    // Stays false throughout a repair, so the checks run to their end; in a plain check it turns
    // true at the first problem. Conditions must call problem() last, because the call itself
    // records the problem.
    bool stop() const { return found && !repair; }
    bool has(int handle) const { return drawnObject(canvas, handle) != nullptr; }
    // Gives -1 for an object that is not drawn, so comparing with a wanted type also catches a
    // missing one.
    int typeOf(int handle) const
    {
        const auto *drawn = drawnObject(canvas, handle);
        return drawn ? drawn->type : -1;
    }
    void drop(int handle) { Card::DeleteCanvasObjectIfPresent(canvas, handle); }

    void checkIdea(Idea &idea);
    void checkAssoc(Assoc &assoc);
    void checkHyperlink(Hyperlink &link);
    void checkComplexEnhancer(CardObject &enhancer);
    void checkEnhancer(CardObject &enhancer);
    void checkPair(CardObject &object);
    void checkCanvasObjects();

    Card &card;
    CMetaDraw &canvas;
    bool repair;
    bool found = false;
    QPoint place;
};

// Pairs with a missing part are passed over, as KeepPairAdjacent would answer false for them too
// and a mere gap would be reported as a wrong order.
void CardChecker::checkPair(CardObject &object)
{
    const int h1 = object.canvasHandle(1);
    const int h2 = object.canvasHandle(2);
    if (has(h1) && has(h2) && !Card::KeepPairAdjacent(h1, h2, canvas, false) && problem())
        Card::KeepPairAdjacent(h1, h2, canvas, true);
}

// Works from the shape to the text picture, then to their types and their order. The handles are
// read again at each step because the step before may have replaced them.
void CardChecker::checkIdea(Idea &idea)
{
    static const QSet<int> kWrongShapes = {kTypePicture, kTypeConnector, kTypeFreehand, kTypeLine, kTypePolyline};
    if (!has(idea.canvasHandle(1)) && problem()) {
        // Drawn anew under its own UID and with its own text, so that the
        // associations leading to it and its attached objects stay its own.
        drop(idea.canvasHandle(2));
        idea.SetHandles(0, 0);
        const QRect rect(place.x(), place.y(), 220, 35);
        // The text picture is drawn only if the shape came into being.
        if (idea.recreateOnCanvas(1, &rect, canvas) != 0)
            idea.recreateOnCanvas(2, nullptr, canvas);
        // Moves down by at least 70, so that several ideas redrawn in one run do not start at the
        // same point.
        place.ry() += std::max(idea.Bottom(), 35) + 35;
    }
    if (stop())
        return;
    if (has(idea.canvasHandle(1)) && !has(idea.canvasHandle(2)) && problem())
        idea.recreateOnCanvas(2, nullptr, canvas);
    if (stop())
        return;
    // The type is changed in place instead of redrawing, so the shape keeps its handle and the
    // connectors that end on it.
    if (kWrongShapes.contains(typeOf(idea.canvasHandle(1))) && problem()) {
        canvas.SetCurrentHandle(idea.canvasHandle(1));
        canvas.SetObjectType(kTypeRectangle);
    }
    if (stop())
        return;
    // A picture or a rectangle is accepted here. The value -1 is left out because a missing text
    // picture was dealt with above.
    const int pictureType = typeOf(idea.canvasHandle(2));
    if (pictureType != -1 && pictureType != kTypePicture && pictureType != kTypeRectangle && problem()) {
        drop(idea.canvasHandle(2));
        idea.SetHandle2(0);
        idea.recreateOnCanvas(2, nullptr, canvas);
    }
    if (stop())
        return;
    checkPair(idea);
    if (stop())
        return;
    // A card without a first object counts as a problem too; the first live idea to reach this
    // point takes the role.
    if (!card.GetFirstObject() && problem())
        card.SetFirstObject(&idea);
}

// An association is worth keeping only while its target is an idea of this card. If the target's
// UID cannot be parsed, is not found or belongs to another kind, its drawing is dropped and it is
// marked deleted.
void CardChecker::checkAssoc(Assoc &assoc)
{
    CompUID target;
    CardObject *to = ParseCompUID(assoc.getUIDLinkedTo(), target) ? card.FindObjectByUID(target, false) : nullptr;
    if (!to || to->Kind() != CardObject::KindIdea) {
        if (problem()) {
            drop(assoc.canvasHandle(1));
            drop(assoc.canvasHandle(2));
            assoc.SetDeleted(true);
        }
        return;
    }
    if (typeOf(assoc.canvasHandle(1)) != kTypeConnector && problem()) {
        drop(assoc.canvasHandle(1));
        drop(assoc.canvasHandle(2));
        assoc.SetHandles(0, 0);
        // An association records only its target: the arrow is drawn anew
        // from the card's first object. Its identity and schedule stay.
        const CompUID uid = assoc.GetUID();
        CardObject *first = card.GetFirstObject();
        // The saved UID is put back whether or not the drawing succeeded. After a success the new
        // canvas objects are tagged again, so that they carry the kept UID.
        if (first && assoc.CreateBetween(canvas, *first, *to)) {
            assoc.setUID(uid);
            assoc.tagCanvasObjects(canvas);
        } else {
            assoc.setUID(uid);
        }
    }
    if (stop())
        return;
    // Here the connector is sound and only the curve is missing or of the wrong type, so the arrow
    // alone is drawn again.
    if (has(assoc.canvasHandle(1)) && typeOf(assoc.canvasHandle(2)) != kTypeCurve && problem()) {
        drop(assoc.canvasHandle(2));
        assoc.SetHandle2(0);
        assoc.UpdateArrow(canvas, true);
    }
    if (stop())
        return;
    checkPair(assoc);
}

void CardChecker::checkHyperlink(Hyperlink &link)
{
    // One wrong part is enough to drop both, since the picture and its text are drawn again
    // together.
    if ((typeOf(link.canvasHandle(1)) != kTypePicture || typeOf(link.canvasHandle(2)) != kTypeText) && problem()) {
        drop(link.canvasHandle(1));
        drop(link.canvasHandle(2));
        link.SetHandles(0, 0);
        link.recreateOnCanvas(1, nullptr, canvas);
    }
    if (stop())
        return;
    checkPair(link);
}

// This kind has a single canvas object. A second handle is merely forgotten; if something is still
// drawn under it, checkCanvasObjects meets it as an unbound object.
void CardChecker::checkComplexEnhancer(CardObject &enhancer)
{
    if (!has(enhancer.canvasHandle(1)) && problem())
        enhancer.recreateOnCanvas(1, nullptr, canvas);
    if (stop())
        return;
    if (enhancer.canvasHandle(2) != 0 && problem())
        enhancer.SetHandle2(0);
}

// Unlike the other kinds, a plain enhancer is not drawn again: when its canvas object is missing,
// it is marked deleted.
void CardChecker::checkEnhancer(CardObject &enhancer)
{
    if (!has(enhancer.canvasHandle(1)) && problem())
        enhancer.SetDeleted(true);
}

// The opposite direction of the object checks: walks the canvas and looks for the owner of what is
// drawn. A bound object gets its owner's tag; an unbound one is dropped if temporary, rebuilt as a
// card object if its kind and partner are known, or else attached to the first object as an
// enhancer.
void CardChecker::checkCanvasObjects()
{
    QHash<int, CardObject *> byHandle;
    for (CardObject *object : card.Objects()) {
        if (object->IsDeleted())
            continue;
        for (int which : {1, 2}) {
            if (object->canvasHandle(which) != 0)
                cardindex::insertFirst(byHandle, object->canvasHandle(which), object);
        }
    }
    // The canvas objects by tag, for the partner of an unbound object.
    QHash<QString, QList<int>> byTag;
    // Handles are copied out first because the walk deletes canvas objects; each is looked up
    // again when its turn comes.
    QList<int> handles;
    for (const auto &drawn : canvas.drawing().objects()) {
        handles.append(drawn.handle);
        byTag[drawn.tagName].append(drawn.handle);
    }
    // A partner has the same tag, belongs to no card object and is still drawn. Zero means there
    // is none.
    auto partnerOf = [&](const QString &tag, int handle) {
        for (int other : byTag.value(tag)) {
            if (other != handle && !byHandle.contains(other) && has(other))
                return other;
        }
        return 0;
    };

    for (int handle : handles) {
        if (stop())
            return;
        const auto *drawn = drawnObject(canvas, handle);
        if (!drawn)
            continue; // deleted as a partner or a mark earlier in the walk
        if (CardObject *owner = byHandle.value(handle)) {
            if (drawn->tagName != owner->GetCompUID() && problem()) {
                canvas.SetCurrentHandle(handle);
                canvas.SetTagname(owner->GetCompUID());
            }
            continue;
        }
        if (!problem())
            return;
        if (drawn->value(QStringLiteral("TempType")).isValid()) {
            drop(handle);
            continue;
        }
        const QString tag = drawn->tagName;
        if (std::unique_ptr<CardObject> object = objectOfTypeName(valueText(drawn->value(QStringLiteral("Type"))))) {
            const int partner = partnerOf(tag, handle);
            // Without a partner the object is not rebuilt, even if its kind is known, and falls
            // through to the enhancer below.
            if (partner != 0 && object->LoadFromCanvas(canvas, handle)) {
                // A new UID, because a card object may already hold the one in the tag;
                // tagCanvasObjects then brings both parts in line.
                object->AssignNewUID(false);
                object->SetHandles(handle, partner);
                object->tagCanvasObjects(canvas);
                // Entered for both handles before ownership moves to the card, so that the walk
                // finds an owner when it reaches the partner and does not rebuild it a second
                // time.
                byHandle.insert(handle, object.get());
                byHandle.insert(partner, object.get());
                card.AddObject(std::move(object));
                continue;
            }
        }
        // With no first object to attach to, the drawn object stays as it is, though the problem
        // has been noted.
        if (CardObject *first = card.GetFirstObject()) {
            // The enhancer tags the current canvas object: it must be this one.
            canvas.SetCurrentHandle(handle);
            if (CardObject *enhancer = card.AddEnhancer(canvas, handle, *first))
                byHandle.insert(handle, enhancer);
        }
    }
}

} // namespace

// Checks the card's objects first and the canvas second, so that handles replaced in the first
// pass are bound before unbound objects are sought. With repair the result is true whatever
// happened; without it, true means the check ran to its end and found no problem.
bool Card::CheckErrors(CMetaDraw &canvas, bool repair)
{
    bool found = false;
    const bool completed = platform::guarded(1200, [&] {
        platform::CanvasBatch batch(canvas);
        KeepCurrent current(canvas);
        CardChecker checker(*this, canvas, repair);
        // Objects appended by the repair are checked by the canvas pass.
        const int count = ObjectCount();
        for (int i = 0; i < count && !checker.stop(); ++i) {
            CardObject *object = objectAt(i);
            if (object->IsDeleted())
                continue;
            switch (object->Kind()) {
            case CardObject::KindIdea: checker.checkIdea(*static_cast<Idea *>(object)); break;
            case CardObject::KindAssoc: checker.checkAssoc(*static_cast<Assoc *>(object)); break;
            case CardObject::KindHyperlink: checker.checkHyperlink(*static_cast<Hyperlink *>(object)); break;
            case CardObject::KindComplexEnhancer: checker.checkComplexEnhancer(*object); break;
            default: checker.checkEnhancer(*object); break;
            }
        }
        if (!checker.stop())
            checker.checkCanvasObjects();
        found = checker.found;
    });
    if (repair)
        return true;
    return completed && !found;
}
