// The card window's mouse, click, key and drop events by mode, and the ends
// of the edit-text, enhancement and define-link modes.
#include "editor/DlgChild.h"
#include "controller/CanvasOperations.h"

#include "controller/ProgramController.h"
#include "editor/DlgDetailsHyperlink.h"
#include "editor/DlgIdeaEdit.h"
#include "editor/DroppedFile.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "model/ComplexEnhancer.h"
#include "model/Hyperlink.h"
#include "model/Idea.h"
#include "model/PtrList.h"
#include "model/Requests.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasBatch.h"

#include <QApplication>
#include <QString>

#include <string_view>

using namespace platform::canvas;

namespace {

constexpr int kShiftCtrl = 2;
constexpr int kButtonLeft = 1;
constexpr int kButtonRight = 2;
constexpr int kQuietMs = 500;           // after Event1, a move, or the window becoming current
constexpr int kEditTextDblClickMs = 301; // a double click this soon after an idea click is that click's
constexpr std::int64_t kDropExpiryMs = 999;
constexpr int kUndoLevels = 30;
constexpr int kHitForMenu = 0x5420;
constexpr int kHitForClick = 0x1420;
constexpr int kScrollStep = 100;

enum Key : int {
    kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27, kKeyDown = 0x28, kKeyDelete = 0x2E,
};

enum Menu : int {
    kMenuBackground = 151, kMenuIdea = 153, kMenuEnhancer = 154, kMenuAssoc = 155, kMenuSound = 156,
    kMenuHyperlink = 161, kMenuMultiple = 163, kMenuWormholeExit = 387,
};

CompUID s_definingHyperlink;

bool isEnhancerKind(const CardObject *object)
{
    return object
        && (object->Kind() == CardObject::KindEnhancer || object->Kind() == CardObject::KindComplexEnhancer);
}

} // namespace

// ------------------------------------------------------------- shared state

bool DlgChild::EditorOpen() { return IdeaEditor() && IdeaEditor()->IsOpen(); }

void DlgChild::setDefiningHyperlink(const Hyperlink *link) { s_definingHyperlink = link ? link->GetUID() : CompUID{}; }

Hyperlink *DlgChild::findDefiningHyperlink()
{
    if (s_definingHyperlink.uid1 == 0 && s_definingHyperlink.uid2 == 0)
        return nullptr;
    Card *card = nullptr;
    Chapter *chapter = nullptr;
    CardObject *object = nullptr;
    if (!controller().chapters().FindElementByUid(s_definingHyperlink, &card, &chapter, false, &object) || !object
        || object->IsDeleted() || object->Kind() != CardObject::KindHyperlink)
        return nullptr;
    return static_cast<Hyperlink *>(object);
}

// ------------------------------------------------------------- mouse

void DlgChild::OnCanvasMouseDown(int button, int, int, int)
{
    platform::CanvasBatch batch(GetCanvas());
    LastButton = short(button);
    controller().schedule().Timer().NoteActivity(NowSeconds(), this);
    if (EditorOpen() && button != kButtonRight) {
        FinishEditText();
        controller().SetMode(ProgramController::Navigation, 0);
    }
}

void DlgChild::OnCanvasMouseMove(int, int, int x, int y)
{
    platform::CanvasBatch batch(GetCanvas());
    ProgramController &pc = controller();
    if (pc.flags().templateDropWaiting() && GetCard()) {
        platform::CMetaDraw &canvas = GetCanvas();
        canvas.SetUndoLevels(0);
        bool unboundFound = false;
        if (GetCard()->SyncFromCanvas(canvas, unboundFound))
            UnselectAll();
        else
            MessageBox(QStringLiteral("Failed Synchronise With Card"));
        if (unboundFound) {
            pc.flags().forgetTemplateDrop();
            canvas.SetUndoLevels(kUndoLevels);
            startNewUndoStep();
        } else if (ElapsedMs(pc.flags().TemplateDropTime()) > kDropExpiryMs) {
            pc.flags().forgetTemplateDrop();
            setWindowTitle(QStringLiteral("Drop Expired"));
        }
        canvas.SetUndoLevels(kUndoLevels);
    }
    LastMousePosition = QPoint(x, y);
}

