/*
 * Runs a main window embedded in a widget, with tool windows, popups, bands and documents built
 * from one layout description. applyLayout replaces what is there in a fixed order, and
 * captureLayout reads the same description back from the live widgets. Choices and closings leave
 * through raise() as DockEvents, raised on the spot, so a handler can change the collections while
 * a method here is still running. Tools, popups and tool windows are held by unique pointers;
 * documents are plain pointers that leave the list through documentClosing.
 */
#include "platform/docking/DockFrame.h"

#include "platform/docking/DockDocument.h"
#include "platform/docking/DockHost.h"
#include "platform/docking/DockLayoutStream.h"
#include "platform/docking/DockPopup.h"
#include "platform/docking/DockTool.h"
#include "platform/docking/DockToolWindow.h"
#include "platform/system/AtomicFile.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace platform {

namespace {

// Shows, over a greyed item of an open menu, why it cannot be used; other
// items keep the menu's own behaviour (no tip).
class GreyedItemTips final : public QObject
{
public:
    // The menu is also the parent, so the filter goes when the menu does.
    GreyedItemTips(std::function<QString(const QString &)> reason, QMenu *menu)
        : QObject(menu), m_menu(menu), m_reason(std::move(reason))
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_menu || event->type() != QEvent::ToolTip)
            return false;
        const auto *help = static_cast<QHelpEvent *>(event);
        QAction *action = m_menu->actionAt(help->pos());
        // The action's object name is handed over as the tool's name, the same link greyUnusable
        // relies on. Off any item, or over an enabled one, the reason stays empty and a tip left
        // from a greyed item is taken down.
        const QString why = action && !action->isEnabled() ? m_reason(action->objectName()) : QString();
        if (why.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), why, m_menu, m_menu->actionGeometry(action));
        // The event stops here, so the menu's own tool tip handling does not run after it.
        return true;
    }

private:
    QMenu *m_menu;
    std::function<QString(const QString &)> m_reason;
};

// Left also serves as the fallback, so Floating maps there; callers test for Floating first.
Qt::DockWidgetArea dockArea(DockArea area)
{
    switch (area) {
    case DockArea::Right: return Qt::RightDockWidgetArea;
    case DockArea::Top: return Qt::TopDockWidgetArea;
    case DockArea::Bottom: return Qt::BottomDockWidgetArea;
    default: return Qt::LeftDockWidgetArea;
    }
}

// The way a docked window's size runs: its width in a column at a side,
// its height in a row at the top or the bottom.
Qt::Orientation sizedAcross(DockArea area)
{
    return area == DockArea::Left || area == DockArea::Right ? Qt::Horizontal : Qt::Vertical;
}

Qt::ToolBarArea toolBarArea(DockArea area)
{
    switch (area) {
    case DockArea::Right: return Qt::RightToolBarArea;
    case DockArea::Left: return Qt::LeftToolBarArea;
    case DockArea::Bottom: return Qt::BottomToolBarArea;
    default: return Qt::TopToolBarArea;
    }
}

// The way back from toolBarArea, used when a layout is captured. An unknown area becomes Top, the
// same fallback as in the other direction.
DockArea fromToolBarArea(Qt::ToolBarArea area)
{
    switch (area) {
    case Qt::RightToolBarArea: return DockArea::Right;
    case Qt::LeftToolBarArea: return DockArea::Left;
    case Qt::BottomToolBarArea: return DockArea::Bottom;
    default: return DockArea::Top;
    }
}

template <typename T>
T *byName(const std::vector<std::unique_ptr<T>> &list, const QString &name)
{
    for (const auto &item : list)
        if (item->name() == name)
            return item.get();
    return nullptr;
}

template <typename T>
QList<T *> pointers(const std::vector<std::unique_ptr<T>> &list)
{
    QList<T *> out;
    for (const auto &item : list)
        out.append(item.get());
    return out;
}

// The 1-based place of `item` in `list`; 0 when it is not there.
template <typename T>
int placeOf(const std::vector<std::unique_ptr<T>> &list, const T *item)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == item)
            return int(i) + 1;
    return 0;
}

} // namespace

