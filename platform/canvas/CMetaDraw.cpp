/*
 * Puts a drawing behind an interface of gets, puts and commands that mostly act on whatever the
 * drawing's current handle stands for, so callers choose the current handle first. That handle is
 * resolved to a list of objects; reads are answered from the first of them, and writes go to all
 * through Drawing::modify(). Two reserved handles divert attribute calls to the attribute set from
 * which new objects take their look. Bytes from a file or the clipboard end in one loading
 * routine, which either inserts objects or parks a picture for a later AddObject(). Saving,
 * copying and printing first have owed pictures made, and one print job may span several Print()
 * calls.
 */
#include "platform/canvas/CMetaDraw.h"

#include <QScopedValueRollback>

#include "platform/canvas/CanvasView.h"
#include "platform/canvas/ClipboardPort.h"
#include "platform/canvas/DrawingFormat.h"
#include "platform/canvas/HitTest.h"
#include "platform/canvas/LayeredLayout.h"
#include "platform/canvas/PictureFormat.h"
#include "platform/canvas/Renderer.h"
#include "platform/system/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QScopedValueRollback>

#include <algorithm>
#include <climits>
#include <cmath>

namespace platform {

using namespace canvas;

namespace {
// The lower end of what SetZoom() stores. It is above zero because toDrawing() divides by the
// zoom.
constexpr float kMinZoom = 0.05f;
// A picture's natural size is its logical size: text pictures are drawn at a
// finer scale than the units they cover.
Bounds naturalBounds(const Picture &picture, int left, int top)
{
    const QSizeF size = picture.naturalSize();
    // Rounds the size and not the far edge: 100.4 by 50.6 at left 10, top 20 gives right 110 and
    // bottom 71.
    return {left, top, left + int(std::lround(size.width())), top + int(std::lround(size.height()))};
}
constexpr float kMaxZoom = 20.0f;
// 512 MiB, compared with the size of the file before LoadObjects() reads the whole of it into
// memory.
constexpr qint64 kMaxLoadFileBytes = 512LL * 1024 * 1024;
} // namespace

// The drawing exists from here until destruction, which is why the methods use m_drawing without a
// null test.
CMetaDraw::CMetaDraw(QObject *parent) : QObject(parent), m_drawing(std::make_unique<Drawing>()) {}

CMetaDraw::~CMetaDraw()
{
    if (m_view)
        m_view->detach(); // the view outlives its canvas as an empty window
    // Ends a print job that is still open. The painter draws on the caller's printer, so a printer
    // with an open job must still exist at this point.
    SetPrinter(nullptr);
}

// --- targets of the current-object protocol

QList<int> CMetaDraw::targetHandles() const
{
    // Turns the current handle into the objects it stands for. A handle below kFirstObjectHandle
    // that is neither the whole drawing nor the selection gives an empty list, so object edits
    // then change nothing and reads give their empty answer.
    const int current = m_drawing->current();
    if (current == kWholeDrawing)
        return m_drawing->allHandles();
    if (current == kSelection)
        return m_drawing->selection();
    // Whether the object still exists is not asked here; firstTarget() finds that out through
    // find().
    if (current >= kFirstObjectHandle)
        return {current};
    return {};
}

const CanvasObject *CMetaDraw::firstTarget() const
{
    // With several targets, reads answer for the first in the list alone: if two selected objects
    // have line widths 1 and 3, GetLineWidth() gives the width of whichever selection() lists
    // first. Null means there is no target, and the getters turn that into 0, false or an empty
    // value.
    const QList<int> handles = targetHandles();
    return handles.isEmpty() ? nullptr : m_drawing->find(handles.first());
}

const Attributes *CMetaDraw::readAttributes() const
{
    // Looks in the same place putAttribute() writes to, so a put followed by a get agrees. The
    // pointer leads into the drawing itself, so the getters read from it at once and do not keep
    // it.
    const int current = m_drawing->current();
    if (current == kAttributeSet3 || current == kNewObjectAttributes)
        return &m_drawing->attributeSet();
    const CanvasObject *o = firstTarget();
    return o ? &o->attr : nullptr;
}

// Applies an object edit to every object the current handle stands for.
template <typename F>
void CMetaDraw::forTargets(F &&edit)
{
    // One batch spans the whole loop, so it has to be constructed before the first modify(). The
    // handle list is built once, before any edit, and an edit cannot change which objects the loop
    // visits.
    Drawing::NoticeBatch batch(*m_drawing);
    for (int h : targetHandles())
        m_drawing->modify(h, edit);
}

template <typename T>
void CMetaDraw::setView(T ViewState::*field, T value)
{
    // T is deduced from the field and from the value, and both must agree, so a value of another
    // type does not compile instead of being converted silently.
    m_drawing->setViewField(field, value);
}

// An attribute put: the attribute set on handles 3 and 4, else every target.
template <typename F>
void CMetaDraw::putAttribute(F &&edit)
{
    // The attribute set is edited in place, without modify(). It is what AddObject(), Connect()
    // and LoadObjects() later hand to new objects; objects already in the drawing keep their own
    // attributes.
    const int current = m_drawing->current();
    if (current == kAttributeSet3 || current == kNewObjectAttributes) {
        edit(m_drawing->attributeSet());
        return;
    }
    forTargets([&](CanvasObject &o) {
        edit(o.attr);
        // Runs after any attribute edit, not just those of the font, and inside the same modify()
        // as the edit, so the attributes and the box that fits them change together.
        if (o.type == kTypeText && o.attr.autoSizeText) // a new font or size re-fits the box
            o.bounds = Renderer::textBox(o);
    });
}

int CMetaDraw::fail(const QString &error)
{
    // The 0 lets int methods write "return fail(...)"; bool methods write "fail(...) != 0", which
    // is false. The text stays until a later failure replaces it or a load, save or command clears
    // it.
    m_lastError = error;
    return 0;
}

// --- view and drawing area

float CMetaDraw::GetScrollX() const { return m_drawing->view().scrollX; }
float CMetaDraw::GetScrollY() const { return m_drawing->view().scrollY; }
// Non-finite scroll positions would poison every coordinate conversion.
void CMetaDraw::SetScrollX(float value)
{
    if (std::isfinite(value))
        setView(&ViewState::scrollX, value);
}
void CMetaDraw::SetScrollY(float value)
{
    if (std::isfinite(value))
        setView(&ViewState::scrollY, value);
}
float CMetaDraw::GetViewWidth() const { return m_drawing->view().viewWidth; }
void CMetaDraw::SetViewWidth(float value) { setView(&ViewState::viewWidth, value); }
float CMetaDraw::GetViewHeight() const { return m_drawing->view().viewHeight; }
void CMetaDraw::SetViewHeight(float value) { setView(&ViewState::viewHeight, value); }
void CMetaDraw::SetExtentLeft(int value) { setView(&ViewState::extentLeft, value); }
void CMetaDraw::SetExtentTop(int value) { setView(&ViewState::extentTop, value); }
void CMetaDraw::SetExtentRight(int value) { setView(&ViewState::extentRight, value); }
void CMetaDraw::SetExtentBottom(int value) { setView(&ViewState::extentBottom, value); }
void CMetaDraw::SetDrawingWidth(float value) { setView(&ViewState::drawingWidth, value); }
void CMetaDraw::SetDrawingHeight(float value) { setView(&ViewState::drawingHeight, value); }
int CMetaDraw::GetProperty17() const { return m_drawing->view().property17; }
void CMetaDraw::PutProperty17(int value) { setView(&ViewState::property17, value); }
void CMetaDraw::SetBackColor(COLORREF color) { setView(&ViewState::backColor, color); }
void CMetaDraw::SetBackShadeColor(COLORREF color) { setView(&ViewState::backShadeColor, color); }
void CMetaDraw::PutProperty21(int value) { setView(&ViewState::fitWidth, value); }
void CMetaDraw::PutProperty32(int value) { setView(&ViewState::fitPolicy, value); }
void CMetaDraw::PutProperty33(int value) { setView(&ViewState::property33, value); }
void CMetaDraw::PutProperty180(int value) { setView(&ViewState::property180, value); }
void CMetaDraw::PutProperty176(bool value) { setView(&ViewState::keepCentreOnZoom, value); }
float CMetaDraw::GetZoom() const { return m_drawing->view().zoom; }

void CMetaDraw::SetZoom(float zoom)
{
    // NaN has to be turned away before the clamp, since its comparisons are all false and
    // std::clamp would pass it through. Finite values are pulled into range: 0.01 is stored as
    // 0.05 and 50 as 20. An infinite zoom is ignored, not clamped.
    if (!std::isfinite(zoom))
        return;
    setView(&ViewState::zoom, std::clamp(zoom, kMinZoom, kMaxZoom));
}

COLORREF CMetaDraw::GetColorTableEntry(int index) const
{
    // An index without an entry reads as 0, which is black as a COLORREF.
    return m_drawing->view().colorTable.value(index, 0);
}

void CMetaDraw::SetColorTableEntry(int index, COLORREF color)
{
    m_drawing->setColorTableEntry(index, color);
}

namespace {
// Cuts toward zero, so 7.9 gives 7 and -7.9 gives -7. The clamp is needed because converting a
// double outside the range of int is undefined behaviour; 1e12 gives INT_MAX.
int truncated(double v) { return int(std::clamp(std::trunc(v), double(INT_MIN), double(INT_MAX))); }
// The scroll is added before dividing, so it is measured in window units and not in drawing units:
// window 110 with scroll 40 at zoom 2 gives (110 + 40) / 2 = 75.
int toDrawing(int window, float scroll, float zoom) { return truncated((double(window) + scroll) / zoom); }
// The inverse of toDrawing(): 75 * 2 - 40 = 110. Truncation can lose a unit or more on a round
// trip: window 11 at zoom 2 without scroll becomes drawing 5, which comes back as 10.
int toWindow(int drawing, float scroll, float zoom) { return truncated(double(drawing) * zoom - scroll); }
} // namespace

int CMetaDraw::ToDrawingX(int windowX) const
{
    return toDrawing(windowX, m_drawing->view().scrollX, m_drawing->view().zoom);
}
int CMetaDraw::ToDrawingY(int windowY) const
{
    return toDrawing(windowY, m_drawing->view().scrollY, m_drawing->view().zoom);
}
int CMetaDraw::ToWindowX(int drawingX) const
{
    return toWindow(drawingX, m_drawing->view().scrollX, m_drawing->view().zoom);
}
int CMetaDraw::ToWindowY(int drawingY) const
{
    return toWindow(drawingY, m_drawing->view().scrollY, m_drawing->view().zoom);
}

bool CMetaDraw::GetRedraw() const { return m_drawing->view().redraw; }
// Off gathers the change notices, on delivers them (Drawing.h).
void CMetaDraw::SetRedraw(bool on) { m_drawing->setRedraw(on); }
void CMetaDraw::Refresh()
{
    m_drawing->refresh();
    // A canvas can work without a view, for instance to save or print, so the view is optional
    // here.
    if (m_view)
        m_view->repaintNow();
}

// --- mouse, tools and events (stored; the view obeys them)

int CMetaDraw::GetDrawTool() const { return m_drawing->view().drawTool; }
void CMetaDraw::SetDrawTool(int tool) { setView(&ViewState::drawTool, tool); }
int CMetaDraw::GetDrawOptions() const { return m_drawing->view().drawOptions; }
void CMetaDraw::SetDrawOptions(int options) { setView(&ViewState::drawOptions, options); }
void CMetaDraw::PutProperty31(int value) { setView(&ViewState::mouseMode, value); }
int CMetaDraw::GetEventMask() const { return m_drawing->view().eventMask; }
void CMetaDraw::SetEventMask(int mask) { setView(&ViewState::eventMask, mask); }
void CMetaDraw::PutProperty37(bool value) { setView(&ViewState::viewOnly, value); }
int CMetaDraw::GetDragMode() const { return m_drawing->view().dragMode; }
void CMetaDraw::SetDragMode(int mode) { setView(&ViewState::dragMode, mode); }
int CMetaDraw::GetDropMode() const { return m_drawing->view().dropMode; }
void CMetaDraw::SetDropMode(int mode) { setView(&ViewState::dropMode, mode); }

// --- current object, walks and queries

int CMetaDraw::GetCurrentHandle() const { return m_drawing->current(); }
void CMetaDraw::SetCurrentHandle(int handle) { m_drawing->setCurrent(handle); }

// Positions count from 1, as SetCurrentNo() takes them: index 0 is number 1, and an index of -1
// for a handle that is no object comes out as 0.
int CMetaDraw::GetCurrentNo() const { return m_drawing->indexOf(m_drawing->current()) + 1; }

void CMetaDraw::SetCurrentNo(int position)
{
    Drawing &d = *m_drawing;
    // In a drawing of three objects, position 3 picks index 2, while 0 and 4 leave nothing
    // current.
    d.setCurrent(position >= 1 && position <= d.count() ? d.at(position - 1).handle : 0);
}

void CMetaDraw::WalkObjects(int code)
{
    Drawing &d = *m_drawing;
    // The place of a walk is nothing but the current object. A caller that changes the current
    // handle between two steps moves the walk with it, and after a handle that is not in the
    // drawing both "next" codes end at 0.
    const int index = d.indexOf(d.current());
    auto firstFrom = [&](int from, bool selectedOnly) {
        for (int i = std::max(from, 0); i < d.count(); ++i)
            if (!selectedOnly || d.at(i).selected)
                return d.at(i).handle;
        return 0;
    };
    switch (code) {
    case kWalkFirst: d.setCurrent(firstFrom(0, false)); break;
    // The index test keeps a finished walk finished: without it, -1 + 1 would start again at the
    // first object.
    case kWalkNext: d.setCurrent(index < 0 ? 0 : firstFrom(index + 1, false)); break;
    case kWalkFirstSelected: d.setCurrent(firstFrom(0, true)); break;
    case kWalkNextSelected: d.setCurrent(index < 0 ? 0 : firstFrom(index + 1, true)); break;
    // The object hit last may have been deleted since ObjectAtPoint() recorded it, hence the
    // find().
    case kWalkLastHit: d.setCurrent(d.find(d.lastHit()) ? d.lastHit() : 0); break;
    default: break; // 13 and unknown codes: no move
    }
}

bool CMetaDraw::GetSelected() const
{
    const CanvasObject *o = firstTarget();
    return o && o->selected;
}

void CMetaDraw::SetSelected(bool selected)
{
    const int current = m_drawing->current();
    // The whole drawing goes through one selectAll() instead of a call per object.
    if (current == kWholeDrawing) {
        m_drawing->selectAll(selected);
        return;
    }
    // targetHandles() returns a copy, so unselecting while the current handle is kSelection does
    // not shorten the list being walked.
    for (int h : targetHandles())
        m_drawing->setSelected(h, selected);
}

bool CMetaDraw::GetProperty86() const
{
    const CanvasObject *o = firstTarget();
    return o && o->opened;
}

void CMetaDraw::PutProperty86(bool value)
{
    for (int h : targetHandles())
        m_drawing->setOpened(h, value);
}

int CMetaDraw::CountObjects(int kind) const
{
    switch (kind) {
    case kCountAll:
    case kCountAll5: return m_drawing->count();
    case kCountSelected: return m_drawing->selectedCount();
    // What the current handle stands for: all objects, the selected ones, one, or none for a
    // handle that names no objects.
    case kCountCurrent: return int(targetHandles().size());
    default: return 0;
    }
}

int CMetaDraw::ObjectAtPoint(int x, int y, int flags)
{
    const Hit hit = hitTest(*m_drawing, QPoint(x, y), m_drawing->view().zoom);
    // A miss is recorded too, as 0, so that kWalkLastHit does not go back to an older hit. The
    // current handle is left alone; callers move it with WalkObjects(kWalkLastHit).
    m_drawing->setLastHit(hit.handle);
    if (hit.handle && (flags & kHitSelects)) {
        Drawing::NoticeBatch batch(*m_drawing);
        m_drawing->selectAll(false);
        m_drawing->setSelected(hit.handle, true);
    }
    // The result of the hit test is returned, not the handle of the object.
    return hit.result;
}

int CMetaDraw::FindObjectByData(const QString &name, const QVariant &value, int start)
{
    Drawing &d = *m_drawing;
    // The name "*" searches the tag names instead of the named data.
    const bool byTag = name == QLatin1String("*");
    const QString wanted = valueText(value);
    // start is a position counted from 1, and 0 or less also begins at the first object. To go on
    // after a match, pass GetCurrentNo() + 1.
    for (int i = std::max(start - 1, 0); i < d.count(); ++i) {
        const CanvasObject &o = d.at(i);
        // Both sides are compared in their valueText() form, not as variants. The isValid() test
        // keeps an object that has no such entry from matching a search for an empty value.
        const bool match = byTag ? o.tagName == wanted
                                 : (o.value(name).isValid() && valueText(o.value(name)) == wanted);
        if (match) {
            d.setCurrent(o.handle);
            return o.handle;
        }
    }
    // A failed search also clears the current handle, so later puts do not land on the object that
    // was current before it.
    d.setCurrent(0);
    return 0;
}

// --- creating, deleting and moving

int CMetaDraw::AddObject(int type, int left, int top, int right, int bottom)
{
    CanvasObject o;
    // A copy: later changes to the attribute set do not reach this object.
    o.attr = m_drawing->attributeSet();
    o.bounds = normalised(left, top, right, bottom);
    bool selected = false;
    switch (type) {
    case kTypeLine:
    case kTypeCurve:
        o.type = type;
        // The points keep the order the caller gave, though the bounds are normalised: a line from
        // (50, 10) to (20, 40) still starts at its right end, which matters for what is drawn at
        // end 0 and end 1.
        o.points = {QPoint(left, top), QPoint(right, bottom)};
        break;
    case kTypeRectangle:
    case kTypeRoundedRectangle:
    case kTypeEllipse:
    case kTypeText:
        o.type = type;
        break;
    case kAddPicture: {
        // The picture must have been loaded before with LoadObjects() in mode kLoadInsert. It is
        // not used up here, so a second call adds the same picture again.
        if (m_pendingPicture.isNull())
            return fail(tr("No picture is loaded for the new picture object."));
        o.type = kTypePicture;
        o.picture = Picture(m_pendingPicture, m_pendingPictureBytes);
        // A box no more than one unit wide or high counts as a bare position: a 200 by 100 picture
        // added at 30, 40, 30, 40 gets the bounds 30, 40, 230, 140.
        if (o.bounds.width() <= 1 || o.bounds.height() <= 1)
            o.bounds = naturalBounds(o.picture, left, top);
        // The callers unselect the new picture right after adding it.
        selected = true;
        break;
    }
    default:
        return fail(tr("Unknown object type %1.").arg(type));
    }
    // For such text the caller's rectangle is just a start; textBox() decides the final bounds.
    if (o.type == kTypeText && o.attr.autoSizeText)
        o.bounds = Renderer::textBox(o);
    o.selected = selected;
    const int handle = m_drawing->add(std::move(o));
    if (!handle)
        return fail(tr("This canvas has no handles left for new objects."));
    // Attribute puts that follow now change this object. To change the look of later objects, the
    // caller must first make an attribute-set handle current again.
    m_drawing->setCurrent(handle);
    return handle;
}

bool CMetaDraw::DeleteObject(int handle)
{
    Drawing &d = *m_drawing;
    switch (handle) {
    case kWholeDrawing: d.clear(); return true;
    case kSelection: d.removeSelection(); return true;
    // Here this handle stands for the object that is current, not for the attribute set it means
    // in attribute calls.
    case kNewObjectAttributes: return d.remove(d.current());
    default: return d.remove(handle);
    }
}

void CMetaDraw::Clear() { m_drawing->clear(); }

int CMetaDraw::Connect(int from, int to, int flags)
{
    const int handle = m_drawing->connect(from, to, m_drawing->attributeSet());
    // When no connector was made the handle is 0, and the current handle stays as it was.
    if (handle)
        m_drawing->setCurrent(handle);
    return handle;
}

int CMetaDraw::MoveSelection(int &dx, int &dy, int flags)
{
    // With nothing selected or no distance to go, the drawing is not touched, and 0 tells the
    // caller so.
    if (m_drawing->selectedCount() == 0 || (dx == 0 && dy == 0))
        return 0;
    m_drawing->moveSelection(dx, dy);
    return 1;
}

int CMetaDraw::ArrangeObjects(int mode, int left, int top, int right, int bottom, int hSpacing,
                              int vSpacing, int option, const QVariant &extra)
{
    return arrangeLayered(*m_drawing, normalised(left, top, right, bottom), hSpacing, vSpacing);
}

// Copy For Export: the selection as our drawing bytes, for canvases of this
// program, and as PNG and SVG pictures, for every other program.
int CMetaDraw::RunCommand(int code, const QVariant &argument)
{
    m_lastError.clear();
    if (code != kCommandCopyForExport || argument.toInt() != kSelection)
        return fail(tr("Unknown command %1.").arg(code));
    const QList<int> selected = m_drawing->selection();
    if (selected.isEmpty())
        return fail(tr("Nothing is selected."));
    // Comes before any of the three forms is produced, or the copy would lack pictures that are
    // still owed.
    MakeOwedPictures();
    auto content = std::make_unique<QMimeData>();
    // Pictures get their encoded bytes before write() runs, the same order as in SaveObjects().
    m_drawing->encodePictures(selected);
    content->setData(QLatin1String(kDrawingMimeType), drawingformat::write(*m_drawing, selected));
    const bool background = !(m_drawing->view().outputOptions & kOutputTransparent);
    const QImage image = Renderer::renderImage(*m_drawing, selected, background);
    // A form that could not be produced is left out, so that a program pasting it is not offered
    // empty data. The drawing bytes are set in any case.
    if (!image.isNull())
        content->setData(QStringLiteral("image/png"), pictureformat::encodePng(image));
    if (const QByteArray svg = Renderer::renderSvg(*m_drawing, selected, background); !svg.isEmpty())
        content->setData(QStringLiteral("image/svg+xml"), svg);
    if (!ClipboardPort::instance().setContent(std::move(content)))
        return fail(tr("There is no clipboard to copy to."));
    return 1;
}

// Paste: our drawing bytes first, else the first picture type the content
// offers, decoded by our own capped reader (never Qt's unchecked image
// conversion).
int CMetaDraw::QueryCommand(int code, const QVariant &argument)
{
    m_lastError.clear();
    if (code != kQueryPaste || argument.toInt() != kSelection)
        return fail(tr("Unknown command %1.").arg(code));
    // Null is taken as an empty clipboard.
    const QMimeData *content = ClipboardPort::instance().content();
    if (!content)
        return fail(tr("The clipboard is empty."));
    return pasteFrom(*content);
}

int CMetaDraw::pasteFrom(const QMimeData &content)
{
    if (content.hasFormat(QLatin1String(kDrawingMimeType)))
        return LoadObjects(content.data(QLatin1String(kDrawingMimeType)), kLoadInsertSelected, kFormatDrawing);
    // The first image type offered decides. If its bytes cannot be decoded the paste fails with
    // that error; the remaining types are not tried.
    for (const QString &type : content.formats())
        if (type.startsWith(QLatin1String("image/")))
            return LoadObjects(content.data(type), kLoadInsertSelected, kFormatSniff);
    return fail(tr("The clipboard holds nothing this canvas can paste."));
}

// --- attributes of the current object

int CMetaDraw::GetObjectType() const
{
    const CanvasObject *o = firstTarget();
    return o ? o->type : 0;
}

void CMetaDraw::SetObjectType(int type)
{
    forTargets([type](CanvasObject &o) {
        if (o.type == type)
            return;
        // Other types are ignored, so an object cannot be turned into a line or a picture this
        // way. The bounds stay: a line that becomes a rectangle fills the box the line had.
        if (type == kTypeRectangle || type == kTypeRoundedRectangle || type == kTypeEllipse
            || type == kTypeOutlineRectangle || isEllipseType(type) || type == kTypeText) {
            // A picture that becomes a shape drops its picture (text pictures
            // are rendered again after loading).
            o.picture = Picture();
            // Has to come before the new type is assigned, because it asks what the object was
            // until now.
            if (o.isLine())
                o.points.clear();
            o.type = type;
        }
    });
}

bool CMetaDraw::GetObjectVisible() const
{
    const CanvasObject *o = firstTarget();
    return o && o->visible;
}

void CMetaDraw::SetObjectVisible(bool visible)
{
    forTargets([visible](CanvasObject &o) { o.visible = visible; });
}

bool CMetaDraw::GetObjectBounds(int &left, int &top, int &right, int &bottom, int flags) const
{
    Bounds b;
    // Several targets give the box around them all: 0, 0, 10, 10 and 20, 5, 40, 30 give 0, 0, 40,
    // 30. On false the caller's four variables are left as they were.
    if (!m_drawing->unionBounds(targetHandles(), b))
        return false;
    left = b.left;
    top = b.top;
    right = b.right;
    bottom = b.bottom;
    return true;
}

void CMetaDraw::SetObjectBounds(int left, int top, int right, int bottom, int flags)
{
    const Bounds to = normalised(left, top, right, bottom);
    const int current = m_drawing->current();
    // A group is scaled as a whole. If its members went through mapInto() one by one, they would
    // all end up on the same rectangle.
    if (current == kSelection || current == kWholeDrawing) {
        m_drawing->scaleObjects(targetHandles(), to);
        return;
    }
    forTargets([&](CanvasObject &o) { o.mapInto(to); });
}

int CMetaDraw::GetObjectPoints(int first, int count, QList<QPoint> &points, int flags) const
{
    points.clear();
    const CanvasObject *o = firstTarget();
    if (!o || first < 0 || count <= 0)
        return 0;
    // The sum is done in qsizetype, since first + count could overflow an int. With 5 points,
    // first 3 and count 10 give the last two; a first past the end gives none.
    const qsizetype end = std::min<qsizetype>(o->points.size(), qsizetype(first) + count);
    for (qsizetype i = first; i < end; ++i)
        points.append(o->points[i]);
    return int(points.size());
}

int CMetaDraw::SetObjectPoints(int first, int count, const QList<QPoint> &points, int flags)
{
    const CanvasObject *target = firstTarget();
    // The current handle must be that of the line itself. With kSelection or kWholeDrawing current
    // this returns 0, even if the first object is a line.
    if (!target || !target->isLine() || m_drawing->current() != target->handle)
        return 0;
    int after = 0;
    m_drawing->modify(target->handle, [&](CanvasObject &o) {
        if (count < 0) {
            // A negative count takes points off the end but leaves two, as a line needs both ends:
            // from 5 points, -2 leaves 3 and -10 leaves 2. A line that already has fewer than two
            // keeps what it has.
            const qsizetype keep = std::max<qsizetype>(0, o.points.size() + count);
            o.points.resize(std::max<qsizetype>(keep, std::min<qsizetype>(o.points.size(), 2)));
        } else {
            // Overwrites from first onward and appends once past the end: with 3 points, first 2
            // and count 2 replace the last point and add one, giving 4. A first beyond the end is
            // clamped and so appends. The count is cut to the points supplied, and 0 merely
            // reports how many the line has.
            qsizetype at = std::clamp<qsizetype>(first, 0, o.points.size());
            const qsizetype n = std::min<qsizetype>(count, points.size());
            for (qsizetype i = 0; i < n; ++i, ++at) {
                if (at < o.points.size())
                    o.points[at] = points[i];
                else
                    o.points.append(points[i]);
            }
        }
        after = int(o.points.size());
    });
    return after;
}

int CMetaDraw::GetLineStyle() const
{
    const Attributes *a = readAttributes();
    return a ? a->lineStyle : 0;
}
void CMetaDraw::SetLineStyle(int style) { putAttribute([&](Attributes &a) { a.lineStyle = style; }); }
float CMetaDraw::GetLineWidth() const
{
    const Attributes *a = readAttributes();
    return a ? a->lineWidth : 0;
}
void CMetaDraw::SetLineWidth(float width)
{
    if (!std::isfinite(width))
        return;
    // A negative width is stored as 0.
    putAttribute([&](Attributes &a) { a.lineWidth = std::max(0.0f, width); });
}
COLORREF CMetaDraw::GetLineColor() const
{
    const Attributes *a = readAttributes();
    return a ? a->lineColor : 0;
}
// Keeps the three colour bytes of the COLORREF and drops the top one: 0x02FF8000 is stored as
// 0xFF8000. The other colour puts for objects do the same.
void CMetaDraw::SetLineColor(COLORREF color) { putAttribute([&](Attributes &a) { a.lineColor = color & 0xFFFFFF; }); }
int CMetaDraw::GetFillStyle() const
{
    const Attributes *a = readAttributes();
    return a ? a->fillStyle : 0;
}
void CMetaDraw::SetFillStyle(int style) { putAttribute([&](Attributes &a) { a.fillStyle = style; }); }
COLORREF CMetaDraw::GetFillColor() const
{
    const Attributes *a = readAttributes();
    return a ? a->fillColor : 0;
}
void CMetaDraw::SetFillColor(COLORREF color) { putAttribute([&](Attributes &a) { a.fillColor = color & 0xFFFFFF; }); }
COLORREF CMetaDraw::GetSecondFillColor() const
{
    const Attributes *a = readAttributes();
    return a ? a->secondFillColor : 0;
}
void CMetaDraw::SetSecondFillColor(COLORREF color) { putAttribute([&](Attributes &a) { a.secondFillColor = color & 0xFFFFFF; }); }
void CMetaDraw::SetTextAngle(float degrees)
{
    if (std::isfinite(degrees))
        putAttribute([&](Attributes &a) { a.textAngle = degrees; });
}
void CMetaDraw::PutProperty64(bool autoSize) { putAttribute([&](Attributes &a) { a.autoSizeText = autoSize; }); }
void CMetaDraw::SetFontSize(float size)
{
    // Zero, negative and non-finite sizes leave the old size in place.
    if (std::isfinite(size) && size > 0)
        putAttribute([&](Attributes &a) { a.fontSize = size; });
}
void CMetaDraw::SetFontName(const QString &name) { putAttribute([&](Attributes &a) { a.fontName = name; }); }
void CMetaDraw::SetTextColor(COLORREF color) { putAttribute([&](Attributes &a) { a.textColor = color & 0xFFFFFF; }); }
void CMetaDraw::PutProperty72(int alignH) { putAttribute([&](Attributes &a) { a.textAlignH = alignH; }); }
void CMetaDraw::PutProperty73(int alignV) { putAttribute([&](Attributes &a) { a.textAlignV = alignV; }); }
void CMetaDraw::PutProperty74(int singleLine) { putAttribute([&](Attributes &a) { a.singleLine = singleLine; }); }

QString CMetaDraw::GetObjectText() const
{
    const CanvasObject *o = firstTarget();
    return o ? o->text : QString();
}

void CMetaDraw::SetObjectText(const QString &text)
{
    forTargets([&](CanvasObject &o) {
        o.text = text;
        // Putting text bypasses putAttribute(), so the box has to be fitted here as well.
        if (o.type == kTypeText && o.attr.autoSizeText)
            o.bounds = Renderer::textBox(o);
    });
}

QString CMetaDraw::GetTagname() const
{
    const CanvasObject *o = firstTarget();
    return o ? o->tagName : QString();
}

void CMetaDraw::SetTagname(const QString &tag)
{
    forTargets([&](CanvasObject &o) { o.tagName = tag; });
}

void CMetaDraw::PutProperty55(int value) { putAttribute([&](Attributes &a) { a.property55 = value; }); }

void CMetaDraw::PutProperty77(int operation)
{
    Drawing &d = *m_drawing;
    switch (operation) {
    case kOpRealise: {
        // Works on one object even when the current handle stands for several.
        const CanvasObject *o = firstTarget();
        if (!o)
            return;
        // The handle is kept, not the pointer, because the edits below change the drawing the
        // pointer leads into.
        const int handle = o->handle;
        d.modify(handle, [](CanvasObject &obj) {
            if (obj.type == kTypeUnrealised)
                obj.type = obj.picture.isNull() ? kTypeRectangle : kTypePicture;
            // Also applies to an object that was a picture before: it returns to its natural size
            // with the top left corner fixed, so a 200 by 100 picture at 10, 10 ends at 210, 110.
            if (obj.type == kTypePicture && !obj.picture.naturalSize().isEmpty())
                obj.bounds = naturalBounds(obj.picture, obj.bounds.left, obj.bounds.top);
        });
        // The realised object must be the first selected one: callers take it
        // from there.
        Drawing::NoticeBatch batch(d);
        d.setSelected(handle, true);
        // Other selected objects stay selected unless one of them comes earlier in the selection;
        // then the rest is unselected. The list cannot be empty, as the object was selected just
        // above.
        if (d.selection().first() != handle) {
            d.selectAll(false);
            d.setSelected(handle, true);
        }
        break;
    }
    // This and the next operation move the selected objects, whatever the current handle is.
    case kOpSendToBack: d.sendSelectionToBack(); break;
    case kOpBringForward: d.bringSelectionForward(); break;
    default: break;
    }
}

int CMetaDraw::GetProperty84() const
{
    const Attributes *a = readAttributes();
    return a ? a->flags : 0;
}
void CMetaDraw::PutProperty84(int flags) { putAttribute([&](Attributes &a) { a.flags = flags; }); }

void CMetaDraw::SetObjectPicture(const QImage &picture)
{
    if (picture.isNull())
        return;
    // The PNG is made when the picture is first saved (SaveObjects).
    m_drawing->modify(m_drawing->current(), [&](CanvasObject &o) {
        // The current handle goes to modify() as it is, so it has to be that of one object; groups
        // are not spread out here. The bounds are kept and the picture fills the old box until
        // kOpRealise gives it its natural size.
        o.type = kTypePicture;
        o.points.clear();
        o.picture = Picture(picture);
    });
}

namespace {
// Tested before an end is used as an index into ends or connectorEnds; puts for any other end are
// ignored.
bool validEnd(int end) { return end == 0 || end == 1; }
} // namespace

void CMetaDraw::SetLineEndStyle(int end, int style)
{
    if (validEnd(end))
        putAttribute([&](Attributes &a) { a.ends[end].style = style; });
}
void CMetaDraw::SetLineEndLength(int end, float length)
{
    if (validEnd(end) && std::isfinite(length))
        putAttribute([&](Attributes &a) { a.ends[end].length = length; });
}
void CMetaDraw::SetLineEndWidth(int end, float width)
{
    if (validEnd(end) && std::isfinite(width))
        putAttribute([&](Attributes &a) { a.ends[end].width = width; });
}
void CMetaDraw::SetLineEndOption(int end, int option)
{
    if (validEnd(end))
        putAttribute([&](Attributes &a) { a.ends[end].option = option; });
}

int CMetaDraw::GetConnectorCount() const
{
    // Looks up the current handle itself and not the first target, so the connector queries do not
    // answer for a selection or the whole drawing.
    const CanvasObject *o = m_drawing->find(m_drawing->current());
    return o ? int(o->connectors.size()) : 0;
}

int CMetaDraw::GetConnector(int index) const
{
    const CanvasObject *o = m_drawing->find(m_drawing->current());
    // The index counts from 0, unlike the positions of SetCurrentNo().
    return o && index >= 0 && index < o->connectors.size() ? o->connectors[index] : 0;
}

int CMetaDraw::GetConnectorEnd(int end) const
{
    const CanvasObject *o = m_drawing->find(m_drawing->current());
    if (!o || !o->isConnector() || !validEnd(end))
        return 0;
    const int h = o->connectorEnds[end];
    // The stored handle can outlive the object it named, so an end whose object is gone reads as
    // 0, like an end tied to nothing.
    return m_drawing->find(h) ? h : 0;
}

// --- named data

QVariant CMetaDraw::GetObjectData(const QString &name) const
{
    const CanvasObject *o = firstTarget();
    return o ? o->value(name) : QVariant();
}

void CMetaDraw::SetObjectData(const QString &name, const QVariant &value)
{
    forTargets([&](CanvasObject &o) { o.setValue(name, value); });
}

int CMetaDraw::GetAdditionalTagCount() const
{
    const CanvasObject *o = firstTarget();
    return o ? int(o->data.size()) : 0;
}

void CMetaDraw::SetAdditionalTagCount(int count)
{
    // Zero clears all the named data of the targets; other counts change nothing.
    if (count == 0)
        forTargets([](CanvasObject &o) { o.data.clear(); });
}

// --- undo

int CMetaDraw::GetUndoLevels() const { return m_drawing->undoLevels(); }
void CMetaDraw::SetUndoLevels(int levels) { m_drawing->setUndoLevels(levels); }
bool CMetaDraw::GetUndoRecording() const { return m_drawing->undoRecording(); }
void CMetaDraw::SetUndoRecording(bool on) { m_drawing->setUndoRecording(on); }

int CMetaDraw::Undo(int steps)
{
    // With 0 or less this is a question: how many steps could be undone. Otherwise it returns the
    // steps actually made, so Undo(5) with three recorded gives 3.
    if (steps <= 0)
        return m_drawing->undoCount();
    int done = 0;
    while (done < steps && m_drawing->undo())
        ++done;
    return done;
}

int CMetaDraw::Redo(int steps)
{
    // The same convention as Undo().
    if (steps <= 0)
        return m_drawing->redoCount();
    int done = 0;
    while (done < steps && m_drawing->redo())
        ++done;
    return done;
}

// --- loading and saving

QList<int> CMetaDraw::savedHandles(int mode) const
{
    // Having kSelection current limits a save to the selected objects even when the mode does not
    // ask for it.
    if (mode == kSaveSelected || m_drawing->current() == kSelection)
        return m_drawing->selection();
    return m_drawing->allHandles();
}

void CMetaDraw::SetPictureMaker(PictureMaker maker)
{
    // Replaces the earlier maker. An empty one switches the making of owed pictures off.
    m_pictureMaker = std::move(maker);
}

void CMetaDraw::MakeOwedPictures(const std::optional<canvas::Bounds> &area)
{
    // The flag stops a maker that itself saves, copies or prints from coming back in here.
    if (!m_pictureMaker || m_makingPictures)
        return;
    // Puts the flag back on every way out, an exception from the maker included.
    QScopedValueRollback<bool> making(m_makingPictures, true);
    // Kept aside while it runs: the maker may replace itself.
    PictureMaker maker = std::move(m_pictureMaker);
    // A callable that was moved from need not test as empty, and the check after the call relies
    // on a set member meaning that a new maker was installed.
    m_pictureMaker = nullptr;
    const bool owing = maker(area);
    // True means that pictures are still owed, perhaps because just an area was asked for, so the
    // maker is kept for next time. One that installed its successor while running is not put back
    // over it.
    if (owing && !m_pictureMaker)
        m_pictureMaker = std::move(maker);
}

bool CMetaDraw::SaveObjects(QByteArray &destination, int mode, int format)
{
    m_lastError.clear();
    // Comes before the handles are collected, so that the list describes the drawing as the maker
    // left it.
    MakeOwedPictures();
    const QList<int> handles = savedHandles(mode);
    switch (format) {
    // Both formats give the same bytes, and LoadObjects() reads both the same way.
    case kFormatDrawing:
    case kFormatPrint:
        // Pictures are encoded when first saved, then kept: idea text
        // pictures, given on every open, are never saved at all.
        m_drawing->encodePictures(handles);
        destination = drawingformat::write(*m_drawing, handles);
        return true;
    case kFormatPng:
    case kFormatJpeg: {
        const bool background = !(m_drawing->view().outputOptions & kOutputTransparent);
        const QImage image = Renderer::renderImage(*m_drawing, handles, background);
        // A null image means there was nothing to draw, for example an empty selection.
        if (image.isNull())
            return fail(tr("There is nothing to save as a picture.")) != 0;
        destination = format == kFormatPng ? pictureformat::encodePng(image)
                                           : pictureformat::encodeJpeg(image);
        return !destination.isEmpty() || fail(tr("The picture could not be encoded.")) != 0;
    }
    default:
        return fail(tr("Unsupported drawing format %1.").arg(format)) != 0;
    }
}

bool CMetaDraw::SaveObjects(const QString &path, int mode, int format)
{
    QByteArray bytes;
    // The bytes are complete in memory before the path is touched, so a drawing that cannot be
    // encoded leaves an existing file as it is.
    if (!SaveObjects(bytes, mode, format))
        return false;
    QString error;
    if (!saveAtomically(path, bytes, &error))
        return fail(error) != 0;
    return true;
}

int CMetaDraw::LoadObjects(const QString &path, int mode, int format)
{
    m_lastError.clear();
    // A FIFO or a device would block the read or never end it.
    const QFileInfo info(path);
    // A path that does not exist passes this test and is reported by the failed open below.
    if (info.exists() && !info.isFile())
        return fail(tr("\"%1\" is not a file.").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(tr("Unable to open \"%1\".").arg(path));
    if (file.size() > kMaxLoadFileBytes)
        return fail(tr("\"%1\" is too large to load.").arg(path));
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got even when reading broke off, so the file's error state has to
    // be asked, or half a file would be loaded as if whole.
    if (file.error() != QFileDevice::NoError)
        return fail(tr("Unable to read \"%1\".").arg(path));
    return LoadObjects(bytes, mode, format);
}

int CMetaDraw::LoadObjects(const char *path, int mode, int format)
{
    // The path is taken as UTF-8. Without this overload a string literal could become either a
    // QString path or a QByteArray of contents, and the call would be ambiguous.
    return LoadObjects(QString::fromUtf8(path), mode, format);
}

int CMetaDraw::LoadObjects(const QByteArray &bytes, int mode, int format)
{
    m_lastError.clear();
    if (mode != kLoadReplace && mode != kLoadInsert && mode != kLoadInsertSelected)
        return fail(tr("Unsupported load mode %1.").arg(mode));
    // The leading magic is consulted just for kFormatSniff; a caller that names a drawing format
    // goes straight to read(), which reports bytes it cannot read.
    const bool drawingBytes = format == kFormatDrawing || format == kFormatPrint
        || (format == kFormatSniff && drawingformat::hasMagic(bytes));
    if (drawingBytes) {
        QString error;
        // The bytes are parsed in full before the drawing changes, so a load that fails here loses
        // nothing, even in mode kLoadReplace.
        auto objects = drawingformat::read(bytes, &error);
        if (!objects)
            return fail(error);
        // For drawing bytes the two insert modes do the same; they differ for pictures below.
        const bool replace = mode == kLoadReplace;
        if (!m_drawing->insert(std::move(*objects), replace))
            return fail(tr("This canvas has no handles left for new objects."));
        // After an insert the current handle is the selection, so calls that follow act on it;
        // after a replace nothing is current.
        m_drawing->setCurrent(replace ? kNoHandle : kSelection);
        return 1;
    }
    if (format != kFormatSniff && format != kFormatPng && format != kFormatJpeg)
        return fail(tr("Unsupported drawing format %1.").arg(format));
    QString error;
    // The decoder gets the bytes without the format, so JPEG bytes announced as kFormatPng are
    // judged by what they are.
    const QImage image = pictureformat::decode(bytes, &error);
    if (image.isNull())
        return fail(error);
    // PNG bytes are kept as they came; other pictures are encoded when saved.
    const QByteArray png = pictureformat::isPng(bytes) ? bytes : QByteArray();
    // Parks the picture and leaves the drawing and the current handle alone. AddObject() with
    // kAddPicture places it later, and another such load before that replaces it.
    if (mode == kLoadInsert) {
        m_pendingPicture = image;
        m_pendingPictureBytes = png;
        return 1;
    }
    CanvasObject o;
    o.type = kTypePicture;
    o.attr = m_drawing->attributeSet();
    o.picture = Picture(image, png);
    // The picture starts at the origin in its natural size; the caller moves it from there.
    o.bounds = naturalBounds(o.picture, 0, 0);
    std::vector<CanvasObject> one;
    one.push_back(std::move(o));
    if (!m_drawing->insert(std::move(one), mode == kLoadReplace))
        return fail(tr("This canvas has no handles left for new objects."));
    m_drawing->setCurrent(mode == kLoadReplace ? kNoHandle : kSelection);
    return 1;
}

int CMetaDraw::GetOutputOptions() const { return m_drawing->view().outputOptions; }
void CMetaDraw::SetOutputOptions(int options) { setView(&ViewState::outputOptions, options); }
void CMetaDraw::SetPrintLeft(int value) { setView(&ViewState::printLeft, value); }
void CMetaDraw::SetPrintTop(int value) { setView(&ViewState::printTop, value); }
void CMetaDraw::SetPrintWidth(int value) { setView(&ViewState::printWidth, value); }
void CMetaDraw::SetPrintHeight(int value) { setView(&ViewState::printHeight, value); }
void CMetaDraw::SetPrinter(QPrinter *printer)
{
    // Ending the painter finishes the job on the old printer, so it must happen before the pointer
    // is replaced. Callers close a job by setting null or another printer, and have to do so
    // before they destroy the printer, which this class does not own.
    if (m_printPainter)
        m_printPainter->end();
    m_printPainter.reset();
    m_printer = printer;
    m_printFailed = false;
}

void CMetaDraw::Print(int value)
{
    // Any value but -1 is ignored, as is a call before SetPrinter().
    if (value != -1 || !m_printer)
        return;
    MakeOwedPictures();
    const ViewState &v = m_drawing->view();
    Bounds source{v.extentLeft, v.extentTop, v.extentRight, v.extentBottom};
    // Extents that enclose no area, such as all four at 0, mean that the box around all objects is
    // printed instead.
    if (source.width() <= 0 || source.height() <= 0)
        if (!m_drawing->unionBounds(m_drawing->allHandles(), source))
            return;
    // Tested again because the box around the objects can be flat as well, and a zero width or
    // height would be divided by in the scale below.
    if (source.width() <= 0 || source.height() <= 0)
        return;
    // The first page opens the painter, and each later call starts a new page in the same job:
    // three pages are three calls between SetPrinter(printer) and SetPrinter(nullptr).
    if (!m_printPainter) {
        m_printPainter = std::make_unique<QPainter>();
        if (!m_printPainter->begin(m_printer)) {
            // Dropping the painter lets the next call try begin() again instead of asking for a
            // new page on a job that never started.
            m_printPainter.reset();
            m_printFailed = true;
            return;
        }
    } else if (!m_printer->newPage()) {
        m_printFailed = true;
        return;
    }
    QPainter &painter = *m_printPainter;
    // The painter lives on to the next page; without save() and restore() the offset of one page
    // would add to that of the next.
    painter.save();
    // A print width or height of 0 or less means the full size of the device.
    const double w = v.printWidth > 0 ? v.printWidth : painter.device()->width();
    const double h = v.printHeight > 0 ? v.printHeight : painter.device()->height();
    // Fit the drawing into the print rectangle, aspect kept, top-left aligned.
    const double scale = std::min(w / source.width(), h / source.height());
    // A 400 by 200 source in a 1000 by 1000 rectangle gets the smaller of 2.5 and 5 as its scale
    // and covers 1000 by 500, leaving the lower half empty. The offset is applied before
    // rendering, so the scale does not enlarge it.
    painter.translate(v.printLeft, v.printTop);
    RenderOptions options;
    options.source = source;
    options.zoom = scale;
    options.background = !(v.outputOptions & kOutputTransparent);
    Renderer::render(*m_drawing, painter, options);
    painter.restore();
}

} // namespace platform
