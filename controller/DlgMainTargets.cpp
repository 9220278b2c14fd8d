/*
 * Carries out what the request dispatcher and the command executor ask of the program's windows,
 * by finding the window concerned and passing the call on. The only state is the reference to the
 * main window: card windows, panes and installed windows are looked up again in each call, because
 * they can come and go between requests. Cards are named by UID and resolved through FindCard, so
 * a request may arrive after its card has gone. A target that is absent is either passed over
 * silently or reported through sayNotAvailable, depending on the operation.
 */
#include "controller/DlgMainTargets.h"
#include "controller/CanvasOperations.h"

#include "controller/CChildWnd.h"
#include "controller/CardWindowTargets.h"
#include "controller/DlgMain.h"
#include "controller/EditorPickers.h"
#include "controller/HelpWindows.h"
#include "controller/IdeaEditorTargets.h"
#include "controller/KnowledgeTreePane.h"
#include "controller/LayoutLibrary.h"
#include "controller/OutputCentres.h"
#include "controller/PaneRegistry.h"
#include "controller/RevisionPane.h"
#include "controller/TemplatePane.h"
#include "controller/ProgramController.h"
#include "controller/StudyResults.h"
#include "controller/WorkspaceCommands.h"
#include "model/Card.h"
#include "model/CardObject.h"
#include "model/CompUID.h"
#include "platform/canvas/CanvasBatch.h"
#include "platform/canvas/CanvasTypes.h"
#include "platform/docking/DockDocument.h"
#include "platform/docking/DockFrame.h"
#include "platform/docking/DockTool.h"
#include "platform/docking/DockToolWindow.h"
#include "platform/richedit/CIdeaRichEdit.h"
#include "platform/system/ColorRef.h"
#include "platform/system/UiServices.h"

#include <QDockWidget>

namespace {

// Gives the callers below the active card window through its CardWindowTargets interface. The
// result can be null, so each of them tests it before use.
CardWindowTargets *current(const DlgMain &window) { return CardWindowTargets::Of(window.CurrentCardWindow()); }

} // namespace

QString DlgMainTargets::CurrentCardUid() const
{
    const CardWindowTargets *child = current(m_window);
    // An empty string stands both for no card window and for a window without a card.
    return child && child->GetCard() ? child->GetCard()->GetCompUID() : QString();
}

void DlgMainTargets::LeaveMode()
{
    // Leaving a mode here means going to Navigation, whatever mode the window was in.
    if (CardWindowTargets *child = current(m_window))
        child->LeaveMode(ProgramController::Navigation);
}

void DlgMainTargets::cardWindowCommand(const QString &command)
{
    CardWindowTargets *child = current(m_window);
    if (!child)
        return;
    child->OnFrameCommand(command);
}

// Before a template is made of an idea being edited: its text goes back into
// the idea, and the idea is the only selected object.
void DlgMainTargets::FinishEditTextAndSelect()
{
    CardWindowTargets *child = current(m_window);
    if (!child)
        return;
    // Taken before FinishEditText, because once the edit has ended the window can no longer be
    // relied on to say which idea was being edited.
    CardObject *idea = child->editedIdea();
    child->FinishEditText();
    // Ending the edit may leave the idea deleted, so the check comes after FinishEditText and
    // before its handles are used.
    if (!idea || idea->IsDeleted())
        return;
    platform::CMetaDraw &canvas = child->GetCanvas();
    platform::CanvasBatch batch(canvas);
    CanvasOperations::UnselectAllObjects(canvas);
    // Selecting works through the canvas's current handle, which other code also relies on, so it
    // is remembered here and put back after the loop.
    const int previous = canvas.GetCurrentHandle();
    // An idea can have two objects on the canvas, and both must be selected for it to count as a
    // whole. A handle of zero or less means that object doesn't exist and is skipped.
    for (int which : {1, 2}) {
        if (const int handle = idea->canvasHandle(which); handle > 0) {
            canvas.SetCurrentHandle(handle);
            canvas.SetSelected(true);
        }
    }
    canvas.SetCurrentHandle(previous);
}

