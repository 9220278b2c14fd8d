// The card window's popup menus and the object commands behind them: copying,
// cutting, pasting and deleting sets of canvas objects, adopting pasted
// objects as enhancers and changing enhancers' parent idea.
#include "editor/DlgChild.h"
#include "controller/CanvasOperations.h"

#include "controller/ProgramController.h"
#include "controller/StudyResults.h"
#include "editor/DlgClipboard.h"
#include "editor/DlgDetailsHyperlink.h"
#include "model/Card.h"
#include "model/CardObject.h"
#include "model/ComplexEnhancer.h"
#include "model/Hyperlink.h"
#include "model/PtrList.h"
#include "model/Requests.h"
#include "model/SystemUtils.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasBatch.h"
#include "platform/system/ColorRef.h"
#include "platform/system/Guard.h"
#include "platform/system/UiServices.h"

#include <QMenu>

using namespace platform::canvas;

namespace {

// Builds the popup menus and carries out their commands on the card and its canvas. showPopupMenu
// queues the chosen item's number to onMenuCommand, which picks the handler. Commands for one
// object first call SelectMenuObject, which makes MenuObject the selection and stores it in
// MenuSelection; commands for several objects start from the MenuSelection already stored, so both
// kinds share the same copy, cut, paste and delete code. Cut, delete and send-to-back restore that
// selection inside a CanvasBatch and then mark the card modified.
constexpr int kPlaceMenuCommand = 4700;
// The most objects a cut or delete will take. A selection of 1000 still passes; meeting a 1001st
// refuses the whole command instead of deleting a part.
constexpr int kMaxDeleteWalk = 1000;
// In milliseconds, but OnAddAssociationFrom divides it by 1000 in whole numbers, so a value below
// 1000 would add no grace at all.
constexpr int kAddAssociationGraceMs = 10000;

struct MenuItem
{
    int id; // 0: a separator
    const char *text;
};

// The items of each popup menu, in order; 156 (a sound) continues with 154.
QList<MenuItem> menuItems(int menuId)
{
    switch (menuId) {
    case 151:
        return {{231, "Paste"}, {0, nullptr}, {395, "Center On First Idea"}, {0, nullptr},
                {232, "Operate on Card Data"}, {233, "Change Background"}, {234, "Toggle Assoc's Visibility"},
                {235, "Print"}, {0, nullptr}, {262, "Analyze Card"}};
    case 153:
        return {{219, "Cut Idea"}, {220, "Copy Idea"}, {222, "Delete Idea"}, {0, nullptr},
                {223, "Select Enhancers"}, {0, nullptr}, {32779, "Make this idea the First Idea on Card"},
                {0, nullptr}, {32780, "Add Association FROM this idea"}};
    case 154:
        return {{224, "Cut Enhancer"}, {225, "Copy Enhancer"}, {226, "Paste Enhancer"}, {227, "Delete Enhancert"},
                {0, nullptr}, {228, "Show Parent Idea"}, {0, nullptr}, {138, "Change Parent of Selected Enhancer"}};
    case 155:
        return {{229, "Delete"}, {0, nullptr}, {230, "View/Edit Details"}};
    case 156:
        return QList<MenuItem>{{242, "Play"}, {0, nullptr}, {243, "Edit"}, {0, nullptr}} + menuItems(154);
    case 161:
        return {{236, "Delete"}, {237, "View/Edit Details"}};
    case 163:
        return {{238, "Cut Multiple"},    {239, "Copy Multiple"}, {240, "Paste Multiple"},
                {241, "Delete Multiple"}, {339, "Copy For Export"}, {0, nullptr},
                {278, "Change Parent of Selected Enhancers"}, {0, nullptr}, {32782, "Send To Back"}};
    case 387:
        return {{32778, "Exit Here - Center on this point"}, {32777, "Exit Here - This point to Top Left"}};
    default:
        return {};
    }
}

// Accepts null and answers false, so callers can pass a failed lookup or an unset MenuObject
// straight in.
bool isEnhancerKind(const CardObject *object)
{
    return object
        && (object->Kind() == CardObject::KindEnhancer || object->Kind() == CardObject::KindComplexEnhancer);
}

} // namespace

