#pragma once
// The drawing model of a canvas, with no widget: objects in drawing order, the
// current object, the selection, the attribute set for new objects, connectors
// that follow their end objects, undo steps, and the view state. A hidden
// canvas (the internal clipboard, the arrange dialog, print and template work)
// is a Drawing alone; a view paints one and turns input into edits on it.
//
// Every change goes through add / modify / remove / the ordering operations,
// so that one place records undo and keeps connectors on their ends.
#include "platform/canvas/CanvasObject.h"
#include "platform/canvas/ViewState.h"

#include <QHash>

#include <deque>
#include <functional>
#include <vector>

namespace platform::canvas {

class Drawing {
public:
    Drawing() = default;

    // --- objects in drawing order (index 0 is drawn first, position = index + 1)
    int count() const { return int(m_objects.size()); }
    const CanvasObject &at(int index) const { return m_objects[size_t(index)]; }
    const std::vector<CanvasObject> &objects() const { return m_objects; }
    // Index of a drawn object, or -1 (reserved and unknown handles).
    int indexOf(int handle) const;
    // The object or nullptr; the pointer is valid until the next change.
    const CanvasObject *find(int handle) const;

    // Appends `object` on top with a fresh handle and returns the handle.
    int add(CanvasObject object);
    // Runs `edit` on the object (recording undo first) and moves the
    // connectors attached to it when its geometry changed. False when the
    // handle names no object. `edit` must not change the handle or the links.
    bool modify(int handle, const std::function<void(CanvasObject &)> &edit);
    // Deletes the object and the connectors attached to it. When it was the
    // current object, the object that followed it becomes current (0 at the end).
    bool remove(int handle);
    void clear();
    // A new connector from `from` to `to` with the given attributes, on top;
    // returns its handle, or 0 when an end is missing or both are the same.
    int connect(int from, int to, const Attributes &attr);
    // Sends the selected objects to the back, keeping their order.
    void sendSelectionToBack();
    // Moves each block of selected objects one step up, past the next
    // unselected object above it.
    void bringSelectionForward();
    // Moves the selected objects (connectors follow their ends).
    void moveSelection(int dx, int dy);
    // Maps the selection's union bounds into `to`.
    void scaleSelection(const Bounds &to);

    // Loaded objects: `replace` empties the drawing and keeps the stored
    // handles (next handle = max + 1); otherwise the objects go on top with
    // fresh handles, connector links remapped, and become exactly the
    // selection. Links to objects outside the set become 0. Returns the new
    // handles in order.
    QList<int> insert(std::vector<CanvasObject> objects, bool replace);

    // --- selection (not an undoable change of its own)
    void setSelected(int handle, bool selected);
    void selectAll(bool selected);
    QList<int> selection() const;
    int selectedCount() const;
    // Union of the given objects' bounds; false when the list is empty.
    bool unionBounds(const QList<int> &handles, Bounds &out) const;
    QList<int> allHandles() const;

    // --- the current object (0: none; reserved handles are allowed)
    int current() const { return m_current; }
    // Unknown drawn handles leave 0 as current.
    void setCurrent(int handle);
    int lastHit() const { return m_lastHit; }
    void setLastHit(int handle) { m_lastHit = handle; }

    // The attribute set of handles 3 and 4: what new objects take.
    Attributes &attributeSet() { return m_attributeSet; }
    const Attributes &attributeSet() const { return m_attributeSet; }

    // --- undo: each step holds the objects as they were before its first change
    int undoLevels() const { return m_undoLevels; }
    // 0 suspends recording and keeps the history; the oldest steps go first.
    void setUndoLevels(int levels);
    bool undoRecording() const { return m_recording; }
    // Switching recording off closes the open step.
    void setUndoRecording(bool on);
    int undoCount() const { return int(m_undo.size()); }
    int redoCount() const { return int(m_redo.size()); }
    bool undo();
    bool redo();

    ViewState &view() { return m_view; }
    const ViewState &view() const { return m_view; }

    int nextHandle() const { return m_nextHandle; }
    // Bumped by every change, so a view knows when to repaint.
    quint64 revision() const { return m_revision; }

private:
    struct Snapshot { std::vector<CanvasObject> objects; };

    void beginChange();
    void changed() { ++m_revision; }
    CanvasObject *findMutable(int handle);
    void reindex() const;
    void followConnectors(const CanvasObject &moved);
    void routeConnector(CanvasObject &connector);
    void eraseAt(int index);
    void restore(Snapshot snapshot);
    void trimUndo();

    std::vector<CanvasObject> m_objects;
    mutable QHash<int, int> m_index;   // handle -> index, rebuilt when stale
    mutable bool m_indexStale = false;
    int m_current = 0;
    int m_lastHit = 0;
    int m_nextHandle = kFirstObjectHandle;
    Attributes m_attributeSet;
    std::deque<Snapshot> m_undo, m_redo;
    int m_undoLevels = 0;
    bool m_recording = true;
    bool m_stepOpen = false;
    ViewState m_view;
    quint64 m_revision = 0;
};

} // namespace platform::canvas