DockFrame::DockFrame(QWidget *parent) : QWidget(parent), m_main(new QMainWindow(nullptr, Qt::Widget))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_main);
    m_main->setParent(this);
    m_main->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks |
                           QMainWindow::AllowTabbedDocks);
    m_mdi = new QMdiArea(m_main);
    m_mdi->setObjectName(QStringLiteral("documents"));
    m_mdi->setTabsClosable(true);
    m_mdi->setTabsMovable(true);
    m_mdi->setDocumentMode(true);
    m_main->setCentralWidget(m_mdi);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &DockFrame::subWindowActivated);
    setDocumentMode(kDocumentsTabbed);
}

// The bands go before the tools because their buttons, combos and menus point at the tools and
// their actions.
DockFrame::~DockFrame()
{
    // Give every hosted window back before Qt deletes the panes with the
    // embedded main window. No events: the owner is going away.
    blockSignals(true);
    disconnect(m_mdi, nullptr, this, nullptr);
    // With the list emptied first, a documentClosing call that arrives during the deletions gets
    // number 0 from numberOf and returns.
    const std::vector<DockDocument *> documents = std::exchange(m_documents, {});
    for (DockDocument *doc : documents)
        delete doc;
    m_popups.clear();
    m_toolWindows.clear();
    m_dockSizes.clear();
    clearBands();
    m_tools.clear();
}

// --- Layout ---

bool DockFrame::applyRead(const std::optional<DockLayout> &layout, const QString &readError, QString *error)
{
    // A failed read returns before applyLayout, so the layout in use, with its open documents,
    // stays as it was.
    if (!layout) {
        if (error)
            *error = readError;
        return false;
    }
    applyLayout(*layout);
    return true;
}

bool DockFrame::loadLayout(QByteArrayView bytes, QString *error)
{
    DockLayoutReader reader;
    const auto layout = reader.read(bytes);
    return applyRead(layout, reader.errorString(), error);
}

bool DockFrame::loadLayoutFile(const QString &path, QString *error)
{
    DockLayoutReader reader;
    const auto layout = reader.readFile(path);
    return applyRead(layout, reader.errorString(), error);
}

DockToolWindow *DockFrame::placeToolWindow(const DockToolWindowDef &def)
{
    auto window = std::make_unique<DockToolWindow>(this, def);
    DockToolWindow *placed = window.get();
    QDockWidget *dock = window->dockWidget();
    // The new window joins m_toolWindows at the end of this method, so `tabWith` can name just a
    // window placed earlier. A name not found leaves null, and the window is docked by its area.
    DockToolWindow *tabWith = byName(m_toolWindows, def.tabWith);
    if (def.area == DockArea::Floating) {
        // Docked first and floated after, so the window belongs to the main window and has an area
        // to go back to.
        m_main->addDockWidget(Qt::LeftDockWidgetArea, dock);
        dock->setFloating(true);
        if (!def.floating.isEmpty())
            dock->setGeometry(def.floating);
    } else if (tabWith && !tabWith->dockWidget()->isFloating()) {
        m_main->tabifyDockWidget(tabWith->dockWidget(), dock);
    } else {
        m_main->addDockWidget(dockArea(def.area), dock);
    }
    // A tab behind another may never have been laid out: its group
    // keeps the size of the window it was tabbed with.
    if (def.size > 0 && def.area != DockArea::Floating && !tabWith) {
        // A size of 250 is a width at the left or right and a height at the top or bottom. It is
        // also noted in m_dockSizes, so that restoreDockSizes can ask for it again.
        const Qt::Orientation across = sizedAcross(def.area);
        m_main->resizeDocks({dock}, {def.size}, across);
        m_dockSizes.append({QPointer<QDockWidget>(dock), def.size, across});
    }
    dock->setVisible(def.visible);
    m_toolWindows.push_back(std::move(window));
    return placed;
}