void DlgChild::showPopupMenu(int menuId, const QPoint &at)
{
    const QList<MenuItem> items = menuItems(menuId);
    // An unknown menu number gives an empty list and returns here, before a menu that is already
    // open is closed.
    if (items.isEmpty())
        return;
    // One popup at a time: closing the previous one also gets it deleted, through its
    // delete-on-close attribute.
    if (m_popupMenu)
        m_popupMenu->close();
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("menu%1").arg(menuId));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MenuItem &item : items) {
        if (item.id == 0) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(QString::fromLatin1(item.text));
        action->setData(item.id);
        // Item 234 has nothing behind it; it stays, without effect.
        const int id = item.id;
        // Queued: the command runs after the canvas's Click that ends the
        // right click, as the menu's command message did.
        connect(action, &QAction::triggered, this,
                [this, id] { platform::guarded(kPlaceMenuCommand, [&] { onMenuCommand(id); }); },
                Qt::QueuedConnection);
    }
    m_popupMenu = menu;
    // popup() returns without waiting for a choice, so the actions outlive this call and its item
    // list; that is why each one captures its id by value.
    menu->popup(mapToGlobal(at));
}

// The result says whether the number was dispatched, not whether the command did anything: a
// handler that returns early still gives true. Without a card, or for a number with no case such
// as 234, it is false.
bool DlgChild::onMenuCommand(int id)
{
    if (!GetCard())
        return false;
    Card &card = *GetCard();
    switch (id) {
    case 219: case 224: SelectMenuObject(); OnCutMultiple(); break;
    case 220: case 225: SelectMenuObject(); OnCopyMultiple(); break;
    case 222: case 227: case 236: SelectMenuObject(); OnDeleteMultiple(); break;
    case 229:
        SelectMenuObject();
        OnDeleteMultiple();
        card.SetModified(true);
        break;
    case 226: SelectMenuObject(); OnPasteMultiple(); break;
    case 238: OnCutMultiple(); break;
    case 239: OnCopyMultiple(); break;
    case 240: OnPasteMultiple(); break;
    case 241: OnDeleteMultiple(); break;
    case 231: OnPaste(); break;
    case 339: OnCopyForExport(); break;
    case 32782: OnSendToBack(); break;
    case 223: OnSelectEnhancers(); break;
    case 228: OnShowParentIdea(); break;
    case 32779: OnMakeFirstIdea(); break;
    case 32780: OnAddAssociationFrom(); break;
    case 278: OnChangeEnhancerParent(); break;
    case 138:
        OnChangeEnhancerParent();
        card.SetModified(true);
        break;
    case 230: OnViewAssocDetails(); break;
    case 237: OnViewHyperlinkDetails(); break;
    case 232: OnOperateOnCardData(); break;
    case 262: OnAnalyzeCard(); break;
    case 233: OnChangeBackground(); break;
    case 235: OnPrintCard(); break;
    case 395: OnCentreOnFirstIdea(); break;
    case 242: OnPlaySound(); break;
    case 243: OnEditSound(); break;
    // The two exit items differ only in the argument: 0 to centre on the point, 2 to bring it to
    // the top left.
    case 32778: DefineLinkAt(0); break;
    case 32777: DefineLinkAt(2); break;
    default: return false;
    }
    return true;
}

// Turns a command on the clicked object into a command on a selection. With no MenuObject it
// returns at once, and both the canvas selection and MenuSelection stay as they were.
void DlgChild::SelectMenuObject()
{
    if (!MenuObject)
        return;
    platform::CMetaDraw &canvas = GetCanvas();
    CanvasOperations::UnselectAllObjects(canvas);
    // A card object can own two canvas objects, as an association does with its connector and its
    // arrow, and both must be selected together. A slot with no drawn object behind it is skipped.
    // SetSelected acts on the current object, so the handle has to be set first.
    for (int which : {1, 2}) {
        const int handle = MenuObject->canvasHandle(which);
        if (handle >= kFirstObjectHandle && canvas.drawing().find(handle)) {
            canvas.SetCurrentHandle(handle);
            canvas.SetSelected(true);
        }
    }
    // The commands that follow restore MenuSelection instead of reading the live selection;
    // without this line they would act on whatever was stored earlier.
    SaveSelection(&MenuSelection);
}

// ------------------------------------------------------------- copy, cut, delete

void DlgChild::OnCopyMultiple()
{
    platform::CMetaDraw &canvas = GetCanvas();
    platform::CanvasBatch batch(canvas);
    // The copy takes its objects from the canvas selection, which may have changed since the menu
    // was opened.
    RestoreSelection(&MenuSelection);
    controller().clipboard().CopyObjectsToClipboard(canvas, GetCard(), true);
}

