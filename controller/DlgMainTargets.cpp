#include "controller/DlgMainTargets.h"

#include "controller/CChildWnd.h"
#include "controller/CardWindowTargets.h"
#include "controller/DlgMain.h"
#include "controller/IdeaEditorTargets.h"
#include "controller/OutputCentres.h"
#include "controller/PaneRegistry.h"
#include "controller/RevisionPane.h"
#include "controller/TemplatePane.h"
#include "controller/ProgramController.h"
#include "controller/RequestQueue.h"
#include "model/Card.h"
#include "model/CardObject.h"
#include "model/CompUID.h"
#include "platform/canvas/CanvasBatch.h"
#include "platform/canvas/CanvasTypes.h"
#include "platform/docking/DockDocument.h"
#include "platform/docking/DockFrame.h"
#include "platform/docking/DockTool.h"
#include "platform/richedit/CIdeaRichEdit.h"
#include "platform/system/ColorRef.h"
#include "platform/system/UiServices.h"

#include <QColorDialog>

namespace {

// Two values for one operation, escaped as a request's fields are.
QString pair(const QString &operation, const QString &uid, const QString &text)
{
    return Request(operation)
        .Text(QStringLiteral("CompUID"), uid)
        .Text(QStringLiteral("Text"), text)
        .ToString();
}

} // namespace

namespace {

CardWindowTargets *current(const DlgMain &window) { return CardWindowTargets::Of(window.CurrentCardWindow()); }

} // namespace

QString DlgMainTargets::CurrentCardUid() const
{
    const CardWindowTargets *child = current(m_window);
    return child && child->GetCard() ? child->GetCard()->GetCompUID() : QString();
}

void DlgMainTargets::LeaveMode()
{
    if (CardWindowTargets *child = current(m_window))
        child->LeaveMode(ProgramController::Navigation);
}

void DlgMainTargets::CardWindowCommand(const QString &command)
{
    CardWindowTargets *child = current(m_window);
    if (!child)
        return;
    if (command == u"FinishEditTextAndSelect")
        FinishEditTextAndSelect(*child);
    else if (command == u"ToolRepairCard")
        RepairCard(*child);
    else
        child->OnFrameCommand(command);
}

// Before a template is made of an idea being edited: its text goes back into
// the idea, and the idea is the only selected object.
void DlgMainTargets::FinishEditTextAndSelect(CardWindowTargets &child)
{
    CardObject *idea = child.EditedIdea();
    child.FinishEditText();
    if (!idea || idea->IsDeleted())
        return;
    platform::CMetaDraw &canvas = child.GetCanvas();
    platform::CanvasBatch batch(canvas);
    m_window.Controller().UnselectAllObjects(canvas);
    const int previous = canvas.GetCurrentHandle();
    for (int which : {1, 2}) {
        if (const int handle = idea->CanvasHandle(which); handle > 0) {
            canvas.SetCurrentHandle(handle);
            canvas.SetSelected(true);
        }
    }
    canvas.SetCurrentHandle(previous);
}

void DlgMainTargets::RepairCard(CardWindowTargets &child)
{
    Card *card = child.GetCard();
    if (!card)
        return;
    platform::CMetaDraw &canvas = child.GetCanvas();
    const QString title = QStringLiteral("Repair Card");
    if (!card->CheckErrors(canvas, false)) {
        platform::ui().messageBox(QStringLiteral("No errors found in this card!"), title);
        return;
    }
    if (platform::ui().messageBox(QStringLiteral("Found errors in this card. Do you want to repair?"), title,
                                  platform::MsgButtons::YesNo, platform::MsgIcon::Question) ==
        platform::MsgResult::Yes)
        card->Repair(canvas);
}

void DlgMainTargets::TestModeStep()
{
    if (CardWindowTargets *child = current(m_window))
        child->TestModeStep();
}

void DlgMainTargets::StartTestMode()
{
    if (CardWindowTargets *child = current(m_window))
        child->StartTestMode();
}

