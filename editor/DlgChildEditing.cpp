// The card window's mouse, click, key and drop events by mode, and the ends
// of the edit-text, enhancement and define-link modes.
#include "editor/DlgChild.h"

#include "model/Card.h"
#include "platform/canvas/CMetaDraw.h"

#include <QString>

using namespace platform::canvas;

void DlgChild::OnCanvasMouseDown(int button, int, int, int) { LastButton = short(button); }

void DlgChild::OnCanvasMouseMove(int, int, int x, int y) { LastMousePosition = QPoint(x, y); }

void DlgChild::OnCanvasMouseUp(int button, int, int, int) { LastButton = short(button); }

void DlgChild::OnCanvasClick() {}

void DlgChild::OnCanvasDblClick() {}

void DlgChild::OnCanvasKeyDown(int key, int shift)
{
    constexpr int kCtrl = 2;
    if (key == 'Z' && shift == kCtrl)
        OnFrameCommand(QStringLiteral("EditUndo"));
}

void DlgChild::OnCanvasFileDrop(int, int, const QString &) {}

void DlgChild::OnCanvasEvent1() { NowStamp(LastEvent1Time); }

void DlgChild::OnMouseWheel(int, int delta)
{
    GetCanvas().SetScrollY(GetCanvas().GetScrollY() - float(delta / 4));
}

void DlgChild::OnCanvasDragBegin() {}

void DlgChild::OnCanvasDragEnd() {}

bool DlgChild::FinishEditText()
{
    SetLocalMode(Navigation);
    return true;
}

bool DlgChild::FinishLinkDefinition()
{
    GetCanvas().SetDrawTool(kToolPointer);
    SetLocalMode(Navigation);
    return true;
}

bool DlgChild::FinishEnhancement()
{
    GetCanvas().SetDrawTool(kToolPointer);
    SetLocalMode(Navigation);
    ShowParentMarker(MarkerRemove, nullptr);
    return true;
}

void DlgChild::DefineLinkAt(int) {}