void DlgChild::OnCutMultiple()
{
    // The objects go only once their copy is safe: a failed copy (the
    // clipboard file not writable) must not lose them, nor may a selection
    // holding something that is not a card object, which the copy would
    // delete on its own.
    QList<CardObject *> objects;
    if (!collectMenuSelectionObjects(objects))
        return;
    platform::CMetaDraw &canvas = GetCanvas();
    // Declared outside the block so that the copy's batch ends before the deletion opens its own.
    bool copied = false;
    {
        platform::CanvasBatch batch(canvas);
        RestoreSelection(&MenuSelection);
        copied = controller().clipboard().CopyObjectsToClipboard(canvas, GetCard(), true);
    }
    if (!copied)
        return;
    // The undo step begins only after the copy has succeeded, so a cut that is given up starts no
    // new step.
    startNewUndoStep();
    deleteCollectedObjects(objects);
}

// Gives either the card objects behind the whole stored selection, or false and an empty list. If
// three canvas objects are selected and the second belongs to no card object, the lookup holds a
// null in its place and all three are refused.
bool DlgChild::collectMenuSelectionObjects(QList<CardObject *> &objects)
{
    objects.clear();
    if (!GetCard())
        return false;
    platform::CMetaDraw &canvas = GetCanvas();
    platform::CanvasBatch batch(canvas);
    RestoreSelection(&MenuSelection);
    QList<int> handles;
    canvas.WalkObjects(kWalkFirstSelected);
    // The walk moves the canvas's current object along the selection; a handle below
    // kFirstObjectHandle means there are no more.
    for (int handle = canvas.GetCurrentHandle(); handle >= kFirstObjectHandle; handle = canvas.GetCurrentHandle()) {
        if (handles.size() >= kMaxDeleteWalk)
            return false;
        handles.append(handle);
        canvas.SetCurrentHandle(handle);
        canvas.WalkObjects(kWalkNextSelected);
    }
    objects = GetCard()->findObjectsByDrawNumbers(handles);
    if (objects.contains(nullptr)) {
        objects.clear();
        return false;
    }
    return true;
}

// Needs a card and does not test for one: callers come here only after collectMenuSelectionObjects
// has returned true, which it never does without a card.
void DlgChild::deleteCollectedObjects(const QList<CardObject *> &objects)
{
    platform::CMetaDraw &canvas = GetCanvas();
    {
        platform::CanvasBatch batch(canvas);
        GetCard()->deleteObjectsWithRules(canvas, objects);
    }
    canvas.Refresh();
    GetCard()->SetModified(true);
}

void DlgChild::OnDeleteMultiple()
{
    startNewUndoStep();
    QList<CardObject *> objects;
    // All or nothing: when collecting refuses the selection, no object is deleted.
    if (collectMenuSelectionObjects(objects))
        deleteCollectedObjects(objects);
    else if (GetCard())
        GetCard()->SetModified(true);
}

// ------------------------------------------------------------- paste

void DlgChild::OnPasteMultiple()
{
    RestoreSelection(&MenuSelection);
    OnPaste();
    if (GetCard())
        GetCard()->SetModified(true);
}

// Tries the system clipboard first and turns to the program's own only if that gives nothing. Data
// from the system arrives as bare canvas objects, which AdoptPastedEnhancers attaches to the
// current object; the program's own objects are matched to the card by SyncFromCanvas instead.
void DlgChild::OnPaste()
{
    if (!GetCard())
        return;
    ProgramController &pc = controller();
    platform::CMetaDraw &canvas = GetCanvas();
    startNewUndoStep();
    platform::CanvasBatch batch(canvas);
    const QPoint at = MouseDrawingPoint();
    DlgClipboard &clipboard = DlgClipboard::Shared(*this);
    if (clipboard.PasteFromSystemClipboard()) {
        Notice(QStringLiteral("Data from System Clipboard"), 1000);
        // Only what arrives may be adopted, never what was selected before.
        UnselectAll();
        if (clipboard.TransferToCanvas(pc.clipboard(), canvas, at))
            AdoptPastedEnhancers();
    } else {
        Notice(QStringLiteral("Data from Quillarbor Clipboard"), 1000);
        if (pc.clipboard().PasteObjectsFromClipboard(canvas, at, true)) {
            // SyncFromCanvas needs somewhere to put this answer; it is not read here.
            bool unboundFound = false;
            GetCard()->SyncFromCanvas(canvas, unboundFound);
        }
    }
    canvas.Refresh();
    GetCard()->SetModified(true);
}

