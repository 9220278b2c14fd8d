/*
 * Numbers objects on first request and finds them again by number. The id is kept twice: as a
 * dynamic property on the object, which makes a repeated idOf() give the same answer, and as the
 * key of a table of QPointers, which find() reads.
 */
#include "platform/system/WindowIds.h"

#include <QPointer>
#include <QVariant>
#include <unordered_map>

namespace platform {

namespace {

const char *const kIdProperty = "_qb_windowId";

struct Table
{
    std::unordered_map<std::uint32_t, QPointer<QObject>> windows;
    // Starts at 1 because idOf() answers 0 for null, so find(0) meets no entry.
    std::uint32_t next = 1;
};

Table &table()
{
    static Table t;
    return t;
}

} // namespace

std::uint32_t WindowIds::idOf(QObject *window)
{
    if (!window)
        return 0;
    const QVariant known = window->property(kIdProperty);
    if (known.isValid())
        return known.toUInt();
    Table &t = table();
    const std::uint32_t id = t.next++;
    t.windows.emplace(id, QPointer<QObject>(window));
    window->setProperty(kIdProperty, QVariant::fromValue(id));
    // Forget the entry with the window, so the table holds live windows only.
    QObject::connect(window, &QObject::destroyed, [id] { table().windows.erase(id); });
    return id;
}

QObject *WindowIds::find(std::uint32_t id)
{
    const auto &windows = table().windows;
    const auto it = windows.find(id);
    return it == windows.end() ? nullptr : it->second.data();
}

} // namespace platform