DockToolWindow *DockFrame::addToolWindow(const DockToolWindowDef &def)
{
    // A name already in use gives back the window that has it, unchanged; the rest of `def` is not
    // looked at.
    if (DockToolWindow *known = toolWindow(def.name))
        return known;
    // Where other windows stand already, the new one goes in front of the
    // first of them as a tab: stacked below them it would add its least
    // height to theirs, and the main window would grow past the screen.
    DockToolWindowDef placing = def;
    QDockWidget *beside = nullptr;
    if (def.area != DockArea::Floating && def.tabWith.isEmpty()) {
        for (const auto &w : m_toolWindows) {
            QDockWidget *d = w->dockWidget();
            // Hidden and floating windows take no room in the area, so they are passed over.
            if (d && d->isVisible() && !d->isFloating() && m_main->dockWidgetArea(d) == dockArea(def.area)) {
                beside = d;
                placing.tabWith = w->name();
                break;
            }
        }
    }
    // Because `placing` now names a tab partner, placeToolWindow leaves the size alone; lendWidth
    // below applies the size from the untouched `def`.
    DockToolWindow *placed = placeToolWindow(placing);
    if (beside && placed->dockWidget())
        lendWidth(placed->dockWidget(), beside, def);
    return placed;
}

// While `dock` shows, its column takes the window's own width; closed, the
// column gets back the width it had, so the cards beside it are not left
// squeezed by a pane that is gone.
void DockFrame::lendWidth(QDockWidget *dock, QDockWidget *beside, const DockToolWindowDef &def)
{
    const Qt::Orientation across = sizedAcross(def.area);
    const auto acrossOf = [across](const QWidget *w) { return across == Qt::Horizontal ? w->width() : w->height(); };
    struct Lent
    {
        QPointer<QDockWidget> dock;
        QPointer<QDockWidget> beside;
        int before = 0;
    };
    // Shared by the closures below, which outlive this call. For a column 300 wide and a window
    // asking for 450, `before` holds 300: showing the window widens the column to 450, closing it
    // brings back 300.
    auto lent = std::make_shared<Lent>(Lent{dock, beside, acrossOf(beside)});
    const auto resizeTo = [this, across](QPointer<QDockWidget> d, int size) {
        // The pointers are guarded because the delayed call can come after the window or the main
        // window is gone. A dock that is hidden or floating by then is left alone.
        const auto apply = [main = QPointer<QMainWindow>(m_main), d, size, across] {
            if (main && d && d->isVisible() && !d->isFloating())
                main->resizeDocks({d.data()}, {size}, across);
        };
        apply();
        // The window lays itself out on the next turn of the event loop.
        QTimer::singleShot(0, this, apply);
    };
    const auto shown = [lent, resizeTo, size = def.size] {
        if (!lent->dock)
            return;
        lent->dock->raise(); // the tab in front
        if (size > 0)
            resizeTo(lent->dock, size);
    };
    // A window that is open from the start sends no toggled signal for it, so its size is applied
    // here.
    if (dock->toggleViewAction()->isChecked())
        shown();
    connect(dock->toggleViewAction(), &QAction::toggled, this, [lent, resizeTo, shown, acrossOf](bool on) {
        if (on) {
            // Measured anew at each showing and before shown() resizes, so a column that was
            // dragged to another width while the window was closed gets that width back.
            if (lent->beside)
                lent->before = acrossOf(lent->beside);
            shown();
        } else if (lent->beside && lent->before > 0) {
            resizeTo(lent->beside, lent->before);
        }
    });
}

