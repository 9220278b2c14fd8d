// The card window's change synchronisation: every change event of the canvas
// brings the card model into step at once; undo and redo are the canvas's
// own history, with the editing state restored after each step.
#include "editor/DlgChild.h"

#include "controller/ProgramController.h"
#include "controller/RequestQueue.h"
#include "editor/DlgIdeaEdit.h"
#include "model/Assoc.h"
#include "model/Card.h"
#include "model/CardCanvasIndex.h"
#include "model/CardObject.h"
#include "model/CompUID.h"
#include "model/Idea.h"
#include "model/Requests.h"
#include "model/TagText.h"
#include "model/TimeStamp.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasBatch.h"


using namespace platform::canvas;
using cardindex::EventsOff;
using cardindex::KeepCurrent;

namespace {

const QString kTempType = QStringLiteral("TempType");
const QString kParentMarker = QStringLiteral("ParentMarker");
const QString kUndoTextPoint = QStringLiteral("UndoTextPoint");
const QString kEditMode = QStringLiteral("EditMode");
const QString kParentUID = QStringLiteral("ParentUID");

constexpr platform::COLORREF kMarkerColour = 0x4040FF;
constexpr float kMarkerLineWidth = 1.8f;
constexpr int kArrowEndStyle = 5;
constexpr int kArrowEndOption = 2;

bool undoRunning() { return DlgChild::controller().flags().UndoRunning(); }

bool undoableMode(int mode)
{
    return mode == ProgramController::Navigation || mode == ProgramController::EditText
        || mode == ProgramController::IdeaEnhancement;
}

// ChangeState back to idle on every exit, so a failed handler can never
// leave the window deaf to further changes.
class ChangeScope
{
public:
    explicit ChangeScope(int &state) : m_state(state) {}
    ~ChangeScope() { m_state = DlgChild::ChangeIdle; }
    ChangeScope(const ChangeScope &) = delete;
    ChangeScope &operator=(const ChangeScope &) = delete;

private:
    int &m_state;
};

// UndoRunning for the scope, cleared on every exit.
class UndoRunningScope
{
public:
    UndoRunningScope() { DlgChild::controller().flags().setUndoRunning(true); }
    ~UndoRunningScope() { DlgChild::controller().flags().setUndoRunning(false); }
    UndoRunningScope(const UndoRunningScope &) = delete;
    UndoRunningScope &operator=(const UndoRunningScope &) = delete;
};

// The drawn object a temporary object of this kind is, or 0.
int findTemp(platform::CMetaDraw &canvas, const QString &kind)
{
    const int handle = canvas.FindObjectByData(kTempType, kind, 0);
    return handle >= kFirstObjectHandle ? handle : 0;
}

} // namespace

bool DlgChild::NewLineArrow = false;

void DlgChild::startNewUndoStep()
{
    if (undoRunning())
        return;
    m_canvas->SetUndoRecording(false);
    m_canvas->SetUndoRecording(true);
}

// The arrows follow the move the learner just made and belong to its step:
// refitted with recording paused (levels 0 keeps the history), they undo and
// redo with that step, as the steps hold whole drawings, instead of making a
// step of their own that would leave the arrows behind on the first Ctrl+Z.
void DlgChild::refitArrowsWithLastStep()
{
    platform::CMetaDraw &canvas = *m_canvas;
    const int levels = canvas.GetUndoLevels();
    canvas.SetUndoLevels(0);
    m_card->RefitAssocArrows(canvas);
    canvas.SetUndoLevels(levels);
}

void DlgChild::OnCanvasChange(int kind)
{
    if (undoRunning() || !m_card)
        return;
    platform::CMetaDraw &canvas = *m_canvas;
    if (ChangeState != ChangeIdle)
        return; // the change being handled finishes first; the mask stays as it is
    platform::CanvasBatch batch(canvas, platform::CanvasBatch::kAfterLearnersChange);
    ChangeScope scope(ChangeState);
    const int handle = canvas.GetCurrentHandle();
    ChangeState = ChangeHandling;
    switch (kind) {
    case kChangeClicked:
        ChangeState = ChangeOpening;
        m_card->OpenClickedObject(
            canvas, [this](const QString &request) { QueueRequest(request); }, MouseDrawingPoint());
        break;
    case kChangeDrawn:
        if (!m_card->GetFirstObject())
            break;
        canvas.SetSelected(true);
        AdoptDrawnEnhancer();
        startNewUndoStep();
        break;
    case kChangeOther:
        startNewUndoStep();
        break;
    case kChangeMovedOrSized:
        ChangeState = ChangeMoved;
        NowStamp(LastMoveTime);
        refitArrowsWithLastStep();
        canvas.Refresh();
        startNewUndoStep();
        break;
    case kChangePoints:
        ChangeState = ChangePoints;
        linePointsChanged(handle);
        refitArrowsWithLastStep();
        break;
    case kChangeReleased:
        if (handle > kResetHandle) {
            canvas.SetCurrentHandle(handle);
            canvas.SetSelected(false);
        }
        break;
    default:
        break;
    }
}

