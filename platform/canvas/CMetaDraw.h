#pragma once
// CMetaDraw: the canvas as the program scripts it. Every member is one
// operation of the canvas control on its model; there is no dispatch layer and
// no exception leaves a member. Every attribute, bounds, points, text, tag,
// named data and connector call acts on the CURRENT object, which may be a
// drawn object (handles from 11) or a reserved handle:
//   1 the whole drawing, 2 the selection (puts apply to every selected object,
//   gets read the first), 3 and 4 the attribute set for new objects (one set),
//   5 a no-op made current before walks, counts and hit tests.
// A call on a missing object or with bad arguments does nothing and returns a
// failure value (0, false or an empty value).
//
// A canvas without a view is a Drawing alone: view settings (scroll, zoom,
// extents, view size, tools, masks) are stored and read back. Programmatic
// calls never raise events; only the view raises them, from user input, and
// only those the event mask lets through.
//
// Choices fixed once for all callers:
// - Undo levels start at 0 (no recording) and recording on. Switching
//   recording off and on closes the open step; levels 0 suspends recording but
//   keeps the history (the parent-marker blink writes 0 and back). Undo and
//   Redo return the steps done (0: nothing to do); with 0 steps they return the
//   steps available. After an undo or redo no object is current. Selection
//   changes are not undo steps of their own.
// - DeleteObject(4) deletes the current object, (2) the selection, (1) all;
//   after deleting the current object its follower in drawing order becomes
//   current (0 at the end), so a walk that deletes must not call WalkObjects(0)
//   again for that step. Deleting an object deletes its connectors.
// - FindObjectByData with name "*" compares the tag name only, never named
//   data; start is a 1-based position (0 = from the beginning).
// - ObjectAtPoint returns 2 inside a filled shape, a picture or a text box,
//   1 on an outline or a line; hollow shapes are hit on their outline only;
//   hidden objects are never hit. Flag 0x4000 makes the hit the only selection.
// - A connector runs centre to centre, clipped at each end object's outline,
//   and is rerouted whenever an end moves or is resized. When saved without
//   an end object it keeps its points and loses that end (0), so the card's
//   association adoption must refuse a connector whose end is 0.
// - LoadObjects modes 1 and 2 with drawing bytes insert on top, select
//   exactly the loaded objects and leave handle 2 current.
//   Mode 1 with a picture (formats 0, 1, 14) sets the pending picture for the
//   next AddObject(12, ...); mode 2 with a picture inserts it at the top-left,
//   selected, handle 2 current. Format 20 is the same bytes as format 10.
//   Bytes without our magic header are refused (drawings of the old control
//   cannot be read; the card falls back as it would on damaged bytes).
// - SaveObjects into a QByteArray gives the exact bytes; there is no upper
//   bound to read. Files are written atomically.
// - Type 0 objects are never produced (a loader turns them into rectangles or
//   pictures); operation 1 sizes a picture to its image at its top-left and
//   leaves the object the first selected.
// - Undo and redo restore the objects only (with the handles they had); the
//   handle counter never goes back, so a handle a caller still holds never
//   names another object. Off/on does not empty the history: a canvas starts with levels 0 and no
//   steps, which is what makes a freshly shown card's history empty.
// - Property 64 sizes a text object to its text around its box's centre, again
//   whenever its text, font or size changes. 72: 0 left, 1 right, 2 and 3
//   centre; 73: 0 top, 1 centre, other bottom; 74: 1 one clipped line, 0 wrap.
//   55 is stored: pictures and text boxes are drawn without an outline.
// - Format 1 and 14 pictures cover the union of the objects' visual bounds
//   (outlines, mitred joins, arrow heads, turned text), at zoom 1, on the back
//   colour (no background with output option 0x10); JPEG quality 90.
// - Print(-1) maps the extents (or, with none, all objects) into the print
//   rectangle, aspect kept, top-left aligned; each call is one page.
// - RunCommand(258, 2) puts the selection on the clipboard port as our MIME
//   type (drawing bytes) and as "image/png"; QueryCommand(119, 2) pastes our
//   MIME type, else the first picture type, as new selected objects (handle 2
//   current; a picture at the top-left). Plain text and file lists are not
//   pasted: the card window handles those itself.
// - Every loaded object gets a fresh handle, also on a replacing load (the
//   card rebinds its objects by tag); the handle counter never goes back and
//   never overflows (adding fails once the handles are used up).
// - Property 86 is kept on every object (the card window releases opened
//   enhancers with it); only lines show point grips.
// - SetObjectPicture acts on the current drawn object only, never on the
//   whole drawing or the selection.
//
// For the view (CanvasView):
// - Change notices come from the Drawing (see Drawing.h): areas in drawing
//   units, per-object generation numbers, gathering while redraw is off.
// - A mouse gesture is one undo step: Drawing::beginGesture / endGesture, and
//   cancelGesture for Escape during a drag. The recording switch stays the
//   card window's.
// - Events go out only through Raise(), which checks the event mask's bit for
//   the event (eventMaskBit in CanvasTypes.h) and tells the view whether the
//   canvas still exists after the handlers ran. With the mask at 0 the view
//   starts no editing gesture.
// - During a drag the view moves the selected objects in the model at every
//   mouse move, within one gesture; connectors follow their ends in the
//   model, association arrows (type 14) do not. MouseMove is raised after the
//   model moved, so the card window may refit its arrows at frame rate there
//   (the change notice tells the view what to repaint); otherwise it refits
//   at ObjectChanged(3).
// - Locked and clickable objects follow one policy (HitTest.h): the view's
//   hit is the topmost visible object, locked or not, so a locked swatch is
//   not clicked through; a locked object (flag 0x2) is never selected by a
//   click or the rubber band, nor moved by a drag; a clickable one (flag 0x1)
//   raises ObjectClicked. The programmatic ObjectAtPoint ignores both flags.
#include "platform/canvas/CanvasTypes.h"
#include "platform/canvas/Drawing.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QMimeData;
class QPainter;
class QPrinter;

