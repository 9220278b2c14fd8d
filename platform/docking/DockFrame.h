#pragma once
// The docking frame: the main window's only child. Inside an embedded
// QMainWindow it shows the menu bar and tool bars of named tools, the named
// tool windows around a document area (QMdiArea, tabbed or windowed) that
// holds the document windows by key, and the named popups. Its whole
// arrangement, tools included, is one layout (DockLayout.h) that it loads
// from and saves to the layout stream (DockLayoutStream.h). Everything that
// happens to its windows and tools is raised as a numbered DockEvent.
#include "platform/docking/DockDocument.h"
#include "platform/docking/DockEvent.h"
#include "platform/docking/DockLayout.h"

#include <QByteArrayView>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDockWidget;
class QMainWindow;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace platform {

class DockDocument;
class DockHost;
class DockPopup;
class DockTool;
class DockToolWindow;

class DockFrame : public QWidget
{
    Q_OBJECT
public:
    explicit DockFrame(QWidget *parent = nullptr);
    ~DockFrame() override;

    // --- Layout ---
    // Reads `bytes` as a layout stream and applies it. A stream that cannot
    // be read changes nothing and gives false with the reason in `error`.
    bool loadLayout(QByteArrayView bytes, QString *error = nullptr);
    // The same from a file (a regular file of bounded size).
    bool loadLayoutFile(const QString &path, QString *error = nullptr);
    // Replaces tools, bars, menus, tool windows, popups and documents by those
    // of `layout`. Open documents are closed first (with their events); the
    // layout's documents come back empty, with their keys and captions.
    // Tool windows and popups that keep their names keep their hosted
    // objects.
    void applyLayout(const DockLayout &layout);
    // The arrangement as it is now, ready to be saved.
    DockLayout captureLayout() const;
    QByteArray saveLayout() const;
    // Writes the stream to `path` atomically; false with the reason in `error`.
    bool saveLayoutFile(const QString &path, QString *error = nullptr) const;
    // Lays the windows out again after a change of size or arrangement.
    void recalcLayout();
    // Gives the docked tool windows again the sizes the last layout stored.
    // Until the main window is shown at its own size it shares the room out
    // by its minimums, so the program calls this once it has placed it.
    void restoreDockSizes();

    // --- Tools, tool windows, popups (null when the name is not in the layout) ---
    DockTool *tool(const QString &name) const;
    QList<DockTool *> tools() const;
    DockToolWindow *toolWindow(const QString &name) const;
    QList<DockToolWindow *> toolWindows() const;
    // The tool window named def.name; one the layout lacks is added where
    // `def` places it (a pane shown only on demand): in front of the first
    // window shown in that area as a tab of its group, so the window keeps
    // its height, the column widened to def.size while it shows and given
    // back its width when it is closed. Owned by the frame; the next layout
    // load replaces it like the others.
    DockToolWindow *addToolWindow(const DockToolWindowDef &def);
    DockPopup *popup(const QString &name) const;
    // Runs a tool as if the learner chose it: a popup tool opens its popup at
    // `globalPos`, any other raises ToolClick.
    void clickTool(DockTool *tool, const QPoint &globalPos);
    // Tells whether the program can use a tool in its present state. A menu
    // asks it for each of its items as it opens and shows those it cannot
    // use greyed until it closes; tool bars are never greyed. Without one
    // every item can be chosen.
    using ToolUsable = std::function<bool(const QString &toolName)>;
    void setToolUsable(ToolUsable usable) { m_usable = std::move(usable); }
    // Why a greyed item cannot be used, shown as its tip in the open menu;
    // empty for none.
    using ToolReason = std::function<QString(const QString &toolName)>;
    void setToolReason(ToolReason reason) { m_reason = std::move(reason); }
    // Greys the items of `menu` the program cannot use now (as its opening
    // does); `greyed` false gives every item back.
    void greyUnusable(QMenu *menu, bool greyed);

    // --- Documents ---
    // A new document window, shown and made active; `host` may be null.
    DockDocument *addDocument(const QString &key, const QString &caption, DockHost *host);
    int documentCount() const { return int(m_documents.size()); }
    // 1-based, in the order the documents were added; null outside.
    DockDocument *documentAt(int index) const;
    // The first document with the key, or null.
    DockDocument *findDocument(const QString &key) const;
    DockDocument *activeDocument() const { return m_active.data(); }
    void closeAllDocuments();
    // kDocumentsTabbed or kDocumentsWindowed.
    int documentMode() const { return m_documentMode; }
    void setDocumentMode(int mode);

    QMainWindow *mainWindow() const { return m_main; }
    QMdiArea *documentArea() const { return m_mdi; }

Q_SIGNALS:
    void dockEvent(const platform::DockEvent &event);
    // A layout replaced the tools, with the items its stream held.
    void layoutApplied();

private:
    friend class DockToolWindow;
    friend class DockDocument;
    friend class DockPopup;

    void raise(const DockEvent &event) { Q_EMIT dockEvent(event); }
    // Applies a layout that was read; false with the reader's reason when none was.
    bool applyRead(const std::optional<DockLayout> &layout, const QString &readError, QString *error);
    int numberOf(const DockDocument *document) const;
    DockToolWindow *placeToolWindow(const DockToolWindowDef &def);
    void lendWidth(QDockWidget *dock, QDockWidget *beside, const DockToolWindowDef &def);
    void documentClosing(DockDocument *document);
    void subWindowActivated(QMdiSubWindow *sub);
    void openPopup(DockTool *tool, const QPoint &globalPos);
    void popupHidden(DockPopup *popup);
    void toolWindowClosed(DockToolWindow *window);

    void clearBands();
    void buildBands(const DockLayout &layout);
    void fillMenu(QMenu *menu, const DockBandDef &band);
    void fillToolBar(QToolBar *bar, const DockBandDef &band);
    QMenu *itemMenu(DockTool *tool, QWidget *parent);
    QWidget *comboFor(DockTool *tool, QWidget *parent);

    QMainWindow *m_main;
    QMdiArea *m_mdi;
    std::vector<std::unique_ptr<DockTool>> m_tools;
    std::vector<std::unique_ptr<DockToolWindow>> m_toolWindows;
    std::vector<std::unique_ptr<DockPopup>> m_popups;
    std::vector<DockDocument *> m_documents; // owned; deleted later after closing
    QList<QPointer<QToolBar>> m_toolBars;
    QList<QPointer<QMenu>> m_menus;
    DockLayout m_bandsDef; // the bands as applied, for capture
    QPointer<DockDocument> m_active;
    int m_documentMode = kDocumentsTabbed;
    bool m_applying = false;
    ToolUsable m_usable;
    ToolReason m_reason;
    struct DockSize
    {
        QPointer<QDockWidget> dock;
        int size;
        Qt::Orientation across;
    };
    QList<DockSize> m_dockSizes;
};

} // namespace platform