void DockFrame::applyLayout(const DockLayout &layout)
{
    // Runs before anything is torn down, so the closing events go out while the old tools, windows
    // and bands still exist.
    closeAllDocuments();
    m_applying = true;

    // Keep the hosted objects of panes whose names come back.
    QHash<QString, QPointer<DockHost>> windowHosts;
    // Guarded pointers, since a host may be destroyed along with its pane; it then reads as null.
    // A name that is new in the layout finds no host and gets null too.
    for (const auto &w : m_toolWindows)
        windowHosts.insert(w->name(), w->hostedObject());
    QHash<QString, QPointer<DockHost>> popupHosts;
    for (const auto &p : m_popups)
        popupHosts.insert(p->name(), p->hostedObject());

    // Tools go last, after the bands: tool buttons and item menus hold plain pointers to them.
    m_popups.clear();
    m_toolWindows.clear();
    clearBands();
    m_tools.clear();

    // Tools and tool windows must exist before buildBands, which looks tools up by name and lists
    // the tool windows' show and hide actions.
    for (const DockToolDef &def : layout.tools) {
        auto tool = std::make_unique<DockTool>(def, this);
        DockTool *t = tool.get();
        // Combo and list tools are left out: their click is raised when an item is chosen, in
        // itemMenu and comboFor, so connecting the action as well would raise it for merely
        // pressing the button.
        if (def.kind == DockToolKind::Button || def.kind == DockToolKind::Check || def.kind == DockToolKind::Popup)
            connect(t->action(), &QAction::triggered, this, [this, t] { clickTool(t, QCursor::pos()); });
        m_tools.push_back(std::move(tool));
    }

    for (const DockToolWindowDef &def : layout.toolWindows)
        placeToolWindow(def)->setHostedObject(windowHosts.value(def.name));

    // The first window of each tab group is the tab in front.
    for (const DockToolWindowDef &def : layout.toolWindows)
        if (DockToolWindow *head = byName(m_toolWindows, def.tabWith))
            head->dockWidget()->raise();

    for (const DockPopupDef &def : layout.popups) {
        auto popup = std::make_unique<DockPopup>(this, def);
        popup->setHostedObject(popupHosts.value(def.name));
        m_popups.push_back(std::move(popup));
    }

    buildBands(layout);
    setDocumentMode(layout.documentMode);
    m_applying = false;

    // Documents open without a hosted object; the layout carries just their keys and captions.
    // They come after the bands and the document mode, so the activation events they cause find
    // the new layout in place.
    for (const DockDocumentDef &def : layout.documents)
        addDocument(def.key, def.caption, nullptr);
    if (DockDocument *active = findDocument(layout.activeDocument))
        active->activate();
    Q_EMIT layoutApplied();
}

DockLayout DockFrame::captureLayout() const
{
    DockLayout layout;
    for (const auto &tool : m_tools)
        layout.tools.append(tool->definition());
    // Starts from the definitions kept by buildBands and then overwrites, for tool bars, what can
    // change in use: area, visibility and line break. Menus, the menu bar and all entries go out
    // as they came in.
    layout.bands = m_bandsDef.bands;
    for (DockBandDef &band : layout.bands) {
        if (band.kind != DockBandKind::ToolBar)
            continue;
        for (const QPointer<QToolBar> &bar : m_toolBars) {
            if (bar && bar->objectName() == band.name) {
                band.area = fromToolBarArea(m_main->toolBarArea(bar));
                band.visible = bar->toggleViewAction()->isChecked();
                band.lineBreak = m_main->toolBarBreak(bar);
            }
        }
    }
    for (const auto &window : m_toolWindows) {
        DockToolWindowDef def = window->capture();
        // Name the earliest window of its tab group that comes before it,
        // so the stream always points backwards.
        if (def.area != DockArea::Floating) {
            // With A, B and C in one group, in that order, A names nobody from this search while B
            // and C both name A. That suits placeToolWindow, which can tab a window just with one
            // placed before it.
            const QList<QDockWidget *> group = m_main->tabifiedDockWidgets(window->dockWidget());
            for (const auto &earlier : m_toolWindows) {
                if (earlier == window)
                    break;
                if (group.contains(earlier->dockWidget())) {
                    def.tabWith = earlier->name();
                    break;
                }
            }
        }
        layout.toolWindows.append(def);
    }
    for (const auto &popup : m_popups)
        layout.popups.append(popup->definition());
    for (const DockDocument *doc : m_documents)
        layout.documents.append({doc->key(), doc->caption()});
    layout.documentMode = m_documentMode;
    if (m_active)
        layout.activeDocument = m_active->key();
    return layout;
}

QByteArray DockFrame::saveLayout() const { return writeDockLayout(captureLayout()); }

bool DockFrame::saveLayoutFile(const QString &path, QString *error) const
{
    return saveAtomically(path, saveLayout(), error);
}

