/*
 * Shows the window a host currently names inside a container widget and follows the host's change
 * and destruction signals. Each path that lets a window go ends in giveBack, which detaches the
 * window instead of leaving it to be deleted with the container.
 */
#include "platform/docking/HostSlot.h"

#include "platform/docking/DockHost.h"

#include <QVBoxLayout>
#include <QWidget>

namespace platform {

HostSlot::HostSlot(QWidget *container) : m_container(container)
{
    auto *layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

HostSlot::~HostSlot() { release(); }

DockHost *HostSlot::host() const { return m_host.data(); }

void HostSlot::setHost(DockHost *host)
{
    if (host == m_host)
        return;
    release();
    m_host = host;
    if (host) {
        m_changed = QObject::connect(host, &DockHost::hWndChanged, [this] { refresh(); });
        m_gone = QObject::connect(host, &QObject::destroyed, [this] { giveBack(); });
    }
    refresh();
}

void HostSlot::release()
{
    // Both connections run lambdas that capture this slot, so they must be cut before it dies or
    // takes another host.
    QObject::disconnect(m_changed);
    QObject::disconnect(m_gone);
    m_host = nullptr;
    giveBack();
}

void HostSlot::refresh()
{
    QWidget *wanted = m_host ? m_host->hWnd() : nullptr;
    if (wanted == m_shown)
        return;
    giveBack();
    if (!wanted || !m_container)
        return;
    m_shown = wanted;
    m_container->layout()->addWidget(wanted);
    wanted->show();
}

void HostSlot::giveBack()
{
    QWidget *shown = m_shown.data();
    // Cleared ahead of the early return, so a window that has moved to another pane is forgotten
    // here too.
    m_shown = nullptr;
    // A host shown by two panes lives in the one that took it last; the
    // other lets go without taking it away from there.
    if (!shown || shown->parentWidget() != m_container)
        return;
    if (m_container && m_container->layout())
        m_container->layout()->removeWidget(shown);
    shown->hide();
    shown->setParent(nullptr);
}

} // namespace platform
