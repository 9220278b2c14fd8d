#include "editor/DlgClipboard.h"

#include "controller/CanvasClipboard.h"
#include "editor/OffscreenCanvas.h"
#include "platform/canvas/CanvasBatch.h"

#include <QCloseEvent>
#include <QPointer>

using namespace platform::canvas;


DlgClipboard::DlgClipboard(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgClipboard"));
    InitCanvas();
}

DlgClipboard::~DlgClipboard() = default;

DlgClipboard &DlgClipboard::Shared(QWidget &window)
{
    static QPointer<DlgClipboard> shared;
    if (!shared)
        shared = new DlgClipboard(window.window());
    return *shared;
}

void DlgClipboard::InitCanvas()
{
    offscreen::setUpCanvas(m_canvas);
    m_canvas.SetScrollX(0);
    m_canvas.SetScrollY(0);
    m_canvas.SetUndoLevels(0);
    m_canvas.PutProperty33(2);
    m_canvas.SetUndoRecording(true);
}

bool DlgClipboard::PasteFromSystemClipboard()
{
    m_canvas.DeleteObject(kWholeDrawing);
    // The canvas's paste decodes pictures with the capped reader only, so an
    // image from another program cannot make us allocate without bound.
    if (m_canvas.QueryCommand(kQueryPaste, kSelection) != 0)
        return true;
    m_canvas.DeleteObject(kWholeDrawing);
    return false;
}

bool DlgClipboard::TransferToCanvas(CanvasClipboard &clipboard, platform::CMetaDraw &target, const QPoint &point)
{
    m_canvas.SetCurrentHandle(kWholeDrawing);
    m_canvas.SetSelected(true);
    bool copied = false;
    {
        platform::CanvasBatch quiet(m_canvas);
        copied = clipboard.CopyObjectsToClipboard(m_canvas, nullptr, false);
    }
    // A failed copy leaves the previous copy in memory: never paste that.
    if (!copied)
        return false;
    platform::CanvasBatch quiet(target);
    return clipboard.PasteObjectsFromClipboard(target, point, false);
}

void DlgClipboard::closeEvent(QCloseEvent *event)
{
    event->ignore();
    hide();
}
