#pragma once
// The windows the request dispatcher and the command executor act on, as the
// main window has them: its own operations, its card windows and dock, the
// panes of its registry (the Knowledge Tree, Revision and Testing, the
// template panes), the windows the program installs in it and in the
// controller (the workspace, the help and settings windows, the pickers, the
// search box, the output centres) and the idea editor.
//
// Operations of windows that are not there do nothing. One of a window the
// program installs, or of a template pane nobody registered, says that this
// build lacks it (DlgMain::sayNotAvailable); what is done only "when the
// window exists" (the Knowledge Tree, Revision and Testing) stays silent.
#include "controller/MainWindowTargets.h"

#include <functional>

class Card;
class Chapter;
class CardWindowTargets;
class DlgMain;
class HelpWindows;
class RevisionPane;

class DlgMainTargets final : public MainWindowTargets
{
public:
    // The Revision and Testing pane is asked through RevisionPane and the
    // Knowledge Tree through KnowledgeTreePane, both found in the main
    // window's pane registry; while one is not made, its queries answer
    // false and the rest does nothing.
    //
    // `window` outlives this object.
    explicit DlgMainTargets(DlgMain &window) : m_window(window) {}

    QString CurrentCardUid() const override;
    void LeaveMode() override;
    void cardWindowCommand(const QString &command) override;
    void FinishEditTextAndSelect() override;
    void RepairCard() override;
    void TestModeStep() override;
    void StartTestMode() override;
    void ScrollCanvasTo(double x, double y) override;
    void GlideToObject(const CompUID &objectUid) override;
    void RedrawCanvas() override;
    Selected ApplyLineWidth(double width, bool toNewObjects) override;

    bool hasCardWindow(const QString &cardUid) const override;
    void CloseCardWindow(const QString &cardUid) override;
    void RetitleCardWindow(const QString &cardUid, const QString &caption) override;
    void CenterCardOnPoint(const QString &cardUid, std::optional<QPoint> at, bool test,
                           const QString &reference) override;
    void OpenCardAt(const QString &cardUid, std::optional<QPoint> at, bool test, const QString &reference) override;
    void PushHistory(const QString &cardUid) override;

    void ShowExportCenter() override;
    void ShowPrintCenter(const QString &cardUid) override;

    bool DeleteCardRow(const QString &cardUid) override;
    void SetRowText(const QString &uid, const QString &text) override;
    void UpdateTreePerMode() override;

    void StopAutoShow() override;
    void SetTestModeButtons(bool on) override;
    bool forceStartTestPressed() const override;
    void SetReviewButtonColour(std::uint32_t colour) override;
    void RefreshRevisionAndTesting() override;
    void FinishTestModeChanges() override;
    bool OfferTestModeOnOpen(const QString &cardUid) override;

    bool ideaEditorOpen() const override;
    void ideaEditorCommand(const QString &command) override;
    QString ideaEditorText() const override;

    QStringList FontNames() const override;
    void SelectComboItem(const QString &tool, int item) override;
    std::optional<std::uint32_t> ChooseColour(std::uint32_t initial) override;

    void StartCaptureTool() override;
    bool StartUninstall() override;

    bool onWorkspace(const std::function<bool(WorkspaceCommands &)> &command) override;
    bool ShowLayoutLibrary() override;
    void DestroyLibrary() override;

    void ShowSearch(const QString &text) override;
    void ShowOptions(bool onGeneral) override;
    void ShowAbout() override;
    void ShowEditorOptions() override;
    void ShowMemoryToolbox() override;
    void ShowStudyTips() override;
    void ShowPracticeAnswerBox() override;
    void DefineTemplate(TemplatePanes pane, TemplatePane::Use use, const QString &cardUid) override;

    void QueueAddedColour(std::uint32_t colour) override;
    void SyncZoomPicker() override;

    void CloseMainWindow() override;
    bool GoBack(bool back) override;
    void TrimCardWindows() override;
    void ToggleTabbed() override;
    void DoIdleProcessing() override;
    void ActivateDockWindow(const QString &name) override;
    bool HidePopup(const QString &name) override;
    void SetTemplateDragModes(bool dragging) override;

private:
    RevisionPane *Revision() const;
    // Runs `show` on the installed help windows, or says they are missing.
    void OnHelp(const std::function<void(HelpWindows &)> &show);
    // The live card of that UID (and its chapter), or null.
    Card *FindCard(const QString &cardUid, Chapter **chapter = nullptr) const;

    DlgMain &m_window;
};