// The learner moved points of an association's connector or arrow: the
// arrow keeps its place just above its connector in the drawing order, and a
// bent arrow remembers its bend.
void DlgChild::linePointsChanged(int handle)
{
    platform::CMetaDraw &canvas = *m_canvas;
    if (handle <= kResetHandle)
        return;
    CardObject *object = m_card->FindObjectByDrawNumber(handle, false);
    if (!object || object->Kind() != CardObject::KindAssoc)
        return;
    auto *assoc = static_cast<Assoc *>(object);
    if (handle == assoc->canvasHandle(1)) {
        canvas.SetCurrentHandle(handle);
        const int from = canvas.GetCurrentNo();
        canvas.WalkObjects(kWalkNext);
        if (canvas.GetCurrentHandle() != assoc->canvasHandle(2)) {
            canvas.SetCurrentHandle(assoc->canvasHandle(2));
            const int to = canvas.GetCurrentNo();
            SaveSelection();
            Card::SelectObjectRange(canvas, from, to);
            RestoreSelection();
        }
    } else if (handle == assoc->canvasHandle(2)) {
        canvas.SetCurrentHandle(handle);
        assoc->SaveMidpointOffsets(canvas);
    }
}

bool DlgChild::AdoptDrawnEnhancer()
{
    CardObject *parent = CurrentObject();
    if (!parent || !m_card)
        return false;
    platform::CMetaDraw &canvas = *m_canvas;
    const int handle = canvas.GetCurrentHandle();
    bool adopted = false;
    if (handle >= kFirstObjectHandle) {
        if (m_card->AddEnhancer(canvas, handle, *parent)) {
            adopted = true;
            canvas.SetCurrentHandle(handle);
            if (NewLineArrow) {
                const float size = 4 * controller().folders().Data().EnhancementLineWidth;
                canvas.SetLineEndStyle(kArrowEnd, kArrowEndStyle);
                canvas.SetLineEndOption(kArrowEnd, kArrowEndOption);
                canvas.SetLineEndWidth(kArrowEnd, size);
                canvas.SetLineEndLength(kArrowEnd, size);
            } else {
                canvas.SetLineEndStyle(kArrowEnd, kLineEndNone);
            }
        } else {
            MessageBox(QStringLiteral("PasteFailedUndoingLastChange"));
            // The refused object goes by itself: undoing a whole canvas step
            // here could also take earlier changes the card already follows.
            canvas.SetCurrentHandle(handle);
            if (canvas.GetCurrentHandle() == handle)
                canvas.DeleteObject(kNewObjectAttributes);
        }
    }
    m_card->SetModified(true);
    return adopted;
}

void DlgChild::undoOrRedo(bool redo)
{
    ProgramController &pc = controller();
    if (!undoableMode(pc.GetMode())) {
        Notice(QStringLiteral("Undo/Redo only available in Standard Navigation, Edit Text and Enhancement modes"), 3000);
        return;
    }
    platform::CMetaDraw &canvas = *m_canvas;
    bool stepped = false;
    {
        UndoRunningScope running;
        const int available = redo ? canvas.Redo(0) : canvas.Undo(0);
        if (available < 1) {
            Notice(QStringLiteral("\r\n\tNo further available\t\t\r\n"), 2000);
            return;
        }
        {
            EventsOff events(canvas);
            stepped = (redo ? canvas.Redo(1) : canvas.Undo(1)) >= 1;
        }
        // Bringing the window and the editor back into the restored state
        // touches the canvas (bindings, the reopened editor's picture); with
        // recording paused that is no new step, so the redo history stays.
        const int levels = canvas.GetUndoLevels();
        canvas.SetUndoLevels(0);
        RestoreEditStateAfterUndo();
        canvas.SetUndoLevels(levels);
    }
    if (!stepped) {
        Notice(redo ? QStringLiteral("\r\n\tError performing 'Redo'\t\t\r\n")
                    : QStringLiteral("\r\n\tError performing 'undo'\t\t\r\n"),
               2000);
        pc.SendRequest(toRequest(requests::DoCommand{QStringLiteral("ToolRepairCard")}));
    }
}