namespace platform::canvas {
class CanvasView;
}

namespace platform {

class CMetaDraw : public QObject {
    Q_OBJECT
public:
    explicit CMetaDraw(QObject *parent = nullptr);
    ~CMetaDraw() override;

    // The model underneath, read-only: the card model reads objects here and
    // changes them only through the members below, so every change keeps the
    // event and undo rules (the Drawing records undo and sends the change
    // notices whoever calls it; only the members here raise no events).
    const canvas::Drawing &readDrawing() const { return *m_drawing; }
    const canvas::Drawing &drawing() const { return *m_drawing; }
    // The model itself, for the views built on this canvas (CanvasView, the
    // pickers' views) and for tests.
    canvas::Drawing &drawing() { return *m_drawing; }
    // The view showing this canvas (it attaches itself), or nullptr.
    canvas::CanvasView *view() const { return m_view; }

    // True when the event mask lets the event through.
    bool EventEnabled(int eventId) const { return canvas::eventEnabled(GetEventMask(), eventId); }
    // Raises an event when the mask lets it through. False when the canvas
    // no longer exists after the handlers ran (its card window was closed):
    // the caller must then return without touching it.
    template <typename... Args, typename... Values>
    [[nodiscard]] bool Raise(int eventId, void (CMetaDraw::*signal)(Args...), Values &&...values)
    {
        if (!EventEnabled(eventId))
            return true;
        QPointer<CMetaDraw> alive(this);
        (this->*signal)(std::forward<Values>(values)...);
        return !alive.isNull();
    }

    // --- pictures made when first needed
    // The owner's maker of the pictures it still owes the drawing: called
    // with the drawing area about to be painted, or with no area before the
    // drawing is saved, copied for export or printed, it makes at least the
    // pictures in that area and says whether any are still owed. It runs
    // with the view's repaint notices gathered, never from inside itself.
    // Replaces any maker before; an empty function removes it.
    using PictureMaker = std::function<bool(const std::optional<canvas::Bounds> &area)>;
    void SetPictureMaker(PictureMaker maker);
    bool OwesPictures() const { return bool(m_pictureMaker); }
    // Makes the pictures owed in `area`, every one without an area.
    void MakeOwedPictures(const std::optional<canvas::Bounds> &area = std::nullopt);

