// The card window's frame commands: edit commands, drawing tools, colours and
// styles, new ideas by direction, and the entry into edit text mode.
#include "editor/DlgChild.h"

#include "model/Card.h"
#include "model/CardObject.h"
#include "platform/canvas/CMetaDraw.h"

using namespace platform::canvas;

bool DlgChild::OnFrameCommand(const QString &command)
{
    if (command.startsWith(u"Edit"))
        OnEditCommand(command);
    return true;
}

void DlgChild::OnEditCommand(const QString &command)
{
    if (command == u"EditUndo")
        UndoOrRedo(false);
    else if (command == u"EditRedo")
        UndoOrRedo(true);
}

void DlgChild::OnEnhancerCommand(const QString &) {}
void DlgChild::AddIdeaInDirection(const QString &) {}
bool DlgChild::GoToNeighbourIdea(const QString &) { return false; }
bool DlgChild::GoToIdea(int) { return false; }
bool DlgChild::ApplyDrawingDefaults(bool, bool, bool, bool) { return true; }
bool DlgChild::StartEditIdeaText(Idea *, const QPoint *, bool) { return false; }

CardObject *DlgChild::FirstSelectedObject(int *handle)
{
    platform::CMetaDraw &canvas = GetCanvas();
    canvas.WalkObjects(kWalkFirstSelected);
    const int first = canvas.GetCurrentHandle();
    if (first < kFirstObjectHandle || !GetCard())
        return nullptr;
    if (handle)
        *handle = first;
    return GetCard()->FindObjectByDrawNumber(first, false);
}

void DlgChild::AutoArrange(bool) {}