void DockFrame::recalcLayout()
{
    if (QLayout *l = layout())
        l->activate();
    m_main->updateGeometry();
    m_mdi->update();
}

// --- Tools and bands ---

DockTool *DockFrame::tool(const QString &name) const { return byName(m_tools, name); }

QList<DockTool *> DockFrame::tools() const { return pointers(m_tools); }

DockToolWindow *DockFrame::toolWindow(const QString &name) const { return byName(m_toolWindows, name); }

QList<DockToolWindow *> DockFrame::toolWindows() const { return pointers(m_toolWindows); }

DockPopup *DockFrame::popup(const QString &name) const { return byName(m_popups, name); }

// The common way in for triggered actions and for popup buttons on tool bars. A popup tool raises
// ToolPopup in place of ToolClick.
void DockFrame::clickTool(DockTool *tool, const QPoint &globalPos)
{
    if (!tool)
        return;
    if (tool->kind() == DockToolKind::Popup)
        openPopup(tool, globalPos);
    else
        raise({DockEventId::ToolClick, tool});
}

void DockFrame::openPopup(DockTool *tool, const QPoint &globalPos)
{
    raise({DockEventId::ToolPopup, tool});
    // The handler may have replaced the layout; look the popup up afresh.
    if (DockPopup *p = popup(tool->popupName()))
        p->openAt(globalPos);
}

void DockFrame::popupHidden(DockPopup *p)
{
    // The number is the popup's 1-based place in m_popups, or 0 once it has left the list.
    raise({DockEventId::PopupClosed, nullptr, p, placeOf(m_popups, p), p->hostedObject()});
}

void DockFrame::toolWindowClosed(DockToolWindow *window)
{
    raise({DockEventId::ToolWindowClosed, nullptr, window, placeOf(m_toolWindows, window), window->hostedObject()});
}

void DockFrame::clearBands()
{
    // Tool bars go before the menus, because their buttons can show those menus. The guarded
    // pointers make a bar or menu already deleted elsewhere a null, which delete ignores.
    for (const QPointer<QToolBar> &bar : std::as_const(m_toolBars))
        delete bar.data();
    m_toolBars.clear();
    // menuBar() creates a bar when there is none, so menuWidget() is asked first; clearing a frame
    // without a menu bar then does not give it one.
    if (QMenuBar *bar = m_main->menuWidget() ? m_main->menuBar() : nullptr)
        bar->clear();
    for (const QPointer<QMenu> &menu : std::as_const(m_menus))
        delete menu.data();
    m_menus.clear();
    m_bandsDef = {};
}

