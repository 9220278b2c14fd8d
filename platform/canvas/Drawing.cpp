#include "platform/canvas/Drawing.h"

#include "platform/canvas/ObjectGeometry.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace platform::canvas {

// --- lookup

void Drawing::reindex() const
{
    if (!m_indexStale)
        return;
    m_index.clear();
    m_index.reserve(qsizetype(m_objects.size()));
    for (size_t i = 0; i < m_objects.size(); ++i)
        m_index.insert(m_objects[i].handle, int(i));
    m_indexStale = false;
}

int Drawing::indexOf(int handle) const
{
    if (handle < kFirstObjectHandle)
        return -1;
    reindex();
    return m_index.value(handle, -1);
}

const CanvasObject *Drawing::find(int handle) const
{
    const int i = indexOf(handle);
    return i < 0 ? nullptr : &m_objects[size_t(i)];
}

CanvasObject *Drawing::findMutable(int handle)
{
    const int i = indexOf(handle);
    return i < 0 ? nullptr : &m_objects[size_t(i)];
}

QList<int> Drawing::allHandles() const
{
    QList<int> handles;
    handles.reserve(qsizetype(m_objects.size()));
    for (const CanvasObject &o : m_objects)
        handles.append(o.handle);
    return handles;
}

// --- undo recording

void Drawing::beginChange()
{
    changed();
    if (!m_recording || m_undoLevels <= 0 || m_stepOpen)
        return;
    m_undo.push_back({m_objects});
    m_redo.clear();
    m_stepOpen = true;
    trimUndo();
}

void Drawing::trimUndo()
{
    while (m_undoLevels > 0 && int(m_undo.size()) > m_undoLevels)
        m_undo.pop_front();
}

void Drawing::setUndoLevels(int levels)
{
    m_undoLevels = std::max(0, levels);
    trimUndo();
}

void Drawing::setUndoRecording(bool on)
{
    if (!on)
        m_stepOpen = false;
    m_recording = on;
}

void Drawing::restore(Snapshot snapshot)
{
    m_objects = std::move(snapshot.objects);
    m_indexStale = true;
    m_current = 0;
    m_lastHit = 0;
    m_stepOpen = false;
    changed();
}

bool Drawing::undo()
{
    if (m_undo.empty())
        return false;
    Snapshot before = std::move(m_undo.back());
    m_undo.pop_back();
    m_redo.push_back({m_objects});
    restore(std::move(before));
    return true;
}

bool Drawing::redo()
{
    if (m_redo.empty())
        return false;
    Snapshot after = std::move(m_redo.back());
    m_redo.pop_back();
    m_undo.push_back({m_objects});
    restore(std::move(after));
    return true;
}

// --- changes

int Drawing::add(CanvasObject object)
{
    beginChange();
    object.handle = m_nextHandle++;
    object.connectors.clear();
    object.connectorEnds[0] = object.connectorEnds[1] = 0;
    if (object.isLine())
        object.fitBoundsToPoints();
    m_objects.push_back(std::move(object));
    m_index.insert(m_objects.back().handle, int(m_objects.size()) - 1);
    return m_objects.back().handle;
}

bool Drawing::modify(int handle, const std::function<void(CanvasObject &)> &edit)
{
    if (indexOf(handle) < 0)
        return false;
    beginChange();
    CanvasObject *object = findMutable(handle);
    const Bounds before = object->bounds;
    edit(*object);
    object->handle = handle; // the handle is the engine's, never the editor's
    if (object->isLine() && !object->points.isEmpty())
        object->fitBoundsToPoints();
    if (!(object->bounds == before) && !object->connectors.isEmpty())
        followConnectors(*object);
    return true;
}

void Drawing::followConnectors(const CanvasObject &moved)
{
    const QList<int> connectors = moved.connectors; // routing may not touch the list, but be safe
    for (int h : connectors)
        if (CanvasObject *c = findMutable(h))
            routeConnector(*c);
}

void Drawing::routeConnector(CanvasObject &connector)
{
    const CanvasObject *from = find(connector.connectorEnds[0]);
    const CanvasObject *to = find(connector.connectorEnds[1]);
    if (!from || !to)
        return; // a lost end keeps the last points
    const QPointF a = centreOf(from->bounds);
    const QPointF b = centreOf(to->bounds);
    const QPointF s = outlinePointToward(*from, b);
    const QPointF e = outlinePointToward(*to, a);
    connector.points = {QPoint(int(std::lround(s.x())), int(std::lround(s.y()))),
                        QPoint(int(std::lround(e.x())), int(std::lround(e.y())))};
    connector.fitBoundsToPoints();
}

