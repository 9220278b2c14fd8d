#include "platform/canvas/Drawing.h"

#include "platform/canvas/ObjectGeometry.h"
#include "platform/system/WorkCount.h"

#include <QSet>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace platform::canvas {

DrawingListener::~DrawingListener() = default;

void ChangeNotice::unite(const ChangeNotice &other)
{
    kinds |= other.kinds;
    everything = everything || other.everything;
    if (!other.area.isEmpty())
        area = area.isEmpty() ? other.area : area.united(other.area);
}

// --- lookup

void Drawing::reindex() const
{
    if (!m_indexStale)
        return;
    platform::WorkCount::add(m_objects.size());
    m_index.clear();
    m_index.reserve(qsizetype(m_objects.size() - m_holes));
    for (size_t i = 0; i < m_objects.size(); ++i)
        if (m_objects[i].handle != 0)
            m_index.insert(m_objects[i].handle, int(i));
    m_indexStale = false;
}

int Drawing::slotOf(int handle) const
{
    if (handle < kFirstObjectHandle)
        return -1;
    reindex();
    return m_index.value(handle, -1);
}

int Drawing::indexOf(int handle) const
{
    settle();
    return slotOf(handle);
}

const CanvasObject *Drawing::find(int handle) const
{
    const int i = slotOf(handle);
    return i < 0 ? nullptr : &m_objects[size_t(i)];
}

CanvasObject *Drawing::findMutable(int handle)
{
    const int i = slotOf(handle);
    return i < 0 ? nullptr : &m_objects[size_t(i)];
}

// The survivors close up in order; the index follows each one that moves.
void Drawing::closeUpHoles() const
{
    platform::WorkCount::add(m_objects.size());
    size_t kept = 0;
    for (size_t i = 0; i < m_objects.size(); ++i) {
        if (m_objects[i].handle == 0)
            continue;
        if (kept != i) {
            m_objects[kept] = std::move(m_objects[i]);
            if (!m_indexStale)
                m_index[m_objects[kept].handle] = int(kept);
        }
        ++kept;
    }
    m_objects.erase(m_objects.begin() + std::ptrdiff_t(kept), m_objects.end());
    m_holes = 0;
    m_skip.clear();
}

std::vector<CanvasObject> Drawing::filledSlots() const
{
    if (m_holes == 0)
        return m_objects;
    std::vector<CanvasObject> objects;
    objects.reserve(m_objects.size() - m_holes);
    for (const CanvasObject &o : m_objects)
        if (o.handle != 0)
            objects.push_back(o);
    return objects;
}

size_t Drawing::nextFilledSlot(size_t slot) const
{
    while (slot < m_objects.size() && m_objects[slot].handle == 0) {
        const size_t next = m_skip[slot];
        // Halving the path keeps later walks over the same holes short.
        if (next < m_objects.size() && m_objects[next].handle == 0)
            m_skip[slot] = m_skip[next];
        slot = next;
    }
    return slot;
}

QList<int> Drawing::allHandles() const
{
    settle();
    QList<int> handles;
    handles.reserve(qsizetype(m_objects.size()));
    for (const CanvasObject &o : m_objects)
        handles.append(o.handle);
    return handles;
}

void Drawing::encodePictures(const QList<int> &handles)
{
    for (int h : handles)
        if (const CanvasObject *o = find(h))
            o->picture.encodeOnce();
}

// --- change notices

void Drawing::touch(const CanvasObject &object, int kind)
{
    m_pending.kinds |= kind;
    const QRectF r = visualBounds(object, m_view.zoom);
    m_pending.area = m_pending.area.isEmpty() ? r : m_pending.area.united(r);
}

void Drawing::touchAll()
{
    m_pending.kinds |= ChangeNotice::kObjects;
    m_pending.everything = true;
}

void Drawing::viewChanged()
{
    NoticeBatch batch(*this);
    m_pending.kinds |= ChangeNotice::kView;
    m_pending.everything = true;
}

void Drawing::deliver()
{
    if (m_batchDepth > 0 || !m_view.redraw || m_pending.isEmpty())
        return;
    const ChangeNotice notice = std::exchange(m_pending, ChangeNotice());
    // A listener may remove itself (or another) while being told.
    const std::vector<DrawingListener *> listeners = m_listeners;
    for (DrawingListener *l : listeners)
        if (std::find(m_listeners.begin(), m_listeners.end(), l) != m_listeners.end())
            l->drawingChanged(notice);
}