void DlgMainTargets::ScrollCanvasTo(double x, double y)
{
    if (CardWindowTargets *child = current(m_window)) {
        child->GetCanvas().SetScrollX(float(x));
        child->GetCanvas().SetScrollY(float(y));
    }
}

void DlgMainTargets::GlideToObject(const QString &objectUid)
{
    CardWindowTargets *child = current(m_window);
    CompUID uid;
    if (!child || !child->GetCard() || !ParseCompUID(objectUid, uid))
        return;
    if (CardObject *object = child->GetCard()->FindObjectByUID(uid, false))
        child->StartGlideToObject(object);
}

void DlgMainTargets::RedrawCanvas()
{
    if (CardWindowTargets *child = current(m_window))
        child->GetCanvas().SetRedraw(true);
}

MainWindowTargets::Selected DlgMainTargets::ApplyLineWidth(double width, bool toNewObjects)
{
    CardWindowTargets *child = current(m_window);
    if (!child)
        return Selected::Nothing;
    child->ApplyDrawingDefaults(true, true, false, false);
    platform::CMetaDraw &canvas = child->GetCanvas();
    Selected selected = Selected::Nothing;
    {
        platform::CanvasBatch batch(canvas);
        const int previous = canvas.GetCurrentHandle();
        CardWindowTargets::HandleList list;
        child->SaveSelection(&list);
        const CardObject *only = list.Count() == 1 ? child->FirstSelectedObject() : nullptr;
        if (only && only->Kind() == CardObject::KindAssoc)
            selected = Selected::Assoc;
        else if (only && only->Kind() == CardObject::KindIdea)
            selected = Selected::Idea;
        if (toNewObjects) {
            // Handle 2 puts to every selected object.
            canvas.SetCurrentHandle(platform::canvas::kSelection);
            canvas.SetLineWidth(float(width));
            if (selected == Selected::Assoc) {
                canvas.SetLineEndWidth(platform::canvas::kArrowEnd, float(4 * width));
                canvas.SetLineEndLength(platform::canvas::kArrowEnd, float(4 * width));
            }
        }
        canvas.SetCurrentHandle(previous);
    }
    canvas.SetEventMask(platform::canvas::kEventMaskAll);
    canvas.SetRedraw(true);
    return selected;
}

bool DlgMainTargets::HasCardWindow(const QString &cardUid) const { return m_window.FindCardWindowByName(cardUid) >= 0; }

void DlgMainTargets::CloseCardWindow(const QString &cardUid)
{
    CChildWnd *host = nullptr;
    if (m_window.FindCardWindowByName(cardUid, &host) >= 0)
        m_window.CloseCardWindow(host, cardUid);
}

void DlgMainTargets::RetitleCardWindow(const QString &cardUid, const QString &caption)
{
    m_window.RetitleCardWindow(cardUid, caption);
}

Card *DlgMainTargets::FindCard(const QString &cardUid, Chapter **chapter) const
{
    Card *card = nullptr;
    Chapter *found = nullptr;
    if (!m_window.Controller().FindElementByCompUid(cardUid, &card, &found, false))
        return nullptr;
    if (chapter)
        *chapter = found;
    return card;
}

void DlgMainTargets::CenterCardOnPoint(const QString &cardUid, std::optional<QPoint> at, bool test,
                                       const QString &reference)
{
    if (Card *card = FindCard(cardUid))
        m_window.CenterCardOnPoint(card, at ? &*at : nullptr, test, reference);
}

void DlgMainTargets::OpenCardAt(const QString &cardUid, std::optional<QPoint> at, bool test, const QString &reference)
{
    Chapter *chapter = nullptr;
    if (Card *card = FindCard(cardUid, &chapter))
        m_window.OpenCardAt(chapter, card, at ? &*at : nullptr, test, reference);
}

void DlgMainTargets::PushHistory(const QString &cardUid)
{
    auto entry = std::make_unique<CardHistoryEntry>();
    entry->cardUid = cardUid;
    m_window.History().Push(std::move(entry));
}

