#pragma once
// The windows the request dispatcher and the command executor act on, as the
// main window has them: its own operations, its card windows and dock, and
// the named operations other windows register with it (the Knowledge Tree,
// the Revision and Testing window, the chapter commands) and the idea editor.
//
// Operations of windows that are not there do nothing. A command the learner
// asked for that nobody registered says so once (DlgMain::RunOperation); what
// the Parts do only "when the window exists" stays silent.
#include "controller/MainWindowTargets.h"

class Card;
class Chapter;
class CardWindowTargets;
class DlgMain;
class RevisionPane;

class DlgMainTargets final : public MainWindowTargets
{
public:
    // The Revision and Testing pane is asked through RevisionPane, found in
    // the main window's pane registry; while it is not made, queries answer
    // false and the rest does nothing.
    //
    // The Knowledge Tree's operations, registered by the workspace (see
    // DlgMain::RegisterOperation); a missing one answers false. Arguments
    // that carry two values are tag text ("<CompUID>..</CompUID><Text>..</Text>",
    // escaped, read with RequestField).
    static inline const QString kDeleteCardRow = QStringLiteral("DeleteCardRow");           // argument: the card's UID
    static inline const QString kSetRowText = QStringLiteral("SetRowText");                 // CompUID, Text
    static inline const QString kUpdateTreePerMode = QStringLiteral("UpdateTreePerMode");
    static inline const QString kMarkCurrentRow = QStringLiteral("MarkCurrentRow");       // CompUID, Refresh ("1"/"0")
    static inline const QString kForgetCurrentRow = QStringLiteral("ForgetCurrentRow");

    // `window` outlives this object.
    explicit DlgMainTargets(DlgMain &window) : m_window(window) {}

    QString CurrentCardUid() const override;
    void LeaveMode() override;
    void CardWindowCommand(const QString &command) override;
    void TestModeStep() override;
    void StartTestMode() override;
    void ScrollCanvasTo(double x, double y) override;
    void GlideToObject(const QString &objectUid) override;
    void RedrawCanvas() override;
    Selected ApplyLineWidth(double width, bool toNewObjects) override;

    bool HasCardWindow(const QString &cardUid) const override;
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
    bool ForceStartTestPressed() const override;
    void SetReviewButtonColour(std::uint32_t colour) override;
    void RefreshRevisionAndTesting() override;
    void FinishTestModeChanges() override;
    bool OfferTestModeOnOpen(const QString &cardUid) override;

    bool IdeaEditorOpen() const override;
    void IdeaEditorCommand(const QString &command) override;
    QString IdeaEditorText() const override;

    QStringList FontNames() const override;
    void SelectComboItem(const QString &tool, int item) override;
    std::optional<std::uint32_t> ChooseColour(std::uint32_t initial) override;

    void StartCaptureTool() override;
    bool StartUninstall() override;
    bool Run(const QString &operation, const QString &argument = QString()) override;

private:
    RevisionPane *Revision() const;
    void FinishEditTextAndSelect(CardWindowTargets &child);
    void RepairCard(CardWindowTargets &child);
    // The live card of that UID (and its chapter), or null.
    Card *FindCard(const QString &cardUid, Chapter **chapter = nullptr) const;

    DlgMain &m_window;
};