void DlgChild::OnCanvasMouseUp(int button, int, int x, int y)
{
    LastButton = short(button);
    if (button != kButtonRight || ElapsedMs(LastEvent1Time) <= kQuietMs || !GetCard())
        return;
    platform::CMetaDraw &canvas = GetCanvas();
    Card &card = *GetCard();
    std::optional<platform::CanvasBatch> batch(std::in_place, canvas);

    if (PendingEnhancers->GetCount() > 0) {
        resetPendingEnhancers();
        Notice(QStringLiteral("Cancelled parent change of Enhancers"), 5000);
    }
    canvas.SetCurrentHandle(kSelection);
    const int selected = canvas.CountObjects(kCountSelected);

    HandleList kept;
    SaveSelection(&kept);
    TestClickPoint = MouseDrawingPoint();
    canvas.SetCurrentHandle(kResetHandle);
    const int hit = canvas.ObjectAtPoint(TestClickPoint.x(), TestClickPoint.y(), kHitForMenu);
    canvas.WalkObjects(kWalkLastHit);
    const int handle = hit > 0 ? canvas.GetCurrentHandle() : 0;
    RestoreSelection(&kept);
    CardObject *under = hit > 0 ? card.FindObjectByDrawNumber(handle, false) : nullptr;

    int submode = 0;
    controller().GetMode(&submode);
    switch (LocalMode) {
    case Testing:
        if (submode == 22) {
            if ((hit == 1 || hit == 2) && handle >= kFirstObjectHandle)
                card.MarkRecollection(handle, canvas);
        } else {
            TestModeStep();
        }
        return;
    case Enhancement:
        MenuObject = under;
        if (selected == 0 && hit >= 2 && under && under->Kind() == CardObject::KindIdea) {
            Notice(QStringLiteral("Changed Parent as RIGHT click selects new parent\r\n idea in Enhancement Mode"),
                   4000);
            ShowParentMarker(MarkerRemove, nullptr);
            CurrentIdea = under;
            ShowParentMarker(MarkerCreate, under);
        }
        return;
    case DefineLink:
        MenuObject = under;
        batch.reset();
        showPopupMenu(kMenuWormholeExit, QPoint(x, y));
        return;
    case Navigation:
    case EditText: {
        LeaveMode(Navigation);
        controller().SetMode(ProgramController::Navigation, 0);
        SaveSelection(&MenuSelection);
        MenuObject = under;
        int menu = 0;
        if (selected >= 2)
            menu = hit == 0 ? kMenuBackground : kMenuMultiple;
        else if (hit == 0)
            menu = kMenuBackground;
        else if (under) {
            switch (under->Kind()) {
            case CardObject::KindAssoc: menu = kMenuAssoc; break;
            case CardObject::KindIdea: menu = kMenuIdea; break;
            case CardObject::KindHyperlink: menu = kMenuHyperlink; break;
            case CardObject::KindEnhancer: menu = kMenuEnhancer; break;
            case CardObject::KindComplexEnhancer: menu = kMenuSound; break;
            default: break;
            }
        }
        batch.reset();
        if (menu)
            showPopupMenu(menu, QPoint(x, y));
        return;
    }
    default:
        return;
    }
}

// ------------------------------------------------------------- clicks