void DlgMainTargets::RepairCard()
{
    CardWindowTargets *child = current(m_window);
    Card *card = child ? child->GetCard() : nullptr;
    if (!card)
        return;
    platform::CMetaDraw &canvas = child->GetCanvas();
    const QString title = QStringLiteral("Repair Card");
    // CheckErrors without repair is true for a sound card.
    if (card->CheckErrors(canvas, false)) {
        platform::ui().messageBox(QStringLiteral("No errors found in this card!"), title);
        return;
    }
    // The check above changed nothing; the card is altered only when the user answers Yes.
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
        // The canvas takes float scroll positions, so the double values are narrowed here.
        child->GetCanvas().SetScrollX(float(x));
        child->GetCanvas().SetScrollY(float(y));
    }
}

void DlgMainTargets::GlideToObject(const CompUID &objectUid)
{
    CardWindowTargets *child = current(m_window);
    if (!child || !child->GetCard())
        return;
    // Only the card in the current window is searched. An object of another card isn't found, and
    // the view stays where it is.
    if (CardObject *object = child->GetCard()->FindObjectByUID(objectUid, false))
        child->StartGlideToObject(object);
}

void DlgMainTargets::RedrawCanvas()
{
    if (CardWindowTargets *child = current(m_window))
        child->GetCanvas().SetRedraw(true);
}