    // --- view and drawing area (stored without a view)
    float GetScrollX() const;
    void SetScrollX(float value);
    float GetScrollY() const;
    void SetScrollY(float value);
    float GetViewWidth() const;
    void SetViewWidth(float value);
    float GetViewHeight() const;
    void SetViewHeight(float value);
    void SetExtentLeft(int value);
    void SetExtentTop(int value);
    void SetExtentRight(int value);
    void SetExtentBottom(int value);
    void SetDrawingWidth(float value);
    void SetDrawingHeight(float value);
    int GetProperty17() const;
    void PutProperty17(int value);
    void SetBackColor(COLORREF color);
    void SetBackShadeColor(COLORREF color);
    void PutProperty21(int value);
    void PutProperty32(int value);
    void PutProperty33(int value);
    void PutProperty180(int value);
    void PutProperty176(bool value);
    float GetZoom() const;
    // Clamped to [0.05, 20].
    void SetZoom(float zoom);
    COLORREF GetColorTableEntry(int index) const;
    void SetColorTableEntry(int index, COLORREF color);
    int ToDrawingX(int windowX) const;
    int ToDrawingY(int windowY) const;
    int ToWindowX(int drawingX) const;
    int ToWindowY(int drawingY) const;
    bool GetRedraw() const;
    void SetRedraw(bool on);
    void Refresh();

    // --- mouse, tools and events
    int GetDrawTool() const;
    void SetDrawTool(int tool);
    int GetDrawOptions() const;
    void SetDrawOptions(int options);
    void PutProperty31(int value);
    int GetEventMask() const;
    void SetEventMask(int mask);
    void PutProperty37(bool value);
    int GetDragMode() const;
    void SetDragMode(int mode);
    int GetDropMode() const;
    void SetDropMode(int mode);

    // --- current object, walks and queries
    int GetCurrentHandle() const;
    void SetCurrentHandle(int handle);
    // 1-based position of the current object (0 when none).
    int GetCurrentNo() const;
    void SetCurrentNo(int position);
    void WalkObjects(int code);
    bool GetSelected() const;
    void SetSelected(bool selected);
    bool GetProperty86() const;
    void PutProperty86(bool value);
    int CountObjects(int kind) const;
    // Hit test at a drawing point: 0 background, 1 outline, 2 inside.
    int ObjectAtPoint(int x, int y, int flags);
    // Makes the match current and returns its handle, or 0 (current 0).
    int FindObjectByData(const QString &name, const QVariant &value, int start);

    // --- creating, deleting and moving objects
    // Returns the new object's handle (current), or 0 (AddObject(12) without
    // a pending picture, an unknown type).
    int AddObject(int type, int left, int top, int right, int bottom);
    bool DeleteObject(int handle);
    void Clear();
    // Returns the new connector's handle (current), or 0.
    int Connect(int from, int to, int flags);
    // dx and dy come back unchanged; returns 1 when anything moved.
    int MoveSelection(int &dx, int &dy, int flags);
    // The layered layout of every non-connector object inside the rectangle;
    // returns the number of objects placed.
    int ArrangeObjects(int mode, int left, int top, int right, int bottom,
                       int hSpacing, int vSpacing, int option, const QVariant &extra = {});
    // 258 with 2: copy the selection to the system clipboard. Non-zero on success.
    int RunCommand(int code, const QVariant &argument);
    // 119 with 2: paste the system clipboard as new selected objects.
    int QueryCommand(int code, const QVariant &argument);

    // --- attributes of the current object
    int GetObjectType() const;
    void SetObjectType(int type);
    bool GetObjectVisible() const;
    void SetObjectVisible(bool visible);
    bool GetObjectBounds(int &left, int &top, int &right, int &bottom, int flags = 0) const;
    void SetObjectBounds(int left, int top, int right, int bottom, int flags = 0);
    // Copies up to `count` points from index `first` into `points`; returns
    // the number delivered.
    int GetObjectPoints(int first, int count, QList<QPoint> &points, int flags = 0) const;
    // Overwrites from `first`, appending past the end; a negative count
    // removes that many points from the end. Returns the point count after.
    int SetObjectPoints(int first, int count, const QList<QPoint> &points, int flags = 0);
    int GetLineStyle() const;
    void SetLineStyle(int style);
    float GetLineWidth() const;
    void SetLineWidth(float width);
    COLORREF GetLineColor() const;
    void SetLineColor(COLORREF color);
    int GetFillStyle() const;
    void SetFillStyle(int style);
    COLORREF GetFillColor() const;
    void SetFillColor(COLORREF color);
    COLORREF GetSecondFillColor() const;
    void SetSecondFillColor(COLORREF color);
    void SetTextAngle(float degrees);
    void PutProperty64(bool autoSize);
    void SetFontSize(float size);
    void SetFontName(const QString &name);
    void SetTextColor(COLORREF color);
    void PutProperty72(int alignH);
    void PutProperty73(int alignV);
    void PutProperty74(int singleLine);
    QString GetObjectText() const;
    void SetObjectText(const QString &text);
    QString GetTagname() const;
    void SetTagname(const QString &tag);
    void PutProperty55(int value);
    void PutProperty77(int operation);
    int GetProperty84() const;
    void PutProperty84(int flags);
    // Turns the current drawn object into a picture (type 11) keeping its
    // top-left; a reserved handle current does nothing. The picture's logical
    // size (its device pixel ratio applied) is its natural size.
    void SetObjectPicture(const QImage &picture);
    void SetLineEndStyle(int end, int style);
    void SetLineEndLength(int end, float length);
    void SetLineEndWidth(int end, float width);
    void SetLineEndOption(int end, int option);
    int GetConnectorCount() const;
    int GetConnector(int index) const;
    int GetConnectorEnd(int end) const;

