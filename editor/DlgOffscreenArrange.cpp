/*
 * Runs an automatic layout on a hidden canvas and carries the result back to the card as per-idea
 * offsets. Run chains copy, arrange and apply, and the card's ideas move only in the last step, so
 * a failure before it leaves their positions alone. The two canvases are linked by the idea's
 * CompUID, since handles on one mean nothing on the other. Both work through a current object or
 * selection, so the order of the handle calls matters throughout.
 */
#include "editor/DlgOffscreenArrange.h"
#include "controller/CanvasOperations.h"

#include "editor/OffscreenCanvas.h"
#include "model/Card.h"
#include "model/CardObject.h"

using namespace platform::canvas;

namespace {

constexpr int kArrangeStyle = 5;
constexpr int kSpacing = 100;

void selectHandle(platform::CMetaDraw &canvas, int handle, bool selected)
{
    // An idea or association may lack the requested part; a handle below the first object handle
    // is skipped so that it never becomes current.
    if (handle < kFirstObjectHandle)
        return;
    canvas.SetCurrentHandle(handle);
    canvas.SetSelected(selected);
}

} // namespace

DlgOffscreenArrange::DlgOffscreenArrange(Card &card, platform::CMetaDraw &cardCanvas, const QRect &client)
    : m_card(card), m_cardCanvas(cardCanvas), m_client(client)
{
    OnInitDialog();
}

DlgOffscreenArrange::~DlgOffscreenArrange() = default;

void DlgOffscreenArrange::OnInitDialog()
{
    offscreen::setUpCanvas(m_canvas);
}

bool DlgOffscreenArrange::CopyIdeasToCanvas()
{
    // The batch stays open after this method returns, and ApplyArrangedPositions reuses it, or
    // opens its own when called alone.
    if (!m_cardBatch)
        m_cardBatch.emplace(m_cardCanvas);
    Card::UnselectAllObjects(m_cardCanvas);
    int position = -1;
    while (CardObject *object = m_card.NextObjectOfKind(position, 0)) {
        if (object->Kind() == CardObject::KindIdea || object->Kind() == CardObject::KindAssoc)
            selectHandle(m_cardCanvas, object->canvasHandle(1), true);
    }
    m_cardCanvas.SetCurrentHandle(kSelection);
    QByteArray bytes;
    bytes.reserve(100);
    // The order matters: the save fills the bytes that the load reads. With nothing selected the
    // result is false, and Run stops there.
    const bool copied = m_cardCanvas.CountObjects(kCountSelected) > 0
        && m_cardCanvas.SaveObjects(bytes, kSaveSelected, kFormatDrawing)
        && m_canvas.LoadObjects(bytes, kLoadReplace, kFormatDrawing) == 1;
    Card::UnselectAllObjects(m_cardCanvas);
    m_canvas.SetScrollX(m_cardCanvas.GetScrollX());
    m_canvas.SetScrollY(m_cardCanvas.GetScrollY());
    m_canvas.SetEventMask(kEventMaskNone);
    return copied;
}

bool DlgOffscreenArrange::RunArrange()
{
    m_canvas.SetCurrentHandle(kResetHandle);
    m_canvas.PutProperty86(true);
    for (int handle : m_canvas.drawing().allHandles()) {
        m_canvas.SetCurrentHandle(handle);
        m_canvas.SetObjectVisible(true);
    }
    // The area comes from the card's canvas, not the hidden one, so the copies are laid out in the
    // coordinates the ideas will move in.
    CanvasOperations::WorldRect area;
    if (!CanvasOperations::GetVisibleWorldRect(m_cardCanvas, m_client, area))
        return false;
    return m_canvas.ArrangeObjects(kArrangeStyle, area.left, area.top, area.right, area.bottom, kSpacing, kSpacing, 0,
                                   0)
        > 0;
}

int DlgOffscreenArrange::ApplyArrangedPositions()
{
    if (!m_cardBatch)
        m_cardBatch.emplace(m_cardCanvas);
    Card::UnselectAllObjects(m_cardCanvas);
    int moved = 0;
    int position = -1;
    while (CardObject *idea = m_card.NextObjectOfKind(position, CardObject::KindIdea)) {
        const int shape = idea->canvasHandle(1);
        int l1 = 0, t1 = 0, r1 = 0, b1 = 0;
        m_cardCanvas.SetCurrentHandle(shape);
        if (shape < kFirstObjectHandle || !m_cardCanvas.GetObjectBounds(l1, t1, r1, b1))
            continue;
        // A copy that is not there has no position to take: the idea stays.
        if (m_canvas.FindObjectByData(QStringLiteral("*"), idea->GetCompUID(), 0) == 0)
            continue;
        int l2 = 0, t2 = 0, r2 = 0, b2 = 0;
        // This reads the object that the search above left current on the hidden canvas.
        if (!m_canvas.GetObjectBounds(l2, t2, r2, b2))
            continue;
        selectHandle(m_cardCanvas, shape, true);
        selectHandle(m_cardCanvas, idea->canvasHandle(2), true);
        m_cardCanvas.SetCurrentHandle(kSelection);
        // With the idea's left edge at 300 and its copy's at 120, dx is -180; the selected shape
        // and its second object shift together by that amount.
        int dx = l2 - l1;
        int dy = t2 - t1;
        if (m_cardCanvas.MoveSelection(dx, dy, kMoveFlags))
            ++moved;
        // Deselecting here keeps this idea from being dragged along by the next idea's move.
        selectHandle(m_cardCanvas, shape, false);
        selectHandle(m_cardCanvas, idea->canvasHandle(2), false);
    }
    m_cardBatch.reset();
    m_canvas.SetDrawTool(kToolPointer);
    return moved;
}

int DlgOffscreenArrange::Run()
{
    // A failed copy leaves the hidden canvas without the ideas: applying it
    // would move every idea by junk offsets.
    if (!CopyIdeasToCanvas() || !RunArrange()) {
        m_cardBatch.reset();
        return 0;
    }
    return ApplyArrangedPositions();
}
