#pragma once
// What every pane of the docking frame does alike (a document, a tool window,
// a popup): it owns one window of its own, shows its caption on that window,
// and shows one hosted object in a slot inside it. Going away, a pane gives
// the hosted window back before it deletes its own, so the host's window
// survives the pane. Each kind deletes its window in its own destructor, while
// the frame can still ask it what it is.
#include <QObject>
#include <QPointer>
#include <memory>

class QWidget;

namespace platform {

class DockHost;
class HostSlot;

class DockPane : public QObject
{
    Q_OBJECT
public:
    ~DockPane() override;

    QString caption() const;
    void setCaption(const QString &caption);

    // Shows `host`'s window in the pane (null: the pane shows nothing). The
    // host is not owned.
    void setHostedObject(DockHost *host);
    DockHost *hostedObject() const;

protected:
    DockPane();
    // Takes `window` as the pane's own window and shows the hosted window in
    // `container`, which is `window` itself or lies inside it.
    void setPaneWindow(QWidget *window, QWidget *container);
    // Gives the hosted window back and forgets the host.
    void releaseHost();
    // Gives the hosted window back, then deletes the pane's own window.
    void deletePaneWindow();

private:
    QPointer<QWidget> m_window;
    std::unique_ptr<HostSlot> m_slot;
};

} // namespace platform
