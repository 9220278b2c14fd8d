// The association on the canvas: the connector, the arrow and its bend,
// test-mode display and adoption. The record is in Assoc.cpp.
#include "model/Assoc.h"

#include "model/ModelServices.h"
#include "model/UnboundCanvasEntry.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasBatch.h"

#include <algorithm>
#include <cstdlib>



using namespace platform::canvas;

namespace {

// The order is fixed: x and y of the first middle point, then of the second. UpdateArrow and
// SaveMidpointOffsets both index it by number.
const QString kOffsets[] = {QStringLiteral("dMP1X"), QStringLiteral("dMP1Y"), QStringLiteral("dMP2X"),
                            QStringLiteral("dMP2Y")};

// Integer division drops the half: 49 and 98 give 73.
QPoint midpoint(QPoint a, QPoint b) { return QPoint((a.x() + b.x()) / 2, (a.y() + b.y()) / 2); }

} // namespace

const QString (&Assoc::BendOffsetNames())[4] { return kOffsets; }

// With s (0,0), e (100,200), w 2 and 20 percent, the end becomes (98,198) and the middle (49,99).
// The bend of 39 lowers the middle to (49,138), so the inner points are (24,69) and (73,168).
std::array<QPoint, 4> Assoc::arrowPoints(QPoint s, QPoint e, int w, int curvePercent)
{
    // The head stops at the outside of the target's outline.
    if (w < std::abs(e.x() - s.x()))
        e.rx() += e.x() > s.x() ? -w : w;
    // Each axis is shortened by itself, and only when it is longer than w, so that the end cannot
    // pass the start.
    if (w < std::abs(e.y() - s.y()))
        e.ry() += e.y() > s.y() ? -w : w;
    const int d = std::abs(s.y() - e.y());
    QPoint m = midpoint(s, e);
    // The product is taken in 64 bits. A bend of a quarter of the height or more is dropped and
    // the arrow is straight: for a height of 200, 24 percent gives 48 and stays, 25 percent gives
    // 50 and becomes 0. A level arrow has height 0 and never bends.
    int bend = std::abs(int((std::int64_t(e.y() - s.y()) * curvePercent) / 100));
    if (4 * bend >= d)
        bend = 0;
    m.ry() += e.y() > s.y() ? bend : -bend;
    return {s, midpoint(m, s), midpoint(m, e), e};
}

bool Assoc::ComputeArrowPoints(CMetaDraw &canvas, std::array<QPoint, 4> &points)
{
    canvas.SetCurrentHandle(GetHandles());
    QList<QPoint> ends;
    if (canvas.GetObjectPoints(0, 2, ends) < 2)
        return false;
    // From here the target, not the connector, is the current object. Callers must select their
    // own object again before they touch it.
    const int target = canvas.GetConnectorEnd(1);
    canvas.SetCurrentHandle(target);
    const int w = target ? int(canvas.GetLineWidth()) : 0;
    points = arrowPoints(ends[0], ends[1], w, currentModelSettings().AssocDefaultCurve);
    return true;
}

bool Assoc::CreateBetween(CMetaDraw &canvas, CardObject &from, CardObject &to)
{
    // The UID is assigned before the canvas objects are tagged with it. The connector is made
    // first because UpdateArrow takes the arrow's end points from it.
    SetModified(true);
    AssignNewUID(false);
    m_linkedTo = to.GetCompUID();
    const bool ok = OnCanvas(1121, [&] {
        platform::CanvasBatch batch(canvas);
        canvas.SetCurrentHandle(kResetHandle);
        canvas.SetCurrentHandle(kNewObjectAttributes);
        const int connector = canvas.Connect(from.GetHandles(), to.GetHandles(), 0);
        if (connector == 0)
            return false;
        canvas.SetObjectVisible(false);
        canvas.SetLineEndOption(kArrowEnd, 2);
        // An arrow handle of 0 makes UpdateArrow draw a new curve.
        SetHandles(connector, 0);
        tagCanvasObjects(canvas);
        return true;
    });
    if (ok && UpdateArrow(canvas, true))
        return true;
    // A connector without its arrow would stay tagged with a UID that no
    // card object has: the card discards the association.
    dropCanvasObjectsAfterFailure(canvas, 1126);
    return false;
}

