#pragma once
// The drawing model of a canvas, with no widget: objects in drawing order, the
// current object, the selection, the attribute set for new objects, connectors
// that follow their end objects, undo steps, and the view state. A hidden
// canvas (the internal clipboard, the arrange dialog, print and template work)
// is a Drawing alone; a view paints one and turns input into edits on it.
//
// Every change goes through add / modify / remove / the ordering operations,
// so that one place records undo, keeps connectors on their ends and tells
// the listeners what changed.
//
// Change notices: after each change (or after the outermost NoticeBatch) every
// listener gets one ChangeNotice with the union of the changed objects'
// visual bounds before and after the change. Selection changes carry the
// area of the objects whose flag changed. View settings, undo, redo, loads
// and clears ask for everything. While redraw is off the notices are
// gathered; switching redraw on, and refresh(), deliver them as one. Every
// change of an object gives it a new generation number (unique within the
// drawing), so a view may cache per object by (handle, generation).
//
// Gestures: the view wraps a mouse gesture (a drag, a resize, a stroke) in
// beginGesture / endGesture, which makes it one undo step of its own without
// touching the recording switch the card window owns; cancelGesture (Escape
// during a drag) puts the objects, the selection and the history back as they
// were when the gesture began.
#include "platform/canvas/CanvasObject.h"
#include "platform/canvas/ViewState.h"

#include <QHash>
#include <QRectF>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace platform::canvas {

struct ChangeNotice {
    enum Kind : int { kObjects = 0x1, kSelection = 0x2, kView = 0x4 };
    int kinds = 0;
    QRectF area;             // drawing units: what to repaint when not everything
    bool everything = false; // repaint (and re-read the view settings) all over
    bool isEmpty() const { return kinds == 0; }
    void unite(const ChangeNotice &other);
};

class DrawingListener {
public:
    virtual ~DrawingListener();
    // Called on the UI thread after the model is consistent again. The
    // listener may read the drawing; a change it makes sends a notice of its own.
    virtual void drawingChanged(const ChangeNotice &notice) = 0;
};

class Drawing {
public:
    Drawing() = default;
    Drawing(const Drawing &) = delete;
    Drawing &operator=(const Drawing &) = delete;

    // --- objects in drawing order (index 0 is drawn first, position = index + 1)
    int count() const { return int(m_objects.size() - m_holes); }
    const CanvasObject &at(int index) const
    {
        settle();
        return m_objects[size_t(index)];
    }
    const std::vector<CanvasObject> &objects() const
    {
        settle();
        return m_objects;
    }
    // Index of a drawn object, or -1 (reserved and unknown handles).
    int indexOf(int handle) const;
    // The object or nullptr; the pointer is valid until the next change.
    const CanvasObject *find(int handle) const;

    // Appends `object` on top with a fresh handle and returns the handle, or 0
    // when the handles of this drawing are used up or it holds
    // kMaxDrawingObjects already.
    int add(CanvasObject object);
    // Runs `edit` on the object (recording undo first) and moves the
    // connectors attached to it when its geometry changed. False when the
    // handle names no object. `edit` must not change the handle or the links;
    // a connector whose type it changes leaves its ends.
    bool modify(int handle, const std::function<void(CanvasObject &)> &edit);
    // Deletes the object and the connectors attached to it. When it was the
    // current object, the object that followed it becomes current (0 at the end).
    bool remove(int handle);
    // The same for many objects, in one pass; false when none was found.
    bool removeMany(const QList<int> &handles);
    // The same for the selected objects, without naming them.
    bool removeSelection();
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
    // Moves the given objects the same way; the view's drag passes the
    // selected objects its mouse policy lets move (HitTest.h).
    void moveObjects(const QList<int> &handles, int dx, int dy);
    // Maps the union bounds of the given objects into `to`, each object
    // scaled and moved with the group.
    void scaleObjects(const QList<int> &handles, const Bounds &to);

    // Loaded objects, each with a fresh handle (the card rebinds by tag);
    // connector links are remapped within the set and links to objects
    // outside it become 0. `replace` empties the drawing first; otherwise the
    // objects go on top and become exactly the selection. Returns the new
    // handles in order, or nothing (drawing unchanged) when the handles of
    // this drawing would run out or it would hold more than
    // kMaxDrawingObjects.
    std::optional<QList<int>> insert(std::vector<CanvasObject> objects, bool replace);

    // --- selection (not an undoable change of its own)
    void setSelected(int handle, bool selected);
    void selectAll(bool selected);
    QList<int> selection() const;
    // Property 86, kept on every object: the card window opens and releases
    // enhancers and associations through it. Only lines show point grips.
    void setOpened(int handle, bool opened);
    int selectedCount() const;
    // Union of the given objects' bounds; false when the list is empty.
    bool unionBounds(const QList<int> &handles, Bounds &out) const;
    QList<int> allHandles() const;
    // Encodes, once, the PNG of every picture among `handles` that has none
    // yet, so later saves reuse it. A cache, not a change: no undo step, no
    // notice, the same generation.
    void encodePictures(const QList<int> &handles);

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
    // Closes the open step: the next recorded change starts a new one.
    void closeStep() { m_stepOpen = false; }
    int undoCount() const { return int(m_undo.size()); }
    int redoCount() const { return int(m_redo.size()); }
    bool undo();
    bool redo();