void DockFrame::buildBands(const DockLayout &layout)
{
    m_bandsDef.bands = layout.bands;
    // Menus first, each once, so submenu entries point at the one QMenu.
    QHash<QString, QMenu *> menus;
    for (const DockBandDef &band : layout.bands) {
        if (band.kind != DockBandKind::Menu)
            continue;
        // The menus are made empty and filled in the second pass below, so an entry can point at a
        // menu whose band comes later in the layout.
        auto *menu = new QMenu(band.caption, this);
        menu->setObjectName(band.name);
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { greyUnusable(menu, true); });
        connect(menu, &QMenu::aboutToHide, this, [this, menu] { greyUnusable(menu, false); });
        // m_reason is read when a tip is due, not now, so a callback set after the layout was
        // built still works. Without one the reason is empty and no tip shows.
        menu->installEventFilter(new GreyedItemTips(
            [this](const QString &tool) { return m_reason ? m_reason(tool) : QString(); }, menu));
        menus.insert(band.name, menu);
        m_menus.append(menu);
    }
    const auto fillEntries = [&](QWidget *target, const DockBandDef &band, bool isToolBar) {
        for (const DockEntryDef &entry : band.entries) {
            switch (entry.kind) {
            case DockEntryKind::Separator:
                target->addAction([&] {
                    // Owned by the widget it separates, so it goes when clearBands deletes the
                    // band's widget.
                    auto *sep = new QAction(target);
                    sep->setSeparator(true);
                    return sep;
                }());
                break;
            case DockEntryKind::ToolWindows:
                // Lists the tool windows that exist at this moment, which is why applyLayout
                // places them before it builds the bands.
                for (const auto &w : m_toolWindows)
                    target->addAction(w->dockWidget()->toggleViewAction());
                break;
            case DockEntryKind::Menu:
                // An entry that names an unknown menu is left out without an error, as is an entry
                // for an unknown tool below.
                if (QMenu *sub = menus.value(entry.ref)) {
                    if (auto *bar = qobject_cast<QMenuBar *>(target))
                        bar->addMenu(sub);
                    else if (auto *menu = qobject_cast<QMenu *>(target))
                        menu->addMenu(sub);
                    else if (auto *tb = qobject_cast<QToolBar *>(target)) {
                        // A tool bar has no submenus of its own, so the menu hangs on a button
                        // that opens it at once. The title loses its '&' mnemonic mark.
                        auto *button = new QToolButton(tb);
                        button->setText(sub->title().remove(u'&'));
                        button->setMenu(sub);
                        button->setPopupMode(QToolButton::InstantPopup);
                        tb->addWidget(button);
                    }
                }
                break;
            case DockEntryKind::Tool: {
                DockTool *t = tool(entry.ref);
                if (!t)
                    break;
                const bool hasItems = t->kind() == DockToolKind::Combo || t->kind() == DockToolKind::List;
                if (isToolBar) {
                    auto *tb = static_cast<QToolBar *>(target);
                    if (t->kind() == DockToolKind::Combo) {
                        tb->addWidget(comboFor(t, tb));
                    } else if (t->kind() == DockToolKind::List) {
                        // The button takes its look from the tool's action, but a press opens the
                        // item menu, and the choice made there raises the click.
                        auto *button = new QToolButton(tb);
                        button->setDefaultAction(t->action());
                        button->setMenu(itemMenu(t, button));
                        button->setPopupMode(QToolButton::InstantPopup);
                        tb->addWidget(button);
                    } else if (t->kind() == DockToolKind::Popup) {
                        // A popup tool gets its own button here so the popup can open at the
                        // button's lower left corner; the action itself would open it at the mouse
                        // pointer.
                        auto *button = new QToolButton(tb);
                        button->setText(QString(t->caption()).remove(u'&'));
                        button->setToolTip(t->action()->toolTip());
                        button->setIcon(t->action()->icon());
                        button->setObjectName(t->name());
                        connect(button, &QToolButton::clicked, this, [this, t, button] {
                            clickTool(t, button->mapToGlobal(QPoint(0, button->height())));
                        });
                        tb->addWidget(button);
                    } else {
                        // The same QAction stands on tool bars and in menus, so its enabled and
                        // checked states show in all those places at once.
                        tb->addAction(t->action());
                    }
                } else if (hasItems) {
                    // `target` is a menu bar or a menu in this branch, and the items appear as a
                    // submenu of it.
                    QMenu *items = itemMenu(t, target);
                    if (auto *bar = qobject_cast<QMenuBar *>(target))
                        bar->addMenu(items);
                    else
                        static_cast<QMenu *>(target)->addMenu(items);
                } else {
                    target->addAction(t->action());
                }
                break;
            }
            }
        }
    };
    for (const DockBandDef &band : layout.bands) {
        switch (band.kind) {
        case DockBandKind::Menu: fillEntries(menus.value(band.name), band, false); break;
        case DockBandKind::MenuBar: fillEntries(m_main->menuBar(), band, false); break;
        case DockBandKind::ToolBar: {
            auto *bar = new QToolBar(band.caption, m_main);
            bar->setObjectName(band.name);
            bar->setToolButtonStyle(Qt::ToolButtonFollowStyle);
            // The break must be added before the bar, because it starts a new line for the bars
            // that are added after it.
            if (band.lineBreak)
                m_main->addToolBarBreak(toolBarArea(band.area));
            m_main->addToolBar(toolBarArea(band.area), bar);
            fillEntries(bar, band, true);
            bar->setVisible(band.visible);
            m_toolBars.append(bar);
            break;
        }
        }
    }
}

