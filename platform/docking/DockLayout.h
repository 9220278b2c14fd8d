#pragma once
// The docking frame's arrangement as plain data: the tools with their items,
// the menu bar, tool bars and menus that show them, the tool windows, the
// popups, the document windows by key and the document display mode. The
// layout stream (DockLayoutStream.h) reads and writes it; DockFrame builds
// its widgets from it and captures it back. No widgets here.
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

namespace platform {

enum class DockToolKind {
    Button, // a command
    Check,  // a command shown with a check mark
    Combo,  // a drop-down list of items; choosing one clicks the tool
    List,   // items shown as entries of their own (recent files); choosing one clicks the tool
    Popup,  // opens the popup named by the tool
};

struct DockToolItemDef
{
    QString key;
    QString caption;
    friend bool operator==(const DockToolItemDef &, const DockToolItemDef &) = default;
};

struct DockToolDef
{
    QString name; // the command the tool stands for
    DockToolKind kind = DockToolKind::Button;
    QString caption;
    QString shortcut; // a key sequence in portable text ("Ctrl+S"), or empty
    QString popup;    // Popup tools: the popup they open
    QString icon;     // a name of the desktop's icon theme, or empty
    QList<DockToolItemDef> items;
    int selected = 0; // Combo and List: 1-based selected item, 0 for none
    friend bool operator==(const DockToolDef &, const DockToolDef &) = default;
};

enum class DockBandKind { MenuBar, ToolBar, Menu };
enum class DockArea { Left, Right, Top, Bottom, Floating };

enum class DockEntryKind {
    Tool,        // ref names a tool
    Separator,   // no ref
    Menu,        // ref names a band of kind Menu, shown as a submenu
    ToolWindows, // no ref: one show/hide entry per tool window
};

struct DockEntryDef
{
    DockEntryKind kind = DockEntryKind::Tool;
    QString ref;
    friend bool operator==(const DockEntryDef &, const DockEntryDef &) = default;
};

struct DockBandDef
{
    QString name;
    DockBandKind kind = DockBandKind::ToolBar;
    QString caption;
    DockArea area = DockArea::Top; // tool bars only
    bool visible = true;
    bool lineBreak = false; // tool bars only: starts a new row
    QList<DockEntryDef> entries;
    friend bool operator==(const DockBandDef &, const DockBandDef &) = default;
};

struct DockToolWindowDef
{
    QString name;
    QString caption;
    DockArea area = DockArea::Left;
    bool visible = true;
    int size = 0;     // width (left, right) or height (top, bottom) in pixels; 0 for the default
    QString tabWith;  // the tool window it shares a tabbed pane with, or empty
    QRect floating;   // its frame when floating
    friend bool operator==(const DockToolWindowDef &, const DockToolWindowDef &) = default;
};

struct DockPopupDef
{
    QString name;
    QString caption;
    QSize size; // the size the popup opens with
    friend bool operator==(const DockPopupDef &, const DockPopupDef &) = default;
};

struct DockDocumentDef
{
    QString key;
    QString caption;
    friend bool operator==(const DockDocumentDef &, const DockDocumentDef &) = default;
};

// Document display modes of the "ViewTabbedMDI" command.
constexpr int kDocumentsTabbed = 1;
constexpr int kDocumentsWindowed = 2;

struct DockLayout
{
    QList<DockToolDef> tools;
    QList<DockBandDef> bands;
    QList<DockToolWindowDef> toolWindows;
    QList<DockPopupDef> popups;
    QList<DockDocumentDef> documents; // in the frame's window order
    int documentMode = kDocumentsTabbed;
    QString activeDocument; // key, or empty
    friend bool operator==(const DockLayout &, const DockLayout &) = default;

    const DockToolDef *findTool(const QString &name) const;
};

} // namespace platform
