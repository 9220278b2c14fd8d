/*
 * Moves an object's state between its fields and the canvas objects that show it. Storing, loading
 * and tagging act on the canvas's current object, so each makes its handle current first and the
 * order of calls matters. Storing, loading, removing and redrawing beside a parent run in the
 * exception guard, which turns a canvas failure into false or 0. Redrawing drops the old canvas
 * objects before new ones are made; adoption instead binds the object to shapes that are already
 * on the canvas.
 */
#include "model/CardObject.h"

#include "model/ModelServices.h"
#include "model/UnboundCanvasEntry.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasBatch.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

// The canvas side of every card object: named data, tags, the parent's shape
// and the adoption frame. The records are in CardObject.cpp.


bool CardObject::HitTest(CMetaDraw &, const QPoint &, QPoint &) { return false; }

bool CardObject::RemoveFromCanvas(CMetaDraw &canvas)
{
    QList<int> handles;
    prepareRemoval(canvas, true, handles);
    return OnCanvas(1101, [&] {
        canvas.drawing().removeMany(handles);
        return true;
    });
}

void CardObject::prepareRemoval(CMetaDraw &canvas, bool present, QList<int> &handles)
{
    OnCanvas(1101, [&] {
        m_modified = true;
        // The data goes with the canvas object, so that an undo brings both back.
        if (present)
            StoreInCanvas(canvas);
        else
            canvas.SetCurrentHandle(0); // as a store into a missing object leaves it
        // StoreInCanvas has a guard of its own and its result is not looked at, so the handles are
        // listed for deletion even when the data could not be written.
        handles.append(m_handle1);
        if (m_handle2 != 0)
            handles.append(m_handle2);
        return true;
    });
}

bool CardObject::StoreInCanvas(CMetaDraw &canvas)
{
    return OnCanvas(1102, [&] {
        canvas.SetCurrentHandle(m_handle1);
        // Reading the handle back tells whether the canvas took it. An unset handle needs its own
        // test, since with nothing current 0 would compare equal to 0.
        if (canvas.GetCurrentHandle() != m_handle1 || m_handle1 == 0)
            return false;
        canvas.SetObjectData(QStringLiteral("Type"), TypeName());
        storeOwnData(canvas);
        return true;
    });
}

bool CardObject::LoadFromCanvas(CMetaDraw &canvas, int handle)
{
    return OnCanvas(1103, [&] {
        canvas.SetCurrentHandle(handle);
        if (handle == 0 || canvas.GetCurrentHandle() != handle)
            return false;
        // The epoch moves before the read because an attached kind's data can fill m_parentUID
        // directly, without going through setParentUID.
        relationsChanged();
        return loadOwnData(canvas);
    });
}

int CardObject::recreateOnCanvas(int which, const QRect *, CMetaDraw &) { return canvasHandle(which); }

void CardObject::dropCanvasObjects(CMetaDraw &canvas)
{
    for (int handle : {m_handle2, m_handle1}) {
        // A handle can outlast its shape, so each one is looked up before it is deleted.
        if (handle != 0 && canvas.drawing().find(handle))
            canvas.DeleteObject(handle);
    }
    relationsChanged();
    m_handle1 = m_handle2 = 0;
}

void CardObject::dropCanvasObjectsAfterFailure(CMetaDraw &canvas, int place)
{
    OnCanvas(place, [&] {
        platform::CanvasBatch batch(canvas);
        dropCanvasObjects(canvas);
        return true;
    });
}

int CardObject::redrawBesideParent(int place, int which, CMetaDraw &canvas, const CardObject *remembered,
                                   const std::function<bool(int parentShape)> &draw)
{
    const bool drawn = OnCanvas(place, [&] {
        platform::CanvasBatch batch(canvas);
        const int parentShape = parentShapeHandle(canvas, remembered);
        // The parent is looked up before anything is dropped: without it the old canvas objects
        // and handles stay, and the caller gets 0.
        if (parentShape == 0)
            return false;
        dropCanvasObjects(canvas);
        return draw(parentShape);
    });
    return drawn ? canvasHandle(which) : 0;
}

