#pragma once
// The object a pane of the docking frame shows: it names one window (its
// hWnd). The frame re-parents that window into the pane and gives it back,
// hidden and without a parent, when the pane lets go of it, so the window's
// owner decides when it dies. A host whose window changes tells the panes
// that show it.
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace platform {

class DockHost : public QObject
{
    Q_OBJECT
public:
    explicit DockHost(QObject *parent = nullptr);
    ~DockHost() override;

    // The hosted window, or null when there is none (nothing is shown).
    QWidget *hWnd() const { return m_window.data(); }

Q_SIGNALS:
    void hWndChanged();

protected:
    void setHostedWindow(QWidget *window);

private:
    QPointer<QWidget> m_window;
};

} // namespace platform
