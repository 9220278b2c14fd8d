#pragma once
// A named tool window of the docking frame ("KnowledgeTree", "Revision and
// Testing"): a dockable, floatable, closable pane that shows one hosted
// object. Owned by the frame; a layout load keeps the hosted object of a
// tool window whose name it keeps.
#include "platform/docking/DockLayout.h"

#include <QDockWidget>
#include <QObject>
#include <QPointer>
#include <memory>

namespace platform {

class DockFrame;
class DockHost;
class HostSlot;

class DockToolWindow : public QObject
{
    Q_OBJECT
public:
    DockToolWindow(DockFrame *frame, const DockToolWindowDef &def);
    ~DockToolWindow() override;

    const QString &name() const { return m_name; }
    QString caption() const;
    void setCaption(const QString &caption);

    // Shows `host`'s window in the pane (null: the pane shows nothing). The
    // host is not owned.
    void setHostedObject(DockHost *host);
    DockHost *hostedObject() const;

    // Makes the pane visible, brings its tab forward and gives it the focus.
    void activate();
    // Whether the learner sees the pane (a background tab counts as shown).
    bool isShown() const;

    QDockWidget *dockWidget() const { return m_dock.data(); }
    // The pane's current arrangement as a layout record.
    DockToolWindowDef capture() const;

private:
    friend class DockFrame;
    void closedByUser();

    DockFrame *m_frame;
    QString m_name;
    QPointer<QDockWidget> m_dock;
    std::unique_ptr<HostSlot> m_slot;
    QRect m_floating;
};

} // namespace platform