bool CardObject::adoptFrame(CMetaDraw &canvas, const UnboundCanvasEntry &first, const UnboundCanvasEntry *partner,
                            bool readData)
{
    canvas.SetCurrentHandle(first.handle);
    if (first.handle == 0 || canvas.GetCurrentHandle() != first.handle)
        return false;
    // Both entries are checked before any field changes, so a refused adoption leaves the UID,
    // handles and flags as they were.
    if (partner && (partner->handle == 0 || !canvas.drawing().find(partner->handle)))
        return false;
    if (readData)
        LoadFromCanvas(canvas, first.handle);
    m_uid = newModelUID();
    m_modified = true;
    m_deleted = false;
    relationsChanged();
    m_handle1 = first.handle;
    m_handle2 = partner ? partner->handle : 0;
    m_scratch.bound1 = true;
    m_scratch.bound2 = partner != nullptr;
    // Clearing the named data acts on the current object, and reading or tagging can move that on,
    // so handle 1 is made current again and cleared before the tags are written.
    canvas.SetCurrentHandle(m_handle1);
    canvas.SetAdditionalTagCount(0);
    tagCanvasObjects(canvas);
    return true;
}

void CardObject::takeParentFromEntry(const UnboundCanvasEntry &entry)
{
    // Parsed into a local first, so an unreadable text cannot touch the parent already set.
    CompUID parent;
    if (ParseCompUID(entry.parent, parent)) {
        relationsChanged();
        m_parentUID = parent;
    }
}

// Leaves the last tagged object current, which is handle 2 when there is one; a caller that goes
// on with handle 1 must select it again.
void CardObject::tagCanvasObjects(CMetaDraw &canvas) const
{
    const QString tag = GetCompUID();
    for (int handle : {m_handle1, m_handle2}) {
        if (handle == 0)
            continue;
        canvas.SetCurrentHandle(handle);
        canvas.SetTagname(tag);
    }
}

void CardObject::storeParentData(CMetaDraw &canvas) const
{
    canvas.SetObjectData(QStringLiteral("Parent"), FormatCompUID(m_parentUID));
}

void CardObject::loadParentData(CMetaDraw &canvas)
{
    ParseCompUID(canvas.GetObjectData(QStringLiteral("Parent")).toString(), m_parentUID);
}

int CardObject::parentShapeHandle(CMetaDraw &canvas, const CardObject *remembered) const
{
    // The remembered parent saves the search by tag, but only while its handle is still found on
    // the canvas; a stale one falls through to the search.
    if (remembered && remembered->GetHandles() != 0 && canvas.drawing().find(remembered->GetHandles()))
        return remembered->GetHandles();
    if (m_parentUID.uid1 == 0)
        return 0;
    return canvas.FindObjectByData(QStringLiteral("*"), FormatCompUID(m_parentUID), 0);
}

namespace {

// The picture an icon shows when its file cannot be read: a light grey box
// with a darker edge, made once.
const QByteArray &missingPictureBytes()
{
    static const QByteArray bytes = [] {
        // The same 40 by 20 as the rectangle addIconBeside gives the picture, so the box keeps its
        // proportions.
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(QColor(228, 228, 228));
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, 0, qRgb(150, 150, 150));
            image.setPixel(x, image.height() - 1, qRgb(150, 150, 150));
        }
        for (int y = 0; y < image.height(); ++y) {
            image.setPixel(0, y, qRgb(150, 150, 150));
            image.setPixel(image.width() - 1, y, qRgb(150, 150, 150));
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return png;
    }();
    return bytes;
}

} // namespace

int CardObject::addIconBeside(CMetaDraw &canvas, const QString &picturePath, int beside) const
{
    using namespace platform::canvas;
    int l = 0, t = 0, r = 0, b = 0;
    canvas.SetCurrentHandle(beside);
    if (beside == 0 || !canvas.GetObjectBounds(l, t, r, b))
        return 0;
    // A missing or unreadable picture file still gives a picture object, so
    // the object is what its kind needs and no check takes it for damage;
    // it shows a plain grey box in place of the file's pixels.
    if (canvas.LoadObjects(picturePath, kLoadInsert, kFormatSniff) != 1)
        canvas.LoadObjects(missingPictureBytes(), kLoadInsert, kFormatPng);
    // For a shape with left 100, top 50 and right 220 the picture covers 220, 50 to 260, 70.
    const int icon = canvas.AddObject(kAddPicture, r, t, r + 40, t + 20);
    if (icon == 0)
        return 0;
    canvas.PutProperty55(0);
    canvas.SetSecondFillColor(platform::rgb(255, 255, 255));
    canvas.SetSelected(false);
    canvas.SetTagname(GetCompUID());
    return icon;
}