// Makes the selected canvas objects enhancers of the current object. If there is none, they stay
// on the canvas without being adopted.
void DlgChild::AdoptPastedEnhancers()
{
    CardObject *parent = CurrentObject();
    if (!parent || !GetCard())
        return;
    platform::CMetaDraw &canvas = GetCanvas();
    CanvasOperations::ActOnTypeZeroObjects(canvas);
    canvas.SetCurrentHandle(kSelection);
    // The handles are listed before the first adoption because the walk steps on from the current
    // object, and AddEnhancer is handed the same canvas.
    QList<int> pasted;
    canvas.WalkObjects(kWalkFirstSelected);
    for (int handle = canvas.GetCurrentHandle(); handle >= kFirstObjectHandle; handle = canvas.GetCurrentHandle()) {
        pasted.append(handle);
        canvas.WalkObjects(kWalkNextSelected);
    }
    for (int handle : pasted) {
        // A canvas object that already belongs to a card object stays its own.
        if (GetCard()->FindObjectByDrawNumber(handle, true))
            continue;
        if (!GetCard()->AddEnhancer(canvas, handle, *parent)) {
            MessageBox(QStringLiteral("PasteFailedUndoingLastChange"));
            // OnPaste opened a new undo step before the transfer, so stepping back once is aimed
            // at the paste and not at earlier work. The loop ends here too: if the second of three
            // objects is refused, the third is not tried, as its handle may be gone after the
            // undo.
            canvas.Undo(1);
            // The undo changed the drawing underneath the card, so its objects have to be tied to
            // the canvas again.
            GetCard()->BindObjectsToCanvas(canvas);
            return;
        }
    }
}

// ------------------------------------------------------------- other object commands

void DlgChild::OnCopyForExport()
{
    platform::CMetaDraw &canvas = GetCanvas();
    platform::CanvasBatch batch(canvas);
    RestoreSelection(&MenuSelection);
    canvas.RunCommand(kCommandCopyForExport, kSelection);
}

void DlgChild::OnSendToBack()
{
    platform::CMetaDraw &canvas = GetCanvas();
    {
        platform::CanvasBatch batch(canvas);
        RestoreSelection(&MenuSelection);
        // Making kSelection current aims the next property call at the whole selection rather than
        // at one object.
        canvas.SetCurrentHandle(kSelection);
        canvas.PutProperty77(kOpSendToBack);
    }
    if (GetCard())
        GetCard()->SetModified(true);
}

void DlgChild::OnSelectEnhancers()
{
    startNewUndoStep();
    platform::CanvasBatch batch(GetCanvas());
    if (MenuObject && MenuObject->Kind() == CardObject::KindIdea && GetCard())
        GetCard()->SelectChildObjects(GetCanvas(), *MenuObject);
}

void DlgChild::OnShowParentIdea()
{
    platform::CanvasBatch batch(GetCanvas());
    if (isEnhancerKind(MenuObject) && GetCard())
        GetCard()->SelectParentIdea(GetCanvas(), *MenuObject);
}

void DlgChild::OnMakeFirstIdea()
{
    // Only an idea may become the first object. OnCentreOnFirstIdea glides to it, and
    // OnCanvasChange does not adopt drawn objects while the card has none.
    if (MenuObject && MenuObject->Kind() == CardObject::KindIdea && GetCard())
        GetCard()->SetFirstObject(MenuObject);
}

void DlgChild::OnAddAssociationFrom()
{
    if (!MenuObject)
        return;
    CurrentIdea = MenuObject;
    // A stamp in the future: the next idea clicked within 10 seconds plus the
    // fast-association time is joined from this one.
    NowStamp(LastIdeaClickTime);
    // The time field counts seconds, so 10000 / 1000 adds 10: a command given at second 500 leaves
    // a stamp of 510, and a click at 505 still comes before it.
    LastIdeaClickTime.time += kAddAssociationGraceMs / 1000;
    Notice(QStringLiteral("You have 10 seconds to click on the idea to connect to"), 3000);
}

// Changes no parent itself: it gathers the selected enhancers in PendingEnhancers, where they wait
// for the learner's next click on an idea.
void DlgChild::OnChangeEnhancerParent()
{
    if (!GetCard())
        return;
    platform::CMetaDraw &canvas = GetCanvas();
    platform::CanvasBatch batch(canvas);
    RestoreSelection(&MenuSelection);
    // Enhancers left from an earlier use must not move along with the new ones.
    resetPendingEnhancers();
    for (int handle : MenuSelection.handles) {
        CardObject *object = GetCard()->FindObjectByDrawNumber(handle, false);
        // Other kinds in the selection are passed over. The IndexOf test keeps an enhancer with
        // two canvas objects from being listed twice: handles 12, 13 and 20, with 12 and 13 of the
        // same enhancer, give two entries.
        if (isEnhancerKind(object) && PendingEnhancers->IndexOf(object) < 0)
            PendingEnhancers->Add(object);
    }
    if (PendingEnhancers->GetCount() > 0)
        Notice(QStringLiteral("\r\n\r\n\r\n       Next idea you click on will become the NEW PARENT IDEA of the "
                              "selected enhancers. \r\n\r\n        i.e. The enhancers selected will specifically "
                              "refer to that idea.                \r\n\r\n\r\n\r\n          (right click "
                              "background to cancel) "),
               10000);
    else
        Notice(QStringLiteral("\r\n\r\n\r\n       No Enhancers selected          \r\n\r\n\r\n"), 10000);
}

