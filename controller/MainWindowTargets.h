#pragma once
// What the request dispatcher and the command executor ask of the windows
// around them: the main window's own operations, the card windows, the
// Knowledge Tree, the Revision and Testing window and the idea editor. Cards
// and their windows are named by the card's composite UID text, never by an
// address, so a request queued before a card or window went away finds
// nothing and is passed over. Every call does nothing when its window is
// not there; those of windows the program installs (the workspace, the
// pickers, the help and settings windows, the template panes) also say
// that this build lacks them.
#include "controller/TemplatePane.h"
#include "controller/WorkspaceCommands.h"
#include "model/CompUID.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class MainWindowTargets
{
public:
    virtual ~MainWindowTargets();

    // --- the current (active) card window
    // The composite UID of the current card window's card; empty without one.
    virtual QString CurrentCardUid() const = 0;
    virtual void LeaveMode() = 0;
    // The card window's own frame commands (everything the main window does
    // not run itself).
    virtual void cardWindowCommand(const QString &command) = 0;
    // The text being edited goes back into its idea, which becomes the only
    // selected object (before a template is made of it).
    virtual void FinishEditTextAndSelect() = 0;
    // Checks the card against its canvas and, when the learner agrees,
    // repairs what is wrong.
    virtual void RepairCard() = 0;
    virtual void TestModeStep() = 0;
    virtual void StartTestMode() = 0;
    virtual void ScrollCanvasTo(double x, double y) = 0;
    // The current card window glides to its card's live object `objectUid`;
    // nothing when its card has no such object.
    virtual void GlideToObject(const CompUID &objectUid) = 0;
    virtual void RedrawCanvas() = 0;
    // What one selected object of the current card window is.
    enum class Selected { Nothing, Idea, Assoc };
    // The current card window applies its drawing defaults and, with
    // `toNewObjects`, gives the selected objects the line width `width` (and
    // a single selected association an arrow head of 4 x width). Gives what
    // is selected when exactly one object is; Nothing without a card window.
    virtual Selected ApplyLineWidth(double width, bool toNewObjects) = 0;

    // --- card windows by card
    virtual bool hasCardWindow(const QString &cardUid) const = 0;
    // Closes the card's window dropping its pending changes; call it while
    // the card still exists.
    virtual void CloseCardWindow(const QString &cardUid) = 0;
    virtual void RetitleCardWindow(const QString &cardUid, const QString &caption) = 0;
    virtual void CenterCardOnPoint(const QString &cardUid, std::optional<QPoint> at, bool test,
                                   const QString &reference) = 0;
    virtual void OpenCardAt(const QString &cardUid, std::optional<QPoint> at, bool test,
                            const QString &reference) = 0;
    // Records a visit of the card in the Back and Forward history; nothing
    // when the card is the current entry already.
    virtual void PushHistory(const QString &cardUid) = 0;

    // --- Knowledge Tree
    // False when the row cannot go (it has children); true without the
    // Knowledge Tree, which then has no row to remove.
    virtual bool DeleteCardRow(const QString &cardUid) = 0;
    virtual void SetRowText(const QString &uid, const QString &text) = 0;
    virtual void UpdateTreePerMode() = 0;

    // --- Revision and Testing
    virtual void StopAutoShow() = 0;
    virtual void SetTestModeButtons(bool on) = 0;
    virtual bool forceStartTestPressed() const = 0;
    virtual void SetReviewButtonColour(std::uint32_t colour) = 0;
    virtual void RefreshRevisionAndTesting() = 0;
    virtual void FinishTestModeChanges() = 0;
    // The card's offer to test it now that it is due; true when accepted.
    virtual bool OfferTestModeOnOpen(const QString &cardUid) = 0;

    // --- the idea text editor
    virtual bool ideaEditorOpen() const = 0;
    virtual void ideaEditorCommand(const QString &command) = 0;
    // The plain text being edited; empty when the editor is not open.
    virtual QString ideaEditorText() const = 0;

    // --- the main window's tool bar
    // The faces of the font combo, in its order.
    virtual QStringList FontNames() const = 0;
    // Selects the 1-based item of a combo tool without raising its click.
    virtual void SelectComboItem(const QString &tool, int item) = 0;
    // The desktop's colour dialog, starting at `initial` (COLORREF); nothing
    // when the learner cancels.
    virtual std::optional<std::uint32_t> ChooseColour(std::uint32_t initial) = 0;

    // Starts the capture tool for the current chapter (a notice without one).
    virtual void StartCaptureTool() = 0;
    // The uninstaller's first stage; true when its copy was started and the
    // program should close so that the copy can remove it.
    virtual bool StartUninstall() = 0;

    // --- the Export Center and the Print Center (nothing when not made)
    virtual void ShowExportCenter() = 0;
    // For the chapter of the card `cardUid`; empty: no chapter.
    virtual void ShowPrintCenter(const QString &cardUid) = 0;

    // --- the chapters and the layouts (the workspace's File family)
    // Runs `command` on the workspace the program installed; without one it
    // says that this build lacks it. False then, and when the command failed
    // or was refused.
    virtual bool onWorkspace(const std::function<bool(WorkspaceCommands &)> &command) = 0;
    // False when the program installed no Layout Library.
    virtual bool ShowLayoutLibrary() = 0;
    virtual void DestroyLibrary() = 0;

    // --- windows of their own, modal unless said
    // The search box (modeless); a non-empty `text` goes into it.
    virtual void ShowSearch(const QString &text) = 0;
    // The options sheet on its General page, or its Testing Options page.
    virtual void ShowOptions(bool onGeneral) = 0;
    virtual void ShowAbout() = 0;
    virtual void ShowEditorOptions() = 0;
    virtual void ShowMemoryToolbox() = 0;
    virtual void ShowStudyTips() = 0;
    virtual void ShowPracticeAnswerBox() = 0;
    // One of the two template panes (made when a layout never showed it)
    // keeps the card `cardUid`, or its selected idea, as a template.
    enum class TemplatePanes { Cards, Ideas };
    virtual void DefineTemplate(TemplatePanes pane, TemplatePane::Use use, const QString &cardUid) = 0;

    // --- the pickers of the tool bar's popups (made when missing)
    // The colour palette takes the COLORREF as its newest colour.
    virtual void QueueAddedColour(std::uint32_t colour) = 0;
    // The zoom picker shows the current card window's zoom.
    virtual void SyncZoomPicker() = 0;

    // --- the main window itself
    virtual void CloseMainWindow() = 0;
    // Back (or forward) in the card history; false at its end.
    virtual bool GoBack(bool back) = 0;
    virtual void TrimCardWindows() = 0;
    // Tabbed card windows, or windowed ones.
    virtual void ToggleTabbed() = 0;
    virtual void DoIdleProcessing() = 0;
    virtual void ActivateDockWindow(const QString &name) = 0;
    // False when there is no such popup.
    virtual bool HidePopup(const QString &name) = 0;
    // Every card window's canvas takes drops from the template panes
    // (`dragging`), or goes back to its own drag and drop.
    virtual void SetTemplateDragModes(bool dragging) = 0;
};
