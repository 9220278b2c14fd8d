#include "controller/DlgMainTargets.h"

#include "controller/CChildWnd.h"
#include "controller/DlgMain.h"
#include "controller/ProgramController.h"
#include "controller/RequestQueue.h"
#include "editor/DlgIdeaEdit.h"
#include "model/Card.h"
#include "platform/docking/DockDocument.h"
#include "platform/docking/DockFrame.h"
#include "platform/docking/DockTool.h"
#include "platform/system/ColorRef.h"

#include <QColorDialog>

namespace {

QString name(const char16_t *operation) { return QString::fromUtf16(operation); }

// Two values for one operation, escaped as a request's fields are.
QString pair(const char16_t *operation, const QString &uid, const QString &text)
{
    return Request(QStringView(operation))
        .Text(QStringLiteral("CompUID"), uid)
        .Text(QStringLiteral("Text"), text)
        .ToString();
}

} // namespace

QString DlgMainTargets::CurrentCardUid() const
{
    const CChildWnd *current = m_window.CurrentCardWindow();
    if (!current)
        return QString();
    const platform::DockDocument *active = m_window.GetDockControl()->activeDocument();
    return active && active->hostedObject() == current ? active->key() : QString();
}

void DlgMainTargets::LeaveMode() {}

void DlgMainTargets::CardWindowCommand(const QString &) {}

void DlgMainTargets::TestModeStep() {}

void DlgMainTargets::StartTestMode() {}

void DlgMainTargets::ScrollCanvasTo(double, double) {}

void DlgMainTargets::GlideToObject(const QString &) {}

void DlgMainTargets::RedrawCanvas() {}

MainWindowTargets::Selected DlgMainTargets::ApplyLineWidth(double, bool) { return Selected::Nothing; }

bool DlgMainTargets::HasCardWindow(const QString &cardUid) const
{
    return m_window.GetDockControl()->findDocument(cardUid) != nullptr;
}

void DlgMainTargets::CloseCardWindow(const QString &cardUid)
{
    if (platform::DockDocument *document = m_window.GetDockControl()->findDocument(cardUid))
        document->close();
}

void DlgMainTargets::RetitleCardWindow(const QString &cardUid, const QString &caption)
{
    if (platform::DockDocument *document = m_window.GetDockControl()->findDocument(cardUid))
        document->setCaption(caption);
}

void DlgMainTargets::CenterCardOnPoint(const QString &cardUid, std::optional<QPoint>, bool, const QString &)
{
    if (platform::DockDocument *document = m_window.GetDockControl()->findDocument(cardUid))
        document->activate();
}

void DlgMainTargets::OpenCardAt(const QString &, std::optional<QPoint>, bool, const QString &) {}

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
    return m_window.RunOperationIfPresent(name(kDeleteCardRow), cardUid);
}

void DlgMainTargets::SetRowText(const QString &uid, const QString &text)
{
    m_window.RunOperationIfPresent(name(kSetRowText), pair(kSetRowText, uid, text));
}

void DlgMainTargets::UpdateTreePerMode() { m_window.RunOperationIfPresent(name(kUpdateTreePerMode)); }

void DlgMainTargets::StopAutoShow() { m_window.RunOperationIfPresent(name(kStopAutoShow)); }

void DlgMainTargets::SetTestModeButtons(bool on)
{
    m_window.RunOperationIfPresent(name(kSetTestModeButtons), on ? QStringLiteral("1") : QStringLiteral("0"));
}

bool DlgMainTargets::ForceStartTestPressed() const
{
    return m_window.RunOperationIfPresent(name(kForceStartTestPressed));
}

void DlgMainTargets::SetReviewButtonColour(std::uint32_t colour)
{
    m_window.RunOperationIfPresent(name(kSetReviewButtonColour), QString::number(colour));
}

void DlgMainTargets::RefreshRevisionAndTesting() { m_window.RunOperationIfPresent(name(kRefreshRevisionAndTesting)); }

void DlgMainTargets::FinishTestModeChanges() { m_window.RunOperationIfPresent(name(kFinishTestModeChanges)); }

bool DlgMainTargets::OfferTestModeOnOpen(const QString &cardUid)
{
    Card *card = nullptr;
    Chapter *chapter = nullptr;
    return m_window.Controller().FindElementByCompUid(cardUid, &card, &chapter, false) && card &&
           card->OfferTestModeOnOpen();
}

bool DlgMainTargets::IdeaEditorOpen() const
{
    const DlgIdeaEdit *editor = m_window.IdeaEditor();
    return editor && editor->IsOpen();
}

void DlgMainTargets::IdeaEditorCommand(const QString &command)
{
    if (DlgIdeaEdit *editor = m_window.IdeaEditor(); editor && editor->IsOpen())
        editor->OnEditorCommand(command);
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

bool DlgMainTargets::Run(const QString &operation, const QString &argument)
{
    return m_window.RunOperation(operation, argument);
}
