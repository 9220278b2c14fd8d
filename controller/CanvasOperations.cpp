#include "controller/CanvasOperations.h"

#include "platform/canvas/CanvasBatch.h"

namespace {

constexpr int kNoOpHandle = 5;

// Puts the handle current at the start back at the end.
class CurrentHandleKeeper
{
public:
    explicit CurrentHandleKeeper(platform::CMetaDraw &canvas) : m_canvas(canvas), m_handle(canvas.GetCurrentHandle()) {}
    ~CurrentHandleKeeper()
    {
        if (m_handle != 0)
            m_canvas.SetCurrentHandle(m_handle);
    }

private:
    platform::CMetaDraw &m_canvas;
    int m_handle;
};

} // namespace

bool CanvasOperations::UnselectAllObjects(platform::CMetaDraw &canvas)
{
    CurrentHandleKeeper keep(canvas);
    forEachObject(canvas, true, [&] { canvas.SetSelected(false); });
    return true;
}

bool CanvasOperations::SelectAllObjects(platform::CMetaDraw &canvas)
{
    CurrentHandleKeeper keep(canvas);
    canvas.SetCurrentHandle(kNoOpHandle);
    canvas.PutProperty86(true);
    forEachObject(canvas, false, [&] { canvas.SetSelected(true); });
    return true;
}

void CanvasOperations::DeleteTempTypeObjects(platform::CMetaDraw &canvas)
{
    CurrentHandleKeeper keep(canvas);
    platform::CanvasBatch batch(canvas);
    // Every mark goes in one removal: one deletion per mark would close up
    // the canvas's objects once for each, and a test marks every idea.
    QList<int> marks;
    forEachObject(canvas, false, [&] {
        if (canvas.GetObjectData(QStringLiteral("TempType")).isValid())
            marks.append(canvas.GetCurrentHandle());
    });
    canvas.drawing().removeMany(marks);
}

void CanvasOperations::ZeroProperty84OfAllObjects(platform::CMetaDraw &canvas)
{
    CurrentHandleKeeper keep(canvas);
    platform::CanvasBatch batch(canvas);
    forEachObject(canvas, false, [&] { canvas.PutProperty84(0); });
}

bool CanvasOperations::ActOnTypeZeroObjects(platform::CMetaDraw &canvas)
{
    forEachObject(canvas, false, [&] {
        if (canvas.GetObjectType() == 0)
            canvas.PutProperty77(1);
    });
    return true;
}

bool CanvasOperations::GetVisibleWorldRect(const platform::CMetaDraw &canvas, const QRect &client, WorldRect &out,
                                            QPoint *centre)
{
    const float zoom = canvas.GetZoom();
    const float f = zoom != 0.0f ? 1.0f / zoom : 1.0f;
    const int sx = int(canvas.GetScrollX() * f);
    const int sy = int(canvas.GetScrollY() * f);
    // Each product is cut to a whole number on its own, as the view does.
    out.left = sx + int(float(client.left()) * f);
    out.top = sy + int(float(client.top()) * f);
    out.right = sx + int(float(client.left() + client.width()) * f);
    out.bottom = sy + int(float(client.top() + client.height()) * f);
    if (centre)
        *centre = QPoint(out.left + (out.right - out.left) / 2, out.top + (out.bottom - out.top) / 2);
    return true;
}