void Drawing::setRedraw(bool on)
{
    if (m_view.redraw == on)
        return;
    NoticeBatch batch(*this);
    m_view.redraw = on;
    m_pending.kinds |= ChangeNotice::kView;
}

void Drawing::refresh()
{
    NoticeBatch batch(*this);
    m_pending.kinds |= ChangeNotice::kObjects;
    m_pending.everything = true;
}

void Drawing::setColorTableEntry(int index, COLORREF color)
{
    if (m_view.colorTable.value(index, ~0u) == color && m_view.colorTable.contains(index))
        return;
    m_view.colorTable.insert(index, color);
    viewChanged();
}

void Drawing::addListener(DrawingListener *listener)
{
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void Drawing::removeListener(DrawingListener *listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

// --- undo recording

void Drawing::beginChange()
{
    changed();
    if (!m_recording || m_undoLevels <= 0 || m_stepOpen)
        return;
    m_undo.push_back({filledSlots()});
    m_redo.clear();
    m_stepOpen = true;
    trimUndo();
}

void Drawing::trimUndo()
{
    while (m_undoLevels > 0 && int(m_undo.size()) > m_undoLevels) {
        // A gesture that is cancelled must give back the step it pushed out.
        if (m_gesture && !m_gesture->trimmed && m_gesture->undoDepth == m_undo.size() - 1) {
            m_gesture->trimmed = std::move(m_undo.front());
            --m_gesture->undoDepth;
        }
        m_undo.pop_front();
    }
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
    NoticeBatch batch(*this);
    m_objects = std::move(snapshot.objects);
    m_holes = 0;
    m_skip.clear();
    m_indexStale = true;
    m_current = 0;
    m_lastHit = 0;
    m_stepOpen = false;
    changed();
    touchAll();
}

// Moves one step from `from` to `to`: the state it holds comes back, and the
// present state goes to the other list so the step can be walked back.
bool Drawing::step(std::deque<Snapshot> &from, std::deque<Snapshot> &to)
{
    if (from.empty())
        return false;
    m_gesture.reset(); // an undo ends any gesture: there is nothing left to cancel to
    Snapshot state = std::move(from.back());
    from.pop_back();
    to.push_back({filledSlots()});
    restore(std::move(state));
    return true;
}

bool Drawing::undo() { return step(m_undo, m_redo); }
bool Drawing::redo() { return step(m_redo, m_undo); }

// --- gestures

void Drawing::beginGesture()
{
    m_stepOpen = false;
    m_gesture = Gesture{{filledSlots()}, m_undo.size(), m_redo, std::nullopt, m_current};
}

void Drawing::endGesture()
{
    if (!m_gesture)
        return;
    m_gesture.reset();
    m_stepOpen = false;
}

void Drawing::cancelGesture()
{
    if (!m_gesture)
        return;
    Gesture g = std::move(*m_gesture);
    m_gesture.reset();
    while (m_undo.size() > g.undoDepth)
        m_undo.pop_back();
    if (g.trimmed)
        m_undo.push_front(std::move(*g.trimmed));
    m_redo = std::move(g.redo);
    restore(std::move(g.before));
    m_current = indexOf(g.current) >= 0 || isReservedHandle(g.current) ? g.current : 0;
}

// --- changes

int Drawing::add(CanvasObject object)
{
    if (m_nextHandle == INT_MAX)
        return 0; // every handle of this canvas's life is used; none is ever reused
    if (count() >= kMaxDrawingObjects)
        return 0; // one more could not be read back
    NoticeBatch batch(*this);
    beginChange();
    object.handle = m_nextHandle++;
    object.connectors.clear();
    object.connectorEnds[0] = object.connectorEnds[1] = 0;
    if (object.isLine())
        object.fitBoundsToPoints();
    stamp(object);
    touch(object);
    m_objects.push_back(std::move(object));
    m_index.insert(m_objects.back().handle, int(m_objects.size()) - 1);
    return m_objects.back().handle;
}

bool Drawing::modify(int handle, const std::function<void(CanvasObject &)> &edit)
{
    if (slotOf(handle) < 0)
        return false;
    NoticeBatch batch(*this);
    beginChange();
    CanvasObject *object = findMutable(handle);
    touch(*object);
    const Bounds before = object->bounds;
    const bool wasConnector = object->isConnector();
    edit(*object);
    object->handle = handle; // the handle is the engine's, never the editor's
    if (object->isLine() && !object->points.isEmpty())
        object->fitBoundsToPoints();
    stamp(*object);
    touch(*object);
    if (wasConnector && !object->isConnector()) {
        unlinkConnector(*object);
        object = findMutable(handle);
        object->connectorEnds[0] = object->connectorEnds[1] = 0;
    }
    if (!(object->bounds == before) && !object->connectors.isEmpty())
        followConnectors(*object);
    return true;
}

void Drawing::unlinkConnector(const CanvasObject &connector)
{
    const int handle = connector.handle;
    const int ends[2] = {connector.connectorEnds[0], connector.connectorEnds[1]};
    for (int end : ends)
        if (CanvasObject *o = findMutable(end))
            o->connectors.removeAll(handle);
}

void Drawing::followConnectors(const CanvasObject &moved)
{
    const QList<int> connectors = moved.connectors; // routing may not touch the list, but be safe
    for (int h : connectors)
        if (CanvasObject *c = findMutable(h)) {
            touch(*c);
            routeConnector(*c);
            stamp(*c);
            touch(*c);
        }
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

bool Drawing::remove(int handle) { return removeMany({handle}); }

// Marks the object at `i` doomed, with the connectors attached to it (a
// connector's own list is empty); the connectors are the only objects looked
// up. Reads the object's list without a non-const access, which would give
// every empty list an allocation of its own.
void Drawing::doomWithConnectors(size_t i, std::vector<char> &dead) const
{
    dead[i] = 1;
    for (int c : std::as_const(m_objects[i].connectors))
        if (const int at = slotOf(c); at >= 0)
            dead[size_t(at)] = 1;
}

bool Drawing::removeMany(const QList<int> &handles)
{
    // A few objects among many leave holes; more than that close up at once.
    if (size_t(handles.size()) * 16 <= m_objects.size())
        return removeFew(handles);
    settle();
    platform::WorkCount::add(std::uint64_t(handles.size()) + 2 * m_objects.size()); // the walks below
    std::vector<char> dead(m_objects.size(), 0);
    for (int handle : handles)
        if (const int i = indexOf(handle); i >= 0)
            doomWithConnectors(size_t(i), dead);
    return removeWhere([&](size_t place) { return dead[place] != 0; });
}

bool Drawing::removeSelection()
{
    // Decided at each place as the walk reaches it, or earlier when an
    // object behind asks about a connector ahead: the selected go, and so
    // does every connector with a selected end (each end lists its
    // connectors, so these are the connectors of the selected). Only places
    // the walk has not reached are read; for the others `state` answers.
    settle();
    platform::WorkCount::add(2 * std::uint64_t(m_objects.size())); // the walk below
    enum : std::uint8_t { kDecided = 1, kDead = 2, kSelected = 4 };
    std::vector<std::uint8_t> state(m_objects.size(), 0);
    const auto selectedAt = [&](size_t place) {
        return (state[place] & kDecided) ? (state[place] & kSelected) != 0 : m_objects[place].selected;
    };
    return removeWhere([&](size_t place) {
        std::uint8_t &s = state[place];
        if (!(s & kDecided)) {
            const CanvasObject &o = m_objects[place];
            s = o.selected ? kDecided | kSelected | kDead : kDecided;
            if (!o.selected && o.isConnector())
                for (int end : o.connectorEnds)
                    if (const int e = indexOf(end); e >= 0 && selectedAt(size_t(e)))
                        s |= kDead;
        }
        return (s & kDead) != 0;
    });
}

bool Drawing::removeFew(const QList<int> &handles)
{
    if (std::none_of(handles.cbegin(), handles.cend(), [&](int h) { return slotOf(h) >= 0; }))
        return false;
    NoticeBatch batch(*this);
    beginChange(); // which may close up the holes: the slots are read after it

    // The doomed, in drawing order: the objects named and the connectors
    // attached to them (each end lists its connectors).
    std::vector<size_t> doomed;
    for (int handle : handles)
        if (const int i = slotOf(handle); i >= 0) {
            doomed.push_back(size_t(i));
            for (int c : std::as_const(m_objects[size_t(i)].connectors))
                if (const int at = slotOf(c); at >= 0)
                    doomed.push_back(size_t(at));
        }
    std::sort(doomed.begin(), doomed.end());
    doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
    platform::WorkCount::add(std::uint64_t(handles.size()) + doomed.size());
    const auto doomedAt = [&](size_t slot) { return std::binary_search(doomed.begin(), doomed.end(), slot); };
    const auto isDead = [&](int handle) {
        const int i = slotOf(handle);
        return i >= 0 && doomedAt(size_t(i));
    };

    // The object that followed the current one becomes current.
    const int currentSlot = isDead(m_current) ? slotOf(m_current) : -1;
    int follower = 0;
    if (currentSlot >= 0) {
        size_t next = nextFilledSlot(size_t(currentSlot) + 1);
        while (next < m_objects.size() && doomedAt(next))
            next = nextFilledSlot(next + 1);
        follower = next < m_objects.size() ? m_objects[next].handle : 0;
    }
    if (isDead(m_lastHit))
        m_lastHit = 0;

    for (size_t slot : doomed)
        touch(m_objects[slot]);
    // A survivor links to a doomed object only as the end of a doomed
    // connector (a connector on a doomed end is doomed itself): the end
    // forgets it, and the connector's points stay as they are.
    for (size_t slot : doomed)
        for (int end : m_objects[slot].connectorEnds) {
            CanvasObject *o = end != 0 ? findMutable(end) : nullptr;
            if (o && !doomedAt(size_t(slotOf(end)))
                && std::any_of(o->connectors.cbegin(), o->connectors.cend(), isDead))
                o->connectors.removeIf(isDead);
        }

    if (m_skip.size() < m_objects.size())
        m_skip.resize(m_objects.size());
    for (size_t slot : doomed) {
        m_index.remove(m_objects[slot].handle);
        m_objects[slot] = CanvasObject();
        m_skip[slot] = slot + 1;
        ++m_holes;
    }
    if (currentSlot >= 0)
        m_current = follower;
    // Holes beyond a quarter of the slots are closed up at once, so that the
    // slots stay few and the walks over the holes short.
    if (m_holes * 4 > m_objects.size())
        settle();
    return true;
}

template <typename DeadAt>
bool Drawing::removeWhere(DeadAt deadAt)
{
    const auto isDead = [&](int handle) {
        const int i = slotOf(handle);
        return i >= 0 && deadAt(size_t(i));
    };
    NoticeBatch batch(*this);
    // The undo step begins at the first change, before anything is touched,
    // so a walk that finds nothing to drop leaves no step behind.
    bool begun = false;
    const auto begin = [&] {
        if (!begun)
            beginChange();
        begun = true;
    };
    const int currentIndex = isDead(m_current) ? slotOf(m_current) : -1;
    int follower = 0;
    if (isDead(m_lastHit))
        m_lastHit = 0;
    // One walk: the dead are touched and the survivors close up, each
    // forgetting the dead as it goes, while the index still names every
    // object by its old place; a connector losing an end keeps its points
    // and its link becomes 0. The places ahead of the walk are as they were.
    size_t kept = 0;
    for (size_t i = 0; i < m_objects.size(); ++i) {
        CanvasObject &o = m_objects[i];
        if (deadAt(i)) {
            begin();
            touch(o);
            continue;
        }
        if (currentIndex >= 0 && !follower && i > size_t(currentIndex))
            follower = o.handle;
        if (!o.connectors.isEmpty() && std::any_of(o.connectors.cbegin(), o.connectors.cend(), isDead)) {
            begin();
            o.connectors.removeIf(isDead);
        }
        for (int &end : o.connectorEnds)
            if (end && isDead(end)) {
                begin();
                end = 0;
            }
        if (kept != i)
            m_objects[kept] = std::move(o);
        ++kept;
    }
    if (!begun)
        return false;
    m_objects.erase(m_objects.begin() + std::ptrdiff_t(kept), m_objects.end());
    m_indexStale = true;
    if (currentIndex >= 0)
        m_current = follower;
    return true;
}

void Drawing::clear()
{
    if (count() == 0)
        return;
    NoticeBatch batch(*this);
    beginChange();
    touchAll();
    m_objects.clear();
    m_holes = 0;
    m_skip.clear();
    m_index.clear();
    m_indexStale = false;
    if (m_current >= kFirstObjectHandle)
        m_current = 0;
    m_lastHit = 0;
}

int Drawing::connect(int from, int to, const Attributes &attr)
{
    if (from == to || slotOf(from) < 0 || slotOf(to) < 0)
        return 0;
    NoticeBatch batch(*this);
    CanvasObject c;
    c.type = kTypeConnector;
    c.attr = attr;
    const int handle = add(std::move(c));
    if (!handle)
        return 0;
    CanvasObject *connector = findMutable(handle);
    connector->connectorEnds[0] = from;
    connector->connectorEnds[1] = to;
    routeConnector(*connector);
    touch(*connector);
    findMutable(from)->connectors.append(handle);
    findMutable(to)->connectors.append(handle);
    return handle;
}

void Drawing::reorderSelection(const std::function<void()> &reorder)
{
    if (selectedCount() == 0)
        return;
    settle();
    NoticeBatch batch(*this);
    beginChange();
    for (const CanvasObject &o : m_objects)
        if (o.selected)
            touch(o);
    reorder();
    m_indexStale = true;
}

void Drawing::sendSelectionToBack()
{
    reorderSelection([this] {
        std::stable_partition(m_objects.begin(), m_objects.end(), [](const CanvasObject &o) { return o.selected; });
    });
}

void Drawing::bringSelectionForward()
{
    reorderSelection([this] { raiseSelectedRuns(); });
}

// From the top down: each run of selected objects swaps with the single
// unselected object right above it, so a block stays a block.
void Drawing::raiseSelectedRuns()
{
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
}

void Drawing::moveSelection(int dx, int dy) { moveObjects(selection(), dx, dy); }

void Drawing::moveObjects(const QList<int> &handles, int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    NoticeBatch batch(*this);
    for (int h : handles)
        modify(h, [&](CanvasObject &o) {
            if (!o.isConnector()) // connectors follow their ends
                o.translate(dx, dy);
            else if (!find(o.connectorEnds[0]) || !find(o.connectorEnds[1]))
                o.translate(dx, dy);
        });
}

void Drawing::scaleObjects(const QList<int> &handles, const Bounds &to)
{
    Bounds from;
    if (!unionBounds(handles, from))
        return;
    NoticeBatch batch(*this);
    const double sx = from.width() ? double(to.width()) / from.width() : 1.0;
    const double sy = from.height() ? double(to.height()) / from.height() : 1.0;
    auto mapX = [&](int x) { return int(std::lround(to.left + (x - from.left) * sx)); };
    auto mapY = [&](int y) { return int(std::lround(to.top + (y - from.top) * sy)); };
    for (int h : handles)
        modify(h, [&](CanvasObject &o) {
            if (o.isConnector() && find(o.connectorEnds[0]) && find(o.connectorEnds[1]))
                return;
            o.mapInto({mapX(o.bounds.left), mapY(o.bounds.top), mapX(o.bounds.right),
                       mapY(o.bounds.bottom)});
        });
}

std::optional<QList<int>> Drawing::insert(std::vector<CanvasObject> objects, bool replace)
{
    if (qint64(INT_MAX) - m_nextHandle < qint64(objects.size()))
        return std::nullopt;
    if (qint64(replace ? 0 : count()) + qint64(objects.size()) > kMaxDrawingObjects)
        return std::nullopt; // more than could be read back

    NoticeBatch batch(*this);
    settle();
    beginChange();
    touchAll();
    if (replace) {
        m_objects.clear();
        m_current = 0;
        m_lastHit = 0;
    } else {
        for (CanvasObject &o : m_objects)
            o.selected = false;
    }
    m_indexStale = true;
    // Every loaded object gets a fresh handle, also on a replacing load: a
    // handle a caller still holds never names a different object, and stored
    // handles (whatever their size) only serve to relink the set.
    QHash<int, int> remap; // stored handle -> handle here (the first object that claimed it)
    remap.reserve(qsizetype(objects.size()));
    QList<int> handles;
    handles.reserve(qsizetype(objects.size()));
    for (CanvasObject &o : objects) {
        const int stored = o.handle;
        o.handle = m_nextHandle++;
        if (stored >= kFirstObjectHandle && !remap.contains(stored))
            remap.insert(stored, o.handle);
        handles.append(o.handle);
    }
    auto mapped = [&](int stored) { return stored >= kFirstObjectHandle ? remap.value(stored, 0) : 0; };
    // The new handles run on from `base`, so a loaded object is found by
    // position, not through a table that outgrows the cache on large sets.
    const int base = handles.isEmpty() ? 0 : handles.first();
    auto loaded = [&](int h) -> CanvasObject * {
        const qint64 i = qint64(h) - base;
        return h != 0 && i >= 0 && i < qint64(objects.size()) ? &objects[size_t(i)] : nullptr;
    };
    for (CanvasObject &o : objects) {
        o.selected = !replace;
        o.opened = false;
        stamp(o);
        o.connectorEnds[0] = o.isConnector() ? mapped(o.connectorEnds[0]) : 0;
        o.connectorEnds[1] = o.isConnector() ? mapped(o.connectorEnds[1]) : 0;
    }
    // Each object lists the connectors that really end on it, once each, in
    // the stored order; a connector the other side forgot to list is added.
    // Per connector, which of its two ends list it (bit 0 and bit 1).
    std::vector<std::uint8_t> listedAt(objects.size(), 0);
    auto endBits = [](const CanvasObject &c, int handle) {
        return std::uint8_t((c.connectorEnds[0] == handle ? 1 : 0) | (c.connectorEnds[1] == handle ? 2 : 0));
    };
    for (CanvasObject &o : objects) {
        platform::WorkCount::add(1 + std::uint64_t(o.connectors.size()));
        QList<int> links;
        for (int stored : o.connectors) {
            const int h = mapped(stored);
            const CanvasObject *c = loaded(h);
            if (!c || !c->isConnector())
                continue;
            const std::uint8_t bits = endBits(*c, o.handle);
            std::uint8_t &listed = listedAt[size_t(h - base)];
            if (bits != 0 && (listed & bits) == 0) {
                listed |= bits;
                links.append(h);
            }
        }
        o.connectors = links;
    }
    std::vector<bool> counted(objects.size(), false);
    for (const CanvasObject &c : objects)
        if (c.isConnector())
            for (int end : c.connectorEnds)
                if (CanvasObject *o = loaded(end)) {
                    platform::WorkCount::add(1);
                    if (!counted[size_t(end - base)]) {
                        counted[size_t(end - base)] = true;
                        platform::WorkCount::add(std::uint64_t(o->connectors.size()));
                    }
                    const std::uint8_t bits = endBits(c, end);
                    std::uint8_t &listed = listedAt[size_t(c.handle - base)];
                    if ((listed & bits) == 0) {
                        listed |= bits;
                        o->connectors.append(c.handle);
                    }
                }
    m_objects.reserve(m_objects.size() + objects.size());
    for (CanvasObject &o : objects)
        m_objects.push_back(std::move(o));
    return handles;
}

// --- selection

void Drawing::setSelected(int handle, bool selected)
{
    if (CanvasObject *o = findMutable(handle)) {
        if (o->selected == selected)
            return;
        NoticeBatch batch(*this);
        changed();
        o->selected = selected;
        touch(*o, ChangeNotice::kSelection);
    }
}

void Drawing::selectAll(bool selected)
{
    settle();
    NoticeBatch batch(*this);
    for (CanvasObject &o : m_objects)
        if (o.selected != selected) {
            o.selected = selected;
            touch(o, ChangeNotice::kSelection);
        }
    changed();
}

void Drawing::setOpened(int handle, bool opened)
{
    if (CanvasObject *o = findMutable(handle)) {
        if (o->opened == opened)
            return;
        NoticeBatch batch(*this);
        o->opened = opened;
        changed();
        touch(*o, ChangeNotice::kSelection); // point grips come and go
    }
}

QList<int> Drawing::selection() const
{
    settle();
    QList<int> handles;
    for (const CanvasObject &o : m_objects)
        if (o.selected)
            handles.append(o.handle);
    return handles;
}

int Drawing::selectedCount() const
{
    settle();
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
        m_current = slotOf(handle) >= 0 ? handle : 0;
}

} // namespace platform::canvas
