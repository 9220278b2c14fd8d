#pragma once
// The docked tool windows of the main window ("panes"), registered once at
// start-up, each as a factory: the pane's key (the tool window's name in the
// layouts), its caption and a function that makes the window from the
// program's context. The main window owns the registry, and every pane is
// made, hosted, unhosted and re-created the same way through it: at start,
// after Close All and the reload of the built-in arrangement, after a layout
// load, and when a closed tool window is asked for again. A pane's window
// is made once and lives as long as the main window unless it is released
// (the Knowledge Tree, when the learner closes its tool window); a layout
// that lacks its tool window only leaves it unshown.
//
// Adding a docked pane:
//  1. Write the window as a QWidget whose constructor takes what it uses:
//     the controller's jobs (ProgramJobs, or one job's object), a narrow
//     interface for what only the controller does, and the main window as
//     the narrow PaneHost. Its factory takes them from PaneRegistry::Context.
//  2. Add one Register({key, caption, make}) for it to the program's pane
//     registrations (tools/StudyPanes.cpp); `make` builds the window and
//     wires what it answers, and gives it up as a std::unique_ptr.
//  3. Give the built-in layout a tool window named `key`.
// Code that talks to the pane asks Window<T>(key) (null while it is not
// made) or Host(key) (made on demand); nobody else makes, hosts or frees it.
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class CDockWnd;
class PaneHost;
class ProgramController;
namespace platform {
class DockFrame;
}

class PaneRegistry
{
public:
    // What a pane's window is made from; both outlive the registry.
    struct Context
    {
        ProgramController &controller;
        PaneHost &window;
    };
    // Makes the pane's window, owned by the caller; null when it cannot be made.
    using Make = std::function<std::unique_ptr<QWidget>(const Context &)>;
    struct Pane
    {
        QString key;
        QString caption;
        Make make;
        // A pane shown only when asked for (the Layout Library): hostAll
        // leaves it unmade and its tool window hidden, Host adds its tool
        // window on the right when the layout has none, and Release hides it.
        bool onDemand = false;
    };

    // `frame` shows the panes and outlives the registry.
    PaneRegistry(platform::DockFrame &frame, Context context);
    ~PaneRegistry();
    PaneRegistry(const PaneRegistry &) = delete;
    PaneRegistry &operator=(const PaneRegistry &) = delete;

    // Throws std::logic_error for an empty key, a key registered before or
    // a pane without a factory: each pane has one recipe.
    void Register(Pane pane);
    QStringList Keys() const;
    // The caption the pane was registered with; empty for an unknown key.
    QString Caption(const QString &key) const;

    // Makes the pane's window when it has none yet and shows it in the
    // frame's tool window of that key when the layout has one. The window
    // (owned by the registry), or null for a key nobody registered.
    QWidget *Host(const QString &key);
    // Host for every registered pane, in the order of registration; an
    // on-demand pane only when it is made.
    void hostAll();
    // Every pane gives its window back; the windows live on, unshown.
    void unhostAll();
    // The pane's window is taken out of its tool window and freed; the next
    // Host makes a fresh one. Nothing happens for a key never made. The tool
    // window of an on-demand pane is hidden with it.
    void Release(const QString &key);

    // The pane's window, or null while it is not made.
    QWidget *Window(const QString &key) const;
    template<class T> T *Window(const QString &key) const { return qobject_cast<T *>(Window(key)); }
    template<class T> T *Host(const QString &key) { return qobject_cast<T *>(Host(key)); }

private:
    struct Entry;
    Entry *find(const QString &key) const;

    platform::DockFrame &m_frame;
    Context m_context;
    std::vector<std::unique_ptr<Entry>> m_entries;
};