bool DlgChild::RestoreEditStateAfterUndo()
{
    if (!m_card)
        return false;
    platform::CMetaDraw &canvas = *m_canvas;
    ProgramController &pc = controller();
    canvas.Undo(0);
    canvas.Redo(0);
    EventsOff events(canvas);
    m_card->BindObjectsToCanvas(canvas);
    m_card->recountCreatedIdeas();

    // The parent marker says the step was taken in enhancement mode, with
    // which tool and for which idea.
    if (const int marker = findTemp(canvas, kParentMarker)) {
        canvas.SetCurrentHandle(marker);
        const int tool = canvas.GetObjectData(kEditMode).toInt();
        CompUID parentUid;
        ParseCompUID(canvas.GetObjectData(kParentUID).toString(), parentUid);
        if (LocalMode != Enhancement) {
            pc.SetMode(ProgramController::IdeaEnhancement, 0);
            SetLocalMode(Enhancement);
        }
        canvas.SetDrawTool(tool);
        CurrentIdea = m_card->FindObjectByUID(parentUid, false);
    } else if (LocalMode == Enhancement) {
        pc.SetMode(ProgramController::Navigation, 0);
        canvas.SetDrawTool(kToolPointer);
        SetLocalMode(Navigation);
    }

    // The idea editor's undo point says the step was taken while a text was
    // edited, and in which state.
    DlgIdeaEdit *editor = IdeaEditor();
    if (const int point = findTemp(canvas, kUndoTextPoint)) {
        canvas.SetCurrentHandle(point);
        const QString state = canvas.GetObjectText();
        if (LocalMode == EditText) {
            if (editor)
                editor->LoadEditState(state);
        } else {
            CompUID uid;
            ParseCompUID(XmlGetElement(state, QStringLiteral("UID"), 0, true), uid);
            CardObject *object = m_card->FindObjectByUID(uid, false);
            if (!object || object->Kind() != CardObject::KindIdea) {
                MessageBox(QStringLiteral("Failed to find undo Idea Editing"));
                return false;
            }
            canvas.SetEventMask(kEventMaskAll);
            CurrentIdea = object;
            object->SetModified(true);
            ResumeEditText(static_cast<Idea *>(object), point);
            canvas.SetEventMask(kEventMaskNone);
        }
    } else if (LocalMode == EditText) {
        SetLocalMode(Navigation);
        pc.SetMode(ProgramController::Navigation, 0);
        if (editor)
            editor->HideEditor();
    }

    if (!undoableMode(pc.GetMode()))
        LeaveMode(Navigation);
    canvas.Refresh();
    return true;
}

void DlgChild::ResumeEditText(Idea *idea, int undoPointHandle)
{
    if (!idea || !m_card)
        return;
    platform::CMetaDraw &canvas = *m_canvas;
    canvas.SetCurrentHandle(idea->canvasHandle(1));
    canvas.SetCurrentHandle(idea->canvasHandle(2));
    LeaveMode(Navigation);
    controller().SetMode(ProgramController::EditText, 0);
    SetLocalMode(EditText);
    if (DlgIdeaEdit *editor = IdeaEditor())
        editor->Reattach(*idea, canvas, *m_card, editorHost(), undoPointHandle);
}

void DlgChild::ShowParentMarker(int action, CardObject *object)
{
    platform::CMetaDraw &canvas = *m_canvas;
    KeepCurrent current(canvas);
    switch (action) {
    case MarkerCreate: {
        if (!object)
            return;
        canvas.SetCurrentHandle(object->canvasHandle(1));
        int l = 0, t = 0, r = 0, b = 0;
        if (canvas.GetCurrentHandle() != object->canvasHandle(1) || !canvas.GetObjectBounds(l, t, r, b))
            return;
        const int margin = int(canvas.GetLineWidth()) + 2;
        const int tool = canvas.GetDrawTool();
        if (!canvas.AddObject(kTypeRectangle, l - margin, t - margin, r + margin, b + margin))
            return;
        canvas.SetObjectData(kTempType, kParentMarker);
        canvas.SetObjectData(kEditMode, tool);
        canvas.SetObjectData(kParentUID, object->GetCompUID());
        canvas.SetFillStyle(kFillHollow);
        canvas.SetLineColor(kMarkerColour);
        canvas.SetLineWidth(kMarkerLineWidth);
        canvas.SetLineStyle(kLineDashDot);
        break;
    }
    case MarkerBlink: {
        // Levels 0 pauses recording without emptying the history, so the
        // blink never becomes a step of its own nor costs the learner one.
        const int levels = canvas.GetUndoLevels();
        canvas.SetUndoLevels(0);
        if (findTemp(canvas, kParentMarker)) {
            const int style = NowSeconds() % 2 ? kLineDashDot : kLineDot;
            if (canvas.GetLineStyle() != style)
                canvas.SetLineStyle(style);
        }
        canvas.SetUndoLevels(levels);
        break;
    }
    case MarkerRemove:
        if (findTemp(canvas, kParentMarker))
            canvas.DeleteObject(kNewObjectAttributes);
        canvas.Refresh();
        break;
    default:
        break;
    }
}
