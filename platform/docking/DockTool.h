#pragma once
// One named tool of the docking frame: a command, a check, a combo or list
// of items, or the opener of a popup. Its name is the command the program
// runs. The frame owns its tools; a layout load replaces them.
#include "platform/docking/DockLayout.h"

#include <QObject>
#include <optional>

class QAction;

namespace platform {

class DockTool : public QObject
{
    Q_OBJECT
public:
    DockTool(const DockToolDef &def, QObject *parent);
    ~DockTool() override;

    const QString &name() const { return m_def.name; }
    DockToolKind kind() const { return m_def.kind; }
    const QString &caption() const { return m_def.caption; }
    // The popup a Popup tool opens.
    const QString &popupName() const { return m_def.popup; }
    // The action menus and tool bars show (every kind has one; for Combo and
    // List it only carries the caption).
    QAction *action() const { return m_action; }

    // Items of a Combo or List tool. `position` 0 appends; n inserts before
    // the n-th item (1-based), past the end appends. Changing the items or
    // the selection from the program raises no event.
    void clearItems();
    void addItem(const QString &key, const QString &caption, int position = 0);
    // All the items at once, nothing selected: what clearItems and an
    // addItem for each would leave, with the combos and menus that show the
    // tool filled once rather than once per item.
    void setItems(QList<DockToolItemDef> items);
    int itemCount() const { return int(m_def.items.size()); }
    // The item at 1-based `index`; nothing outside the range.
    std::optional<DockToolItemDef> itemAt(int index) const;
    // 1-based; 0 when nothing is selected.
    int selectedIndex() const { return m_def.selected; }
    // The selected item's key, or empty.
    QString selectedKey() const;
    // Selects the 1-based item (0 or out of range: nothing selected).
    void select(int index);

    // The tool as a layout record, with its items and selection.
    const DockToolDef &definition() const { return m_def; }

Q_SIGNALS:
    void itemsChanged();
    void selectionChanged();

private:
    DockToolDef m_def;
    QAction *m_action;
};

} // namespace platform