void Drawing::eraseAt(int index)
{
    const CanvasObject &gone = m_objects[size_t(index)];
    const int handle = gone.handle;
    // Unlink from the objects at a connector's ends.
    for (int end : gone.connectorEnds)
        if (CanvasObject *o = findMutable(end))
            o->connectors.removeAll(handle);
    m_objects.erase(m_objects.begin() + index);
    m_indexStale = true;
    if (m_lastHit == handle)
        m_lastHit = 0;
}

bool Drawing::remove(int handle)
{
    int index = indexOf(handle);
    if (index < 0)
        return false;
    beginChange();
    const bool wasCurrent = m_current == handle;
    // The connectors go with their end object.
    QList<int> doomed = m_objects[size_t(index)].connectors;
    doomed.prepend(handle);
    int follower = 0;
    if (wasCurrent) {
        // The first object after it that survives.
        const QSet<int> dying(doomed.begin(), doomed.end());
        for (size_t i = size_t(index) + 1; i < m_objects.size() && !follower; ++i)
            if (!dying.contains(m_objects[i].handle))
                follower = m_objects[i].handle;
    }
    for (int h : doomed) {
        const int i = indexOf(h);
        if (i >= 0)
            eraseAt(i);
    }
    // A connector losing an end keeps its points; its link becomes 0.
    for (CanvasObject &o : m_objects)
        for (int &end : o.connectorEnds)
            if (doomed.contains(end))
                end = 0;
    if (wasCurrent || doomed.contains(m_current))
        m_current = follower;
    return true;
}

void Drawing::clear()
{
    if (m_objects.empty())
        return;
    beginChange();
    m_objects.clear();
    m_index.clear();
    m_indexStale = false;
    if (m_current >= kFirstObjectHandle)
        m_current = 0;
    m_lastHit = 0;
}

int Drawing::connect(int from, int to, const Attributes &attr)
{
    if (from == to || indexOf(from) < 0 || indexOf(to) < 0)
        return 0;
    CanvasObject c;
    c.type = kTypeConnector;
    c.attr = attr;
    const int handle = add(std::move(c));
    CanvasObject *connector = findMutable(handle);
    connector->connectorEnds[0] = from;
    connector->connectorEnds[1] = to;
    routeConnector(*connector);
    findMutable(from)->connectors.append(handle);
    findMutable(to)->connectors.append(handle);
    return handle;
}

void Drawing::sendSelectionToBack()
{
    if (selectedCount() == 0)
        return;
    beginChange();
    std::stable_partition(m_objects.begin(), m_objects.end(),
                          [](const CanvasObject &o) { return o.selected; });
    m_indexStale = true;
}

void Drawing::bringSelectionForward()
{
    if (selectedCount() == 0)
        return;
    beginChange();
    // From the top down: each run of selected objects swaps with the single
    // unselected object right above it, so a block stays a block.
    int i = count() - 1;
    while (i >= 0) {
        if (!m_objects[size_t(i)].selected) {
            --i;
            continue;
        }
        int start = i;
        while (start > 0 && m_objects[size_t(start - 1)].selected)
            --start;
        const int above = i + 1;
        if (above < count())
            std::rotate(m_objects.begin() + start, m_objects.begin() + i + 1,
                        m_objects.begin() + above + 1);
        i = start - 1;
    }
    m_indexStale = true;
}

void Drawing::moveSelection(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    for (int h : selection())
        modify(h, [&](CanvasObject &o) {
            if (!o.isConnector()) // connectors follow their ends
                o.translate(dx, dy);
            else if (!find(o.connectorEnds[0]) || !find(o.connectorEnds[1]))
                o.translate(dx, dy);
        });
}

void Drawing::scaleSelection(const Bounds &to)
{
    const QList<int> selected = selection();
    Bounds from;
    if (!unionBounds(selected, from))
        return;
    const double sx = from.width() ? double(to.width()) / from.width() : 1.0;
    const double sy = from.height() ? double(to.height()) / from.height() : 1.0;
    auto mapX = [&](int x) { return int(std::lround(to.left + (x - from.left) * sx)); };
    auto mapY = [&](int y) { return int(std::lround(to.top + (y - from.top) * sy)); };
    for (int h : selected)
        modify(h, [&](CanvasObject &o) {
            if (o.isConnector() && find(o.connectorEnds[0]) && find(o.connectorEnds[1]))
                return;
            o.mapInto({mapX(o.bounds.left), mapY(o.bounds.top), mapX(o.bounds.right),
                       mapY(o.bounds.bottom)});
        });
}

