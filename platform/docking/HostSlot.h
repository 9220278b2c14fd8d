#pragma once
// The place in a pane where a DockHost's window is shown. It is the one code
// that re-parents hosted windows: it takes the window in when the host names
// it and gives it back (hidden, no parent) when the host changes, goes away,
// or the pane closes, so a pane's death never deletes a window it does not
// own.
#include <QPointer>

class QWidget;

namespace platform {

class DockHost;

class HostSlot
{
public:
    explicit HostSlot(QWidget *container);
    ~HostSlot();
    HostSlot(const HostSlot &) = delete;
    HostSlot &operator=(const HostSlot &) = delete;

    void setHost(DockHost *host);
    DockHost *host() const;
    // Gives the shown window back and forgets the host.
    void release();
    QWidget *container() const { return m_container.data(); }

private:
    void refresh();
    void giveBack();

    QPointer<QWidget> m_container;
    QPointer<DockHost> m_host;
    QPointer<QWidget> m_shown;
    QMetaObject::Connection m_changed;
    QMetaObject::Connection m_gone;
};

} // namespace platform
