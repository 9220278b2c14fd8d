#include "editor/DlgIdeaEdit.h"

#include "editor/IdeaEditHost.h"
#include "model/Card.h"
#include "model/Idea.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/richedit/CIdeaRichEdit.h"

#include <QPainter>

IdeaEditHost::~IdeaEditHost() = default;
IdeaEditServices::~IdeaEditServices() = default;

DlgIdeaEdit::DlgIdeaEdit(IdeaEditServices &services, QWidget *parkParent)
    : QWidget(parkParent), m_services(services), m_parkParent(parkParent)
{
    m_edit = new platform::CIdeaRichEdit(this);
    m_editTimer.setSingleShot(true);
    m_editTimer.setInterval(kTickMs);
    hide();
    setGeometry(kParkedX, 0, 10, 10);
}

DlgIdeaEdit::~DlgIdeaEdit() = default;

bool DlgIdeaEdit::StartEdit(Idea &, platform::CMetaDraw &, Card &, IdeaEditHost &, std::optional<QPoint>) { return false; }
void DlgIdeaEdit::FocusAndPlaceCaret() {}
bool DlgIdeaEdit::Reattach(Idea &, platform::CMetaDraw &, Card &, IdeaEditHost &, int) { return false; }
void DlgIdeaEdit::LoadEditState(const QString &) {}
QString DlgIdeaEdit::SaveEditState() const { return {}; }
bool DlgIdeaEdit::FinishEdit() { return false; }
void DlgIdeaEdit::ParkOffscreen() {}
void DlgIdeaEdit::HideEditor() {}
void DlgIdeaEdit::OnEditorCommand(const QString &) {}
bool DlgIdeaEdit::IsReady() { return true; }
void DlgIdeaEdit::OnTimerTick() {}
void DlgIdeaEdit::resizeEvent(QResizeEvent *event) { QWidget::resizeEvent(event); }
void DlgIdeaEdit::paintEvent(QPaintEvent *event) { QWidget::paintEvent(event); }
