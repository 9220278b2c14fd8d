/*
 * Ties a pane's own window to the slot that shows a host in it; setPaneWindow() has to run before
 * the calls that set, read or release the host, because it creates their slot.
 */
#include "platform/docking/DockPane.h"

#include "platform/docking/HostSlot.h"

#include <QWidget>

namespace platform {

DockPane::DockPane() = default;

DockPane::~DockPane() { deletePaneWindow(); }

void DockPane::deletePaneWindow()
{
    if (m_slot)
        m_slot->release();
    // The QPointer turns null here, so the base destructor's later call deletes nothing.
    delete m_window.data();
}

void DockPane::setPaneWindow(QWidget *window, QWidget *container)
{
    m_window = window;
    m_slot = std::make_unique<HostSlot>(container);
}

QString DockPane::caption() const { return m_window ? m_window->windowTitle() : QString(); }

void DockPane::setCaption(const QString &caption)
{
    if (m_window)
        m_window->setWindowTitle(caption);
}

void DockPane::setHostedObject(DockHost *host) { m_slot->setHost(host); }

DockHost *DockPane::hostedObject() const { return m_slot->host(); }

void DockPane::releaseHost() { m_slot->release(); }

} // namespace platform