// Without the Knowledge Tree nothing tells whether the card has child cards:
// the row, and so the card, stays.
bool DlgMainTargets::DeleteCardRow(const QString &cardUid)
{
    return m_window.RunOperationIfPresent(kDeleteCardRow, cardUid);
}

void DlgMainTargets::SetRowText(const QString &uid, const QString &text)
{
    m_window.RunOperationIfPresent(kSetRowText, pair(kSetRowText, uid, text));
}

void DlgMainTargets::UpdateTreePerMode() { m_window.RunOperationIfPresent(kUpdateTreePerMode); }

RevisionPane *DlgMainTargets::Revision() const
{
    return dynamic_cast<RevisionPane *>(m_window.Panes().Window(RevisionPane::kPaneKey));
}

void DlgMainTargets::StopAutoShow()
{
    if (RevisionPane *revision = Revision())
        revision->StopAutoShow();
}

void DlgMainTargets::SetTestModeButtons(bool on)
{
    if (RevisionPane *revision = Revision())
        revision->SetTestModeButtons(on);
}

bool DlgMainTargets::ForceStartTestPressed() const
{
    const RevisionPane *revision = Revision();
    return revision && revision->ForceStartTestPressed();
}

void DlgMainTargets::SetReviewButtonColour(std::uint32_t colour)
{
    if (RevisionPane *revision = Revision())
        revision->SetNextDueButtonColour(colour);
}

void DlgMainTargets::RefreshRevisionAndTesting()
{
    if (RevisionPane *revision = Revision())
        revision->RefreshAll();
}

// The end of a test resets the test buttons.
void DlgMainTargets::FinishTestModeChanges() { SetTestModeButtons(false); }

bool DlgMainTargets::OfferTestModeOnOpen(const QString &cardUid)
{
    Card *card = FindCard(cardUid);
    return card && card->OfferTestModeOnOpen();
}

bool DlgMainTargets::IdeaEditorOpen() const
{
    const IdeaEditorTargets *editor = m_window.IdeaEditor();
    return editor && editor->IsOpen();
}

void DlgMainTargets::IdeaEditorCommand(const QString &command)
{
    if (IdeaEditorTargets *editor = m_window.IdeaEditor(); editor && editor->IsOpen())
        editor->OnEditorCommand(command);
}

QString DlgMainTargets::IdeaEditorText() const
{
    const IdeaEditorTargets *editor = m_window.IdeaEditor();
    return editor ? editor->EditedPlainText() : QString();
}

QStringList DlgMainTargets::FontNames() const { return m_window.FontNames(); }

void DlgMainTargets::SelectComboItem(const QString &tool, int item)
{
    if (platform::DockTool *combo = m_window.GetDockControl()->tool(tool))
        combo->select(item);
}

std::optional<std::uint32_t> DlgMainTargets::ChooseColour(std::uint32_t initial)
{
    const QColor chosen = QColorDialog::getColor(platform::toQColor(initial), &m_window);
    if (!chosen.isValid())
        return std::nullopt;
    return platform::fromQColor(chosen);
}

void DlgMainTargets::StartCaptureTool() { m_window.StartCaptureTool(); }

bool DlgMainTargets::StartUninstall() { return m_window.StartUninstall(); }
void DlgMainTargets::ShowExportCenter()
{
    if (OutputCentres *centres = m_window.Centres())
        centres->ShowExportCenter();
}

void DlgMainTargets::ShowPrintCenter(const QString &cardUid)
{
    if (OutputCentres *centres = m_window.Centres())
        centres->ShowPrintCenter(cardUid);
}

bool DlgMainTargets::Run(const QString &operation, const QString &argument)
{
    // The template panes are reached by their typed interface; the pane is
    // made when a layout never showed it.
    for (const QString &key : {TemplatePane::kCardsKey, TemplatePane::kIdeasKey}) {
        if (QString(key).remove(u' ') != operation)
            continue;
        auto *pane = dynamic_cast<TemplatePane *>(m_window.Panes().Host(key));
        if (!pane)
            return m_window.RunOperation(operation, argument);
        pane->DoCommand(argument);
        return true;
    }
    return m_window.RunOperation(operation, argument);
}