    // --- named data
    // An int or a QString; an invalid QVariant when absent.
    QVariant GetObjectData(const QString &name) const;
    // Creates or replaces; an empty value removes the entry.
    void SetObjectData(const QString &name, const QVariant &value);
    int GetAdditionalTagCount() const;
    // Only 0 is meaningful: removes every entry (the tag name stays).
    void SetAdditionalTagCount(int count);

    // --- undo
    int GetUndoLevels() const;
    void SetUndoLevels(int levels);
    bool GetUndoRecording() const;
    void SetUndoRecording(bool on);
    int Undo(int steps);
    int Redo(int steps);

    // --- loading, saving and printing
    // Returns 1 on success, 0 on failure (LastError() says why). A literal
    // char string is a file path.
    int LoadObjects(const QByteArray &bytes, int mode, int format);
    int LoadObjects(const QString &path, int mode, int format);
    int LoadObjects(const char *path, int mode, int format);
    // Exact-size bytes into `destination`; false on failure (LastError()).
    bool SaveObjects(QByteArray &destination, int mode, int format);
    // Written atomically; false on failure, the old file left whole.
    bool SaveObjects(const QString &path, int mode, int format);
    QString LastError() const { return m_lastError; }
    int GetOutputOptions() const;
    void SetOutputOptions(int options);
    void SetPrintLeft(int value);
    void SetPrintTop(int value);
    void SetPrintWidth(int value);
    void SetPrintHeight(int value);
    // The printer Print(-1) draws on; not owned, the caller keeps it alive
    // while it is set. Setting another printer (or nullptr) ends the job.
    void SetPrinter(QPrinter *printer);
    // -1 prints the whole drawing, mapped from the extents into the print
    // rectangle with its aspect kept, as one page; later calls add pages.
    void Print(int value);
    // True when a Print(-1) since the last SetPrinter could not draw on the
    // printer (it would not start, or refused a new page).
    bool PrintFailed() const { return m_printFailed; }

Q_SIGNALS:
    // The control's events, raised by the view from user input only.
    void Click();
    void DblClick();
    void KeyDown(int keyCode, int shift);
    void MouseDown(int button, int shift, int x, int y);
    void MouseMove(int button, int shift, int x, int y);
    void MouseUp(int button, int shift, int x, int y);
    void Event1();
    void ObjectChanged(int kind);
    void ObjectClicked(int handle, int position);
    void FileDropped(int x, int y, const QString &path);
    void DragBegin();
    void DragEnd();

private:
    friend class canvas::CanvasView;
    template <typename F> void forTargets(F &&edit);
    template <typename T> void setView(T canvas::ViewState::*field, T value);
    int pasteFrom(const QMimeData &content);
    template <typename F> void putAttribute(F &&edit);
    const canvas::CanvasObject *firstTarget() const;
    const canvas::Attributes *readAttributes() const;
    QList<int> targetHandles() const;
    QList<int> savedHandles(int mode) const;
    int fail(const QString &error);

    std::unique_ptr<canvas::Drawing> m_drawing;
    QImage m_pendingPicture;          // what the next AddObject(12, ...) uses
    QByteArray m_pendingPictureBytes;
    QPrinter *m_printer = nullptr;
    bool m_printFailed = false;
    std::unique_ptr<QPainter> m_printPainter; // open from the first page to the end of the job
    QString m_lastError;
    canvas::CanvasView *m_view = nullptr; // set and cleared by the view
    PictureMaker m_pictureMaker;
    bool m_makingPictures = false;
};

} // namespace platform