void DlgChild::OnCanvasClick()
{
    if (!GetCard())
        return;
    platform::CMetaDraw &canvas = GetCanvas();
    Card &card = *GetCard();
    platform::CanvasBatch batch(canvas);
    ProgramController &pc = controller();

    if (LastButton == kButtonLeft) {
        glideState().active = false;
        glideState().running = false;
        if (pc.GetMode() == ProgramController::DefineHyperlink) {
            if (ElapsedMs(ActivatedTime) >= kQuietMs)
                DefineLinkAt(0);
            return;
        }
    }
    if (LastButton == kButtonRight || ElapsedMs(LastMoveTime) < kQuietMs) {
        UnselectAll();
        return;
    }
    if (EditorOpen()) {
        FinishEditText();
        pc.SetMode(ProgramController::Navigation, 0);
    }
    const QPoint point = MouseDrawingPoint();
    HandleList kept;
    SaveSelection(&kept);
    canvas.SetCurrentHandle(kResetHandle);
    const int hit = canvas.ObjectAtPoint(point.x(), point.y(), kHitForClick);
    RestoreSelection(&kept);

    if (hit == 0) {
        // An opened association or enhancer is released by a click beside it.
        int handle = 0;
        CardObject *first = FirstSelectedObject(&handle);
        canvas.SetCurrentHandle(kSelection);
        if ((isEnhancerKind(first) || (first && first->Kind() == CardObject::KindAssoc))
            && canvas.CountObjects(kCountSelected) == 1) {
            canvas.SetCurrentHandle(handle);
            if (canvas.GetProperty86()) {
                canvas.PutProperty86(false);
                canvas.SetSelected(false);
            }
        }
        return;
    }

    CardObject *first = FirstSelectedObject();
    if (!first)
        return;
    canvas.SetCurrentHandle(kSelection);
    if (first->Kind() == CardObject::KindHyperlink && canvas.CountObjects(kCountSelected) == 2) {
        UnselectAll();
        canvas.Refresh();
        auto *link = static_cast<Hyperlink *>(first);
        if (link->isWormhole())
            pc.SendRequest(link->followRequest());
        else
            link->OpenTarget(); // the one policy of what a link may open
        return;
    }
    QPoint offset;
    if (!first->HitTest(canvas, point, offset) || first->Kind() != CardObject::KindIdea)
        return;
    bool joined = false;
    if (CurrentIdea && CurrentIdea != first && !CurrentIdea->IsDeleted()
        && ElapsedMs(LastIdeaClickTime) < std::int64_t(pc.folders().Data().FastAssociation)) {
        joined = card.AddAssociation(canvas, CurrentIdea, first) != nullptr;
    }
    CurrentIdea = first;
    NowStamp(LastIdeaClickTime);
    if (PendingEnhancers->GetCount() > 0) {
        for (int i = 0; i < PendingEnhancers->GetCount(); ++i) {
            auto *enhancer = PendingEnhancers->At<CardObject>(i);
            if (enhancer && !enhancer->IsDeleted())
                enhancer->setParentUID(first->GetUID());
        }
        resetPendingEnhancers();
        Notice(QStringLiteral("Changed Parent of Enhancers previously selected"), 3000);
    }
    bringIntoViewAtOnce(first);
    StartEditIdeaText(static_cast<Idea *>(first), &offset, joined);
}

void DlgChild::OnCanvasDblClick()
{
    ProgramController &pc = controller();
    const int mode = pc.GetMode();
    if (mode == ProgramController::DefineHyperlink || !GetCard())
        return;
    platform::CMetaDraw &canvas = GetCanvas();
    platform::CanvasBatch batch(canvas);
    CardObject *first = FirstSelectedObject();
    const QPoint point = MouseDrawingPoint();
    const std::int64_t sinceIdeaClick = ElapsedMs(LastIdeaClickTime);

    if ((!first && !EditorOpen() && mode == ProgramController::Navigation)
        || (mode == ProgramController::EditText && sinceIdeaClick >= kEditTextDblClickMs)) {
        // The new idea starts a step of its own, which its first edit state
        // closes (startEditNewIdea).
        startNewUndoStep();
        if (Idea *idea = GetCard()->AddIdea(canvas, point, nullptr, true)) {
            CurrentIdea = idea;
            bringIntoViewAtOnce(idea);
            startEditNewIdea(idea);
            // What the new mode asks of the main window (the Knowledge
            // Tree's look, the title) follows on the next turn of the event
            // loop, not at its next tick.
            pc.processRequestsSoon();
        }
        return;
    }
    if (mode == ProgramController::EditText)
        return;
    if (mode == ProgramController::IdeaEnhancement) {
        Notice(QStringLiteral("Finished Enhancement Mode as user double clicked background... "), 4000);
        FinishEnhancement();
        return;
    }
    if (mode == ProgramController::Testing) {
        canvas.SetCurrentHandle(kResetHandle);
        if (canvas.ObjectAtPoint(point.x(), point.y(), kHitForClick) == 0 && LastButton == kButtonLeft) {
            Notice(QStringLiteral("Finished Test Mode as user double clicked background... "), 4000);
            FinishTestMode();
        }
        return;
    }
    if (mode == ProgramController::Navigation && first && first->Kind() == CardObject::KindComplexEnhancer) {
        static_cast<ComplexEnhancer *>(first)->Play();
        UnselectAll();
    }
}

