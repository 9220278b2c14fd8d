// The card window's test mode: revealing a card step by step, the pass
// check, marking and the end of a test. The rules of the pass (what is
// hidden, shown, revealed and rescheduled) are the card's; this is the
// window's side of it.
//
// The handlers here run inside canvas events and inside LeaveMode, which
// the main window's dispatcher may itself be running. They queue their
// requests and ask for them to be processed soon, never at once: a request
// already waiting (ActivateCard, DeleteCard) may close this window, and
// must not do so while its handler is on the stack. A modal box shown on
// the way runs the main timer, so the window checks that it still exists
// after every step that can show one.
#include "editor/DlgChild.h"
#include "controller/CanvasOperations.h"

#include "controller/ProgramController.h"
#include "controller/TestSubmodes.h"
#include "model/Requests.h"
#include "model/Assoc.h"
#include "model/Card.h"
#include "model/Idea.h"
#include "model/Request.h"
#include "model/TimeStamp.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasBatch.h"

#include <QPointer>

using namespace platform::canvas;

const QString DlgChild::kFinishedShowingCardText = QStringLiteral(
    "Finished showing card already.\r\nOptions:- \r\n\tRIGHT click to mark items you have forgotten.\r\n\tDOUBLE "
    "CLICK BACKGROUND to finish testing altogether.\r\n\tClick 'TEST Next Due' to go to next card due for testing.");
const QString DlgChild::kFinishedShowingInformationText = QStringLiteral(
    "Finished showing information.\t\tPlease now mark yourself by right clicking on Ideas you had forgotten");

bool DlgChild::isMarkingSubmode()
{
    int submode = 0;
    return controller().GetMode(&submode) == ProgramController::Testing && submode == testsubmode::kMarking;
}

void DlgChild::StartTestMode()
{
    ProgramController &pc = controller();
    platform::CMetaDraw &canvas = GetCanvas();
    const bool forced = pc.flags().ForcedTesting();
    pc.schedule().Timer().StartRevisionStopwatch();
    pc.SetMode(ProgramController::Testing, forced ? testsubmode::kForced : testsubmode::kDue);
    if (pc.folders().Data().ShowPracticeAnswerBox)
        pc.SendRequest(toRequest(requests::ShowPracticeAnswerBox{}));
    pc.schedule().Timer().NoteActivity(NowSeconds(), this);
    SetLocalMode(Testing);
    if (!m_card)
        return;
    {
        platform::CanvasBatch batch(canvas);
        // The test's hiding and showing is recorded, and the finish closes it
        // as one step: an undo afterwards brings the whole card back.
        if (!canvas.GetUndoRecording())
            canvas.SetUndoRecording(true);
        Card &card = *m_card;
        card.HideAllObjects(canvas);
        pc.flags().setTestTime(NowSeconds());
        if (!forced)
            card.ApplyTestingRule2();
        card.PrepareTestLinks(canvas);
        card.MarkTestedItems(canvas);
        card.ShowStartIdeas(canvas);
        glideToTestFocus();
        card.UpdateRevealState();
        canvas.PutProperty37(true);
    }
    canvas.SetRedraw(true);
}

void DlgChild::OnCanvasTestStep(int handle, int)
{
    platform::CMetaDraw &canvas = GetCanvas();
    canvas.SetEventMask(kEventMaskNone);
    // A click that reveals nothing (a reserved handle, no card, or the
    // window's test over) selects, and is the card's own.
    if (handle <= kLastReservedHandle || !m_card || LocalMode != Testing) {
        canvas.SetEventMask(kEventMaskAll);
        return;
    }
    QPointer<DlgChild> alive(this);
    CardObject *object = m_card->FindObjectByDrawNumber(handle, false);
    if (controller().GetMode() != ProgramController::Testing || isMarkingSubmode()) {
        Notice(kFinishedShowingCardText, 4000);
    } else {
        if (object && object->Kind() == CardObject::KindIdea)
            m_card->RevealIdea(*static_cast<Idea *>(object), canvas);
        else if (object && object->Kind() == CardObject::KindAssoc)
            m_card->RevealAssoc(*static_cast<Assoc *>(object), canvas);
        glideToTestFocus();
        checkTestPass();
    }
    if (alive)
        alive->GetCanvas().SetEventMask(kEventMaskAll);
}

