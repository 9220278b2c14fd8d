/*
 * Lets the user choose a width in pixels by dragging a trackbar, typing a number or pressing a
 * reset button, and sends the choice through the callback given at construction. The trackbar
 * holds the value that goes out: typed and reset widths are first set on it and send reads it
 * back, so its range of 0 to 1000 holds for them too. SetWidth shows a width without calling send.
 */
#include "editor/DlgPickIdeaWidth.h"

#include "editor/PickerTrackbar.h"
#include "platform/system/Guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using platform::guarded;

namespace {
constexpr int kPlaceReset = 1766;
constexpr int kPlaceTrackReleased = 1767;
constexpr int kPlaceEnter = 1768;
constexpr int kTickStep = 250; // ticks at 250, 500 and 750
} // namespace

DlgPickIdeaWidth::DlgPickIdeaWidth(RequestSender send, QWidget *parent)
    : QWidget(parent)
    , m_send(std::move(send))
{
    setWindowTitle(QStringLiteral("Idea Width Control"));
    m_trackbar = new PickerTrackbar({0, kMaxWidth, kTickStep, 50, 0}, [this] { OnTrackReleased(); }, this);
    auto *label = new QLabel(QStringLiteral("Width"), this);
    m_edit = new QLineEdit(this);
    label->setBuddy(m_edit);
    m_reset = new QPushButton(QStringLiteral("Reset To Auto/Default Sizing"), this);
    // In a dialog an auto-default button would take Enter, and the width just typed would turn
    // into a reset.
    m_reset->setAutoDefault(false);

    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_edit, 1);
    row->addWidget(m_reset);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_trackbar);
    layout->addLayout(row);

    connect(m_reset, &QPushButton::clicked, this, [this] { OnResetToAuto(); });
    // Enter in the box is the dialog's "CATCH ALL" default button.
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { OnEnterWidth(); });
}

DlgPickIdeaWidth::~DlgPickIdeaWidth() = default;

int DlgPickIdeaWidth::Position() const { return m_trackbar->value(); }

bool DlgPickIdeaWidth::SetWidth(int width)
{
    // Without this the box would read -1 while the trackbar stood at 0.
    if (width == -1)
        width = 0;
    m_trackbar->setValue(width);
    m_edit->setText(QString::number(width));
    return true;
}

void DlgPickIdeaWidth::send()
{
    if (m_send)
        m_send(pickerrequests::ChangeIdeaWidth(m_trackbar->value()));
}

void DlgPickIdeaWidth::OnResetToAuto()
{
    guarded(kPlaceReset, [&] {
        m_trackbar->setValue(0);
        send();
    });
}

void DlgPickIdeaWidth::OnTrackReleased()
{
    guarded(kPlaceTrackReleased, [&] { send(); });
}

void DlgPickIdeaWidth::OnEnterWidth()
{
    guarded(kPlaceEnter, [&] {
        bool ok = false;
        const int typed = m_edit->text().trimmed().toInt(&ok);
        // Empty text, letters and numbers too big for an int leave ok false; 10 is refused and 11
        // accepted. Refused input sends nothing and leaves the trackbar as it was.
        if (!ok || typed < kMinTypedWidth)
            return;
        // The trackbar keeps the width within its range, so 1500 asks for 1000.
        m_trackbar->setValue(typed);
        send();
    });
}

// The popup opens ready for typing a width over the one shown.
void DlgPickIdeaWidth::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_edit->setFocus();
    m_edit->selectAll();
}
