/*
 * Stands in for the windows that the dispatcher and the executor drive, without making one. A
 * command adds its line to calls through log, so a test checks both what was asked and in which
 * order. Questions such as hasCardWindow are answered from fields the test sets and leave no line.
 * Commands otherwise leave those fields as they are; CloseCardWindow alone also updates one,
 * openWindows. Workspace commands run on a short-lived RecordingWorkspace whose lines are then
 * added to the same list.
 */
#pragma once
// The windows around the dispatcher and the executor, recorded: every call
// is kept as one line ("SaveAll", "CloseCardWindow <uid>"), and the
// state the windows would report is set by the test.
#include "controller/MainWindowTargets.h"
#include "tests/support/RecordingWorkspace.h"

#include <QSet>
#include <QStringList>

struct RecordingMainWindowTargets final : MainWindowTargets
{
    // Independent of openWindows: closing this card's window leaves the uid here, so a test that
    // needs both to change clears it itself.
    QString currentCard;          // the current card window's card; empty for none
    QSet<QString> openWindows;    // cards that have a window
    bool editorOpen = false;
    QString editorText; // what ideaEditorText gives while editorOpen
    bool rowDeletable = true;
    bool forcePressed = false;
    bool offerAccepted = false;
    // Read by StartUninstall and by each command that goes through result, and handed on to the
    // workspace in onWorkspace. DeleteCardRow answers from rowDeletable instead.
    bool succeeds = true;   // what the commands that can fail give
    // Counts only while currentCard is set.
    Selected selected = Selected::Nothing;           // what ApplyLineWidth reports
    QStringList fontNames;
    // Without a value the dialog gives no colour, which is the state a test starts with.
    std::optional<std::uint32_t> chosenColour;        // the colour dialog's answer
    QStringList calls;

    void log(const QString &line) { calls << line; }