// ------------------------------------------------------------- keys

void DlgChild::OnCanvasKeyDown(int key, int shift)
{
    platform::CMetaDraw &canvas = GetCanvas();
    ProgramController &pc = controller();
    std::optional<platform::CanvasBatch> batch(std::in_place, canvas);
    canvas.SetCurrentHandle(kSelection);
    const int selected = canvas.CountObjects(kCountSelected);
    const bool modified = shift >= 1;

    const auto move = [&](int dx, int dy) {
        canvas.SetCurrentHandle(kSelection);
        canvas.MoveSelection(dx, dy, kMoveFlags);
        NowStamp(ArrowKeyMoveTime);
    };
    const auto zoom = [&](float factor, bool reset) {
        canvas.PutProperty176(true);
        // The canvas clamps the zoom, so repeated keys cannot reach 0.
        canvas.SetZoom(reset ? 1.0f : canvas.GetZoom() * factor);
        pc.SendRequest(toRequest(requests::UpdateZoomFactor{}));
    };
    const auto arrow = [&](int dx, int dy, float factor, bool reset, bool vertical, int scroll) {
        if (selected > 0)
            move(modified ? dx * 5 : dx, modified ? dy * 5 : dy);
        else if (modified)
            zoom(factor, reset);
        else if (vertical)
            canvas.SetScrollY(canvas.GetScrollY() + float(scroll));
        else
            canvas.SetScrollX(canvas.GetScrollX() + float(scroll));
    };

    switch (key) {
    case kKeyLeft: arrow(-1, 0, 1.0f, true, false, -kScrollStep); return;
    case kKeyRight: arrow(1, 0, 1.0f, true, false, kScrollStep); return;
    case kKeyUp: arrow(0, -1, 1.05f, false, true, -kScrollStep); return;
    case kKeyDown: arrow(0, 1, 0.95f, false, true, kScrollStep); return;
    case kKeyDelete:
        if (pc.GetMode() == ProgramController::Navigation) {
            SaveSelection(&MenuSelection);
            batch.reset();
            OnDeleteMultiple();
        } else {
            Notice(QStringLiteral("\r\n\r\n    Cannot Delete Except in Nav Mode     \r\n\r\n"), 3000);
        }
        return;
    default:
        break;
    }
    if (shift != kShiftCtrl)
        return;
    batch.reset();
    switch (key) {
    case 'A':
        if (pc.GetMode() == ProgramController::Navigation)
            CanvasOperations::SelectAllObjects(canvas);
        break;
    case 'C':
        SaveSelection(&MenuSelection);
        OnCopyMultiple();
        break;
    case 'X':
        SaveSelection(&MenuSelection);
        OnCutMultiple();
        break;
    case 'V':
        LastMousePosition = QPoint(0, 0);
        OnPasteMultiple();
        break;
    case 'Z': OnFrameCommand(QStringLiteral("EditUndo")); break;
    case 'O': AutoArrange(true); break;
    case 'S': pc.SendRequest(toRequest(requests::DoCommand{QStringLiteral("FileSave")})); break;
    case 'N':
        pc.SendRequest(toRequest(requests::DoCommand{QStringLiteral("FileNewCardAfter")}));
        break;
    case 'F': pc.SendRequest(toRequest(requests::DoCommand{QStringLiteral("FileSearch")})); break;
    default: break;
    }
}

bool DlgChild::isCanvasShortcut(int key, int shift)
{
    return shift == kShiftCtrl && key > 0 && key < 128 &&
           std::string_view("ACXVZOSNF").find(char(key)) != std::string_view::npos;
}

// ------------------------------------------------------------- drops, wheel