QList<int> Drawing::insert(std::vector<CanvasObject> objects, bool replace)
{
    beginChange();
    if (replace) {
        m_objects.clear();
        m_current = 0;
        m_lastHit = 0;
    } else {
        for (CanvasObject &o : m_objects)
            o.selected = false;
    }
    m_indexStale = true;
    // A replace keeps the stored handles that are valid and unique; an insert
    // gives fresh ones. Either way the handle counter never goes back, so a
    // handle a caller still holds can never name a different object.
    QHash<int, int> remap; // stored handle -> handle here
    QSet<int> kept;
    if (replace)
        for (const CanvasObject &o : objects)
            if (o.handle >= kFirstObjectHandle && !kept.contains(o.handle)) {
                kept.insert(o.handle);
                m_nextHandle = std::max(m_nextHandle, o.handle + 1);
            }
    QSet<int> used;
    QList<int> handles;
    handles.reserve(qsizetype(objects.size()));
    for (CanvasObject &o : objects) {
        const int stored = o.handle;
        const bool keep = kept.contains(stored) && !used.contains(stored);
        o.handle = keep ? stored : m_nextHandle++;
        used.insert(o.handle);
        if (!remap.contains(stored))
            remap.insert(stored, o.handle);
        handles.append(o.handle);
    }
    // Links only within the loaded set; the rest become 0.
    auto mapped = [&](int stored) { return stored >= kFirstObjectHandle ? remap.value(stored, 0) : 0; };
    for (CanvasObject &o : objects) {
        o.selected = !replace;
        o.opened = false;
        o.connectorEnds[0] = o.isConnector() ? mapped(o.connectorEnds[0]) : 0;
        o.connectorEnds[1] = o.isConnector() ? mapped(o.connectorEnds[1]) : 0;
    }
    QHash<int, const CanvasObject *> byHandle;
    for (const CanvasObject &o : objects)
        byHandle.insert(o.handle, &o);
    for (CanvasObject &o : objects) {
        QList<int> links;
        for (int stored : o.connectors) {
            const int h = mapped(stored);
            const CanvasObject *c = byHandle.value(h, nullptr);
            if (c && c->isConnector() && (c->connectorEnds[0] == o.handle || c->connectorEnds[1] == o.handle)
                && !links.contains(h))
                links.append(h);
        }
        o.connectors = links;
    }
    // A connector the other side forgot to list still belongs to its ends.
    for (const CanvasObject &c : objects)
        if (c.isConnector())
            for (int end : c.connectorEnds)
                if (CanvasObject *o = const_cast<CanvasObject *>(byHandle.value(end, nullptr)))
                    if (!o->connectors.contains(c.handle))
                        o->connectors.append(c.handle);
    for (CanvasObject &o : objects)
        m_objects.push_back(std::move(o));
    return handles;
}

// --- selection

void Drawing::setSelected(int handle, bool selected)
{
    if (CanvasObject *o = findMutable(handle)) {
        if (o->selected != selected)
            changed();
        o->selected = selected;
    }
}

void Drawing::selectAll(bool selected)
{
    for (CanvasObject &o : m_objects)
        o.selected = selected;
    changed();
}

QList<int> Drawing::selection() const
{
    QList<int> handles;
    for (const CanvasObject &o : m_objects)
        if (o.selected)
            handles.append(o.handle);
    return handles;
}

int Drawing::selectedCount() const
{
    return int(std::count_if(m_objects.begin(), m_objects.end(),
                             [](const CanvasObject &o) { return o.selected; }));
}

bool Drawing::unionBounds(const QList<int> &handles, Bounds &out) const
{
    bool any = false;
    for (int h : handles)
        if (const CanvasObject *o = find(h)) {
            out = any ? unite(out, o->bounds) : o->bounds;
            any = true;
        }
    return any;
}

void Drawing::setCurrent(int handle)
{
    if (isReservedHandle(handle) || handle == 0)
        m_current = handle;
    else
        m_current = indexOf(handle) >= 0 ? handle : 0;
}

} // namespace platform::canvas