void DockFrame::restoreDockSizes()
{
    // The sizes are copied into the closure, so the delayed run does not depend on the list or on
    // this frame's main window still existing. Windows that are gone, floating or hidden are
    // passed over.
    const auto apply = [sizes = m_dockSizes, main = QPointer<QMainWindow>(m_main)] {
        for (const DockSize &d : sizes)
            if (main && d.dock && !d.dock->isFloating() && d.dock->isVisible())
                main->resizeDocks({d.dock.data()}, {d.size}, d.across);
    };
    apply();
    // The window lays itself out on the next turn of the event loop.
    QTimer::singleShot(0, this, apply);
}

void DockFrame::greyUnusable(QMenu *menu, bool greyed)
{
    if (!menu || !m_usable)
        return;
    // Greys just actions whose object name is a known tool; separators, submenus and the tool
    // windows' own toggles stay as they are. As the actions are shared with the tool bars, the
    // greying lasts while the menu is open, and hiding the menu enables them without asking
    // m_usable.
    for (QAction *a : menu->actions())
        if (!a->isSeparator() && !a->menu() && !a->objectName().isEmpty() && tool(a->objectName()))
            a->setEnabled(!greyed || m_usable(a->objectName()));
}

// The items of a combo or list tool as a menu, rebuilt each time it opens.
// Choosing one selects it and clicks the tool.
QMenu *DockFrame::itemMenu(DockTool *t, QWidget *parent)
{
    auto *menu = new QMenu(t->caption(), parent);
    menu->setObjectName(t->name());
    // Runs once now and again at itemsChanged. Items count from 1, and an empty tool gives a
    // disabled menu.
    const auto rebuild = [this, t, menu] {
        menu->clear();
        for (int i = 1; i <= t->itemCount(); ++i) {
            const DockToolItemDef item = *t->itemAt(i);
            QAction *a = menu->addAction(item.caption);
            a->setData(item.key);
            // The item in force is ticked, as the combo shows it selected.
            a->setCheckable(true);
            a->setChecked(i == t->selectedIndex());
            connect(a, &QAction::triggered, this, [this, t, i, a] {
                a->setChecked(true); // choosing the ticked item again keeps its tick
                t->select(i);
                raise({DockEventId::ToolClick, t});
            });
        }
        menu->setEnabled(t->itemCount() > 0);
    };
    rebuild();
    connect(t, &DockTool::itemsChanged, menu, rebuild);
    connect(t, &DockTool::selectionChanged, menu, [t, menu] {
        // No action group ties the ticks together, so this pass sets them all and thereby clears
        // the old one. Menu positions count from 0: a selected index of 3 ticks items[2].
        const QList<QAction *> items = menu->actions();
        for (int i = 0; i < items.size(); ++i)
            items[i]->setChecked(i + 1 == t->selectedIndex());
    });
    return menu;
}

QWidget *DockFrame::comboFor(DockTool *t, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(t->name());
    combo->setToolTip(t->action()->toolTip());
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    combo->setMaximumWidth(220);
    // Clearing and adding move the combo's current index by themselves, so it is set from the tool
    // at the end, with the combo's signals held back meanwhile. A selected index of 0 becomes -1,
    // which leaves the combo showing no choice.
    const auto refill = [t, combo] {
        const QSignalBlocker block(combo);
        combo->clear();
        for (int i = 1; i <= t->itemCount(); ++i) {
            const DockToolItemDef item = *t->itemAt(i);
            combo->addItem(item.caption, item.key);
        }
        combo->setCurrentIndex(t->selectedIndex() - 1);
    };
    refill();
    connect(t, &DockTool::itemsChanged, combo, refill);
    connect(t, &DockTool::selectionChanged, combo, [t, combo] {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(t->selectedIndex() - 1);
    });
    // activated comes from the user's choice and not from setCurrentIndex, so a selection made by
    // the program raises no ToolClick here. The combo's row 0 is the tool's item 1.
    connect(combo, &QComboBox::activated, this, [this, t](int index) {
        t->select(index + 1);
        raise({DockEventId::ToolClick, t});
    });
    return combo;
}

// --- Documents ---

