/*
 * Stores which window a host offers and emits hWndChanged only when setHostedWindow receives a
 * different one.
 */
#include "platform/docking/DockHost.h"

namespace platform {

DockHost::DockHost(QObject *parent) : QObject(parent) {}

DockHost::~DockHost() = default;

void DockHost::setHostedWindow(QWidget *window)
{
    if (m_window == window)
        return;
    m_window = window;
    Q_EMIT hWndChanged();
}

} // namespace platform
