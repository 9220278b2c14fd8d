/*
 * Keeps one entry per registered pane and makes its window when Host is first called for it. The
 * window is attached to a CDockWnd host, and that host is set as the hosted object of the frame's
 * tool window with the same key. Taking a pane out runs the other way: the tool window lets go of
 * the host before the host lets go of the window. A new layout may bring other tool windows, so
 * Host looks the tool window up at each call.
 */
#include "controller/PaneRegistry.h"

#include "controller/CDockWnd.h"
#include "platform/docking/DockFrame.h"
#include "platform/docking/DockToolWindow.h"

#include <stdexcept>

// Members are destroyed in reverse order, so the host, which was given a bare pointer to the
// window, goes before it.
struct PaneRegistry::Entry
{
    Pane pane;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<CDockWnd> host;
};

PaneRegistry::PaneRegistry(platform::DockFrame &frame, Context context) : m_frame(frame), m_context(context) {}

PaneRegistry::~PaneRegistry()
{
    // The tool windows let go of the hosts before the windows go.
    unhostAll();
    // A pane whose window was never made has no host to detach.
    for (const auto &entry : m_entries)
        if (entry->host)
            entry->host->DetachDialog();
}

void PaneRegistry::Register(Pane pane)
{
    // Both checks come before anything is stored, so a refused pane leaves the registry as it was.
    if (pane.key.isEmpty() || !pane.make)
        throw std::logic_error("a pane needs a key and a factory");
    if (find(pane.key))
        throw std::logic_error("a pane is registered once");
    auto entry = std::make_unique<Entry>();
    entry->pane = std::move(pane);
    // Entries are held by pointer, so one returned by find stays valid when the vector grows.
    m_entries.push_back(std::move(entry));
}

QStringList PaneRegistry::Keys() const
{
    QStringList keys;
    for (const auto &entry : m_entries)
        keys << entry->pane.key;
    return keys;
}

QString PaneRegistry::Caption(const QString &key) const
{
    const Entry *entry = find(key);
    return entry ? entry->pane.caption : QString();
}

QWidget *PaneRegistry::Host(const QString &key)
{
    Entry *entry = find(key);
    if (!entry)
        return nullptr;
    if (!entry->window) {
        entry->window = entry->pane.make(m_context);
        // A failed factory leaves the entry unmade, and the next Host tries again.
        if (!entry->window)
            return nullptr;
        entry->host = std::make_unique<CDockWnd>();
        entry->host->AttachDialog(entry->window.get());
    }
    platform::DockToolWindow *pane = m_frame.toolWindow(key);
    if (!pane && entry->pane.onDemand) {
        // Added at the window's own width, so what it lists shows at once.
        platform::DockToolWindowDef def;
        def.name = key;
        def.caption = entry->pane.caption;
        def.area = platform::DockArea::Right;
        def.size = entry->window->sizeHint().width();
        pane = m_frame.addToolWindow(def);
    }
    // Hosting again is skipped when the tool window already holds this host, so repeated calls
    // leave it undisturbed.
    if (pane && pane->hostedObject() != entry->host.get())
        pane->setHostedObject(entry->host.get());
    return entry->window.get();
}

void PaneRegistry::hostAll()
{
    // No factory may call Register from here: growing the vector would invalidate this loop's
    // iterators.
    for (const auto &entry : m_entries) {
        if (!entry->pane.onDemand || entry->window) {
            Host(entry->pane.key);
            continue;
        }
        // A layout saved while the pane was shown brings back its tool
        // window, but never an empty one.
        if (platform::DockToolWindow *pane = m_frame.toolWindow(entry->pane.key); pane && pane->dockWidget())
            pane->dockWidget()->hide();
    }
}

void PaneRegistry::unhostAll()
{
    // Only a tool window that still holds this pane's own host is cleared.
    for (const auto &entry : m_entries)
        if (platform::DockToolWindow *pane = m_frame.toolWindow(entry->pane.key);
            pane && entry->host && pane->hostedObject() == entry->host.get())
            pane->setHostedObject(nullptr);
}

void PaneRegistry::Release(const QString &key)
{
    Entry *entry = find(key);
    if (!entry || !entry->window)
        return;
    platform::DockToolWindow *pane = m_frame.toolWindow(key);
    if (pane && pane->hostedObject() == entry->host.get())
        pane->setHostedObject(nullptr);
    if (pane && entry->pane.onDemand && pane->dockWidget())
        pane->dockWidget()->hide();
    // The window is detached and the host freed before the window itself, so the host is never
    // left with a pointer to a freed one.
    entry->host->DetachDialog();
    entry->host.reset();
    entry->window.reset();
}

QWidget *PaneRegistry::Window(const QString &key) const
{
    const Entry *entry = find(key);
    return entry ? entry->window.get() : nullptr;
}

PaneRegistry::Entry *PaneRegistry::find(const QString &key) const
{
    for (const auto &entry : m_entries)
        if (entry->pane.key == key)
            return entry.get();
    return nullptr;
}