void DlgChild::OnCanvasFileDrop(int, int, const QString &fileName)
{
    if (!GetCard())
        return;
    // The file comes from anywhere: one check decides whether it may load.
    if (droppedfile::Check(fileName) != droppedfile::Verdict::Accept)
        return;
    platform::CMetaDraw &canvas = GetCanvas();
    platform::CanvasBatch batch(canvas);
    UnselectAll(); // only what the file brings becomes an enhancer
    if (canvas.LoadObjects(fileName, kLoadInsert, kFormatSniff) == 0) {
        MessageBox(canvas.LastError());
        return;
    }
    const QPoint at = MouseDrawingPoint();
    canvas.AddObject(kAddPicture, at.x(), at.y(), at.x(), at.y());
    AdoptPastedEnhancers();
    GetCard()->SetModified(true);
}

void DlgChild::OnCanvasEvent1()
{
    platform::CanvasBatch batch(GetCanvas());
    NowStamp(LastEvent1Time);
}

void DlgChild::OnMouseWheel(int, int delta)
{
    // Integer division toward zero: one notch of 120 scrolls 30 units. The
    // scroll is not clamped.
    GetCanvas().SetScrollY(GetCanvas().GetScrollY() - float(delta / 4));
}

void DlgChild::onCanvasDragBegin() {}

void DlgChild::onCanvasDragEnd() {}

// ------------------------------------------------------------- mode ends

bool DlgChild::FinishEditText()
{
    platform::CMetaDraw &canvas = GetCanvas();
    platform::CanvasBatch batch(canvas);
    HandleList kept;
    SaveSelection(&kept);
    if (DlgIdeaEdit *editor = IdeaEditor(); editor && editor->IsOpen() && editor->editedCard() == GetCard()) {
        editor->FinishEdit();
        editor->ParkOffscreen();
    }
    SetLocalMode(Navigation);
    if (isCurrentCardWindow())
        controller().SetMode(ProgramController::Navigation, 0);
    RestoreSelection(&kept);
    return true;
}

bool DlgChild::FinishLinkDefinition()
{
    platform::CanvasBatch batch(GetCanvas());
    GetCanvas().SetDrawTool(kToolPointer);
    SetLocalMode(Navigation);
    return true;
}

bool DlgChild::FinishEnhancement()
{
    platform::CanvasBatch batch(GetCanvas());
    GetCanvas().SetDrawTool(kToolPointer);
    SetLocalMode(Navigation);
    ShowParentMarker(MarkerRemove, nullptr);
    return true;
}

void DlgChild::DefineLinkAt(int exitType)
{
    Hyperlink *link = findDefiningHyperlink();
    ProgramController &pc = controller();
    platform::CMetaDraw &canvas = GetCanvas();
    std::optional<platform::CanvasBatch> batch(std::in_place, canvas);
    const QPoint point = MouseDrawingPoint();
    if (link) {
        link->setWormHoleExitType(exitType);
        canvas.SetCurrentHandle(kResetHandle);
        const int hit = canvas.ObjectAtPoint(point.x(), point.y(), kHitForMenu);
        canvas.WalkObjects(kWalkLastHit);
        CardObject *under =
            hit > 0 && GetCard() ? GetCard()->FindObjectByDrawNumber(canvas.GetCurrentHandle(), false) : nullptr;
        if (under == link) {
            batch.reset();
            DlgDetailsHyperlink details(controller().chapters(), *link, &canvas, this);
            if (details.exec() == QDialog::Accepted) {
                pc.SetMode(ProgramController::Navigation, 0);
                FinishLinkDefinition();
                QApplication::beep();
                Notice(QStringLiteral("\r\n\t\tHyperlink defined...\t\t\t\r\n"), 3000);
            }
            return;
        }
        Chapter *chapter = GetCard() ? pc.chapters().FindChapterOfCard(GetCard()) : nullptr;
        if (chapter) {
            link->setCardUID(GetCard()->GetUID());
            link->setChapterUID(chapter->GetUID());
            link->SetPoint(point.x(), point.y());
            link->setChapterFileORWebpageName(chapter->GetPath());
            QApplication::beep();
            Notice(QStringLiteral("\tExit to Wormhole now defined as being on this card,\t\t\r\n\t\twhere you have "
                                  "just clicked...\t\t"),
                   3000);
        }
    }
    pc.SetMode(ProgramController::Navigation, 0);
    FinishLinkDefinition();
}