    // --- gestures of the view (see the header comment)
    void beginGesture();
    void endGesture();
    void cancelGesture();
    bool gestureActive() const { return m_gesture.has_value(); }

    // --- view state: every change notifies
    const ViewState &view() const { return m_view; }
    template <typename T>
    void setViewField(T ViewState::*field, const T &value)
    {
        if (m_view.*field == value)
            return;
        m_view.*field = value;
        viewChanged();
    }
    void setColorTableEntry(int index, COLORREF color);
    // Off gathers change notices; on delivers what was gathered.
    void setRedraw(bool on);
    // Delivers what was gathered and asks the listeners to repaint everything.
    void refresh();

    // --- listeners (not owned; a listener removes itself before it dies)
    void addListener(DrawingListener *listener);
    void removeListener(DrawingListener *listener);

    // Groups the notices of several changes into one (nestable).
    class NoticeBatch {
    public:
        explicit NoticeBatch(Drawing &drawing) : m_drawing(drawing) { ++m_drawing.m_batchDepth; }
        ~NoticeBatch()
        {
            if (--m_drawing.m_batchDepth == 0)
                m_drawing.deliver();
        }
        NoticeBatch(const NoticeBatch &) = delete;
        NoticeBatch &operator=(const NoticeBatch &) = delete;

    private:
        Drawing &m_drawing;
    };

    int nextHandle() const { return m_nextHandle; }
    // Bumped by every change, so a view knows when to repaint.
    quint64 revision() const { return m_revision; }

private:
    struct Snapshot { std::vector<CanvasObject> objects; };
    struct Gesture {
        Snapshot before;
        size_t undoDepth = 0;         // steps in the history when it began
        std::deque<Snapshot> redo;    // the redo list a recorded change clears
        std::optional<Snapshot> trimmed; // the oldest step dropped to make room
        int current = 0;
    };

    void beginChange();
    void changed() { ++m_revision; }
    void stamp(CanvasObject &object) { object.generation = ++m_generation; }
    // Adds the object's visual bounds to the pending notice.
    void touch(const CanvasObject &object, int kind = ChangeNotice::kObjects);
    void touchAll();
    // Marks the selected objects changed as one change, lets `reorder` move
    // them in the stacking order and drops the stale index; nothing without
    // a selection.
    void reorderSelection(const std::function<void()> &reorder);
    void raiseSelectedRuns();
    void viewChanged();
    void deliver();
    CanvasObject *findMutable(int handle);
    void reindex() const;
    void followConnectors(const CanvasObject &moved);
    void routeConnector(CanvasObject &connector);
    void unlinkConnector(const CanvasObject &connector);
    void doomWithConnectors(size_t index, std::vector<char> &dead) const;
    // Where the object of `handle` lies in m_objects, holes counted; -1
    // for reserved and unknown handles.
    int slotOf(int handle) const;
    // Closes up the holes a removal of a few objects leaves (see removeFew).
    void settle() const
    {
        if (m_holes != 0)
            closeUpHoles();
    }
    void closeUpHoles() const;
    // A copy of the objects in order, without the holes (an undo step's).
    std::vector<CanvasObject> filledSlots() const;
    // The first slot at or after `slot` that holds an object.
    size_t nextFilledSlot(size_t slot) const;
    // removeMany for a few objects among many: the links of the objects
    // around them are found through the connectors, and each object's slot
    // becomes a hole that a later walk closes up, so the cost does not
    // depend on the size of the drawing.
    bool removeFew(const QList<int> &handles);
    // Drops, in one walk and as one change, the objects at the places for
    // which `deadAt(place)` holds, and their links; false when there is none.
    // `deadAt` is asked about old places: each place in order as the walk
    // reaches it, and any place a survivor links to; it must not read an
    // object the walk has passed, which may have moved.
    template <typename DeadAt>
    bool removeWhere(DeadAt deadAt);
    void restore(Snapshot snapshot);
    bool step(std::deque<Snapshot> &from, std::deque<Snapshot> &to);
    void trimUndo();

    // The objects in drawing order. A removal of a few objects leaves holes
    // (objects with handle 0, holding nothing) in their slots; every access
    // by position or to the whole list closes them up first, so no caller
    // ever sees one.
    mutable std::vector<CanvasObject> m_objects;
    mutable size_t m_holes = 0;
    // For a hole: a later slot to look at for the next object (each hole's
    // entry is set when it is made and shortened as the holes are walked).
    mutable std::vector<size_t> m_skip;
    mutable QHash<int, int> m_index;   // handle -> slot, rebuilt when stale
    mutable bool m_indexStale = false;
    int m_current = 0;
    int m_lastHit = 0;
    int m_nextHandle = kFirstObjectHandle;
    quint64 m_generation = 0;
    Attributes m_attributeSet;
    std::deque<Snapshot> m_undo, m_redo;
    int m_undoLevels = 0;
    bool m_recording = true;
    bool m_stepOpen = false;
    std::optional<Gesture> m_gesture;
    ViewState m_view;
    quint64 m_revision = 0;
    ChangeNotice m_pending;
    int m_batchDepth = 0;
    std::vector<DrawingListener *> m_listeners;
};

} // namespace platform::canvas
