/*
 * Wraps a QDockWidget as a pane of the frame and turns its state back into a layout record. An
 * accepted close goes through closedByUser() to the frame's toolWindowClosed(), and coming loose
 * or docking again raises WindowMoved. capture() reads the live dock, while m_floating supplies
 * the last known floating rectangle for a docked window.
 */
#include "platform/docking/DockToolWindow.h"

#include "platform/docking/DockFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QMainWindow>

namespace platform {

namespace {

// Tells its pane when the learner closes it (a close from the program goes
// through the pane and raises nothing).
class ToolDockWidget : public QDockWidget
{
public:
    ToolDockWidget(const QString &caption, QWidget *parent, std::function<void()> closed)
        : QDockWidget(caption, parent), m_closed(std::move(closed))
    {
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        QDockWidget::closeEvent(event);
        // The base class handles the event first; a close that was refused leaves the window open
        // and must not be reported.
        if (event->isAccepted() && m_closed)
            m_closed();
    }

private:
    std::function<void()> m_closed;
};

} // namespace

DockToolWindow::DockToolWindow(DockFrame *frame, const DockToolWindowDef &def)
    : m_frame(frame), m_name(def.name), m_floating(def.floating)
{
    setObjectName(def.name);
    auto *dock = new ToolDockWidget(def.caption, frame->mainWindow(), [this] { closedByUser(); });
    dock->setObjectName(def.name);
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                      QDockWidget::DockWidgetFloatable);
    auto *container = new QWidget(dock);
    dock->setWidget(container);
    setPaneWindow(dock, container);
    m_dock = dock;
    connect(dock, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        // Kept so that capture() can still save a floating place after the window is docked again.
        if (floating && m_dock)
            m_floating = m_dock->geometry();
        m_frame->raise({DockEventId::WindowMoved, nullptr, this, 0, hostedObject()});
    });
}

DockToolWindow::~DockToolWindow() { deletePaneWindow(); }

void DockToolWindow::activate()
{
    if (!m_dock)
        return;
    m_dock->show();
    m_dock->raise();
    m_dock->activateWindow();
    if (QWidget *content = m_dock->widget())
        content->setFocus(Qt::OtherFocusReason);
}

bool DockToolWindow::isShown() const { return m_dock && m_dock->toggleViewAction()->isChecked(); }

DockToolWindowDef DockToolWindow::capture() const
{
    DockToolWindowDef def;
    def.name = m_name;
    def.caption = caption();
    def.visible = isShown();
    def.floating = m_floating;
    // With the window gone, the record still carries the name and the last floating rectangle, but
    // an empty caption and not visible.
    if (!m_dock)
        return def;
    if (m_dock->isFloating()) {
        def.area = DockArea::Floating;
        // The window may have been moved since it came loose, so its present geometry replaces the
        // remembered one.
        def.floating = m_dock->geometry();
        return def;
    }
    switch (m_frame->mainWindow()->dockWidgetArea(m_dock)) {
    case Qt::RightDockWidgetArea: def.area = DockArea::Right; break;
    case Qt::TopDockWidgetArea: def.area = DockArea::Top; break;
    case Qt::BottomDockWidgetArea: def.area = DockArea::Bottom; break;
    default: def.area = DockArea::Left; break;
    }
    const bool vertical = def.area == DockArea::Left || def.area == DockArea::Right;
    // Only the extent across the dock area is saved: 250 for a 250x600 window on the left, 180 for
    // an 800x180 one at the bottom.
    def.size = vertical ? m_dock->width() : m_dock->height();
    return def;
}

void DockToolWindow::closedByUser() { m_frame->toolWindowClosed(this); }

} // namespace platform