DockDocument *DockFrame::addDocument(const QString &key, const QString &caption, DockHost *host)
{
    auto *doc = new DockDocument(this, key, caption);
    doc->setHostedObject(host);
    // Listed before the sub-window is added and shown, because subWindowActivated finds documents
    // through this list and would otherwise ignore the activation of the new one.
    m_documents.push_back(doc);
    m_mdi->addSubWindow(doc->subWindow());
    // In an area of 1200 by 800 a free window starts at 900 by 600; in tabbed mode the view sets
    // the size.
    if (m_documentMode == kDocumentsWindowed)
        doc->subWindow()->resize(m_mdi->size() * 3 / 4);
    doc->subWindow()->show();
    doc->activate();
    return doc;
}

// Counts from 1, like the numbers in the events; 0, negative or too large gives null.
DockDocument *DockFrame::documentAt(int index) const
{
    if (index < 1 || index > documentCount())
        return nullptr;
    return m_documents[std::size_t(index - 1)];
}

DockDocument *DockFrame::findDocument(const QString &key) const
{
    // An empty key finds nothing, even if a document has one, so a layout with no active document
    // activates none. Keys are not checked for duplicates: the earliest opened document wins.
    if (key.isEmpty())
        return nullptr;
    for (DockDocument *doc : m_documents)
        if (doc->key() == key)
            return doc;
    return nullptr;
}

int DockFrame::numberOf(const DockDocument *document) const
{
    const auto it = std::find(m_documents.begin(), m_documents.end(), document);
    return it == m_documents.end() ? 0 : int(it - m_documents.begin()) + 1;
}

void DockFrame::closeAllDocuments()
{
    // Works on a copy, since closing takes documents out of m_documents. One that a handler closes
    // meanwhile is waiting for deleteLater, and its close() returns at once.
    const std::vector<DockDocument *> all = m_documents;
    for (DockDocument *doc : all)
        doc->close();
}

void DockFrame::setDocumentMode(int mode)
{
    // A mode other than windowed counts as tabbed, so an unknown number in a layout still gives a
    // usable view.
    m_documentMode = mode == kDocumentsWindowed ? kDocumentsWindowed : kDocumentsTabbed;
    if (m_documentMode == kDocumentsTabbed) {
        m_mdi->setViewMode(QMdiArea::TabbedView);
    } else {
        m_mdi->setViewMode(QMdiArea::SubWindowView);
        m_mdi->cascadeSubWindows();
    }
}

// A closing document leaves the collection before its events, so handlers
// never find it as active or by key. Deactivated comes first when it was the
// active one; the frame activates the next document afterwards.
void DockFrame::documentClosing(DockDocument *document)
{
    const int number = numberOf(document);
    // Number 0 means the document is not in the list, as while the frame is being destroyed; no
    // events are raised then.
    if (!number)
        return;
    if (m_active == document) {
        m_active = nullptr;
        raise({DockEventId::DocumentDeactivated, nullptr, document, number, document->hostedObject()});
    }
    m_documents.erase(m_documents.begin() + (number - 1));
    raise({DockEventId::DocumentClosed, nullptr, document, number, nullptr});
    // Deleted later because the call comes from the document's own closing(), usually inside its
    // sub-window's close event, and both still have to return.
    document->deleteLater();
}

void DockFrame::subWindowActivated(QMdiSubWindow *sub)
{
    DockDocument *doc = nullptr;
    for (DockDocument *d : m_documents)
        if (d->subWindow() == sub)
            doc = d;
    // Qt reports no active window while the program's window is inactive;
    // the learner's document stays the active one.
    if (!doc || doc == m_active)
        return;
    if (DockDocument *previous = m_active.data())
        raise({DockEventId::DocumentDeactivated, nullptr, previous, numberOf(previous), previous->hostedObject()});
    // During Deactivated the old document is still the active one; the new one takes over before
    // Activated is raised. After a close m_active is already null, so the next document raises
    // Activated alone.
    m_active = doc;
    raise({DockEventId::DocumentActivated, nullptr, doc, numberOf(doc), nullptr});
}

} // namespace platform