// Besides its work on the canvas, this tells the caller which kind of object is selected, as long
// as it is exactly one. No card window, an empty selection, several objects and a single object of
// another kind all return Nothing.
MainWindowTargets::Selected DlgMainTargets::ApplyLineWidth(double width, bool toNewObjects)
{
    CardWindowTargets *child = current(m_window);
    if (!child)
        return Selected::Nothing;
    child->ApplyDrawingDefaults(true, true, false, false);
    platform::CMetaDraw &canvas = child->GetCanvas();
    Selected selected = Selected::Nothing;
    {
        // The inner braces end the batch before the event mask and the redraw are set below, so
        // the redraw comes after the grouped changes are complete.
        platform::CanvasBatch batch(canvas);
        // The current handle is moved to the selection further down; without the restore at the
        // end of this block, later canvas calls would act on the selection.
        const int previous = canvas.GetCurrentHandle();
        CardWindowTargets::HandleList list;
        child->SaveSelection(&list);
        // FirstSelectedObject is asked only when the list holds one entry, since with more the
        // first one wouldn't speak for the whole selection.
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
                // The arrow head grows with the line: a width of 2.5 gives an end width and an end
                // length of 10.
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

// The lookup returns an index, so 0 is a hit and only a negative value means that no window shows
// the card.
bool DlgMainTargets::hasCardWindow(const QString &cardUid) const { return m_window.FindCardWindowByName(cardUid) >= 0; }

void DlgMainTargets::CloseCardWindow(const QString &cardUid)
{
    // Filled in by the lookup with the window that hosts the card, which the close call needs
    // along with the UID. When the card has no window, nothing is closed.
    CChildWnd *host = nullptr;
    if (m_window.FindCardWindowByName(cardUid, &host) >= 0)
        m_window.CloseCardWindow(host, cardUid);
}

void DlgMainTargets::RetitleCardWindow(const QString &cardUid, const QString &caption)
{
    m_window.RetitleCardWindow(cardUid, caption);
}

// Resolves a UID among the loaded chapters. `chapter` may be null, and it is written only on
// success, so a caller's variable keeps its earlier value when the card isn't found.
Card *DlgMainTargets::FindCard(const QString &cardUid, Chapter **chapter) const
{
    Card *card = nullptr;
    Chapter *found = nullptr;
    if (!m_window.Controller().chapters().FindElementByCompUid(cardUid, &card, &found, false))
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
    // OpenCardAt needs the chapter as well as the card, so both come from the same lookup. An
    // unknown UID opens nothing.
    Chapter *chapter = nullptr;
    if (Card *card = FindCard(cardUid, &chapter))
        m_window.OpenCardAt(chapter, card, at ? &*at : nullptr, test, reference);
}

void DlgMainTargets::PushHistory(const QString &cardUid)
{
    // A visit is one entry, however many ways report it (the activation of
    // the window, the start-up, a layout load): Back then never lands on
    // the card already shown.
    const CardHistoryEntry *current = m_window.History().At(m_window.History().CurrentIndex());
    // `current` is null while the history has no current entry, and the first card is then always
    // added. Only the current entry is compared, so a card visited earlier and reached again gets
    // a new entry.
    if (current && current->cardUid == cardUid)
        return;
    auto entry = std::make_unique<CardHistoryEntry>();
    entry->cardUid = cardUid;
    // The history takes over ownership of the entry; `entry` is empty afterwards.
    m_window.History().Push(std::move(entry));
}

// Without the Knowledge Tree there is no row to remove.
bool DlgMainTargets::DeleteCardRow(const QString &cardUid)
{
    KnowledgeTreePane *tree = m_window.KnowledgeTree();
    // A missing tree counts as success, so false can only come from the tree's own DeleteCardRow.
    return !tree || tree->DeleteCardRow(tree->rowOfUid(cardUid), cardUid);
}

void DlgMainTargets::SetRowText(const QString &uid, const QString &text)
{
    if (KnowledgeTreePane *tree = m_window.KnowledgeTree())
        tree->SetRowText(tree->rowOfUid(uid), text);
}

void DlgMainTargets::UpdateTreePerMode()
{
    // A tree the learner closed comes back, filled, with the next mode.
    const bool closed = m_window.KnowledgeTree() == nullptr;
    // Host may make the pane, so `closed` has to be read before this call; afterwards the tree
    // would look as if it had been there all along.
    auto *tree = dynamic_cast<KnowledgeTreePane *>(m_window.Panes().Host(KnowledgeTreePane::kPaneKey));
    if (!tree)
        return;
    // Applied whether the tree is new or was already there, so its background follows each change
    // of mode.
    tree->ApplyModeBackground();
    // Only a tree that was missing on entry is shown. One that already existed keeps whatever
    // visibility it has in the dock.
    if (platform::DockToolWindow *pane = m_window.GetDockControl()->toolWindow(KnowledgeTreePane::kPaneKey);
        closed && pane && pane->dockWidget())
        pane->dockWidget()->show();
}

RevisionPane *DlgMainTargets::Revision() const
{
    // Uses Window and not Host, so asking for the pane doesn't create it. The callers below get
    // null until it has been made, or if the registered window is of another type.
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

bool DlgMainTargets::forceStartTestPressed() const
{
    const RevisionPane *revision = Revision();
    // Without the pane there is no button to be pressed, so the answer is false.
    return revision && revision->forceStartTestPressed();
}

// Both review buttons, the Knowledge Tree's and Revision and Testing's,
// show when a test is due.
void DlgMainTargets::SetReviewButtonColour(std::uint32_t colour)
{
    // The two panes are handled separately, so either button is coloured even when the other pane
    // is missing.
    if (KnowledgeTreePane *tree = m_window.KnowledgeTree())
        tree->SetReviewButtonColour(colour);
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
    // A UID that no longer resolves to a card answers false, so no test is offered for it.
    return card && card->OfferTestModeOnOpen();
}

bool DlgMainTargets::ideaEditorOpen() const
{
    const IdeaEditorTargets *editor = m_window.IdeaEditor();
    // The editor object can exist while its window is closed, so both are tested.
    return editor && editor->IsOpen();
}

void DlgMainTargets::ideaEditorCommand(const QString &command)
{
    // A command that arrives while the editor is closed is dropped; it isn't kept for the next
    // opening.
    if (IdeaEditorTargets *editor = m_window.IdeaEditor(); editor && editor->IsOpen())
        editor->OnEditorCommand(command);
}

QString DlgMainTargets::ideaEditorText() const
{
    const IdeaEditorTargets *editor = m_window.IdeaEditor();
    // This asks for an editor object only and not whether it is open, unlike the two methods
    // above.
    return editor ? editor->editedPlainText() : QString();
}

QStringList DlgMainTargets::FontNames() const { return m_window.FontNames(); }

void DlgMainTargets::SelectComboItem(const QString &tool, int item)
{
    // A tool name the dock doesn't know is ignored.
    if (platform::DockTool *combo = m_window.GetDockControl()->tool(tool))
        combo->select(item);
}

std::optional<std::uint32_t> DlgMainTargets::ChooseColour(std::uint32_t initial)
{
    // The desktop's dialog, as every dialog of the program, through the ui services.
    const std::optional<QColor> chosen = platform::ui().chooseColour(platform::toQColor(initial));
    // A cancelled dialog and an invalid colour both return no value. The caller can therefore tell
    // them from black, whose colour value is 0.
    if (!chosen || !chosen->isValid())
        return std::nullopt;
    return platform::fromQColor(*chosen);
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

// ---- the workspace

bool DlgMainTargets::onWorkspace(const std::function<bool(WorkspaceCommands &)> &command)
{
    // The command runs before this method returns, and its result is passed back unchanged. A
    // false can therefore mean that the command itself said no or that there is no workspace; only
    // the second case shows the notice.
    if (WorkspaceCommands *workspace = m_window.Workspace())
        return command(*workspace);
    m_window.sayNotAvailable(DlgMain::Missing::Workspace);
    return false;
}

bool DlgMainTargets::ShowLayoutLibrary() { return m_window.ShowLayoutLibrary(); }

void DlgMainTargets::DestroyLibrary()
{
    if (LayoutLibrary *library = m_window.Library())
        library->DestroyLibrary();
    else
        m_window.sayNotAvailable(DlgMain::Missing::LayoutLibrary);
}

// ---- windows of their own

void DlgMainTargets::ShowSearch(const QString &text)
{
    // The search box is reached through the controller, while most windows here are found through
    // the main window.
    if (StudyResults *results = m_window.Controller().Results())
        results->ShowSearch(text);
    else
        m_window.sayNotAvailable(DlgMain::Missing::Search);
}

void DlgMainTargets::ShowOptions(bool onGeneral) { m_window.ShowOptionsSheet(onGeneral); }

// The one place that tests for the help windows, so the four Show methods below don't repeat the
// test and the notice. `show` is called during this call or not at all, and its reference is meant
// only for that time.
void DlgMainTargets::OnHelp(const std::function<void(HelpWindows &)> &show)
{
    if (HelpWindows *help = m_window.Help())
        show(*help);
    else
        m_window.sayNotAvailable(DlgMain::Missing::HelpWindows);
}

void DlgMainTargets::ShowAbout()
{
    OnHelp([](HelpWindows &h) { h.ShowAbout(); });
}

void DlgMainTargets::ShowEditorOptions()
{
    OnHelp([](HelpWindows &h) { h.ShowEditorOptions(); });
}

void DlgMainTargets::ShowMemoryToolbox()
{
    OnHelp([](HelpWindows &h) { h.ShowMemoryToolbox(); });
}

void DlgMainTargets::ShowStudyTips()
{
    OnHelp([](HelpWindows &h) { h.ShowStudyTips(); });
}

// The practice answer box has no window in this build.
void DlgMainTargets::ShowPracticeAnswerBox() { m_window.sayNotAvailable(DlgMain::Missing::PracticeAnswerBox); }

void DlgMainTargets::DefineTemplate(TemplatePanes pane, TemplatePane::Use use, const QString &cardUid)
{
    // The pane is made when a layout never showed it.
    const bool cards = pane == TemplatePanes::Cards;
    // The cast also gives null when the key belongs to a window of another type, and that case
    // ends in the notice too.
    if (auto *target = dynamic_cast<TemplatePane *>(
            m_window.Panes().Host(cards ? TemplatePane::kCardsKey : TemplatePane::kIdeasKey)))
        target->DefineTemplate(use, cardUid);
    else
        m_window.sayNotAvailable(cards ? DlgMain::Missing::TemplateCards : DlgMain::Missing::TemplateIdeas);
}

// ---- the pickers

void DlgMainTargets::QueueAddedColour(std::uint32_t colour)
{
    // The colour isn't kept here: when the pickers are missing, it is lost and the user sees the
    // notice.
    if (EditorPickers *pickers = m_window.Pickers())
        pickers->QueueAddedColour(colour);
    else
        m_window.sayNotAvailable(DlgMain::Missing::Pickers);
}

void DlgMainTargets::SyncZoomPicker()
{
    if (EditorPickers *pickers = m_window.Pickers())
        pickers->SyncZoomPicker();
    else
        m_window.sayNotAvailable(DlgMain::Missing::Pickers);
}

// ---- the main window itself

void DlgMainTargets::CloseMainWindow() { m_window.close(); }

// From here on the methods hand their arguments to the main window unchanged and add no checks;
// any rule about them has to be kept there.
bool DlgMainTargets::GoBack(bool back) { return m_window.Back(back); }

void DlgMainTargets::TrimCardWindows() { m_window.TrimCardWindows(); }

void DlgMainTargets::ToggleTabbed() { m_window.ToggleTabbed(); }

void DlgMainTargets::DoIdleProcessing() { m_window.DoIdleProcessing(); }

void DlgMainTargets::ActivateDockWindow(const QString &name) { m_window.ActivateDockWindow(name); }

bool DlgMainTargets::HidePopup(const QString &name) { return m_window.HidePopup(name); }

void DlgMainTargets::SetTemplateDragModes(bool dragging) { m_window.SetTemplateDragModes(dragging); }
