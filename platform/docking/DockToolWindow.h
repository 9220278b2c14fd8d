#pragma once
// A named tool window of the docking frame ("KnowledgeTree", "Revision and
// Testing"): a dockable, floatable, closable pane that shows one hosted
// object. Owned by the frame; a layout load keeps the hosted object of a
// tool window whose name it keeps.
#include "platform/docking/DockLayout.h"
#include "platform/docking/DockPane.h"

#include <QDockWidget>
#include <QPointer>

namespace platform {

class DockFrame;

class DockToolWindow : public DockPane
{
    Q_OBJECT
public:
    DockToolWindow(DockFrame *frame, const DockToolWindowDef &def);
    ~DockToolWindow() override;

    const QString &name() const { return m_name; }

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
    QRect m_floating;
};

} // namespace platform