void DlgChild::OnViewHyperlinkDetails()
{
    // The kind test is what makes the cast to Hyperlink below valid.
    if (!MenuObject || MenuObject->Kind() != CardObject::KindHyperlink)
        return;
    DlgDetailsHyperlink details(controller().chapters(), *static_cast<Hyperlink *>(MenuObject), &GetCanvas(), this);
    // exec() blocks until the dialog is closed, so the dialog can live on the stack.
    details.exec();
}

namespace {

// The card's live objects of `kind` (or just `only`), each told its card and
// chapter, listed in Results and Operations.
void listInResults(Card *card, int kind, CardObject *only = nullptr)
{
    ProgramController *pc = ProgramController::Get();
    StudyResults *results = pc ? pc->Results() : nullptr;
    Chapter *chapter = card && pc ? pc->chapters().FindChapterOfCard(card) : nullptr;
    // A missing controller, card, results window or chapter all end here, with nothing shown.
    if (!results || !chapter)
        return;
    QList<CardObject *> objects;
    for (CardObject *object : card->Objects()) {
        // Deleted objects can still be in the card's list, so they are filtered out here.
        if (!object || object->IsDeleted() || object->Kind() != kind || (only && object != only))
            continue;
        // ShowResults receives only the objects, so their card and chapter travel with them in the
        // scratch data.
        object->scratch().owningCard = card;
        object->scratch().owningChapter = chapter;
        objects << object;
    }
    // Also called when nothing matched, with an empty list.
    results->ShowResults(objects);
}

} // namespace

void DlgChild::OnViewAssocDetails()
{
    if (MenuObject && MenuObject->Kind() == CardObject::KindAssoc)
        listInResults(GetCard(), CardObject::KindAssoc, MenuObject);
}

void DlgChild::OnOperateOnCardData() { listInResults(GetCard(), CardObject::KindIdea); }

void DlgChild::OnAnalyzeCard() { listInResults(GetCard(), CardObject::KindAssoc); }

void DlgChild::OnChangeBackground()
{
    if (!GetCard())
        return;
    platform::CMetaDraw &canvas = GetCanvas();
    platform::CanvasBatch batch(canvas);
    startNewUndoStep();
    const std::optional<QColor> chosen = platform::ui().chooseColour(platform::toQColor(0));
    // No value means that no colour was chosen; the background and the card keep theirs.
    if (!chosen)
        return;
    const platform::COLORREF colour = platform::fromQColor(*chosen);
    canvas.SetBackColor(colour);
    // The colour goes to both sides: the canvas for display, the card as its own record.
    GetCard()->setBGColor(colour);
    platform::COLORREF shade = colour;
    // The shade is the chosen colour shifted by 40, and by -40 only if ShiftColor answers false to
    // the first attempt.
    if (!ShiftColor(colour, 40, shade))
        ShiftColor(colour, -40, shade);
    canvas.SetBackShadeColor(shade);
    GetCard()->SetModified(true);
}

void DlgChild::OnPrintCard()
{
    // Printing is not done here; it is passed to the controller as a named command.
    controller().SendRequest(toRequest(requests::DoCommand{QStringLiteral("FilePrint")}));
}

void DlgChild::OnCentreOnFirstIdea()
{
    if (GetCard())
        StartGlideToObject(GetCard()->GetFirstObject());
}

void DlgChild::OnPlaySound()
{
    // FirstSelectedObject reads the selection, so the clicked object has to be selected first.
    SelectMenuObject();
    CardObject *first = FirstSelectedObject();
    if (first && first->Kind() == CardObject::KindComplexEnhancer)
        static_cast<ComplexEnhancer *>(first)->Play();
}

void DlgChild::OnEditSound()
{
    // As in OnPlaySound, this also replaces MenuSelection with the clicked object.
    SelectMenuObject();
    CardObject *first = FirstSelectedObject();
    if (first && first->Kind() == CardObject::KindComplexEnhancer)
        Notice(QStringLiteral("This function is not yet available... coming soon..."), 3000);
}
