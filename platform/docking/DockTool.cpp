/*
 * Sets up a QAction from the tool's record, then edits the items and the 1-based selection inside
 * that record, so definition() is current at any time. Clearing, replacing or selecting emits
 * nothing when the record already matches.
 */
#include "platform/docking/DockTool.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>

#include <utility>

namespace platform {

DockTool::DockTool(const DockToolDef &def, QObject *parent)
    : QObject(parent), m_def(def), m_action(new QAction(def.caption, this))
{
    setObjectName(def.name);
    m_action->setObjectName(def.name);
    m_action->setCheckable(def.kind == DockToolKind::Check);
    if (!def.shortcut.isEmpty())
        m_action->setShortcut(QKeySequence(def.shortcut, QKeySequence::PortableText));
    if (!def.icon.isEmpty())
        m_action->setIcon(QIcon::fromTheme(def.icon));
    // The mnemonic mark means nothing in a tool tip: "&Open" becomes "Open".
    m_action->setToolTip(QString(def.caption).remove(u'&'));
}

DockTool::~DockTool() = default;

void DockTool::clearItems()
{
    if (m_def.items.isEmpty() && m_def.selected == 0)
        return;
    m_def.items.clear();
    m_def.selected = 0;
    Q_EMIT itemsChanged();
}

void DockTool::addItem(const QString &key, const QString &caption, int position)
{
    const int count = itemCount();
    // With three items, position 2 gives index 1, while 0 and 4 give 3, the end.
    const int at = position <= 0 || position > count ? count : position - 1;
    m_def.items.insert(at, {key, caption});
    // Keeps the same item selected when it shifts: with item 2 selected, inserting at index 1
    // makes it 3. No selectionChanged() follows, as the selected key is the same.
    if (m_def.selected > at)
        ++m_def.selected;
    Q_EMIT itemsChanged();
}

void DockTool::setItems(QList<DockToolItemDef> items)
{
    if (items == m_def.items && m_def.selected == 0)
        return;
    m_def.items = std::move(items);
    m_def.selected = 0;
    Q_EMIT itemsChanged();
}

std::optional<DockToolItemDef> DockTool::itemAt(int index) const
{
    if (index < 1 || index > itemCount())
        return std::nullopt;
    return m_def.items[index - 1];
}

QString DockTool::selectedKey() const
{
    const auto item = itemAt(m_def.selected);
    return item ? item->key : QString();
}

void DockTool::select(int index)
{
    const int wanted = index >= 1 && index <= itemCount() ? index : 0;
    if (wanted == m_def.selected)
        return;
    m_def.selected = wanted;
    Q_EMIT selectionChanged();
}

} // namespace platform