// Redraws the existing curve in place, or makes one when the association has none or its handle is
// no longer in the drawing.
bool Assoc::UpdateArrow(CMetaDraw &canvas, bool resetBend)
{
    SetModified(true);
    return OnCanvas(1122, [&] {
        std::array<QPoint, 4> p;
        if (!ComputeArrowPoints(canvas, p))
            return false;
        int handle2 = 0;
        const int handle1 = GetHandles(&handle2);
        if (handle2 == 0 || !canvas.drawing().find(handle2)) {
            const ModelSettings settings = currentModelSettings();
            const int width = settings.AssocWidth;
            const platform::COLORREF colour = settings.AssocColor;
            handle2 = canvas.AddObject(kTypeCurve, p[0].x(), p[0].y(), p[3].x(), p[3].y());
            canvas.SetLineWidth(float(width));
            canvas.SetLineColor(colour);
            canvas.SetLineEndStyle(kArrowEnd, kLineEndArrow);
            canvas.SetLineEndOption(kArrowEnd, 2);
            canvas.SetLineEndLength(kArrowEnd, float(4 * width));
            canvas.SetLineEndWidth(kArrowEnd, float(4 * width));
            canvas.SetFillColor(colour);
            SetHandles(handle1, handle2);
            canvas.SetTagname(GetCompUID());
            resetBend = true;
        }
        // ComputeArrowPoints left another object current; the bend data and points below belong to
        // the arrow.
        canvas.SetCurrentHandle(handle2);
        // Offsets are relative to the computed points, so a learner's bend moves along with the
        // ideas: a computed (24,69) with offset (10,-5) is drawn at (34,64). Testing the first
        // name is enough, as SaveMidpointOffsets stores all four together.
        if (!resetBend && canvas.GetObjectData(kOffsets[0]).isValid()) {
            p[1] += QPoint(canvas.GetObjectData(kOffsets[0]).toInt(), canvas.GetObjectData(kOffsets[1]).toInt());
            p[2] += QPoint(canvas.GetObjectData(kOffsets[2]).toInt(), canvas.GetObjectData(kOffsets[3]).toInt());
        } else {
            for (const QString &name : kOffsets)
                canvas.SetObjectData(name, QVariant());
        }
        QList<QPoint> existing;
        const int n = canvas.GetObjectPoints(0, 80, existing);
        // Surplus points go first, since SaveMidpointOffsets accepts only a curve of exactly four.
        if (n > 4)
            canvas.SetObjectPoints(-2, 4 - n, {});
        canvas.SetObjectPoints(0, 4, {p[0], p[1], p[2], p[3]});
        // The connector must lie directly beneath its arrow. When it already does, the stacking
        // order and the selection are left alone.
        const int index = canvas.drawing().indexOf(handle2);
        if (index <= 0 || canvas.drawing().at(index - 1).handle != handle1)
            SendToBack(canvas);
        return true;
    });
}

// Stores how far the drawn middle points lie from the computed ones, the differences UpdateArrow
// adds back. Call it before the ideas move, or the move is counted as part of the bend.
bool Assoc::SaveMidpointOffsets(CMetaDraw &canvas)
{
    return OnCanvas(1123, [&] {
        int handle2 = 0;
        GetHandles(&handle2);
        canvas.SetCurrentHandle(handle2);
        QList<QPoint> points;
        if (handle2 == 0 || canvas.GetObjectPoints(0, 80, points) != 4)
            return false;
        std::array<QPoint, 4> p;
        if (!ComputeArrowPoints(canvas, p))
            return false;
        // Without this the offsets would be stored on the target idea, which ComputeArrowPoints
        // left current.
        canvas.SetCurrentHandle(handle2);
        canvas.SetObjectData(kOffsets[0], points[1].x() - p[1].x());
        canvas.SetObjectData(kOffsets[1], points[1].y() - p[1].y());
        canvas.SetObjectData(kOffsets[2], points[2].x() - p[2].x());
        canvas.SetObjectData(kOffsets[3], points[2].y() - p[2].y());
        return true;
    });
}

// Selects just the connector and the arrow and moves both in one operation. The selection is empty
// afterwards and the arrow is the current object, whatever was selected before.
void Assoc::SendToBack(CMetaDraw &canvas)
{
    int handle2 = 0;
    const int handle1 = GetHandles(&handle2);
    canvas.SetCurrentHandle(kWholeDrawing);
    canvas.SetSelected(false);
    for (int handle : {handle1, handle2}) {
        canvas.SetCurrentHandle(handle);
        canvas.SetSelected(true);
    }
    canvas.PutProperty77(kOpSendToBack);
    canvas.SetCurrentHandle(kWholeDrawing);
    canvas.SetSelected(false);
    canvas.SetCurrentHandle(handle2);
}

bool Assoc::ShowArrow(CMetaDraw &canvas, bool show)
{
    return OnCanvas(1124, [&] {
        int handle2 = 0;
        GetHandles(&handle2);
        canvas.SetCurrentHandle(handle2);
        // Reading the handle back shows whether the selection took effect; a stale handle makes
        // the call fail instead of changing another object.
        if (handle2 == 0 || canvas.GetCurrentHandle() != handle2)
            return false;
        canvas.SetObjectVisible(show);
        canvas.PutProperty84(show ? kFlagClickable | kFlagKept : 0);
        scratch().shown = show;
        // An arrow that is normally invisible is told apart by a thin dashed line when it is
        // shown.
        if (show && m_normallyInvisible) {
            canvas.SetLineStyle(kLineDash);
            canvas.SetLineWidth(1.0f);
        }
        return true;
    });
}

bool Assoc::AdoptCanvasLine(CMetaDraw &canvas, const UnboundCanvasEntry &connector, const UnboundCanvasEntry &arrow)
{
    if (connector.type != kTypeConnector)
        return false;
    return OnCanvas(1125, [&] {
        if (!adoptFrame(canvas, connector, &arrow, m_nextTest == 0))
            return false;
        canvas.SetCurrentHandle(connector.handle);
        const int target = canvas.GetConnectorEnd(1);
        canvas.SetCurrentHandle(target);
        // The tag is read only if the target really became current; otherwise the link is left
        // empty rather than filled from an unrelated object.
        m_linkedTo = target != 0 && canvas.GetCurrentHandle() == target ? canvas.GetTagname() : QString();
        return true;
    });
}