void DlgChild::TestModeStep(QPoint)
{
    // Only while revealing: once the pass is over (sub-mode 22) a late step,
    // such as an Auto Complete tick still queued, must not advance the tested
    // items a second time.
    if (LocalMode != Testing || !m_card || isMarkingSubmode())
        return;
    platform::CMetaDraw &canvas = GetCanvas();
    QPointer<DlgChild> alive(this);
    m_card->RevealNearest(TestClickPoint, canvas);
    glideToTestFocus();
    checkTestPass();
    if (!alive)
        return;
    canvas.SetEventMask(kEventMaskAll);
    canvas.SetRedraw(true);
}

void DlgChild::checkTestPass()
{
    ProgramController &pc = controller();
    QPointer<DlgChild> alive(this);
    // The check may show a box, whose loop runs the main timer.
    const bool finished = m_card->CheckTestPassFinished();
    if (!alive || !m_card)
        return;
    if (!finished) {
        if (!pc.flags().ForcedTesting())
            m_card->UpdateRevealState();
        return;
    }
    pc.SetMode(ProgramController::Testing, testsubmode::kMarking);
    SetLocalMode(Testing);
    Notice(kFinishedShowingInformationText, 4000);
    m_card->AdvanceTestedItems();
    pc.schedule().FindNextDueItem();
    pc.SendRequest(toRequest(requests::TurnOffAutoShowModeIfActive{}));
    pc.processRequestsSoon();
}

void DlgChild::glideToTestFocus()
{
    if (!m_card)
        return;
    CardObject *focus = m_card->scratch().focusObject;
    if (!focus)
        return;
    GlideIfOutsideView(focus);
    m_card->scratch().focusObject = nullptr;
}

bool DlgChild::FinishTestMode()
{
    // Once per test: LeaveMode and the double click on the background both
    // come here, and the main window must hear of the end only once.
    if (LocalMode != Testing)
        return false;
    ProgramController &pc = controller();
    platform::CMetaDraw &canvas = GetCanvas();
    {
        platform::CanvasBatch batch(canvas);
        CanvasOperations::DeleteTempTypeObjects(canvas);
        SetLocalMode(Navigation);
        // Shown again, then no object stays clickable: the test's clicks
        // must not outlive it, in this window or in the saved card.
        if (m_card)
            m_card->ShowAllObjects(canvas);
        CanvasOperations::ZeroProperty84OfAllObjects(canvas);
        // The window that speaks for the program's mode leaves the test at
        // once, so a click or a new idea right after meets Navigation.
        if (isCurrentCardWindow() && pc.GetMode() == ProgramController::Testing)
            pc.SetMode(ProgramController::Navigation, 0);
        pc.schedule().FindNextDueItem();
        canvas.PutProperty37(false);
        pc.SendRequest(toRequest(requests::FinishTestModeChanges{}));
        pc.processRequestsSoon();
        pc.schedule().Timer().StopRevisionStopwatch();
        startNewUndoStep();
    }
    canvas.SetRedraw(true);
    keepIdeasInView();
    return true;
}

void DlgChild::keepIdeasInView()
{
    if (!m_card)
        return;
    CanvasOperations::WorldRect view;
    CanvasOperations::GetVisibleWorldRect(GetCanvas(), QRect(QPoint(0, 0), clientSize()), view);
    const QRect shown(QPoint(view.left, view.top), QPoint(view.right, view.bottom));
    for (const CardObject *object : m_card->Objects()) {
        if (object->IsDeleted() || object->Kind() != CardObject::KindIdea)
            continue;
        const CanvasObject *shape = GetCanvas().drawing().find(object->canvasHandle(1));
        if (shape && shown.intersects(QRect(QPoint(shape->bounds.left, shape->bounds.top),
                                            QPoint(shape->bounds.right, shape->bounds.bottom))))
            return;
    }
    if (CardObject *first = m_card->GetFirstObject())
        bringIntoViewAtOnce(first);
}