    QString CurrentCardUid() const override { return currentCard; }
    void LeaveMode() override { log(QStringLiteral("LeaveMode")); }
    void cardWindowCommand(const QString &c) override { log(QStringLiteral("CardWindow ") + c); }
    void FinishEditTextAndSelect() override { log(QStringLiteral("FinishEditTextAndSelect")); }
    void RepairCard() override { log(QStringLiteral("RepairCard")); }
    void TestModeStep() override { log(QStringLiteral("TestModeStep")); }
    void StartTestMode() override { log(QStringLiteral("StartTestMode")); }
    void ScrollCanvasTo(double x, double y) override
    {
        // ScrollCanvasTo(10.5, 20) is kept as "ScrollCanvasTo 10.5 20".
        log(QStringLiteral("ScrollCanvasTo %1 %2").arg(x).arg(y));
    }
    void GlideToObject(const CompUID &uid) override { log(QStringLiteral("GlideToObject ") + FormatCompUID(uid)); }
    void RedrawCanvas() override { log(QStringLiteral("RedrawCanvas")); }
    Selected ApplyLineWidth(double width, bool toNewObjects) override
    {
        // A width of 2 gives "ApplyLineWidth 2 new" when it is also meant for new objects, and
        // "ApplyLineWidth 2" otherwise.
        log(QStringLiteral("ApplyLineWidth %1%2").arg(width).arg(toNewObjects ? u" new" : u""));
        // With no current card there is nothing to apply the width to, so the test's choice in
        // selected is passed over.
        return currentCard.isEmpty() ? Selected::Nothing : selected;
    }
    void ShowExportCenter() override { log(QStringLiteral("ShowExportCenter")); }
    void ShowPrintCenter(const QString &uid) override { log(QStringLiteral("ShowPrintCenter ") + uid); }
    QStringList FontNames() const override { return fontNames; }
    void SelectComboItem(const QString &tool, int item) override
    {
        log(QStringLiteral("SelectComboItem %1 %2").arg(tool).arg(item));
    }
    std::optional<std::uint32_t> ChooseColour(std::uint32_t initial) override
    {
        // Colours are written as decimal numbers here and in the other colour commands: 0xFF
        // appears as 255.
        log(QStringLiteral("ChooseColour %1").arg(initial));
        return chosenColour;
    }
    bool hasCardWindow(const QString &uid) const override { return openWindows.contains(uid); }
    void CloseCardWindow(const QString &uid) override
    {
        // Removing a uid that has no window does nothing, yet the line is still written, so
        // repeated closes can be counted.
        openWindows.remove(uid);
        log(QStringLiteral("CloseCardWindow ") + uid);
    }
    void RetitleCardWindow(const QString &uid, const QString &caption) override
    {
        // Both texts go in by one arg call, so a "%1" inside a caption stays as it is and is not
        // filled in.
        log(QStringLiteral("RetitleCardWindow %1 %2").arg(uid, caption));
    }
    // Turns an optional point into one word for a line: (3, 4) becomes "3,4" and no point becomes
    // "-", so the words after it keep their places.
    static QString where(std::optional<QPoint> at)
    {
        return at ? QStringLiteral("%1,%2").arg(at->x()).arg(at->y()) : QStringLiteral("-");
    }
    void CenterCardOnPoint(const QString &uid, std::optional<QPoint> at, bool test, const QString &ref) override
    {
        // Uid c1 at (3, 4) in test mode with ref r1 gives "CenterCardOnPoint c1 3,4 test r1". An
        // empty ref leaves a space at the end of the line, which an expected text must include.
        log(QStringLiteral("CenterCardOnPoint %1 %2 %3 %4").arg(uid, where(at), test ? u"test" : u"-", ref));
    }
    void OpenCardAt(const QString &uid, std::optional<QPoint> at, bool test, const QString &ref) override
    {
        log(QStringLiteral("OpenCardAt %1 %2 %3 %4").arg(uid, where(at), test ? u"test" : u"-", ref));
    }
    void PushHistory(const QString &uid) override { log(QStringLiteral("PushHistory ") + uid); }
    bool DeleteCardRow(const QString &uid) override
    {
        // Written before the answer is given, so a refused deletion shows up in calls too.
        log(QStringLiteral("DeleteCardRow ") + uid);
        return rowDeletable;
    }
    void SetRowText(const QString &uid, const QString &text) override
    {
        log(QStringLiteral("SetRowText %1 %2").arg(uid, text));
    }
    void UpdateTreePerMode() override { log(QStringLiteral("UpdateTreePerMode")); }
    void StopAutoShow() override { log(QStringLiteral("StopAutoShow")); }
    // The flag is written as a number, 1 for on and 0 for off.
    void SetTestModeButtons(bool on) override { log(QStringLiteral("SetTestModeButtons %1").arg(on)); }
    bool forceStartTestPressed() const override { return forcePressed; }
    void SetReviewButtonColour(std::uint32_t c) override { log(QStringLiteral("SetReviewButtonColour %1").arg(c)); }
    void RefreshRevisionAndTesting() override { log(QStringLiteral("RefreshRevisionAndTesting")); }
    void FinishTestModeChanges() override { log(QStringLiteral("FinishTestModeChanges")); }
    // Leaves no line in calls; a test sees the offer only through what the caller does with the
    // answer.
    bool OfferTestModeOnOpen(const QString &) override { return offerAccepted; }
    bool ideaEditorOpen() const override { return editorOpen; }
    void ideaEditorCommand(const QString &c) override { log(QStringLiteral("IdeaEditor ") + c); }
    // While the editor is closed the text is empty, even if editorText has been set.
    QString ideaEditorText() const override { return editorOpen ? editorText : QString(); }
    void StartCaptureTool() override { log(QStringLiteral("StartCaptureTool")); }
    bool StartUninstall() override
    {
        log(QStringLiteral("StartUninstall"));
        return succeeds;
    }
    // Shared by the commands that can fail: the line is kept whether or not the command is told to
    // succeed.
    bool result(const QString &line)
    {
        log(line);
        return succeeds;
    }
    // The workspace's commands go into the same lines as the windows' own.
    bool onWorkspace(const std::function<bool(WorkspaceCommands &)> &command) override
    {
        // Made anew for each command, so nothing but the copied lines lasts from one workspace
        // command to the next.
        RecordingWorkspace workspace;
        // Must be set before the command runs, since its calls on the workspace happen inside the
        // next statement.
        workspace.succeeds = succeeds;
        const bool done = command(workspace);
        // Copied once the command has returned. Lines the command wrote straight into this
        // recorder therefore come before its workspace lines.
        calls << workspace.calls;
        // The command's own result, which may differ from succeeds.
        return done;
    }
    bool ShowLayoutLibrary() override { return result(QStringLiteral("ShowLayoutLibrary")); }
    void DestroyLibrary() override { log(QStringLiteral("DestroyLibrary")); }
    void ShowSearch(const QString &text) override
    {
        // An empty search text gives the bare name with no space after it.
        log(text.isEmpty() ? QStringLiteral("ShowSearch") : "ShowSearch " + text);
    }
    void ShowOptions(bool onGeneral) override { log(QStringLiteral("ShowOptions %1").arg(onGeneral ? "General" : "Testing")); }
    void ShowAbout() override { log(QStringLiteral("ShowAbout")); }
    void ShowEditorOptions() override { log(QStringLiteral("ShowEditorOptions")); }
    void ShowMemoryToolbox() override { log(QStringLiteral("ShowMemoryToolbox")); }
    void ShowStudyTips() override { log(QStringLiteral("ShowStudyTips")); }
    void ShowPracticeAnswerBox() override { log(QStringLiteral("ShowPracticeAnswerBox")); }
    void DefineTemplate(TemplatePanes pane, TemplatePane::Use use, const QString &cardUid) override
    {
        // A pane other than Cards is written as "Ideas", and a use other than ForNew as "ForList".
        // Cards, ForNew and uid c1 give "DefineTemplate Cards ForNew c1".
        log(QStringLiteral("DefineTemplate %1 %2 %3")
                .arg(pane == TemplatePanes::Cards ? "Cards" : "Ideas",
                     use == TemplatePane::Use::ForNew ? "ForNew" : "ForList", cardUid));
    }
    void QueueAddedColour(std::uint32_t colour) override { log(QStringLiteral("QueueAddedColour %1").arg(colour)); }
    void SyncZoomPicker() override { log(QStringLiteral("SyncZoomPicker")); }
    void CloseMainWindow() override { log(QStringLiteral("CloseMainWindow")); }
    // Going forward is GoBack(false) and has its own line, "GoForward".
    bool GoBack(bool back) override { return result(back ? QStringLiteral("GoBack") : QStringLiteral("GoForward")); }
    void TrimCardWindows() override { log(QStringLiteral("TrimCardWindows")); }
    void ToggleTabbed() override { log(QStringLiteral("ToggleTabbed")); }
    void DoIdleProcessing() override { log(QStringLiteral("DoIdleProcessing")); }
    void ActivateDockWindow(const QString &name) override { log("ActivateDockWindow " + name); }
    bool HidePopup(const QString &name) override { return result("HidePopup " + name); }
    void SetTemplateDragModes(bool dragging) override
    {
        log(dragging ? QStringLiteral("SetTemplateDragModes drag") : QStringLiteral("SetTemplateDragModes drop"));
    }
};
